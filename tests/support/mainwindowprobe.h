#ifndef MAINWINDOWPROBE_H
#define MAINWINDOWPROBE_H

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QList>
#include <functional>

class QDialog;
namespace communication {
class UsbDeviceWatcher;
}

// The one friend of MainWindow: tests read and set its private state through it.
class MainWindowProbe
{
public:
    explicit MainWindowProbe(MainWindow &window);

    MainWindow &window() const { return m_window; }
    Ui::MainWindow &ui() const { return *m_window.ui; }

    bool &sendEnabled() const { return m_window.sendEnabled; }
    bool &autoConnecting() const { return m_window.autoConnecting; }
    int &currentCH() const { return m_window.currentCH; }
    QList<QString> &serialPorts() const { return m_window.serialPorts; }
    int &progressValue() const { return m_window.progressValue; }
    int &progressLimit() const { return m_window.progressLimit; }
    bool &masterFaderPressed() const { return m_window.masterFaderPressed; }
    QTime &lastConnectClickTime() const { return m_window.lastConnectClickTime; }
    // The next click of the connect or the recover button is taken, whatever was clicked before.
    void passClickGuard() const { m_window.lastConnectClickTime = QTime(); }
    // The scene-file transfer and the load phases keep their own state: tests only read it.
    const SceneTransfer &sceneTransfer() const { return m_window.sceneTransfer; }
    const LoadPhases &loadPhases() const { return m_window.loadPhases; }
    const FirmwareTransfer &firmwareTransfer() const { return m_window.firmwareTransfer; }
    int &rebootCount() const { return m_window.rebootCount; }
    int &flashCount() const { return m_window.flashCount; }
    void setScene(int num) const { m_window.SetScene(num); }
    static QString sceneFileNameFor(const QString &chosen, bool allScenes)
    {
        return MainWindow::sceneFileNameFor(chosen, allScenes);
    }
    bool isDefaultEQ(int CH) const { return m_window.isDefaultEQ(CH); }
    void copyCHData(int fromCH, int toCH) const { m_window.copyCHData(fromCH, toCH); }

    // The link thread's two signals, as if they had arrived.
    void communicationData(const QByteArray &buf) const { m_window.CommunicationData(buf); }
    void communicationCheckout(int code) const { m_window.CommunicationCheckout(code); }
    bool acceptConnectClick(const QTime &now) const { return m_window.acceptConnectClick(now); }
    bool acceptRecoverClick(const QTime &now) const { return m_window.acceptRecoverClick(now); }
    void showConnectionState(bool connected) const { m_window.showConnectionState(connected); }
    // What a wait stands for, for showWait.
    using WaitFor = MainWindow::WaitFor;
    static constexpr WaitFor LoadWait = MainWindow::LoadWait;
    static constexpr WaitFor StoreWait = MainWindow::StoreWait;
    static constexpr WaitFor DeleteWait = MainWindow::DeleteWait;
    static constexpr WaitFor ResetWait = MainWindow::ResetWait;
    // The wait as the window runs it, for a connection's load unless told otherwise.
    void showWait(const QString &text, WaitFor wait = LoadWait) const { m_window.showWait(text, wait); }
    // Runs `act` inside the window's wait for `wait`, where the answers it stands for are read;
    // the wait ends after it unless `act` ended it.
    void insideWait(WaitFor wait, const std::function<void()> &act) const;
    void hideWaitAndTip() const { m_window.hideWaitAndTip(); }
    static QString loadingText() { return MainWindow::loadingText(); }

    QTimer *connStatusTimer() const { return m_window.connStatusTimer; }
    QTimer *flashTimer() const { return m_window.flashTimer; }
    QTimer *progressTimer() const { return m_window.progressTimer; }
    QTimer *heartbeatTimer() const { return m_window.heartbeatTimer; }
    QTimer *rebootTimer() const { return m_window.rebootTimer; }
    QTimer *serialScanTimer() const { return m_window.serialScanTimer; }

    WaitDialog *waitDialog() const { return m_window.waitDialog; }
    // The wait dialog's stall periods at once, as after 36 s without progress, until it has
    // closed by itself; false when one could not run.
    bool stallWait() const;
    UpdatingDialog *updatingDialog() const { return m_window.updatingDialog; }
    UpdateDialog *updateDialog() const { return m_window.updateDialog; }
    TipDialog *tipDialog() const { return m_window.tipDialog; }
    RemixedWindows *remixedWindows() const { return m_window.remixedWindows; }
    AboutWindows *aboutWindows() const { return m_window.aboutWindows; }
    SceneWindows *sceneWindows() const { return m_window.sceneWindows; }
    AdvancedWindows *advancedWindows() const { return m_window.advancedWindows; }
    // The nine dialogs in the order the window creates them.
    QList<QDialog *> dialogs() const;

    QMenuBar *topMenuBar() const { return m_window.topMenuBar; }
    QMenu *fileMenu() const { return m_window.fileMenu; }
    QMenu *optionMenu() const { return m_window.optionMenu; }
    QMenu *languageMenu() const { return m_window.languageMenu; }
    QAction *actionLoadScene() const { return m_window.actionLoadScene; }
    QAction *actionSaveScene() const { return m_window.actionSaveScene; }
    QAction *actionLoadAllScenes() const { return m_window.actionLoadAllScenes; }
    QAction *actionSaveAllScenes() const { return m_window.actionSaveAllScenes; }
    QAction *actionAdvanced() const { return m_window.actionAdvanced; }
    QAction *actionMixer() const { return m_window.actionMixer; }
    QAction *actionFirmware() const { return m_window.actionFirmware; }
    QAction *actionFactoryReset() const { return m_window.actionFactoryReset; }
    QAction *actionAbout() const { return m_window.actionAbout; }
    QAction *actionChineseS() const { return m_window.actionChineseS; }
    QAction *actionChineseT() const { return m_window.actionChineseT; }
    QAction *actionEnglish() const { return m_window.actionEnglish; }

    QButtonGroup *bandButtonGroup() const { return m_window.bandButtonGroup; }
    QButtonGroup *curveButtonGroup() const { return m_window.curveButtonGroup; }
    QSignalMapper *gainEditMapper() const { return m_window.gainEditMapper; }
    QSignalMapper *qEditMapper() const { return m_window.qEditMapper; }
    QSignalMapper *freqEditMapper() const { return m_window.freqEditMapper; }
    QSignalMapper *faderMapper() const { return m_window.faderMapper; }

    QWidget *getEQnumWidObj(int num) const { return m_window.getEQnumWidObj(num); }
    QToolButton *getButtonNum_Obj(int num) const { return m_window.getButtonNum_Obj(num); }
    DLineEdit *getEdit_F_Obj(int num) const { return m_window.getEdit_F_Obj(num); }
    DLineEdit *getEdit_Q_Obj(int num) const { return m_window.getEdit_Q_Obj(num); }
    DLineEdit *getEdit_G_Obj(int num) const { return m_window.getEdit_G_Obj(num); }
    CS_Slider *getQSliderObj(int num) const { return m_window.getQSliderObj(num); }
    QToolButton *getButton_EqCurve_Obj(int num) const { return m_window.getButton_EqCurve_Obj(num); }
    ChannelWindows *getCHnumWidObj(int num) const { return m_window.getCHnumWidObj(num); }
    static QString getColor(int CH) { return MainWindow::getColor(CH); }
    static QPoint normalPosition(const QSize &size, const QRect &screen, const QRect &available)
    {
        return MainWindow::normalPosition(size, screen, available);
    }

    void setupModel() const { m_window.setupModel(); }
    // The watcher that registerDeviceNotification() started.
    communication::UsbDeviceWatcher *deviceWatcher() const;
    void handleDeviceChange(int event, const QString &path) const { m_window.handleDeviceChange(event, path); }
    void showCurveButton(int CH) const { m_window.showCurveButton(CH); }
    // One band's column of the equaliser panel from the current channel's record.
    void showBand(int band) const
    {
        m_window.UpDataEQ_F(band);
        m_window.UpDataEQ_G(band);
        m_window.UpDataEQ_Q(band);
    }
    void initFont() const { m_window.initFont(); }
    void sizeIconsAndStrips() const { m_window.sizeIconsAndStrips(); }
    bool &dragging() const { return m_window.dragging; }

    // Private slots, for tests that look for their connections.
    using Slot = void (MainWindow::*)();
    using IntSlot = void (MainWindow::*)(int);
    static constexpr Slot onTimeoutFlash = &MainWindow::onTimeoutFlash;
    static constexpr Slot timeDetectionConnStatus = &MainWindow::timeDetectionConnStatus;
    static constexpr Slot timeProgress = &MainWindow::timeProgress;
    static constexpr Slot timeHeart = &MainWindow::timeHeart;
    static constexpr Slot timeReboot = &MainWindow::timeReboot;
    static constexpr Slot timeCheckSerialPorts = &MainWindow::timeCheckSerialPorts;
    static constexpr IntSlot all_Slider_DB_slot = &MainWindow::all_Slider_DB_slot;
    static constexpr IntSlot all_EqNumBypass_slot = &MainWindow::all_EqNumBypass_slot;
    static constexpr IntSlot all_Switch_Curve_slot = &MainWindow::all_Switch_Curve_slot;
    static constexpr IntSlot onEditValue_G = &MainWindow::onEditValue_G;
    static constexpr IntSlot onEditValue_Q = &MainWindow::onEditValue_Q;
    static constexpr IntSlot onEditValue_F = &MainWindow::onEditValue_F;

private:
    MainWindow &m_window;
};

// A window and its probe, built together.
struct ProbedWindow
{
    MainWindow window;
    MainWindowProbe probe{window};
};

#endif // MAINWINDOWPROBE_H
