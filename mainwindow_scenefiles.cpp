/*
 * Moves one scene or all scenes between the device and a file on the computer. sceneTransfer
 * decides what comes next and hands it over as a step; carryOutSceneStep turns it into a block
 * request, a block write, a file write or an end. Each answer comes back through sceneReply and
 * yields the next step while showWait keeps its dialog open. Transfers stop the heartbeat and may
 * speed the link up, so each way out has to restore both or close the link. Delayed work carries
 * the transfer's serial and does nothing once that transfer has ended.
 */
#include "mainwindow.h"

#include "SHOW/waitdialog.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"
#include "share/payload.h"
#include "share/protocol.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <algorithm>

namespace {

// The gain value a band has when isDefaultEQ counts it as untouched.
constexpr int DefaultGain = 120;
// The block transfer of a load fills the bar up to here; the reload that follows fills the rest.
constexpr int LoadShare = 20;

// Pause between the written begin marker and the first block of a load.
constexpr int BeginSettleMs = 200;
// Keeps the full bar visible for a moment before the wait closes.
constexpr int SaveEndMs = 500;
// How long a finished save still counts as running.
constexpr int SaveFlagMs = 2000;
// Pause between the end marker of a load and the request that reads the device again.
constexpr int ReloadMs = 3000;
constexpr int HeartbeatMs = 2000;

// Used as both organisation and application name of the settings; another value would open a
// different store and forget the last path.
constexpr char StoreName[] = "MIROVA";
constexpr char LastFileKey[] = "lastFilePath";

struct FileTexts
{
    const char *openTitle;
    const char *saveTitle;
    const char *singleFilter;
    const char *allFilter;
    const char *wrongSize;
    const char *wrongHeader;
    const char *loading;
    const char *saving;
    const char *writeFailed;
    const char *dataError;
};

// As the array is sized by LanguageCount, an entry left out would compile and leave null pointers.
const FileTexts fileTexts[LanguageCount] = {
    {"选择打开的场景文件", "保存场景文件", "场景文件(*.ktss)", "场景文件(*.ktas)", "数据格式不对", "打开数据错误",
     "更新数据中", "保存数据中", "打开文件失败!", "数据错误!"},
    {"選擇打開的場景文件", "保存场景文件", "場景文件(*.ktss)", "場景文件(*.ktas)", "數據格式不對", "打開數據錯誤",
     "更新數據中", "保存數據中", "打開文件失敗!", "數據錯誤!"},
    {"Select the open scene file", "Save scene file", "scenne file(*.ktss)", "scenne file(*.ktas)",
     "The data format is incorrect", "Error in opening data", "Updating data", "Saving data",
     "Failed to open the file!", "Data error!"},
};

QString textOf(const char *const FileTexts::*text)
{
    return currentText(fileTexts, text);
}

// Opened anew for each access, so no settings object has to be kept alive.
QSettings store()
{
    return QSettings(QString::fromLatin1(StoreName), QString::fromLatin1(StoreName));
}

// Only a regular file of the expected size is read at all, so nothing else (a FIFO) can block.
QByteArray readWholeFile(const QString &path, int size)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() != size || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

// The two PC slots handle a single scene, the two Local slots all scenes in one file.
void MainWindow::onCallPC()
{
    loadSceneFile(false);
}

void MainWindow::onSavePC()
{
    saveSceneFile(false);
}

void MainWindow::onCallLocal()
{
    loadSceneFile(true);
}

void MainWindow::onSaveLocal()
{
    saveSceneFile(true);
}

// Returns an empty string when the user cancels. The last path is offered only if that file still
// exists and has the extension of the wanted kind; otherwise the dialog starts with just a dot and
// the extension.
QString MainWindow::chooseSceneFile(bool save, bool allScenes)
{
    const QString extension = QString::fromLatin1(SceneFile::kind(allScenes).extension);
    const QString last = store().value(QString::fromLatin1(LastFileKey)).toString();
    const QFileInfo lastFile(last);
    const QString start =
        !last.isEmpty() && lastFile.isFile() && lastFile.suffix() == extension ? last : QStringLiteral(".") + extension;
    const QString title = textOf(save ? &FileTexts::saveTitle : &FileTexts::openTitle);
    const QString filter = textOf(allScenes ? &FileTexts::allFilter : &FileTexts::singleFilter);
    return save ? QFileDialog::getSaveFileName(this, title, start, filter)
                : QFileDialog::getOpenFileName(this, title, start, filter);
}

// Puts the model's token into the file name. With a token T, "hall.ktss" becomes "hall_T.ktss",
// and a name that already contains T stays as it is.
QString MainWindow::sceneFileNameFor(const QString &chosen, bool allScenes)
{
    const QString token =
        DeviceModel::isKnown(modelIndex) ? QString::fromLatin1(DeviceModels[modelIndex].token) : QString();
    // Only the last dot separates the extension, so "a.b.ktss" keeps "a.b" as its stem.
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A name without a dot is all stem and gets the file kind's extension.
    const QString stem = dot < 0 ? chosen : chosen.left(dot);
    const QString extension =
        dot < 0 ? QStringLiteral(".") + QString::fromLatin1(SceneFile::kind(allScenes).extension) : chosen.mid(dot);
    // An unknown model gives an empty token, which any name contains, so nothing is appended.
    if (chosen.contains(token))
        return stem + extension;
    return stem + QLatin1Char('_') + token + extension;
}

// Nothing is changed before a file has been chosen. From then on the heartbeat stays off until the
// save ends, fails or is given up.
void MainWindow::saveSceneFile(bool allScenes)
{
    const QString chosen = chooseSceneFile(true, allScenes);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The file is written once, when all its blocks have come: until then an old one stays whole.
    const QString path = info.absolutePath() + QLatin1Char('/') + sceneFileNameFor(info.fileName(), allScenes);
    store().setValue(QString::fromLatin1(LastFileKey), path);
    heartbeatTimer->stop();
    sceneTransfer.beginSave(allScenes, path);
    transferBlock.clear();
    if (allScenes)
        emit sigsetTime(1, 1);
    // The first block is requested before the wait opens, because showWait blocks in its dialog;
    // the following requests are made from the replies handled inside it.
    carryOutSceneStep(sceneTransfer.start());
    progressValue = 0;
    progressLimit = 0;
    showWait(textOf(&FileTexts::saving), SceneSaveWait);
}

// The file is read and checked in full before the device is told anything, so a refused file
// leaves the device untouched.
void MainWindow::loadSceneFile(bool allScenes)
{
    const QString chosen = chooseSceneFile(false, allScenes);
    QByteArray data;
    if (chosen.isEmpty() || !acceptSceneFile(chosen, allScenes, data)) {
        sceneFileName.clear();
        return;
    }
    sceneTransfer.beginLoad(allScenes, data);
    transferBlock.clear();
    sceneFileName = QFileInfo(chosen).baseName();
    // The device's content is about to be replaced, so no stored scene number applies any more.
    currentScene = NoScene;
    heartbeatTimer->stop();
    emit sigsetTime(1, 1);
    SenderData(0, Protocol::NoReply, Command::SceneFileTransfer, -1, -1, sceneTransfer.kind().beginMarker);
    // Taken before the waits below, which let events through: a lost link can end this transfer in
    // the meantime, and the serial then no longer counts as running.
    const int serial = sceneTransfer.transferSerial();
    // The settling time counts from the moment the marker was written, not queued; with the link
    // gone there is nothing to wait for.
    if (waitUntilSent())
        AllData::waitMs(BeginSettleMs);
    // A link lost meanwhile has ended the transfer.
    if (sceneTransfer.isRunning(serial)) {
        carryOutSceneStep(sceneTransfer.start());
        progressValue = 0;
        progressLimit = 0;
        showWait(textOf(&FileTexts::loading), SceneLoadWait);
    }
    store().setValue(QString::fromLatin1(LastFileKey), chosen);
}

// Fills data and returns true only for an accepted file. One that is missing, unreadable or of
// another size reaches the check as empty data.
bool MainWindow::acceptSceneFile(const QString &path, bool allScenes, QByteArray &data)
{
    data = readWholeFile(path, SceneFile::size(SceneFile::kind(allScenes)));
    DEBUG_POS << "打开的数据大小" << data.size();
    switch (SceneFile::check(data, allScenes)) {
    case SceneFile::Accepted:
        return true;
    case SceneFile::WrongSize:
        showFailure(QString::fromLatin1(ErrorIcon), textOf(&FileTexts::wrongSize));
        return false;
    case SceneFile::WrongHeader:
        if (!allScenes)
            DEBUG_POS << "数据格式不对";
        showFailure(QString::fromLatin1(ErrorIcon), textOf(&FileTexts::wrongHeader));
        return false;
    }
    return false;
}

// Only logs what is unusual about the answer; the step itself is carried out in the same way as
// the first one.
void MainWindow::sceneReply(const SceneTransfer::Step &step, const QByteArray &buf)
{
    // A slow device answers a block and the link's re-send of it: the second answer is late.
    if (step.action == SceneTransfer::Step::Late)
        DEBUG_POS << "MainWindow::CommunicationData late:" << buf.toHex(' ');
    else if (step.action == SceneTransfer::Step::FailSave || step.action == SceneTransfer::Step::FailLoad)
        DEBUG_POS << Payload::ErrorLine << buf.toHex(' ');
    carryOutSceneStep(step);
}

void MainWindow::carryOutSceneStep(const SceneTransfer::Step &step)
{
    switch (step.action) {
    case SceneTransfer::Step::Ignore:
    case SceneTransfer::Step::Late:
        break;
    case SceneTransfer::Step::AskForBlock:
        // A save has the whole bar for its blocks, while a load gets only LoadShare of it.
        showSceneProgress(step.answered, 100);
        SenderData(0, Reply::SceneBlock, Command::ReadSceneBlock, -1, -1, step.block);
        break;
    case SceneTransfer::Step::WriteFile:
        finishSceneSave(step.bytes);
        break;
    case SceneTransfer::Step::SendBlock:
        showSceneProgress(step.answered, LoadShare);
        // Has to be filled before SenderData, whose arguments carry only the block number and not
        // its bytes.
        transferBlock = step.bytes;
        SenderData(0, Reply::SceneBlockWritten, Command::WriteSceneBlock, -1, -1, step.block);
        break;
    case SceneTransfer::Step::EndLoad:
        finishSceneLoad();
        break;
    case SceneTransfer::Step::FailSave:
    case SceneTransfer::Step::FailLoad:
        failSceneTransfer(step.action == SceneTransfer::Step::FailLoad);
        break;
    }
}

// Integer arithmetic rounds down: 3 answered of 12 blocks with a share of 20 gives 5.
void MainWindow::showSceneProgress(int answered, int full)
{
    // The first block answers nothing yet.
    if (answered == SceneFile::NoBlock)
        return;
    progressValue = answered * full / sceneTransfer.kind().blocks;
    // With the limit equal to the value, timeProgress shows the new value on its next tick but
    // cannot creep past it.
    progressLimit = progressValue;
}

// Writes the file first and reports a failure last, after the wait has closed and the link is back
// to normal, since the message blocks until it is answered.
void MainWindow::finishSceneSave(const QByteArray &file)
{
    const bool written = AllData::writeFile(sceneTransfer.sceneFilePath(), file);
    // Remembered before the wait below, during which the transfer may be ended by a lost link.
    const int serial = sceneTransfer.transferSerial();
    if (waitDialog->isVisible()) {
        progressValue = 100;
        progressLimit = 100;
        AllData::waitMs(SaveEndMs);
        hideWaitAndTip();
    }
    // A link lost during the last wait has ended the transfer already.
    if (sceneTransfer.isRunning(serial)) {
        restoreAfterSceneTransfer();
        // The serial ties the delayed end to this save, so it is not meant for a transfer begun
        // within those two seconds.
        QTimer::singleShot(SaveFlagMs, this, [this, serial] { sceneTransfer.finish(serial); });
    }
    if (!written)
        showFailure(QString::fromLatin1(ErrorIcon), textOf(&FileTexts::writeFailed));
}

// The blocks are through, but the wait stays open: the window still shows the old values until the
// device has been read again.
void MainWindow::finishSceneLoad()
{
    emit sigsetTime(10, 100);
    SenderData(0, Protocol::NoReply, Command::SceneFileTransfer, -1, -1, sceneTransfer.kind().endMarker);
    // At 20 the bar is already past the 10 that loadPhaseEnded sets after the channel blocks; the
    // next phase's end finds 20 and frees it up to 99.
    progressValue = LoadShare;
    progressLimit = LoadShare;
    const int serial = sceneTransfer.transferSerial();
    // The reload that shows the loaded scene also brings the heartbeat back.
    QTimer::singleShot(ReloadMs, this, [this, serial] {
        if (!sceneTransfer.isRunning(serial))
            return;
        // Must come before the answers to the reload: followReply ignores the end of a phase
        // unless a LoadWait is awaited.
        waitGoesOnFor(SceneLoadWait, LoadWait);
        requestLoadPhase(LoadPhase::ChannelBlocks);
        sceneTransfer.finish(serial);
    });
}

// Closes the wait and restores pace and heartbeat before the message, which holds this method
// until the user closes it.
void MainWindow::failSceneTransfer(bool loading)
{
    transferBlock.clear();
    if (waitDialog->isVisible())
        hideWaitAndTip();
    restoreAfterSceneTransfer();
    if (loading) {
        // The device holds only part of the file: the label names no file.
        sceneFileName.clear();
        // Redraws the label after the name has been cleared; in the other order it could still be
        // drawn with the old name.
        SetScene(currentScene);
    }
    showFailure(QString::fromLatin1(ErrorIcon), textOf(&FileTexts::dataError));
}

// May be called with no transfer running, as happens when linkLost reaches it twice. It leaves the
// heartbeat alone, so a caller that keeps the link restores that itself.
void MainWindow::abandonSceneTransfers()
{
    // Read before abandon, which ends the transfer these questions are about. Loads always speed
    // the link up, saves only for all scenes.
    const bool fastLink = sceneTransfer.loadTransferRunning()
                          || (sceneTransfer.saveTransferRunning() && sceneTransfer.allScenesTransfer());
    sceneTransfer.abandon();
    transferBlock.clear();
    if (fastLink)
        emit sigsetTime(10, 100);
}

// Sets the normal pace even after a single-scene save, which never changed it.
void MainWindow::restoreAfterSceneTransfer()
{
    emit sigsetTime(10, 100);
    heartbeatTimer->start(HeartbeatMs);
}

// Looks at the gains alone: a curve with moved filters but each band at 120 still counts as
// default. A channel without a record gives false.
bool MainWindow::isDefaultEQ(int CH)
{
    if (!isRecord(CH)) {
        DEBUG_POS << "MainWindow::isDefaultEQ Error:" << CH;
        return false;
    }
    const uint8_t *gain = channelData[CH].curve.gain;
    return std::all_of(gain, gain + BandCount, [](uint8_t value) { return value == DefaultGain; });
}

// Copies the same three values as copyLinkedPairs, but neither refreshes the view nor sends
// anything; that is left to the caller.
void MainWindow::copyCHData(int fromCH, int toCH)
{
    if (!isRecord(fromCH) || !isRecord(toCH)) {
        DEBUG_POS << "MainWindow::copyCHData Error:" << fromCH << toCH;
        return;
    }
    channelData[toCH].level = channelData[fromCH].level;
    channelData[toCH].curve = channelData[fromCH].curve;
    channelData[toCH].eqMode = channelData[fromCH].eqMode;
}
