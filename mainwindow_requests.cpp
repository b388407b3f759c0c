#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/tipdialog.h"
#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"
#include "share/protocol.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <utility>

namespace {

constexpr int ProgressTickMs = 100;
constexpr int CloseDelayMs = 300;
constexpr int ClickGuardMs = 1500;
constexpr char UpgradeFailedIcon[] = ":/prefix/image/updata_failed.png";
constexpr char ConnectedStyle[] = "QToolButton{background-color: rgb(66, 196, 35);}";

// The texts of the link and its load, one entry a language.
struct LinkTexts
{
    const char *loading;
    const char *disconnected;
    const char *notResponding;
    const char *usbTimeout;
    const char *networkTimeout;
    const char *portTimeout;
    const char *dataError;
    const char *connected;
    const char *notConnected;
};

const LinkTexts linkTexts[LanguageCount] = {
    {"加载设备数据中，请稍等。", "设备已断开!", "设备未响应,请检查相应的接口!", "USB连接超时,请检查你的USB连接!",
     "网络连接超时,请检查你的网络连接!", "串口连接超时,请检查你的串口连接!", "数据错误!", "已连接", "未连接"},
    {"加載設備數據中，請稍等。", "設備已斷開!", "設備未響應,請檢查相應的接口!", "USB連接超時,請檢查你的USB連接!",
     "網絡連接超時,請檢查你的網絡連接!", "串口連接超時,請檢查你的串口連接!", "數據錯誤!", "已連接", "未連接"},
    {"Please wait while loading the device data.", "The device is disconnected!",
     "The device is not responding,\nPlease check the corresponding interface!",
     "USB Connection timeout,\nPlease check your USB connection!",
     "Network Connection timeout,\nPlease check your network connection!",
     "Port Connection timeout,\nPlease check your Port connection!", "Data error!", "Connected", "Not Connect"},
};

QString linkText(const char *const LinkTexts::*text)
{
    return currentText(linkTexts, text);
}

} // namespace

MainWindow::SendingPaused::SendingPaused(MainWindow &window)
    : m_window(window)
    , m_wasEnabled(window.sendEnabled)
{
    m_window.sendEnabled = false;
}

MainWindow::SendingPaused::~SendingPaused()
{
    m_window.sendEnabled = m_wasEnabled;
}

QString MainWindow::loadingText()
{
    return linkText(&LinkTexts::loading);
}

void MainWindow::SenderData(int DataType, int RID, int SID, int CTL, int CH, int num1, int num2, int num3)
{
    if (!sendEnabled)
        return;
    loadPhases.requested(DataType);
    const QByteArray frame = AllData::buildFrame(SID, CTL, CH, num1, num2, num3);
    if (RID == Protocol::NoReply)
        emit CommunicationWriteIO(frame);
    else
        emit CommunicationWrite(AllData::replyKey(RID), frame);
}

bool MainWindow::waitUntilSent()
{
    const int mark = ++lastMark;
    emit CommunicationWriteMark(mark);
    // The link thread answers every mark: written, or dropped with the link.
    QEventLoop loop;
    while (markWritten < mark)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return communication::CommunicationThread::isConnected;
}

void MainWindow::onMarkWritten(int mark)
{
    markWritten = qMax(markWritten, mark);
}

void MainWindow::SenderUpData(int RID, int SID, int num1, int num2, int num3)
{
    QByteArray body(1, char(SID));
    // 255 leaves an argument out of the frame.
    for (int argument : {num1, num2, num3}) {
        if (argument != 255)
            body.append(char(argument));
    }
    emit CommunicationWrite(AllData::replyKey(RID), commandFrame(body));
}

bool MainWindow::acceptConnectClick(const QTime &now)
{
    return acceptClick(now, ClickGuardMs);
}

bool MainWindow::acceptClick(const QTime &now, int guardMs)
{
    connectClickTime = now;
    const int since = lastConnectClickTime.isNull() || connectClickTime.isNull()
                          ? 0
                          : lastConnectClickTime.msecsTo(connectClickTime);
    if (since > guardMs || since <= 0) {
        lastConnectClickTime = connectClickTime;
        return true;
    }
    // The edge of the guard lets a click through but keeps the old reference.
    return since >= guardMs - 1;
}

void MainWindow::on_toolButton_Connect_clicked()
{
    if (autoConnecting || !acceptConnectClick(QTime::currentTime()))
        return;
    // The link thread object is made before its connected flag is read.
    communication::CommunicationThread::getInstance();
    if (communication::CommunicationThread::isConnected) {
        closeLink(CloseDelayMs);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    AllData::waitMs(100);
    emit CommunicationStart(DeviceVendorId, DeviceProductId);
    progressValue = 0;
    progressLimit = 0;
    showWait(loadingText(), LoadWait);
}

void MainWindow::timeProgress()
{
    const int value = qMin(progressValue + 1, progressLimit);
    if (waitDialog->isVisible())
        emit sigSetLoad(value);
    progressValue = value;
}

void MainWindow::timeHeart()
{
    SenderData(0, Reply::Heartbeat, Command::Heartbeat);
}

void MainWindow::showWait(const QString &text, WaitFor wait)
{
    autoConnecting = false;
    awaited |= wait;
    // Only the device's own reports move the bar of a store, a delete or an upgrade.
    if (wait & (LoadWait | ResetWait | SceneSaveWait | SceneLoadWait))
        progressTimer->start(ProgressTickMs);
    waitDialog->setText(text);
    // Inside a running wait only what it stands for, the text and the timer change.
    if (waitDialog->isVisible())
        return;
    waitDialog->exec();
    // What comes for it from now on is late.
    const Waits given = std::exchange(awaited, Waits());
    if (waitDialog->closedByItself())
        waitGaveUp(given);
}

void MainWindow::waitGoesOnFor(WaitFor done, WaitFor next)
{
    if (awaited.testFlag(done))
        awaited = (awaited & ~Waits(done)) | next;
}

void MainWindow::waitAnswered(WaitFor wait)
{
    // Ended meanwhile, by its stall or a lost link.
    if (!awaited.testFlag(wait))
        return;
    awaited &= ~Waits(wait);
    if (awaited)
        return;
    setEnabled(true);
    hideWaitAndTip();
}

void MainWindow::waitGaveUp(Waits given)
{
    progressTimer->stop();
    // After a load, a reset, a file's blocks written or an upgrade the window no longer knows
    // what the device holds: the link closes, so no late answer is read into the window.
    if (given & (LoadWait | ResetWait | SceneLoadWait | FirmwareWait)) {
        deviceStoppedAnswering();
        return;
    }
    // The rest changed nothing the window shows, and the link stays. Sent again later, a store
    // would take what the user changes from now on; a delete went without reply and leaves
    // nothing to withdraw.
    if (given & StoreWait)
        emit ThreadWithdraw(AllData::replyKey(Reply::Progress));
    if (given & SceneSaveWait) {
        emit ThreadWithdraw(AllData::replyKey(Reply::SceneBlock));
        abandonSceneTransfers();
        restoreAfterSceneTransfer();
    }
    setEnabled(true);
    showNotResponding();
}

void MainWindow::showNotResponding()
{
    showFailure(QString::fromLatin1(ErrorIcon), linkText(&LinkTexts::notResponding));
}

void MainWindow::hideWaitAndTip()
{
    if (tipDialog->isVisible())
        tipDialog->close();
    waitDialog->dialogHide();
    progressTimer->stop();
}

void MainWindow::showConnectionState(bool connected)
{
    if (connected) {
        if (tipDialog->isVisible())
            tipDialog->close();
    } else {
        sceneFileName.clear();
        deviceModelText.clear();
        deviceVersion.clear();
        currentScene = NoScene;
        SetScene(NoScene);
        abandonSceneTransfers();
        firmwareTransfer.abandon();
    }
    progressValue = 0;
    progressLimit = 0;
    enableSceneFileActions(connected);
    showConnectButton(connected);
}

void MainWindow::closeLink(int delayMs)
{
    heartbeatTimer->stop();
    showConnectionState(false);
    if (delayMs == 0) {
        emit ThreadClose();
        return;
    }
    // Aimed at the link thread object, so the close runs on the link thread.
    QTimer::singleShot(delayMs, communication::CommunicationThread::getInstance(),
                       &communication::CommunicationThread::Close);
}

void MainWindow::enableSceneFileActions(bool connected)
{
    // Only a connected device has scenes to load or save.
    for (QAction *action : {actionLoadScene, actionSaveScene, actionLoadAllScenes, actionSaveAllScenes})
        action->setEnabled(connected);
}

void MainWindow::showConnectButton(bool connected)
{
    StyleSheet::set(ui->toolButton_Connect, connected ? QString::fromLatin1(ConnectedStyle) : QString());
    ui->toolButton_Connect->setText(linkText(connected ? &LinkTexts::connected : &LinkTexts::notConnected));
}

void MainWindow::requestLoadPhase(int phase)
{
    // Only the equaliser phase is acknowledged by its first data reply.
    SenderData(phase, phase == LoadPhase::Bands ? Reply::Bands : Reply::PhaseEnd, Command::DataRequest, -1, -1, phase);
}

void MainWindow::showFailure(const QString &icon, const QString &text)
{
    // Nobody would see it: the window is on its way out, and the message would keep the process.
    if (windowClosing) {
        DEBUG_POS << "MainWindow::showFailure closing:" << text;
        return;
    }
    tipDialog->setTip(1, icon, textError, text, textOK, QString(), QString());
    tipDialog->exec();
}

void MainWindow::dropInterruptedWork()
{
    setEnabled(true);
    abandonSceneTransfers();
    loadPhases.abandon();
    firmwareTransfer.abandon();
}

void MainWindow::linkLost(const QString &text)
{
    cancelResetReload();
    hideWaitAndTip();
    showConnectionState(false);
    dropInterruptedWork();
    if (!autoConnecting)
        showFailure(QString::fromLatin1(ErrorIcon), text);
    heartbeatTimer->stop();
    autoConnecting = false;
}

void MainWindow::upgradeLinkFailed(const QString &text)
{
    dropInterruptedWork();
    if (!autoConnecting)
        showFailure(QString::fromLatin1(UpgradeFailedIcon), text);
    autoConnecting = false;
}

void MainWindow::deviceStoppedAnswering()
{
    emit ThreadClose();
    linkLost(linkText(&LinkTexts::notResponding));
}

void MainWindow::CommunicationCheckout(int Checkout)
{
    DEBUG_POS << "MainWindow::CommunicationCheckout>>>>" << Checkout;
    if (restartAwaited) {
        // The device restarts into its new image and leaves the bus: the upgrade has succeeded.
        if (Checkout == LinkStatus::LinkError || Checkout == LinkStatus::NoAnswer) {
            emit ThreadClose();
            return;
        }
        restartAwaited = false;
    }
    switch (Checkout) {
    case LinkStatus::SerialOpened:
    case LinkStatus::UsbOpened:
        SenderData(0, Reply::ModelCheck, Command::DataRequest, -1, -1, LoadPhase::ModelCheck);
        heartbeatTimer->stop();
        progressValue = 0;
        progressLimit = 10;
        showWait(loadingText(), LoadWait);
        break;
    case LinkStatus::UpdateSerialOpened:
    case LinkStatus::UpdateUsbOpened:
        sendFirmwareStart();
        break;
    case LinkStatus::LinkError:
        emit ThreadClose();
        linkLost(linkText(&LinkTexts::disconnected));
        break;
    case LinkStatus::NoAnswer:
        linkLost(linkText(&LinkTexts::notResponding));
        break;
    case LinkStatus::UsbFailed:
        linkLost(linkText(&LinkTexts::usbTimeout));
        break;
    case LinkStatus::NetworkFailed:
        linkLost(linkText(&LinkTexts::networkTimeout));
        break;
    case LinkStatus::SerialFailed:
        linkLost(linkText(&LinkTexts::portTimeout));
        break;
    case LinkStatus::DataError:
        linkLost(linkText(&LinkTexts::dataError));
        break;
    case LinkStatus::UpdateUsbFailed:
        upgradeLinkFailed(linkText(&LinkTexts::usbTimeout));
        break;
    case LinkStatus::UpdateNetworkFailed:
        upgradeLinkFailed(linkText(&LinkTexts::networkTimeout));
        break;
    case LinkStatus::UpdateSerialFailed:
        upgradeLinkFailed(linkText(&LinkTexts::portTimeout));
        break;
    default:
        break;
    }
}
