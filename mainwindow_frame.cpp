#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/aboutwindows.h"
#include "SHOW/advancedwindows.h"
#include "SHOW/channelwindows.h"
#include "SHOW/remixedwindows.h"
#include "SHOW/tipdialog.h"
#include "communication/communicationthread.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/languagetext.h"
#include "share/protocol.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int LayoutSettleMs = 100;
constexpr int FadeOutMs = 1200;
constexpr int ResetReloadMs = 3000;

const QString MaximisedFaderStyle = QStringLiteral(
    "QSlider::groove:vertical{    width: 4px;\t    background: rgb(0,0,0);    border-radius:3px;    margin: 3 0px;}"
    "QSlider::handle:vertical{    height:31px;    margin: -3 -8px;    border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus{    border-image: url(:/prefix/image/Fader_hover.png);}"
    "QSlider::handle:vertical:hover{    border-image: url(:/prefix/image/Fader_hover.png);}");
const QString MaximisedBandStyle = QStringLiteral("QToolButton{border-radius:11px;}");
constexpr int MaximisedBandButton = 22;
constexpr int NormalBandButton = 18;

constexpr char WarnIcon[] = ":/prefix/image/warn.png";
const LanguageTexts ResetQuestionTexts{"是否恢复出厂设置?", "是否恢復出廠設置?",
                                       "Do you want to restore factory settings?"};
const LanguageTexts NotConnectedTexts{"设备未连接!", "設備未連接!", "Device not connected!"};
const LanguageTexts ResetWaitTexts{"正在恢复出厂设置", "正在恢復出廠設置", "Restoring factory settings"};

// What a person does to the program: the pointer's buttons and moves, the wheel, the keys and
// the shortcuts and menus they reach.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: case QEvent::Shortcut: case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A window on its way out starts nothing new; it looks as it did.
    if (windowClosing && isInput(event->type()))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == ui->TitleWidget && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            on_pushButton_Max_clicked();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        startDrag(watched, *static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        dragging = false;
        break;
    case QEvent::MouseMove:
        if (dragging)
            move(static_cast<QMouseEvent *>(event)->screenPos().toPoint() - QPoint(dragOffsetX, dragOffsetY));
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::startDrag(QObject *watched, const QMouseEvent &press)
{
    // A maximised window stays where it is.
    if (watched != ui->TitleWidget || press.button() != Qt::LeftButton || isMaximized())
        return;
    dragging = true;
    const QPoint offset = press.localPos().toPoint();
    dragOffsetX = offset.x();
    dragOffsetY = offset.y();
}

QPoint MainWindow::normalPosition(const QSize &size, const QRect &screen, const QRect &available)
{
    // A frameless window is dragged by its title bar only, so the bar must stay within reach.
    const QPoint centred((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    return QPoint(qBound(available.left(), centred.x(), available.right()),
                  qBound(available.top(), centred.y(), available.bottom()));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // A normal window goes back to the centre of the screen after every resize.
    isMaxWindow = isMaximized();
    if (!isMaxWindow) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        move(normalPosition(size(), screen->geometry(), screen->availableGeometry()));
    }
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        getCHnumWidObj(ch)->SetMaxStyle(isMaxWindow);
    QMainWindow::resizeEvent(event);
}

void MainWindow::on_pushButton_Min_clicked()
{
    showMinimized();
}

void MainWindow::on_pushButton_Max_clicked()
{
    const bool maximise = !isMaximized();
    if (maximise) {
        ui->pushButton_Max->setIcon(QIcon(QStringLiteral(":/prefix/image/RMax.png")));
        showMaximized();
    } else {
        ui->pushButton_Max->setIcon(QIcon(QStringLiteral(":/prefix/image/Max.png")));
        showNormal();
    }
    const QString faderStyle = maximise ? MaximisedFaderStyle : QString();
    const int bandButton = maximise ? MaximisedBandButton : NormalBandButton;
    StyleSheet::set(ui->verticalSlider_Vol, faderStyle);
    for (int band = 0; band < BandCount; ++band) {
        StyleSheet::set(getQSliderObj(band), faderStyle);
        getButtonNum_Obj(band)->setFixedSize(bandButton, bandButton);
        StyleSheet::set(getEQnumWidObj(band), maximise ? MaximisedBandStyle : QString());
    }
    // The sizes below are read from the layout at the new window size.
    AllData::waitMs(LayoutSettleMs);
    sizeIconsAndStrips();
    initFont();
}

void MainWindow::on_pushButton_Close_clicked()
{
    windowClosing = true;
    // No input reaches the program during the fade, whichever window it is meant for.
    qApp->installEventFilter(this);
    // The window owns the fade, so one that never finishes goes with it.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(FadeOutMs);
    connect(fade, &QPropertyAnimation::finished, this, &MainWindow::fadeOutFinished);
    fade->start(QAbstractAnimation::KeepWhenStopped);
}

void MainWindow::fadeOutFinished()
{
    emit LogClose();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    windowClosing = true;
    // Every change the window showed reaches the device.
    emit ThreadCloseWhenSent();
    QMainWindow::closeEvent(event);
}

// The model button in the title bar does nothing.
void MainWindow::on_pushButton_Mode_clicked()
{
}

void MainWindow::onAdvanced()
{
    advancedWindows->setTextUI();
    advancedWindows->exec();
}

void MainWindow::onAbout()
{
    aboutWindows->setTextUI();
    aboutWindows->exec();
}

void MainWindow::onRemixed()
{
    remixedWindows->TextInit();
    remixedWindows->exec();
}

void MainWindow::onReset()
{
    tipDialog->setTip(2, QString::fromLatin1(WarnIcon), textWarning, LanguageText::of(ResetQuestionTexts), textCancel,
                      textOK, QString());
    if (tipDialog->exec() != 1)
        return;
    if (!communication::CommunicationThread::isConnected) {
        tipDialog->setTip(1, QString::fromLatin1(ErrorIcon), textPrompt, LanguageText::of(NotConnectedTexts), textOK,
                          QString(), QString());
        tipDialog->exec();
        return;
    }
    progressValue = 0;
    progressLimit = 5;
    heartbeatTimer->stop();
    SenderData(0, Reply::ResetDone, Command::FactoryReset, -1, -1, 0, 0);
    showWait(LanguageText::of(ResetWaitTexts), ResetWait);
    // Whatever ended the wait, a window left disabled would take every control away; a reload
    // still to come enables it at its own end.
    if (!resetReloadTimer || !resetReloadTimer->isActive())
        setEnabled(true);
}

void MainWindow::scheduleResetReload()
{
    if (!resetReloadTimer) {
        resetReloadTimer = new QTimer(this);
        resetReloadTimer->setSingleShot(true);
        resetReloadTimer->setTimerType(Qt::PreciseTimer);
        resetReloadTimer->setInterval(ResetReloadMs);
        connect(resetReloadTimer, &QTimer::timeout, this, &MainWindow::reloadAfterReset);
    }
    resetReloadTimer->start();
}

void MainWindow::cancelResetReload()
{
    // The device that confirmed the reset is gone: a later link must not be asked for its data.
    if (resetReloadTimer)
        resetReloadTimer->stop();
}
