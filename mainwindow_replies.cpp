#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/scenewindows.h"
#include "SHOW/waitdialog.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"
#include "share/protocol.h"
#include "share/replydecoder.h"

#include <QTimer>

namespace {

constexpr char MutedStyle[] =
    "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(243, 73, 73, 255),stop: 0.25 "
    "rgba(226, 63, 63, 255), stop: 0.5 rgba(213, 56, 56, 255), stop: 0.75 rgba(196, 46, 46, 255), stop: 1 "
    "rgba(179, 36, 36, 255));";

struct ReplyTexts
{
    const char *modelMismatch;
};
const ReplyTexts replyTexts[LanguageCount] = {{"机型不匹配!"}, {"機型不匹配!"}, {"Model mismatch!"}};

} // namespace

void MainWindow::CommunicationData(const QByteArray &buf)
{
    // Waits inside the follow-ups decode further replies before this one is done.
    const QByteArray reply = buf;
    if (!reply.isEmpty() && quint8(reply.at(0)) != Reply::Heartbeat)
        DEBUG_POS << "MUC 上传的数据(已解析):" << reply.toHex(' ');
    const DecodedReply decoded = ReplyDecoder::decode(reply);
    loadPhases.count(decoded.counted);
    showReply(decoded);
    followReply(decoded, reply);
}

void MainWindow::showReply(const DecodedReply &decoded)
{
    // Never under the user's hand.
    if ((decoded.shown & DecodedReply::MasterLevel) && !masterFaderPressed) {
        SendingPaused paused(*this);
        const int volume = channelData[MasterChannel].level;
        ui->verticalSlider_Vol->setValue(volume);
        showMasterLevel(volume);
    }
    if (decoded.shown & DecodedReply::Mute) {
        if (decoded.channel == MasterChannel)
            showMasterMute();
        else
            onLinkData(1, decoded.channel); // the strip's mute button
    }
    if (decoded.shown & DecodedReply::Sources) {
        SendingPaused paused(*this);
        setMain_Sound(mainSource);
        setMix_Sound(mixSource);
    }
}

MainWindow::Waits MainWindow::waitMovedBy(const DecodedReply &decoded)
{
    switch (decoded.followUp) {
    case DecodedReply::ModelMatched:
    case DecodedReply::ModelMismatch:
    case DecodedReply::PhaseEnded:
        return LoadWait;
    case DecodedReply::ResetDone:
        return ResetWait;
    case DecodedReply::Progress:
        return decoded.value == ProgressKind::Store ? StoreWait : DeleteWait;
    default:
        return Waits();
    }
}

void MainWindow::followReply(const DecodedReply &decoded, const QByteArray &buf)
{
    // Only the wait of the request it answers reads it: an answer that comes after its wait
    // gave up, or that the device sends on its own, is logged and changes nothing.
    const Waits own = waitMovedBy(decoded);
    if (own && !(awaited & own)) {
        DEBUG_POS << "MainWindow::CommunicationData late:" << buf.toHex(' ');
        return;
    }
    switch (decoded.followUp) {
    case DecodedReply::NoFollowUp:
        break;
    case DecodedReply::NormalLinkPace:
        // The equaliser recovery sped the link up; its last answer ends that.
        emit sigsetTime(10, 100);
        break;
    case DecodedReply::RecallScene:
        // Both run their wait modally: the rest of the reply is stored when they return.
        onLoadMode(decoded.value);
        ReplyDecoder::storeSettings(buf);
        break;
    case DecodedReply::StoreScene:
        onSaveMode(decoded.value, QString());
        ReplyDecoder::storeSettings(buf);
        break;
    case DecodedReply::ModelMatched:
        AllData::waitMs(200);
        requestLoadPhase(LoadPhase::ChannelBlocks);
        break;
    case DecodedReply::ModelMismatch:
        closeLink();
        hideWaitAndTip();
        dropInterruptedWork();
        showFailure(QString::fromLatin1(ErrorIcon), currentText(replyTexts, &ReplyTexts::modelMismatch));
        break;
    case DecodedReply::PhaseEnded:
        loadPhaseEnded(decoded.value);
        break;
    case DecodedReply::ResetDone:
        scheduleResetReload();
        break;
    case DecodedReply::Progress:
        progressReply(decoded.value, decoded.extra);
        break;
    case DecodedReply::FirmwareReady:
    case DecodedReply::FirmwareRequest:
    case DecodedReply::FirmwareWritten:
    case DecodedReply::FirmwareOther:
        firmwareReply(decoded, buf);
        break;
    case DecodedReply::SceneBlock:
        sceneReply(sceneTransfer.blockRead(buf), buf);
        break;
    case DecodedReply::SceneBlockWritten:
        sceneReply(sceneTransfer.blockWritten(buf), buf);
        break;
    }
}

void MainWindow::loadPhaseEnded(int phase)
{
    const LoadPhases::Step step = loadPhases.phaseEnded(phase);
    if (step.action == LoadPhases::Step::RequestAgain) {
        AllData::waitMs(100);
        requestLoadPhase(step.phase);
        return;
    }
    if (step.action == LoadPhases::Step::EndOfLoad) {
        finishLoad();
        return;
    }
    // The bar catches up with the finished phase before the next limit is set.
    const int reached = phase == LoadPhase::ChannelBlocks ? 10 : 20;
    if (progressValue <= reached) {
        progressTimer->start(10);
        AllData::waitMs(100);
        progressValue = reached;
        progressLimit = phase == LoadPhase::ChannelBlocks ? 20 : 99;
    }
    progressTimer->start(100);
    requestLoadPhase(step.phase);
}

void MainWindow::finishLoad()
{
    const int load = loadPhases.abandoned();
    SendingPaused paused(*this);
    setMain_Sound(mainSource);
    setMix_Sound(mixSource);
    for (int ch = 0; ch < channelCount && ch < ChannelRecordCount; ++ch)
        ui->widget_EQ_View->upCHData(&channelData[ch].curve, BandCount, ch);
    init(currentCH);
    progressTimer->start(10);
    AllData::waitMs(500);
    if (waitDialog->isVisible()) {
        progressValue = 100;
        progressLimit = 100;
    }
    AllData::waitMs(200);
    // A link lost meanwhile has been shown as lost: the window is not connected.
    if (loadPhases.abandoned() != load)
        return;
    waitAnswered(LoadWait);
    showConnectionState(true);
    SetScene(currentScene);
    heartbeatTimer->start(2000);
}

void MainWindow::reloadAfterReset()
{
    requestLoadPhase(LoadPhase::ChannelBlocks);
    heartbeatTimer->stop();
    if (progressValue <= 5) {
        progressValue = 5;
        progressLimit = 10;
    }
    // The load runs under a wait, as every load does: the reset's, or its own once that has ended.
    if (!waitDialog->isVisible()) {
        showWait(loadingText(), LoadWait);
        return;
    }
    waitGoesOnFor(ResetWait, LoadWait);
    emit sigSetText(loadingText());
}

void MainWindow::progressReply(int kind, int percent)
{
    emit sigSetLoad(percent);
    if (percent < 100)
        return;
    if (kind == ProgressKind::Store) {
        if (sceneWindows->isVisible())
            sceneWindows->SetMode(0);
        SetScene(currentScene);
    }
    AllData::waitMs(500);
    // A load the device started meanwhile keeps the wait until it has refilled the window.
    waitAnswered(kind == ProgressKind::Store ? StoreWait : DeleteWait);
}

void MainWindow::showMasterMute()
{
    const bool muted = channelData[MasterChannel].mute != 0;
    StyleSheet::set(ui->toolButton_Mute, muted ? QString::fromLatin1(MutedStyle) : QString());
    ui->toolButton_Mute->setIcon(
        QIcon(muted ? QStringLiteral(":/prefix/image/mute_ON.png") : QStringLiteral(":/prefix/image/mute_OFF.png")));
}
