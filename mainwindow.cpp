/*
 * Builds the main window, wires it to its dialogs and the link thread, and brings it to life once
 * it is shown. The constructor works in a fixed order: the form, the dialogs and the menu come
 * first, then the connections that need them, then the model defaults and the timers. Sending
 * stays off all that time, so filling the widgets reaches no device. startShow applies the model
 * again with modelIndex as it then stands, turns sending on, fits sizes and texts to the laid-out
 * window and asks the link thread for a USB connection.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/aboutwindows.h"
#include "SHOW/advancedwindows.h"
#include "SHOW/linkwindows.h"
#include "SHOW/remixedwindows.h"
#include "SHOW/scenewindows.h"
#include "SHOW/tipdialog.h"
#include "SHOW/updatedialog.h"
#include "SHOW/updatingdialog.h"
#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "communication/serialportlist.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/loger.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDoubleValidator>
#include <QGuiApplication>
#include <QIntValidator>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalMapper>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves QSettings as organisation and application name alike, so the clear() in the constructor
// empties the store under that pair and no other.
constexpr char StoreName[] = "MIROVA";

// Fader positions of the scale marks, paired by index with the texts below, so both lists must
// keep the same length and order. From 10 up the label is the position minus 60: 10 reads -50, 60
// reads 0 and 66 reads +6. Position 0 stands apart as OFF.
const QVector<int> MasterScaleValues{0, 10, 20, 30, 40, 50, 60, 66};
const QVector<QString> MasterScaleTexts{QStringLiteral("OFF"), QStringLiteral("-50"), QStringLiteral("-40"),
                                        QStringLiteral("-30"), QStringLiteral("-20"), QStringLiteral("-10"),
                                        QStringLiteral(" 0"),  QStringLiteral("+6")};
// Listed from top to bottom, the other way round from the master scale. A label is (position -
// 120) / 10, so 180 reads +6 and 0 reads -12; the middle of the fader, 120, is zero gain.
const QVector<int> BandScaleValues{240, 180, 120, 60, 0};
const QVector<QString> BandScaleTexts{QStringLiteral("+12"), QStringLiteral("+6"), QStringLiteral(" 0"),
                                      QStringLiteral("-6"), QStringLiteral("-12")};

// "r,g,b" as getColor gives it; a text of another shape is black, a part out of range gives no colour.
QColor curveColour(const QString &text)
{
    // A part that is not a number counts as 0, since toInt returns 0 on failure: "a,200,0" becomes
    // (0, 200, 0). An empty text splits into one part and so ends as black.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor(Qt::black);
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        rgb[i] = parts.at(i).toInt();
        if (rgb[i] < 0 || rgb[i] > 255)
            return QColor();
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    // Creates every widget that ui points to and connects the on_<object>_<signal> slots by name.
    // Renaming a widget in the form or such a slot here breaks that link without a compile error.
    ui->setupUi(this);
    ui->TitleWidget->installEventFilter(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);

    softwareVersion = QStringLiteral("TG KV40M V1.2.33");
    setWindowTitle(softwareVersion);

    // The store lasts one run only.
    QSettings(QString::fromLatin1(StoreName), QString::fromLatin1(StoreName)).clear();

    // The path is set before the handler is installed, so the handler has its file from the first
    // message on. The time is written with underscores because Windows allows no colon in a file
    // name. The folder is relative to the working directory, not to the program.
    Loger::setLogPath(QStringLiteral("./log/")
                      + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"))
                      + QStringLiteral("_Mirova.log"));
    qInstallMessageHandler(Loger::messageHandler);
    DEBUG_POS << "软件版本：" << softwareVersion;

    isMaxWindow = false;
    // Taken while the button still has the height the form gave it; after a layout or resize the
    // number would differ.
    fontBaseHeight = ui->toolButton_Load->height();

    logoPixmap.load(QStringLiteral(":/prefix/image/Logo.png"));
    ui->label_Logo->setScaledContents(true);
    ui->label_Logo->setPixmap(logoPixmap);

    ui->lineEdit_H_Vol->displayKind = 3;
    ui->lineEdit_L_Vol->displayKind = 3;
    ui->lineEdit_Main_Vol->displayKind = 5;

    flashTimer = newIdleTimer(&MainWindow::onTimeoutFlash);
    setFaderScales();
    // Must come before connectSignals and connectLinkThread, which connect to the dialogs'
    // signals. With a null pointer connect only logs a warning, and the dialog's requests would go
    // nowhere.
    createDialogs();

    createMenuBar();
    connectSignals();
    connectLinkThread();
    // Sets widgets whose change handlers are already connected. sendEnabled is still false here,
    // so those handlers send nothing.
    setupModel();

    // These setters are static, so the colours hold for the class and not for one view.
    CTouchViewPEQ::setBackgroundColor(QColor(57, 57, 57));
    CTouchViewPEQ::setGridColor(QColor(115, 117, 119));
    CTouchViewPEQ::setLabelColor(QColor(115, 117, 119));
    CTouchViewPEQ::setMainGridColor(QColor(115, 117, 119));
    // The fill has an alpha of 50 out of 255, about a fifth, so what lies under the filled area
    // stays visible.
    CTouchViewPEQ::setFillColor(QColor(200, 200, 200, 50));

    listSerialPorts();
    serialScanTimer = newIdleTimer(&MainWindow::timeCheckSerialPorts);
    registerDeviceNotification();

    createBandRouting();
    createBandEdits();

    connStatusTimer = newIdleTimer(&MainWindow::timeDetectionConnStatus);
    progressTimer = newIdleTimer(&MainWindow::timeProgress);
    heartbeatTimer = newIdleTimer(&MainWindow::timeHeart);
    rebootTimer = newIdleTimer(&MainWindow::timeReboot);
    firmwareQuietTimer = newIdleTimer(&MainWindow::firmwareQuiet);
    // Unlike the timers above it fires once per start; whoever wants another quiet period has to
    // start it again.
    firmwareQuietTimer->setSingleShot(true);
    firmwareClock.start();

    connect(ui->verticalSlider_Vol, &CS_Slider::sigPressValue, this, &MainWindow::onMousePressValue);
    connect(ui->verticalSlider_Vol, &CS_Slider::sigReleaseValue, this, &MainWindow::onMouseReleaseValue);

    // The window has not been laid out yet: its height is still the design height.
    scaleFactor = float(QGuiApplication::primaryScreen()->geometry().height()) / float(height());
}

// The mappers and button groups go before the form's widgets, which are still alive here, so a
// signal a widget gives while it is destroyed no longer reaches a slot through them.
MainWindow::~MainWindow()
{
    // None of these has a parent that would free it.
    delete waitDialog;
    delete updatingDialog;
    delete updateDialog;
    delete tipDialog;
    delete remixedWindows;
    delete aboutWindows;
    delete sceneWindows;
    delete advancedWindows;
    delete linkWindows;
    delete bandButtonGroup;
    delete curveButtonGroup;
    delete gainEditMapper;
    delete qEditMapper;
    delete freqEditMapper;
    // Frees only the struct of pointers. The widgets are children of the window and go in the base
    // class destructor, as do the timers and faderMapper, which were created with this as parent.
    delete ui;
}

// Returns a timer that is connected but not running; the caller starts it where it is needed. The
// window owns it, so it must not be deleted in the destructor as well.
QTimer *MainWindow::newIdleTimer(void (MainWindow::*slot)())
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, slot);
    return timer;
}

void MainWindow::setFaderScales()
{
    ui->verticalSlider_Vol->scaleStyle = 0;
    ui->verticalSlider_Vol->showScaleText = false;
    ui->verticalSlider_Vol->setScaleValues(MasterScaleValues, MasterScaleTexts);
    for (int band = 0; band < BandCount; ++band) {
        CS_Slider *fader = getQSliderObj(band);
        fader->scaleStyle = 0;
        fader->showScaleText = false;
        fader->setScaleValues(BandScaleValues, BandScaleTexts);
    }
}

// Creates the dialogs without a parent, so each one added here also needs a delete in the
// destructor. Those that are shown on request are hidden explicitly after their texts are set.
void MainWindow::createDialogs()
{
    waitDialog = new WaitDialog;
    connect(this, &MainWindow::sigSetLoad, waitDialog, &WaitDialog::setLoad);
    connect(this, &MainWindow::sigSetText, waitDialog, &WaitDialog::setText);

    updatingDialog = new UpdatingDialog;
    connect(this, &MainWindow::sigSetLoad_Up, updatingDialog, &UpdatingDialog::setLoad);
    connect(this, &MainWindow::sigSetText_Up, updatingDialog, &UpdatingDialog::setText);

    updateDialog = new UpdateDialog;

    tipDialog = new TipDialog;
    connect(this, &MainWindow::sigTipSetText, tipDialog, &TipDialog::onTipSetText);

    remixedWindows = new RemixedWindows;
    remixedWindows->TextInit();
    remixedWindows->hide();

    aboutWindows = new AboutWindows;
    aboutWindows->setTextUI();
    aboutWindows->hide();

    sceneWindows = new SceneWindows;
    sceneWindows->hide();

    advancedWindows = new AdvancedWindows;
    advancedWindows->setTextUI();
    advancedWindows->hide();

    linkWindows = new LinkWindows;
    linkWindows->setTextUI();
    linkWindows->hide();
}

// Builds the menus with the option menu's language submenu and leaves every entry without text,
// since the texts depend on the language. Each action is a child of its menu and goes with it, so
// the destructor does not list them.
void MainWindow::createMenuBar()
{
    auto *layout = new QVBoxLayout;
    topMenuBar = new QMenuBar(ui->menuBar);
    // The bar belongs in the frameless title bar, never in a desktop's global menu.
    topMenuBar->setNativeMenuBar(false);
    fileMenu = new QMenu(topMenuBar);
    optionMenu = new QMenu(topMenuBar);
    actionMixer = new QAction(topMenuBar);
    topMenuBar->addMenu(fileMenu);
    topMenuBar->addMenu(optionMenu);
    topMenuBar->addAction(actionMixer);
    // Without margins the bar fills its place in the title bar to the edge; the default margins
    // would squeeze it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(topMenuBar);
    ui->menuBar->setLayout(layout);
    topMenuBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    actionLoadScene = new QAction(fileMenu);
    actionSaveScene = new QAction(fileMenu);
    actionLoadAllScenes = new QAction(fileMenu);
    actionSaveAllScenes = new QAction(fileMenu);
    fileMenu->addAction(actionLoadScene);
    fileMenu->addAction(actionSaveScene);
    fileMenu->addAction(actionLoadAllScenes);
    fileMenu->addAction(actionSaveAllScenes);
    // PortableText has the key names read in their fixed English form, so the shortcuts do not
    // depend on the system language.
    actionLoadScene->setShortcut(QKeySequence(QStringLiteral("Ctrl+O"), QKeySequence::PortableText));
    actionSaveScene->setShortcut(QKeySequence(QStringLiteral("Ctrl+S"), QKeySequence::PortableText));
    // No device is connected at this point, and the scene file actions need one.
    enableSceneFileActions(false);

    languageMenu = new QMenu(optionMenu);
    actionAdvanced = new QAction(optionMenu);
    actionFirmware = new QAction(optionMenu);
    actionFactoryReset = new QAction(optionMenu);
    actionAbout = new QAction(optionMenu);
    optionMenu->addMenu(languageMenu);
    optionMenu->addAction(actionAdvanced);
    optionMenu->addAction(actionFirmware);
    optionMenu->addAction(actionFactoryReset);
    optionMenu->addAction(actionAbout);

    actionChineseS = new QAction(languageMenu);
    actionChineseT = new QAction(languageMenu);
    actionEnglish = new QAction(languageMenu);
    // No QActionGroup ties the three together, so checking one leaves the others as they are. The
    // code that switches the language has to clear the other two ticks itself.
    for (QAction *action : {actionChineseS, actionChineseT, actionEnglish}) {
        action->setCheckable(true);
        languageMenu->addAction(action);
    }
}

// Runs once, from the constructor. These connections are not unique ones: a second run would
// double them, and each user change would then be handled and sent twice.
void MainWindow::connectSignals()
{
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        connect(getCHnumWidObj(ch), &ChannelWindows::SigSwitchWid, this, &MainWindow::onSwitchWid);
    // onOutPut also exists without an argument; qOverload picks the one that takes the channel.
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        connect(getCHnumWidObj(ch), &ChannelWindows::SigOutPut, this, qOverload<int>(&MainWindow::onOutPut));
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        connect(getCHnumWidObj(ch), &ChannelWindows::sigSwitchFocus, this, &MainWindow::onSwitchFocus_CH);
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        connect(getCHnumWidObj(ch), &ChannelWindows::SigLinkData, this, &MainWindow::onLinkData);
    // A connection by member pointer takes no account of SenderData's default arguments, so a
    // sigSenderData must carry all eight values, here and in the two dialogs below.
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        connect(getCHnumWidObj(ch), &ChannelWindows::sigSenderData, this, &MainWindow::SenderData);
    connect(advancedWindows, &AdvancedWindows::sigSenderData, this, &MainWindow::SenderData);
    connect(remixedWindows, &RemixedWindows::sigSenderData, this, &MainWindow::SenderData);

    connect(actionLoadScene, &QAction::triggered, this, &MainWindow::onCallPC);
    connect(actionSaveScene, &QAction::triggered, this, &MainWindow::onSavePC);
    connect(actionLoadAllScenes, &QAction::triggered, this, &MainWindow::onCallLocal);
    connect(actionSaveAllScenes, &QAction::triggered, this, &MainWindow::onSaveLocal);
    connect(actionAdvanced, &QAction::triggered, this, &MainWindow::onAdvanced);
    connect(actionFirmware, &QAction::triggered, this, &MainWindow::onUpdata);
    connect(actionFactoryReset, &QAction::triggered, this, &MainWindow::onReset);
    connect(actionAbout, &QAction::triggered, this, &MainWindow::onAbout);
    connect(actionMixer, &QAction::triggered, this, &MainWindow::onRemixed);
    // triggered comes from a user's choice and not from setChecked, so moving the tick from code
    // starts no further language switch.
    connect(actionChineseS, &QAction::triggered, this, &MainWindow::onChinese_S);
    connect(actionChineseT, &QAction::triggered, this, &MainWindow::onChinese_T);
    connect(actionEnglish, &QAction::triggered, this, &MainWindow::onEnglish);

    connect(ui->widget_EQ_View, &CTouchViewPEQ::sigDataChange, this, &MainWindow::onEQDataChange);

    // RetValue and SwitchLineEdit are the edits' own signals, for a changed value and a move of
    // the focus. Text typed into the same edits takes another path, through editingFinished and
    // the mappers of createBandEdits.
    for (int band = 0; band < BandCount; ++band) {
        connect(getEdit_G_Obj(band), &DLineEdit::RetValue, this, &MainWindow::onValue_G);
        connect(getEdit_Q_Obj(band), &DLineEdit::RetValue, this, &MainWindow::onValue_Q);
        connect(getEdit_F_Obj(band), &DLineEdit::RetValue, this, &MainWindow::onValue_F);
        connect(getEdit_G_Obj(band), &DLineEdit::SwitchLineEdit, this, &MainWindow::onSwitchFocus_G);
        connect(getEdit_Q_Obj(band), &DLineEdit::SwitchLineEdit, this, &MainWindow::onSwitchFocus_Q);
        connect(getEdit_F_Obj(band), &DLineEdit::SwitchLineEdit, this, &MainWindow::onSwitchFocus_F);
    }

    connect(ui->lineEdit_Main_Vol, &DLineEdit::RetValue, this, qOverload<int, int, bool>(&MainWindow::onValue_Vol));
    // The master edit uses the same focus slot as the channel strips, so a change to
    // onSwitchFocus_CH affects both.
    connect(ui->lineEdit_Main_Vol, &DLineEdit::SwitchLineEdit, this, &MainWindow::onSwitchFocus_CH);
    connect(ui->lineEdit_H_Vol, &DLineEdit::RetValue, this, &MainWindow::onValue_H);
    connect(ui->lineEdit_L_Vol, &DLineEdit::RetValue, this, &MainWindow::onValue_L);

    connect(sceneWindows, &SceneWindows::sigSaveMode, this, &MainWindow::onSaveMode);
    connect(sceneWindows, &SceneWindows::sigLoadMode, this, &MainWindow::onLoadMode);
    connect(sceneWindows, &SceneWindows::sigDeleteMode, this, &MainWindow::onDeleteMode);
}

// Signatures given as text are checked only at run time: after renaming a signal or slot, or
// changing its parameters, the program still compiles, but connect fails with a warning in the
// log. Both sides must be changed together.
void MainWindow::connectLinkThread()
{
    // The link thread's slots are private to it: they are reached by name.
    communication::CommunicationThread *link = communication::CommunicationThread::getInstance();
    connect(link, SIGNAL(ReadyRead(QByteArray)), this, SLOT(CommunicationData(QByteArray)));
    connect(link, SIGNAL(CommunicationCheckout(int)), this, SLOT(CommunicationCheckout(int)));
    connect(this, SIGNAL(CommunicationWrite(QByteArray,QByteArray)), link, SLOT(WriteData(QByteArray,QByteArray)));
    connect(this, SIGNAL(CommunicationWriteIO(QByteArray)), link, SLOT(IOWrite(QByteArray)));
    // The mark is sent after the frames and comes back as MarkWritten, which is how waitUntilSent
    // learns that what was queued before it has been written.
    connect(this, SIGNAL(CommunicationWriteMark(int)), link, SLOT(WriteMark(int)));
    connect(link, SIGNAL(MarkWritten(int)), this, SLOT(onMarkWritten(int)));
    connect(link, SIGNAL(RequestResent(QByteArray)), this, SLOT(onRequestResent(QByteArray)));
    connect(this, SIGNAL(ThreadClose()), link, SLOT(Close()));
    connect(this, SIGNAL(ThreadCloseWhenSent()), link, SLOT(CloseWhenSent()));
    connect(this, SIGNAL(ThreadWithdraw(QByteArray)), link, SLOT(Withdraw(QByteArray)));
    // CommunicationStart has two overloads, and the parameter types choose the way to connect: a
    // vendor and product id lead to UsbInit, a port name with a baud rate to ComInit.
    connect(this, SIGNAL(CommunicationStart(quint16,quint16)), link, SLOT(UsbInit(quint16,quint16)));
    connect(this, SIGNAL(CommunicationStart(QString,int)), link, SLOT(ComInit(QString,int)));
    connect(this, SIGNAL(sigsetTime(int,int)), link, SLOT(setTime(int,int)));
    connect(updateDialog, SIGNAL(UpDate_Start()), this, SLOT(onUpDate_Start()));
    connect(updateDialog, SIGNAL(sigsetTime(int,int)), link, SLOT(setTime(int,int)));
}

// Runs in the constructor and again in startShow. Each run puts every channel record back to its
// defaults, so values set before it are lost. With an unknown modelIndex the bridge button, the
// caption, the highest frequency and channelCount stay as they were.
void MainWindow::setupModel()
{
    if (DeviceModel::isKnown(modelIndex)) {
        const DeviceModel &model = DeviceModels[modelIndex];
        ui->toolButton_Bridge->setVisible(model.bridgeShown);
        ui->pushButton_Mode->setText(QString::fromLatin1(ModelName));
        ui->widget_EQ_View->setMaxFreq(model.maxFrequency);
        channelCount = model.channels;
    }
    // The strips are numbered from 0: a channelCount of 4 shows strips 0 to 3 and hides the rest.
    // Hidden strips still exist, and the loops below set them up too.
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        getCHnumWidObj(ch)->setVisible(ch < channelCount);
    for (ChannelRecord &record : channelData)
        AllData::setRecordDefaults(record);
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        getCHnumWidObj(ch)->initCH(ch);
    // If this changes the index, it fires the combo box's change handler. Sending is off in both
    // callers, so nothing goes out.
    ui->comboBox_DelayT->setCurrentIndex(delayUnit);
    onOutPut();
}

// Stores each port as name#description, for example "COM3#USB Serial". It appends without clearing
// the list, so a second call would enter every port twice. The two texts go into one arg call, so
// a percent sign in a port's name cannot be taken for a placeholder.
void MainWindow::listSerialPorts()
{
    for (const communication::SerialPortList::PortInfo &port : communication::SerialPortList::ports())
        serialPorts << QStringLiteral("%1#%2").arg(port.name, port.description);
}

// Gives each fader and button its band or channel number, so one slot serves a whole row: moving
// the fader of band 4 calls all_Slider_DB_slot(4).
void MainWindow::createBandRouting()
{
    faderMapper = new QSignalMapper(this);
    bandButtonGroup = new QButtonGroup;
    for (int band = 0; band < BandCount; ++band) {
        mapSlider(getQSliderObj(band), faderMapper, band);
        bandButtonGroup->addButton(getButtonNum_Obj(band), band);
    }
    connect(faderMapper, &QSignalMapper::mappedInt, this, &MainWindow::all_Slider_DB_slot);
    connect(bandButtonGroup, &QButtonGroup::idClicked, this, &MainWindow::all_EqNumBypass_slot);

    curveButtonGroup = new QButtonGroup;
    // A button group is exclusive by default, which would let only one curve be switched on at a
    // time.
    curveButtonGroup->setExclusive(false);
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        curveButtonGroup->addButton(getButton_EqCurve_Obj(ch), ch);
    // idClicked follows a user's click only. The fader signal above differs: valueChanged also
    // comes when code moves the fader, and then sendEnabled decides whether anything is sent.
    connect(curveButtonGroup, &QButtonGroup::idClicked, this, &MainWindow::all_Switch_Curve_slot);
}

// One validator of each kind is shared by all bands and owned by the window. A line edit does not
// take ownership of its validator, so it must outlive the edits' use of it.
void MainWindow::createBandEdits()
{
    // Validators limit the form of the text, one decimal for a gain and three for a Q. Their
    // bounds are so wide that 5000.5 passes as a gain, so the slots cannot take an accepted text
    // as being in range.
    QDoubleValidator *gainValidator = TypedNumbers::decimalValidator(-99999, 99999, 1, this);
    QDoubleValidator *qValidator = TypedNumbers::decimalValidator(-99999, 99999, 3, this);
    // The lower bound of 0 keeps a minus sign out of the frequencies, while the master level next
    // to it takes one.
    QIntValidator *freqValidator = TypedNumbers::integerValidator(0, 99999, this);
    QIntValidator *masterValidator = TypedNumbers::integerValidator(-99, 99, this);

    gainEditMapper = new QSignalMapper;
    qEditMapper = new QSignalMapper;
    freqEditMapper = new QSignalMapper;
    for (int band = 0; band < BandCount; ++band) {
        getEdit_G_Obj(band)->setValidator(gainValidator);
        mapLineEdit(getEdit_G_Obj(band), gainEditMapper, band);
        getEdit_Q_Obj(band)->setValidator(qValidator);
        mapLineEdit(getEdit_Q_Obj(band), qEditMapper, band);
        getEdit_F_Obj(band)->setValidator(freqValidator);
        mapLineEdit(getEdit_F_Obj(band), freqEditMapper, band);
    }
    // The crossover edits share the bands' frequency validator but use no mapper: their
    // editingFinished reaches the on_lineEdit_ slots that setupUi connected by name.
    ui->lineEdit_H_Vol->setValidator(freqValidator);
    ui->lineEdit_L_Vol->setValidator(freqValidator);
    ui->lineEdit_Main_Vol->setValidator(masterValidator);
    connect(gainEditMapper, &QSignalMapper::mappedInt, this, &MainWindow::onEditValue_G);
    connect(qEditMapper, &QSignalMapper::mappedInt, this, &MainWindow::onEditValue_Q);
    connect(freqEditMapper, &QSignalMapper::mappedInt, this, &MainWindow::onEditValue_F);

    for (int band = 0; band < BandCount; ++band) {
        // A step up widens the band: the Q falls as its index rises.
        getEdit_Q_Obj(band)->reverseStep = true;
        getEdit_G_Obj(band)->displayKind = 1;
        getEdit_Q_Obj(band)->displayKind = 1;
        getEdit_F_Obj(band)->displayKind = 1;
    }
}

// Passes on which slider moved, not where to: map() takes no argument, so the new value is dropped
// and the slot reads it from the fader. Without the mapping set first, map() would emit nothing
// for that slider.
void MainWindow::mapSlider(QObject *slider, QSignalMapper *mapper, int id)
{
    mapper->setMapping(slider, id);
    connect(slider, SIGNAL(valueChanged(int)), mapper, SLOT(map()));
}

// editingFinished comes on Enter and again when the edit loses the focus, so the slot behind the
// mapper must cope with a value that has not changed.
void MainWindow::mapLineEdit(QObject *edit, QSignalMapper *mapper, int id)
{
    mapper->setMapping(edit, id);
    connect(edit, SIGNAL(editingFinished()), mapper, SLOT(map()));
}

void MainWindow::startShow()
{
    {
        // The guard gives sendEnabled back the value it found, which is false at the first start.
        // That is why sending is turned on separately after the block, once the widgets show the
        // model.
        SendingPaused paused(*this);
        setupModel();
        setMain_Sound(mainSource);
        setMix_Sound(mixSource);
        // Comes after setupModel, so the full refresh shows the fresh default records and not the
        // old ones.
        init(currentCH);
    }
    // The window sends from here on.
    sendEnabled = true;

    setFocus(Qt::OtherFocusReason);
    // This call and the next derive sizes from the heights of laid-out widgets, so they need the
    // window on screen.
    sizeIconsAndStrips();
    initFont();
    SelectLanguage();

    // Set before the request goes out, so the result, whenever it arrives, is known to belong to
    // the automatic attempt, whose failure shows no message.
    autoConnecting = true;
    AllData::waitMs(100);
    emit CommunicationStart(DeviceVendorId, DeviceProductId);
}

// Works from the current widget sizes, with fractions cut off: a button 36 high gets an icon of
// 28, and a strip area 1236 wide gives strips of 1236 / 12 - 3 = 100.
void MainWindow::sizeIconsAndStrips()
{
    const int side = int(ui->pushButton_Max->height() * 0.8);
    for (QPushButton *button : {ui->pushButton_Min, ui->pushButton_Max, ui->pushButton_Close})
        button->setIconSize(QSize(side, side));
    const int muteSide = int(ui->toolButton_Mute->height() * 0.8);
    ui->toolButton_Mute->setIconSize(QSize(muteSide, muteSide));

    // Twelve strips fill the visible strip area.
    const int stripWidth = ui->scrollArea_CH->width() / 12 - 3;
    const int curveButtonHeight = ui->scrollArea_OUT->height() / 12;
    // The second bound keeps the index within the strips and curve buttons that exist, whatever
    // channelCount holds.
    for (int ch = 0; ch < channelCount && ch < Protocol::OutputCount; ++ch) {
        getCHnumWidObj(ch)->setFixedWidth(stripWidth);
        // The height is fixed before showCurveButton runs, because the icon is scaled from it.
        getButton_EqCurve_Obj(ch)->setFixedHeight(curveButtonHeight);
        showCurveButton(ch);
    }
}

void MainWindow::showCurveButton(int CH)
{
    // A channel without a curve button is skipped, before its record is read.
    QToolButton *button = getButton_EqCurve_Obj(CH);
    if (!button)
        return;
    const bool shown = channelData[CH].showCurve != 0;
    const QString colour = getColor(CH);
    // A button 40 high gets an icon of 34.
    const int side = int(button->height() * 0.85);
    QPixmap icon = QPixmap(shown ? QStringLiteral(":/prefix/image/Switch_Show.png")
                                 : QStringLiteral(":/prefix/image/Switch_Hide.png"))
                       .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The pixmap is null when the image is missing or the button has no height yet; painting on it
    // would only give warnings.
    if (!icon.isNull()) {
        QPainter painter(&icon);
        // SourceIn keeps the transparency of the icon and replaces its colour, so the fill tints
        // the drawn shape and leaves the background clear.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(icon.rect(), curveColour(colour));
    }
    button->setIcon(QIcon(icon));
    // The channel's colour text goes into the style as it is: "255,0,0" becomes color:
    // rgb(255,0,0). For a hidden curve the caption turns white, while the icon keeps the channel's
    // tint.
    StyleSheet::set(button, shown ? QStringLiteral("color: rgb(%1);").arg(colour)
                                  : QStringLiteral("color: rgb(255,255,255);"));
}
