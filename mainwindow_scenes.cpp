/*
 * Drives loading, saving and deleting device scenes from the main window. The load and save
 * buttons open one dialog in two modes, while the handlers given a scene number disable the
 * window, send their commands and show a wait. If no wait is visible afterwards they enable the
 * window again; while one is, it stays disabled. The global currentScene decides what the scene
 * label shows.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/scenewindows.h"
#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"
#include "share/protocol.h"

namespace {

constexpr int RecallSettleMs = 1000;

struct SceneTexts
{
    const char *loading;
    const char *saving;
    const char *deleting;
    const char *preset;
    const char *userDefined;
};

const SceneTexts sceneTexts[LanguageCount] = {
    {"正在加载场景", "保存进度", "删除进度", "预置%1", "自定义"},
    {"正在加載場景", "保存進度", "删除進度", "預置%1", "自定義"},
    {"Loading scene", "Save progress", "Deletion progress", "Preset%1", "user-defined"},
};

QString textOf(const char *const SceneTexts::*text)
{
    return currentText(sceneTexts, text);
}

// With SceneCount at 6 this passes 0 to 5, the valid indexes of sceneNames; NoScene, 40, fails.
bool isScene(int scene)
{
    return scene >= 0 && scene < SceneCount;
}

} // namespace

void MainWindow::on_toolButton_Load_clicked()
{
    sceneWindows->SetMode(0);
    sceneWindows->exec();
}

void MainWindow::on_toolButton_Save_clicked()
{
    sceneWindows->SetMode(1);
    sceneWindows->exec();
}

void MainWindow::onLoadMode(int num)
{
    setEnabled(false);
    const QString text = textOf(&SceneTexts::loading);
    SenderData(0, Protocol::NoReply, Command::Scene, SceneAction::Recall, -1, num);
    currentScene = num;
    // The device's time to take the scene counts from when the recall went out.
    if (waitUntilSent())
        AllData::waitMs(RecallSettleMs);
    // A link lost meanwhile has nothing left to reload.
    if (!communication::CommunicationThread::isConnected) {
        // The window was disabled on entry, so this early return has to enable it itself.
        setEnabled(true);
        return;
    }
    requestLoadPhase(LoadPhase::ChannelBlocks);
    heartbeatTimer->stop();
    // Progress that has already moved keeps the limit it has.
    if (progressValue == 0)
        progressLimit = 10;
    showWait(text, LoadWait);
    enableAfterSceneWait();
}

void MainWindow::onSaveMode(int num, const QString &name)
{
    setEnabled(false);
    if (!name.isEmpty())
        SenderData(0, Protocol::NoReply, Command::SceneName, -1, -1, num);
    currentScene = num;
    // SetScene ignores its argument and reads currentScene, so that assignment has to come first.
    SetScene(num);
    SenderData(0, Reply::Progress, Command::Scene, SceneAction::Store, -1, num);
    // Only the device's reports move the bar: no progress timer.
    runSceneWait(textOf(&SceneTexts::saving), StoreWait);
}

void MainWindow::onDeleteMode(int num)
{
    setEnabled(false);
    SenderData(0, Protocol::NoReply, Command::DeviceSetting, SettingField::DeleteScene, -1, num);
    runSceneWait(textOf(&SceneTexts::deleting), DeleteWait);
}

void MainWindow::runSceneWait(const QString &text, WaitFor wait)
{
    showWait(text, wait);
    enableAfterSceneWait();
}

void MainWindow::enableAfterSceneWait()
{
    // A wait that closed without the device's last answer must not leave the window dead.
    if (!waitDialog->isVisible())
        setEnabled(true);
}

void MainWindow::SetScene(int)
{
    if (!isScene(currentScene)) {
        ui->label_Sound_V->setText(sceneFileName.isEmpty() ? textOf(&SceneTexts::userDefined) : sceneFileName);
        return;
    }
    DEBUG_POS << "MainWindow::SetScene Sta";
    const QString &name = sceneNames[currentScene];
    // An unnamed scene is numbered from 1: index 2 gives Preset3 in English.
    ui->label_Sound_V->setText(name.isEmpty() ? textOf(&SceneTexts::preset).arg(currentScene + 1) : name);
    // A numbered scene ends the one from a file, whose name would otherwise return once
    // currentScene leaves the range.
    sceneFileName.clear();
    DEBUG_POS << "MainWindow::SetScene End";
}
