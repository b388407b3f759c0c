// The main window holds three state machines of the core library and carries out the steps
// they return: LoadPhases (the device's data loaded in three phases after the model check),
// SceneTransfer (a scene file's blocks saved from the device or loaded into it, one in flight)
// and FirmwareTransfer (an image sent slice by slice as the device asks for it). A reply travels
// from the link thread's ReadyRead, queued, to CommunicationData, where ReplyDecoder writes it
// into the model and says what follows; showReply then refreshes the widgets the reply changed,
// and followReply hands a phase end, a scene block or a firmware message to its state machine
// and carries out the step it returns: the next request, which goes to the link thread as a
// frame, a file written, the end of the load or a message.

#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "share/firmwaretransfer.h"
#include "share/loadphases.h"
#include "share/scenetransfer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>

class AboutWindows;
class AdvancedWindows;
class CS_Slider;
struct ChannelRecord;
struct CurveBlock;
class ChannelWindows;
class DLineEdit;
class LinkWindows;
class QAction;
class QButtonGroup;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QSignalMapper;
class QTimer;
class QToolButton;
class RemixedWindows;
class SceneWindows;
class TipDialog;
class UpdateDialog;
class UpdatingDialog;
class WaitDialog;

namespace Ui {
class MainWindow;
}

// The one window of the program: owns the form, the dialogs and the menus, turns every
// user change into a request for the link thread and every reply into the model.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs once the window is on screen: the model for modelIndex, the sizes, the
    // language, then the automatic USB connection, whose failure stays silent.
    void startShow();

signals:
    void CommunicationStart(quint16 VID, quint16 PID);
    void CommunicationStart(QString PortName, int BaudRate);
    void CommunicationWriteIO(QByteArray data);
    void CommunicationWrite(QByteArray flag, QByteArray data);
    void sigsetTime(int ms_R, int ms_W);
    void ThreadClose();
    void LogClose();
    void enterIDSelect();
    void sigSetText(QString text);
    void sigSetLoad(int value);
    // Connected to the upgrade progress dialog; nothing emits them.
    void sigSetText_Up(QString text);
    void sigSetLoad_Up(int value);
    void sigTipSetText(QString text);
    void CommunicationWriteMark(int mark);
    // The window closes: what is still queued goes before the link closes.
    void ThreadCloseWhenSent();
    // The window no longer waits for the reply of this key: the link neither sends nor re-sends it.
    void ThreadWithdraw(QByteArray key);

public slots:
    void init(int CH);
    void initCH(int CH);
    void setTextUI();
    void SelectLanguage();
    void onSwitchWid(int CH);
    void onLinkData(int CTL, int CH);
    void onOutPut();
    void onOutPut(int TCH);
    void onCallPC();
    void onSavePC();
    void onCallLocal();
    void onSaveLocal();
    void onSaveMode(int num, const QString &name = QString());
    void onLoadMode(int num);
    void onDeleteMode(int num);
    void onAdvanced();
    void onUpdata();
    void onReset();
    void onAbout();
    void onRemixed();
    void onChinese_S();
    void onChinese_T();
    void onEnglish();
    void setMain_Sound(int num);
    void setMix_Sound(int num);
    void onValue_Vol(int num, int V, bool isUpData = true);
    void onMousePressValue();
    void onMouseReleaseValue(int Value);
    void onValue_H(int num, int V, bool isUpData);
    void onValue_L(int num, int V, bool isUpData);
    void onValue_G(int num, int V, bool isUpData);
    void onValue_Q(int num, int V, bool isUpData);
    void onValue_F(int num, int V, bool isUpData);
    void onSwitchFocus_G(int num, bool isSwitch);
    void onSwitchFocus_Q(int num, bool isSwitch);
    void onSwitchFocus_F(int num, bool isSwitch);
    void onSwitchFocus_CH(int num, bool isSwitch);
    void onEQDataChange(int num, int F, int Q, int G);
    void onSelectChang(int num);
    void onUpDate_Start();
    void SenderData(int DataType, int RID, int SID, int CTL = -1, int CH = -1, int num1 = 255, int num2 = 255,
                    int num3 = 255);
    void SenderUpData(int RID, int SID, int num1 = 255, int num2 = 255, int num3 = 255);

private slots:
    void onTimeoutFlash();
    void timeDetectionConnStatus();
    void timeProgress();
    void timeHeart();
    void timeReboot();
    void timeCheckSerialPorts();
    void all_Slider_DB_slot(int num);
    void all_EqNumBypass_slot(int num);
    void all_Switch_Curve_slot(int CH);
    void onEditValue_G(int num);
    void onEditValue_Q(int num);
    void onEditValue_F(int num);
    void on_lineEdit_H_Vol_editingFinished();
    void on_lineEdit_L_Vol_editingFinished();
    void on_lineEdit_Main_Vol_editingFinished();
    void on_verticalSlider_Vol_valueChanged(int value);
    void on_pushButton_Min_clicked();
    void on_pushButton_Max_clicked();
    void on_pushButton_Close_clicked();
    void on_comboBox_HS_currentIndexChanged(int index);
    void on_comboBox_HT_currentIndexChanged(int index);
    void on_comboBox_LS_currentIndexChanged(int index);
    void on_comboBox_LT_currentIndexChanged(int index);
    void on_toolButton_Connect_clicked();
    void on_toolButton_ReOutPut_clicked();
    void on_toolButton_Link_clicked();
    void on_toolButton_Bridge_clicked();
    void on_comboBox_DelayT_currentIndexChanged(int index);
    void on_toolButton_Mode_clicked();
    void on_pushButton_Mode_clicked();
    void on_toolButton_PEQ_Reset_clicked();
    void on_toolButton_PEQ_Recover_clicked();
    void on_toolButton_PEQ_GEQ_clicked();
    void on_comboBox_Main_Sound_currentIndexChanged(int index);
    void on_comboBox_Mix_Sound_currentIndexChanged(int index);
    void on_toolButton_Mute_clicked();
    void on_toolButton_Load_clicked();
    void on_toolButton_Save_clicked();
    void onMarkWritten(int mark);
    void onRequestResent(const QByteArray &frame);

protected slots:
    void CommunicationData(const QByteArray &buf);
    void CommunicationCheckout(int Checkout);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    friend class MainWindowProbe;

    static constexpr quint16 DeviceVendorId = 0x28E9;
    static constexpr quint16 DeviceProductId = 0x128A;

    void createDialogs();
    void createMenuBar();
    void connectSignals();
    void connectLinkThread();
    void setupModel();
    void registerDeviceNotification();
    QTimer *newIdleTimer(void (MainWindow::*slot)());
    void setFaderScales();
    void listSerialPorts();
    void createBandRouting();
    void createBandEdits();
    void sizeIconsAndStrips();
    // The show/hide look of a curve button, its icon tinted in the channel's colour.
    void showCurveButton(int CH);

    // The crossover panel and the outputs.
    // The highest crossover frequency of modelIndex.
    static int crossoverLimit();
    // The crossover panel and the curve view for channel CH, from its record.
    void showCrossover(int CH);
    void storeFilterIndex(uint8_t CurveBlock::*field, int index);
    // Side 0 is the high pass, 1 the low pass, as the curve view counts them.
    void drawFilter(int side);
    void chooseSlope(int side, int index);
    void chooseType(int side, int index);
    void stepFrequency(int side, int V, bool isUpData);
    void typeFrequency(int side);
    void sendFrequency(int side, int frequency);
    void sendCrossover(int subCommand, int value, int extra = 255);
    // The defaults of a channel's position: its mixer levels, its crossover.
    void initRemix(int ch);
    void initCrossover(int ch);
    void sendDeviceSetting(int subCommand, int value);
    void switchLinkOff();
    // Copies each left/right pair of adjacent channels in the direction of linkMode; false when there is none.
    bool copyLinkedPairs();

    // Clears sendEnabled for its scope and gives it back its value at the end, as every refresh of
    // widgets from the model does: the change handlers the refresh fires store values but send
    // nothing. A refresh inside another (the start, a load) leaves sending off for the outer one.
    class SendingPaused
    {
    public:
        explicit SendingPaused(MainWindow &window);
        ~SendingPaused();
        SendingPaused(const SendingPaused &) = delete;
        SendingPaused &operator=(const SendingPaused &) = delete;

    private:
        MainWindow &m_window;
        const bool m_wasEnabled;
    };

    // What the wait dialog stands for. Each reads only its own answers, and a wait that stalls
    // gives up on each: a store or a scene file's save withdraws its request and keeps the link,
    // a delete (a frame without reply) keeps the link, the others close it. A wait shown while
    // one runs adds what it stands for; the dialog closes once nothing is awaited any more.
    enum WaitFor {
        LoadWait = 0x01,
        ResetWait = 0x02,
        StoreWait = 0x04,
        DeleteWait = 0x08,
        SceneSaveWait = 0x10,
        SceneLoadWait = 0x20,
        FirmwareWait = 0x40,
    };
    Q_DECLARE_FLAGS(Waits, WaitFor)

    static QString loadingText();
    // Runs the wait dialog modally for `wait`, unless it runs already; returns when it closed.
    void showWait(const QString &text, WaitFor wait);
    // What the running wait stands for changes: a reset or a file's blocks are followed by a reload.
    void waitGoesOnFor(WaitFor done, WaitFor next);
    // The answer that ends `wait` came: the dialog closes and the window takes input again,
    // unless the wait still stands for something else, which ends it in its turn.
    void waitAnswered(WaitFor wait);
    // The device stopped answering a wait that showWait ran.
    void waitGaveUp(Waits given);
    void hideWaitAndTip();
    void showConnectionState(bool connected);
    // Waits, serving events, until the link thread has written everything queued so far;
    // false when the link closed first.
    bool waitUntilSent();
    // Every close of the link, the user's and the window's own, shows the closed link alike, so
    // no change made afterwards looks sent. Without a delay the close follows what was queued.
    void closeLink(int delayMs = 0);
    void enableSceneFileActions(bool connected);
    // The click guard of the connect button, for a click at `now`.
    bool acceptConnectClick(const QTime &now);
    // One of the three load phases: 1 channel blocks, 2 mixer blocks, 3 equaliser bands.
    void requestLoadPhase(int phase);
    // The icon of every error message but an upgrade's.
    static constexpr char ErrorIcon[] = ":/prefix/image/error.png";
    // A message with one button, as every failure shows it.
    void showFailure(const QString &icon, const QString &text);
    void linkLost(const QString &text);
    void upgradeLinkFailed(const QString &text);
    // The device stopped answering what a wait stood for: the link closes, as its own give-up
    // does, and the window says so. What the device holds is unknown until it is loaded again.
    void deviceStoppedAnswering();
    // Nothing waits for the device any more, and the window says so.
    void showNotResponding();
    // What a failure leaves behind: a window disabled by a recall, store or transfer, and its state.
    void dropInterruptedWork();

    // What the window does with a reply the decoder has written into the model.
    void showReply(const DecodedReply &decoded);
    void followReply(const DecodedReply &decoded, const QByteArray &buf);
    // The wait a reply ends or moves; none for the others.
    static Waits waitMovedBy(const DecodedReply &decoded);
    void loadPhaseEnded(int phase);
    void finishLoad();
    void progressReply(int kind, int percent);
    void firmwareReply(const DecodedReply &decoded, const QByteArray &buf);
    // The master mute button's look for the master record's mute.
    void showMasterMute();
    // The scene label for currentScene; the argument is not used.
    void SetScene(int num);
    void runSceneWait(const QString &text, WaitFor wait);
    void enableAfterSceneWait();

    QString chooseSceneFile(bool save, bool allScenes);
    // The name a save writes: the model's token and the file kind's extension added where missing.
    static QString sceneFileNameFor(const QString &chosen, bool allScenes);
    void saveSceneFile(bool allScenes);
    void loadSceneFile(bool allScenes);
    bool acceptSceneFile(const QString &path, bool allScenes, QByteArray &data);
    // What a block reply did to the transfer: a late or a bad one is logged.
    void sceneReply(const SceneTransfer::Step &step, const QByteArray &buf);
    void carryOutSceneStep(const SceneTransfer::Step &step);
    // The bar at `full` once every block is answered.
    void showSceneProgress(int answered, int full);
    void finishSceneSave(const QByteArray &file);
    void finishSceneLoad();
    void failSceneTransfer(bool loading);
    // A lost link ends any scene transfer: nothing of it stays behind.
    void abandonSceneTransfers();
    void restoreAfterSceneTransfer();
    // Nothing in the program calls these two.
    bool isDefaultEQ(int CH);
    void copyCHData(int fromCH, int toCH);

    // Channel selection, the full refresh and the master section.
    void SetStyleCH(int ch, bool selected);
    // The partner of CH when the link is on and the two hold a left/right pair; -1 otherwise.
    int linkedPartner(int CH) const;
    void markLinkedPartner(int CH);
    // Steps shared by the selection and the full refresh: the curve view's mode, the band
    // columns, the crossover panel and the curve of channel CH.
    void showChannelPanels(int CH);
    void showMasterLevel(int volume);
    // Unmutes the master, look included; false when it was not muted.
    bool unmuteMaster();
    void sendMasterLevel();
    void sendMasterMute();
    int lastShownStrip() const;
    void focusStripEdit(int strip, int num);
    void focusMasterEdit();
    static QString activeButtonStyle();

    // The equaliser band panel and the whole-equaliser buttons.
    void UpDataEQ_F(int band);
    void UpDataEQ_G(int band);
    void UpDataEQ_Q(int band);
    // In link mode: copy into a paired partner's record, then refresh the view's copy of the partner.
    void mirrorToPartner(const std::function<void(ChannelRecord &partner)> &copy);
    void showBandInView(int band);
    void sendBand(int band, int subCommand);
    // A stored band change: its edit's text selected, then the view and the device told when send is set.
    void finishBandChange(int band, DLineEdit *edit, bool send, int subCommand);
    bool acceptsTyping(const DLineEdit *edit) const;
    void focusBandEdit(DLineEdit *(MainWindow::*edits)(int), int num, bool forward);
    // A dragged high-pass or low-pass handle: record, partner and crossover edit.
    void showDraggedCorner(bool highPass, int F);
    // The PEQ/GEQ look of the panel, without the button's caption.
    void showEqModeLook(int mode);
    bool bandsFlat() const;
    void showRecoverButton();
    void setRecoverText();
    // The question of the message dialog, with Cancel and OK.
    void setQuestion(const QString &question);
    void setBandDefaults(int CH);
    // The click guard the whole-equaliser button shares with the connect button.
    bool acceptRecoverClick(const QTime &now);
    bool acceptClick(const QTime &now, int guardMs);

    // A USB device came (0x8000) or went (0x8004), named by its Windows-style path.
    void handleDeviceChange(int event, const QString &path);

    // Firmware transfer: the start frame, the device's 0x23 messages, the slice frames and the end.
    void sendFirmwareStart();
    // A status frame of the transfer: its step, then the two status bytes.
    void sendFirmwareStatus(int replyId, int status);
    void carryOutFirmwareStep(const FirmwareTransfer::Step &step);
    // The quiet timer ran out: the firmware transfer may send an item again.
    void firmwareQuiet();
    void upDateFinished();

    // setTextUI in parts: the state texts, then, for a known language, the fixed ones.
    void setStateTexts();
    void setMenuTexts();
    void setFixedTexts();
    void switchLanguage(int language);
    // Every text's size from the widget heights the window's current size gives.
    void initFont();
    void fitCaptionColumn();
    QList<QWidget *> fontedWidgets() const;
    void showConnectButton(bool connected);
    void startDrag(QObject *watched, const QMouseEvent &press);
    // Where a normal window of that size goes: centred on the screen, but its top-left corner,
    // where its title bar starts, never outside the screen's available area.
    static QPoint normalPosition(const QSize &size, const QRect &screen, const QRect &available);
    void fadeOutFinished();
    // The reload 3000 ms after the device confirmed a factory reset; a link loss cancels it.
    void scheduleResetReload();
    void cancelResetReload();
    void reloadAfterReset();

    static void mapSlider(QObject *slider, QSignalMapper *mapper, int id);
    static void mapLineEdit(QObject *edit, QSignalMapper *mapper, int id);

    QWidget *getEQnumWidObj(int num);
    QToolButton *getButtonNum_Obj(int num);
    DLineEdit *getEdit_F_Obj(int num);
    DLineEdit *getEdit_Q_Obj(int num);
    DLineEdit *getEdit_G_Obj(int num);
    CS_Slider *getQSliderObj(int num);
    QToolButton *getButton_EqCurve_Obj(int num);
    ChannelWindows *getCHnumWidObj(int num);
    static QString getColor(int CH);

    Ui::MainWindow *ui;
    QPixmap logoPixmap;
    QTimer *connStatusTimer = nullptr;
    QTimer *flashTimer = nullptr;
    int flashCount = 0;
    QTimer *progressTimer = nullptr;
    int progressValue = 0;
    int progressLimit = 0;
    LoadPhases loadPhases;
    QTimer *heartbeatTimer = nullptr;
    QTimer *rebootTimer = nullptr;
    int rebootCount = 0;
    QTimer *serialScanTimer = nullptr;
    QList<QString> serialPorts;
    QTime connectClickTime;
    QTime lastConnectClickTime;
    bool masterFaderPressed = false;
    bool sendEnabled = false;
    int lastMark = 0;
    int markWritten = 0;
    // The final acknowledgement went: the link's loss that follows is the device's restart.
    bool restartAwaited = false;
    bool autoConnecting = false;
    Waits awaited;
    // The close button was clicked: the window fades out and ends; meanwhile it shows no message
    // and takes no input.
    bool windowClosing = false;
    WaitDialog *waitDialog = nullptr;
    UpdatingDialog *updatingDialog = nullptr;
    RemixedWindows *remixedWindows = nullptr;
    AboutWindows *aboutWindows = nullptr;
    SceneWindows *sceneWindows = nullptr;
    AdvancedWindows *advancedWindows = nullptr;
    LinkWindows *linkWindows = nullptr;
    UpdateDialog *updateDialog = nullptr;
    TipDialog *tipDialog = nullptr;
    QMenuBar *topMenuBar = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *optionMenu = nullptr;
    QAction *actionLoadScene = nullptr;
    QAction *actionSaveScene = nullptr;
    QAction *actionLoadAllScenes = nullptr;
    QAction *actionSaveAllScenes = nullptr;
    QMenu *languageMenu = nullptr;
    QAction *actionAdvanced = nullptr;
    QAction *actionMixer = nullptr;
    QAction *actionFirmware = nullptr;
    QAction *actionFactoryReset = nullptr;
    QAction *actionAbout = nullptr;
    QAction *actionChineseS = nullptr;
    QAction *actionChineseT = nullptr;
    QAction *actionEnglish = nullptr;
    int currentCH = 0;
    QButtonGroup *bandButtonGroup = nullptr;
    QButtonGroup *curveButtonGroup = nullptr;
    QSignalMapper *gainEditMapper = nullptr;
    QSignalMapper *qEditMapper = nullptr;
    QSignalMapper *freqEditMapper = nullptr;
    QSignalMapper *faderMapper = nullptr;
    int dragOffsetX = 0;
    int dragOffsetY = 0;
    bool dragging = false;
    SceneTransfer sceneTransfer;
    // The device's 0x23 messages count only while it runs.
    FirmwareTransfer firmwareTransfer;
    // Single shot, restarted with the wait the transfer asks for.
    QTimer *firmwareQuietTimer = nullptr;
    // The firmware transfer's time, from the window's construction.
    QElapsedTimer firmwareClock;
    QTimer *resetReloadTimer = nullptr;
};

#endif // MAINWINDOW_H
