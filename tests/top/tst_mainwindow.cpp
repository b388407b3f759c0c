/*
 * Checks what the main window looks like after it is built, started and destroyed, with
 * HidApiDouble deciding whether a device opens and recording the opens, closes and reports. Each
 * test builds its own ProbedWindow, which pairs the real window with a probe that reaches its
 * inner widgets, timers and dialogs. The window and the tests share program-wide state such as
 * modelIndex, languageIndex, channelData and scaleFactor, so a test sets these before the step
 * that reads them: the constructor, setupModel() or startShow(). init() puts the model, language
 * and delay unit back to known values, and cleanup() undoes the changes a test makes to the port
 * provider, the locale and the link.
 */
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "mainwindowprobe.h"
#include "testenvironment.h"

#include "SHOW/aboutwindows.h"
#include "SHOW/advancedwindows.h"
#include "SHOW/linkwindows.h"
#include "SHOW/remixedwindows.h"
#include "SHOW/scenewindows.h"
#include "SHOW/tipdialog.h"
#include "SHOW/updatedialog.h"
#include "SHOW/updatingdialog.h"
#include "SHOW/waitdialog.h"
#include "communication/serialportlist.h"
#include "share/alldata.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleValidator>
#include <QElapsedTimer>
#include <QIntValidator>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalMapper>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

using communication::SerialPortList;

namespace {

// Gives failure messages a name and accepts null. QVERIFY2 may build its message even when the
// check passes, and in the destruction test a passing check means that the pointer is already
// null.
QString name(const QObject *object)
{
    return object ? object->objectName() : QStringLiteral("<none>");
}

// isVisible() would be false for every child until the window itself is shown. isHidden() reports
// only the child's own state, so this also works on a window that was never shown.
bool visibleInWindow(const QWidget *widget)
{
    return !widget->isHidden();
}

// Whether an icon's ink, its pixels of at least half cover, is all of one colour; the
// premultiplied edges may round a little.
bool inkIsOf(const QIcon &icon, const QSize &size, QRgb colour)
{
    // ARGB32 holds colours that are not premultiplied, so a half-transparent pixel still gives its
    // full red, green and blue for the comparison.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            ++inked;
            // Each colour part may be off by 3: with 66 wanted, 63 to 69 pass and 70 fails.
            if (qAbs(qRed(pixel) - qRed(colour)) > 3 || qAbs(qGreen(pixel) - qGreen(colour)) > 3
                || qAbs(qBlue(pixel) - qBlue(colour)) > 3)
                return false;
        }
    }
    // An icon with no inked pixel fails, otherwise an empty picture would count as being of any
    // colour.
    return inked > 0;
}

// The frequency axis ends where a frequency lands on the last of its 1000 positions.
bool axisEndsAt(const CTouchViewPEQ *view, int freq)
{
    // One position of slack absorbs rounding, so 999, 1000 and 1001 all pass. Callers also check
    // that the other possible end frequency does not pass.
    return qAbs(view->freqToPos(freq) - 1000) <= 1;
}

// Keeps only the coverage of each pixel. A tint replaces the colours of a picture but not its
// shape, so a tinted icon and its source picture can be compared for equality this way. Both go
// through the same two conversions and so end in the same format.
QImage alphaOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name without the ending, which then runs once per row, and
// init() and cleanup() surround every such run.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void metaObjectHoldsTheSignalsAndSlotsInOrder();

    void constructionMakesAFramelessVersionedWindowAndClearsTheStore();
    void constructionShowsTwelveBoundStrips();
    void constructionWritesTheDefaultsOverEveryRecord();
    void modelSetUpFitsTheWindowToTheModel_data();
    void modelSetUpFitsTheWindowToTheModel();
    void constructionGivesTheEditsTheirKindsAndTheFadersTheirScales();
    void bandEditsGetValidatorsThatReadTheDecimalPointInEveryLocale_data();
    void bandEditsGetValidatorsThatReadTheDecimalPointInEveryLocale();
    void constructionLeavesTheSixTimersIdle();
    void constructionKeepsNineHiddenDialogsWithoutParent();
    void scaleFactorIsTheScreenHeightOverTheDesignHeight();
    void constructionOpensNothingAndWritesNothing();
    void serialPortsAreListedWithTheirDescriptions();


    void startShowsTheWindowBeforeAskingForTheDevice();
    void startShowsSixteenSizedStripsAndTintedCurveButtons();
    void startChecksTheLanguageInUse_data();
    void startChecksTheLanguageInUse();
    void shownCurveButtonIsTintedAndColouredForItsChannel();

    void menuBarHoldsTheTwoMenusAndTheMixerEntry();
    void sceneShortcutsDoNothingWhileDisabled();

    void destroyingTheWindowFreesItsDialogsGroupsAndMappers();
    void destroyingTheWindowLeavesTheLinkThreadRunning();

private:
    std::unique_ptr<LinkThreadDriver> link;
};

// Runs before each test and each data row. Model 1 is the starting point the construction tests
// count on: twelve channels, the bridge button shown and a frequency axis up to 40000.
// languageIndex is set before the texts are loaded; keep that order.
void tst_MainWindow::init()
{
    link = std::make_unique<LinkThreadDriver>();
    link->reset();
    modelIndex = 1;
    languageIndex = 0;
    delayUnit = 0;
    AllData::setLanguageTexts();
}

// Runs after a failed test too, so nothing a test replaced reaches the next one: the serial port
// provider, the default locale that the validator test turns to German, and the state of the link.
void tst_MainWindow::cleanup()
{
    TestEnvironment::hideHostSerialPorts();
    QLocale::setDefault(QLocale::c());
    link->reset();
}

// Compares the window's own meta methods one by one, by position. moc lists the signals first and
// then the slots, each in the order of declaration, so moving a declaration in the header fails
// here just as renaming one does.
void tst_MainWindow::metaObjectHoldsTheSignalsAndSlotsInOrder()
{
    struct Method
    {
        const char *signature;
        QMetaMethod::Access access;
        QMetaMethod::MethodType type;
        const char *parameters;
    };
    // Signals carry no parameter names in the table; the null marks that the names are not
    // compared.
    const auto signal = [](const char *signature) {
        return Method{signature, QMetaMethod::Public, QMetaMethod::Signal, nullptr};
    };
    // For a slot an empty string is a real expectation, namely that it has no parameters, unlike
    // the null used for signals.
    const auto slot = [](const char *signature, QMetaMethod::Access access, const char *parameters) {
        return Method{signature, access, QMetaMethod::Slot, parameters};
    };
    const QMetaMethod::Access pub = QMetaMethod::Public;
    const QMetaMethod::Access pri = QMetaMethod::Private;
    const QMetaMethod::Access pro = QMetaMethod::Protected;
    // moc makes a separate entry for each shorter call that a default argument allows, which is
    // the form the SenderData and SenderUpData rows have. Giving a slot one more default argument
    // therefore adds a row and shifts all that follow. The on_object_signal names are the pattern
    // that QMetaObject::connectSlotsByName() looks for, so their spelling is more than style.
    const QVector<Method> expected{
        signal("CommunicationStart(ushort,ushort)"),
        signal("CommunicationStart(QString,int)"),
        signal("CommunicationWriteIO(QByteArray)"),
        signal("CommunicationWrite(QByteArray,QByteArray)"),
        signal("sigsetTime(int,int)"),
        signal("ThreadClose()"),
        signal("LogClose()"),
        signal("enterIDSelect()"),
        signal("sigSetText(QString)"),
        signal("sigSetLoad(int)"),
        signal("sigSetText_Up(QString)"),
        signal("sigSetLoad_Up(int)"),
        signal("sigTipSetText(QString)"),
        signal("CommunicationWriteMark(int)"),
        signal("ThreadCloseWhenSent()"),
        signal("ThreadWithdraw(QByteArray)"),
        slot("init(int)", pub, "CH"),
        slot("initCH(int)", pub, "CH"),
        slot("setTextUI()", pub, ""),
        slot("SelectLanguage()", pub, ""),
        slot("onSwitchWid(int)", pub, "CH"),
        slot("onLinkData(int,int)", pub, "CTL,CH"),
        slot("onOutPut()", pub, ""),
        slot("onOutPut(int)", pub, "TCH"),
        slot("onCallPC()", pub, ""),
        slot("onSavePC()", pub, ""),
        slot("onCallLocal()", pub, ""),
        slot("onSaveLocal()", pub, ""),
        slot("onSaveMode(int,QString)", pub, "num,name"),
        slot("onSaveMode(int)", pub, "num"),
        slot("onLoadMode(int)", pub, "num"),
        slot("onDeleteMode(int)", pub, "num"),
        slot("onAdvanced()", pub, ""),
        slot("onUpdata()", pub, ""),
        slot("onReset()", pub, ""),
        slot("onAbout()", pub, ""),
        slot("onRemixed()", pub, ""),
        slot("onChinese_S()", pub, ""),
        slot("onChinese_T()", pub, ""),
        slot("onEnglish()", pub, ""),
        slot("setMain_Sound(int)", pub, "num"),
        slot("setMix_Sound(int)", pub, "num"),
        slot("onValue_Vol(int,int,bool)", pub, "num,V,isUpData"),
        slot("onValue_Vol(int,int)", pub, "num,V"),
        slot("onMousePressValue()", pub, ""),
        slot("onMouseReleaseValue(int)", pub, "Value"),
        slot("onValue_H(int,int,bool)", pub, "num,V,isUpData"),
        slot("onValue_L(int,int,bool)", pub, "num,V,isUpData"),
        slot("onValue_G(int,int,bool)", pub, "num,V,isUpData"),
        slot("onValue_Q(int,int,bool)", pub, "num,V,isUpData"),
        slot("onValue_F(int,int,bool)", pub, "num,V,isUpData"),
        slot("onSwitchFocus_G(int,bool)", pub, "num,isSwitch"),
        slot("onSwitchFocus_Q(int,bool)", pub, "num,isSwitch"),
        slot("onSwitchFocus_F(int,bool)", pub, "num,isSwitch"),
        slot("onSwitchFocus_CH(int,bool)", pub, "num,isSwitch"),
        slot("onEQDataChange(int,int,int,int)", pub, "num,F,Q,G"),
        slot("onSelectChang(int)", pub, "num"),
        slot("onUpDate_Start()", pub, ""),
        slot("SenderData(int,int,int,int,int,int,int,int)", pub, "DataType,RID,SID,CTL,CH,num1,num2,num3"),
        slot("SenderData(int,int,int,int,int,int,int)", pub, "DataType,RID,SID,CTL,CH,num1,num2"),
        slot("SenderData(int,int,int,int,int,int)", pub, "DataType,RID,SID,CTL,CH,num1"),
        slot("SenderData(int,int,int,int,int)", pub, "DataType,RID,SID,CTL,CH"),
        slot("SenderData(int,int,int,int)", pub, "DataType,RID,SID,CTL"),
        slot("SenderData(int,int,int)", pub, "DataType,RID,SID"),
        slot("SenderUpData(int,int,int,int,int)", pub, "RID,SID,num1,num2,num3"),
        slot("SenderUpData(int,int,int,int)", pub, "RID,SID,num1,num2"),
        slot("SenderUpData(int,int,int)", pub, "RID,SID,num1"),
        slot("SenderUpData(int,int)", pub, "RID,SID"),
        slot("onTimeoutFlash()", pri, ""),
        slot("timeDetectionConnStatus()", pri, ""),
        slot("timeProgress()", pri, ""),
        slot("timeHeart()", pri, ""),
        slot("timeReboot()", pri, ""),
        slot("timeCheckSerialPorts()", pri, ""),
        slot("all_Slider_DB_slot(int)", pri, "num"),
        slot("all_EqNumBypass_slot(int)", pri, "num"),
        slot("all_Switch_Curve_slot(int)", pri, "CH"),
        slot("onEditValue_G(int)", pri, "num"),
        slot("onEditValue_Q(int)", pri, "num"),
        slot("onEditValue_F(int)", pri, "num"),
        slot("on_lineEdit_H_Vol_editingFinished()", pri, ""),
        slot("on_lineEdit_L_Vol_editingFinished()", pri, ""),
        slot("on_lineEdit_Main_Vol_editingFinished()", pri, ""),
        slot("on_verticalSlider_Vol_valueChanged(int)", pri, "value"),
        slot("on_pushButton_Min_clicked()", pri, ""),
        slot("on_pushButton_Max_clicked()", pri, ""),
        slot("on_pushButton_Close_clicked()", pri, ""),
        slot("on_comboBox_HS_currentIndexChanged(int)", pri, "index"),
        slot("on_comboBox_HT_currentIndexChanged(int)", pri, "index"),
        slot("on_comboBox_LS_currentIndexChanged(int)", pri, "index"),
        slot("on_comboBox_LT_currentIndexChanged(int)", pri, "index"),
        slot("on_toolButton_Connect_clicked()", pri, ""),
        slot("on_toolButton_ReOutPut_clicked()", pri, ""),
        slot("on_toolButton_Link_clicked()", pri, ""),
        slot("on_toolButton_Bridge_clicked()", pri, ""),
        slot("on_comboBox_DelayT_currentIndexChanged(int)", pri, "index"),
        slot("on_toolButton_Mode_clicked()", pri, ""),
        slot("on_pushButton_Mode_clicked()", pri, ""),
        slot("on_toolButton_PEQ_Reset_clicked()", pri, ""),
        slot("on_toolButton_PEQ_Recover_clicked()", pri, ""),
        slot("on_toolButton_PEQ_GEQ_clicked()", pri, ""),
        slot("on_comboBox_Main_Sound_currentIndexChanged(int)", pri, "index"),
        slot("on_comboBox_Mix_Sound_currentIndexChanged(int)", pri, "index"),
        slot("on_toolButton_Mute_clicked()", pri, ""),
        slot("on_toolButton_Load_clicked()", pri, ""),
        slot("on_toolButton_Save_clicked()", pri, ""),
        slot("onMarkWritten(int)", pri, "mark"),
        slot("onRequestResent(QByteArray)", pri, "frame"),
        slot("CommunicationData(QByteArray)", pro, "buf"),
        slot("CommunicationCheckout(int)", pro, "Checkout"),
    };

    const QMetaObject &meta = MainWindow::staticMetaObject;
    QCOMPARE(meta.className(), "MainWindow");
    QCOMPARE(meta.superClass(), &QMainWindow::staticMetaObject);
    // Subtracting the offset leaves out what QMainWindow and its bases declare. The 110 are 16
    // signals and 94 slots. Checking the total first catches a method added after the last
    // expected one, which the loop would never reach.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 110);
    for (int i = 0; i < expected.size(); ++i) {
        // The index counts from the first method of the whole class chain, so the offset has to be
        // added to reach the window's own entry i.
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        const Method &want = expected.at(i);
        QCOMPARE(method.methodSignature(), QByteArray(want.signature));
        QCOMPARE(method.methodType(), want.type);
        QCOMPARE(method.access(), want.access);
        if (want.parameters)
            QCOMPARE(method.parameterNames().join(','), QByteArray(want.parameters));
    }
}

void tst_MainWindow::constructionMakesAFramelessVersionedWindowAndClearsTheStore()
{
    // A path is stored beforehand so that the empty settings checked below prove that the
    // constructor clears them. QSettings objects for the same organisation and application share
    // their values within a process, so the separate objects used here see each other's changes.
    QSettings(QStringLiteral("MIROVA"), QStringLiteral("MIROVA")).setValue(QStringLiteral("lastFilePath"), "/a/b.ktss");
    // Emptied first, so the version text found afterwards can only have been set during
    // construction.
    softwareVersion.clear();

    ProbedWindow w;
    QCOMPARE(w.window.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    QCOMPARE(softwareVersion, QStringLiteral("TG KV40M V1.2.33"));
    QCOMPARE(w.window.windowTitle(), softwareVersion);
    QVERIFY(QSettings(QStringLiteral("MIROVA"), QStringLiteral("MIROVA")).allKeys().isEmpty());
    QVERIFY(w.window.isHidden());
    QVERIFY(!w.probe.ui().label_Logo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(w.probe.ui().label_Logo->hasScaledContents());
    // The base for font sizes is the height the load button has at construction, not a fixed
    // number.
    QCOMPARE(fontBaseHeight, w.probe.ui().toolButton_Load->height());
    QCOMPARE(isMaxWindow, false);
    QCOMPARE(w.probe.currentCH(), 0);
}

// All sixteen strips exist whatever the model; the model only decides how many are shown. Channels
// count from 0 but labels from 1, so strip 11 reads "CH 12" and is the last one shown, while strip
// 12 reads "CH 13" and is hidden.
void tst_MainWindow::constructionShowsTwelveBoundStrips()
{
    ProbedWindow w;
    QCOMPARE(channelCount, 12);
    for (int ch = 0; ch < 16; ++ch) {
        ChannelWindows *strip = w.probe.getCHnumWidObj(ch);
        QCOMPARE(visibleInWindow(strip), ch < 12);
        // Hidden strips are bound too.
        QCOMPARE(strip->findChild<QToolButton *>(QStringLiteral("toolButton_CH"))->text(),
                 QStringLiteral("CH %1").arg(ch + 1));
    }
}

void tst_MainWindow::constructionWritesTheDefaultsOverEveryRecord()
{
    // The store and the expected record start from the same filler. Bytes that setRecordDefaults()
    // leaves alone, padding included, then hold 0xA5 on both sides, which is what allows a plain
    // memcmp. A record that construction passed over would keep the filler in place of its
    // defaults.
    std::memset(static_cast<void *>(channelData), 0xA5, sizeof channelData);
    ChannelRecord expected;
    std::memset(static_cast<void *>(&expected), 0xA5, sizeof expected);
    AllData::setRecordDefaults(expected);

    ProbedWindow w;
    for (const ChannelRecord &record : channelData)
        QCOMPARE(std::memcmp(&record, &expected, sizeof expected), 0);
}

// Each row first sets up the model in "before", one that differs from the model under test, so the
// expected values can't be mere leftovers. The last two rows are out of range: model 7 after model
// 0 must leave 10 channels and the bridge button hidden, and model -1 after model 2 must leave 16
// channels and the axis at 20000.
void tst_MainWindow::modelSetUpFitsTheWindowToTheModel_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("bridgeShown");
    QTest::addColumn<int>("maxFreq");
    QTest::addColumn<int>("channels");
    QTest::newRow("model 0") << 2 << 0 << false << 40000 << 10;
    QTest::newRow("model 1") << 0 << 1 << true << 40000 << 12;
    QTest::newRow("model 2") << 0 << 2 << true << 20000 << 16;
    QTest::newRow("model 7 keeps model 0's") << 0 << 7 << false << 40000 << 10;
    QTest::newRow("model -1 keeps model 2's") << 2 << -1 << true << 20000 << 16;
}

void tst_MainWindow::modelSetUpFitsTheWindowToTheModel()
{
    QFETCH(int, before);
    QFETCH(int, model);
    QFETCH(bool, bridgeShown);
    QFETCH(int, maxFreq);
    QFETCH(int, channels);
    ProbedWindow w;
    // The constructor has already set up model 1 from init(); this second set-up brings the window
    // to the state the row starts from.
    modelIndex = before;
    w.probe.setupModel();
    // Two marks to see what the next set-up touches. The text must give way to "KV-40M" for models
    // 0 to 2 and stay for others, while the level of 77 must go back to 0 in every row.
    w.probe.ui().pushButton_Mode->setText(QStringLiteral("D-VK300"));
    channelData[3].level = 77;

    modelIndex = model;
    w.probe.setupModel();
    QCOMPARE(channelCount, channels);
    QCOMPARE(visibleInWindow(w.probe.ui().toolButton_Bridge), bridgeShown);
    QCOMPARE(w.probe.ui().pushButton_Mode->text(), model >= 0 && model <= 2 ? QStringLiteral("KV-40M") : QStringLiteral("D-VK300"));
    QVERIFY(axisEndsAt(w.probe.ui().widget_EQ_View, maxFreq));
    // The opposite check makes sure the axis really tells the two ranges apart: with an end at
    // 20000, the frequency 40000 must not land on the last position.
    QVERIFY(!axisEndsAt(w.probe.ui().widget_EQ_View, maxFreq == 20000 ? 40000 : 20000));
    for (int ch = 0; ch < 16; ++ch)
        QCOMPARE(visibleInWindow(w.probe.getCHnumWidObj(ch)), ch < channels);
    // The defaults are written whatever the model.
    QCOMPARE(channelData[3].level, 0);
}

// Checks the settings that the window gives its edits and faders in code. Of the edits checked for
// reverseStep, only the Q edits have it set.
void tst_MainWindow::constructionGivesTheEditsTheirKindsAndTheFadersTheirScales()
{
    ProbedWindow w;
    Ui::MainWindow &ui = w.probe.ui();
    QCOMPARE(ui.lineEdit_H_Vol->displayKind, 3);
    QCOMPARE(ui.lineEdit_L_Vol->displayKind, 3);
    QCOMPARE(ui.lineEdit_Main_Vol->displayKind, 5);
    QCOMPARE(ui.lineEdit_Main_Vol->reverseStep, false);
    for (int band = 0; band < BandCount; ++band) {
        QCOMPARE(w.probe.getEdit_G_Obj(band)->displayKind, 1);
        QCOMPARE(w.probe.getEdit_Q_Obj(band)->displayKind, 1);
        QCOMPARE(w.probe.getEdit_F_Obj(band)->displayKind, 1);
        QCOMPARE(w.probe.getEdit_G_Obj(band)->reverseStep, false);
        QCOMPARE(w.probe.getEdit_Q_Obj(band)->reverseStep, true);
        QCOMPARE(w.probe.getEdit_F_Obj(band)->reverseStep, false);
    }

    // A fader's scale shows only in its picture: draw a twin with the expected scale beside it.
    w.window.show();
    // The faders are compared as pictures, so the window has to be on screen and laid out before
    // their geometry is copied and their content grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    struct Scale
    {
        CS_Slider *fader;
        QVector<int> values;
        QVector<QString> texts;
    };
    // On the volume fader a label is the position minus 60: 10 reads -50, 60 reads 0 and 66 reads
    // +6, while position 0 reads OFF. On a band fader it is the position minus 120, divided by 10:
    // 240 reads +12, 120 reads 0 and 0 reads -12.
    QVector<Scale> scales{{ui.verticalSlider_Vol,
                           {0, 10, 20, 30, 40, 50, 60, 66},
                           {"OFF", "-50", "-40", "-30", "-20", "-10", " 0", "+6"}}};
    for (int band = 0; band < BandCount; ++band)
        scales.append({w.probe.getQSliderObj(band), {240, 180, 120, 60, 0}, {"+12", "+6", " 0", "-6", "-12"}});
    for (const Scale &scale : scales) {
        // The twin is drawn with these same two values, so they are checked first; a difference in
        // the pictures then points to the scale.
        QCOMPARE(scale.fader->scaleStyle, 0);
        QCOMPARE(scale.fader->showScaleText, false);
        // Builds a second fader under the same parent, so that it inherits the same style and
        // font, and copies range, orientation, ticks and geometry. It must be shown explicitly
        // because its parent is already visible. Being a local object, it leaves the parent again
        // when the lambda returns, before the next picture is taken.
        const auto twin = [&scale](bool withScale) {
            CS_Slider twin(scale.fader->parentWidget());
            twin.setRange(scale.fader->minimum(), scale.fader->maximum());
            twin.setOrientation(scale.fader->orientation());
            twin.setTickPosition(scale.fader->tickPosition());
            twin.setGeometry(scale.fader->geometry());
            twin.scaleStyle = 0;
            twin.showScaleText = false;
            if (withScale)
                twin.setScaleValues(scale.values, scale.texts);
            twin.show();
            return twin.grab().toImage();
        };
        const QImage painted = scale.fader->grab().toImage();
        QCOMPARE(painted, twin(true));
        // A twin without a scale has to look different. Without this check, a scale that draws
        // nothing would let the comparison above pass whatever values the fader was given.
        QVERIFY2(painted != twin(false), qPrintable(scale.fader->objectName()));
    }
}

// The rows mark the limits of each edit: one decimal for a gain, three for a Q, five digits and no
// separator for a frequency, two digits for the master volume. In German "20.000" is a grouped
// twenty thousand, and the frequency edit must still refuse it. Gain and Q take both the point and
// the comma.
void tst_MainWindow::bandEditsGetValidatorsThatReadTheDecimalPointInEveryLocale_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("gain with point") << "lineEdit_Gain1" << "2.5" << true;
    QTest::newRow("gain with comma") << "lineEdit_Gain31" << "2,5" << true;
    QTest::newRow("gain negative") << "lineEdit_Gain7" << "-12.0" << true;
    QTest::newRow("gain two decimals") << "lineEdit_Gain7" << "1.25" << false;
    QTest::newRow("q with point") << "lineEdit_Q1" << "2.201" << true;
    QTest::newRow("q with comma") << "lineEdit_Q12" << "2,201" << true;
    QTest::newRow("q four decimals") << "lineEdit_Q12" << "2.2015" << false;
    QTest::newRow("frequency") << "lineEdit_Freq1" << "20000" << true;
    QTest::newRow("frequency grouped") << "lineEdit_Freq31" << "20.000" << false;
    QTest::newRow("frequency grouped with a comma") << "lineEdit_Freq31" << "20,000" << false;
    QTest::newRow("frequency six digits") << "lineEdit_Freq31" << "100000" << false;
    QTest::newRow("high pass") << "lineEdit_H_Vol" << "1000" << true;
    QTest::newRow("low pass grouped") << "lineEdit_L_Vol" << "1,000" << false;
    QTest::newRow("master") << "lineEdit_Main_Vol" << "-60" << true;
    QTest::newRow("master three digits") << "lineEdit_Main_Vol" << "100" << false;
}

void tst_MainWindow::bandEditsGetValidatorsThatReadTheDecimalPointInEveryLocale()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    // A locale whose decimal point is a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ProbedWindow w;
    const QValidator *validator = w.window.findChild<DLineEdit *>(edit)->validator();
    QVERIFY(validator);
    // validate() takes the text and the cursor position by reference and may change both, so it
    // gets copies. Text that is merely Intermediate, meaning that more typing could complete it,
    // counts as not acceptable.
    QString typed = text;
    int position = typed.size();
    QCOMPARE(validator->validate(typed, position) == QValidator::Acceptable, acceptable);
}

// Having the window as parent means that the timers are deleted with it. They must all repeat and
// none may run yet, as no device has been asked for at this point.
void tst_MainWindow::constructionLeavesTheSixTimersIdle()
{
    ProbedWindow w;
    const QList<QTimer *> timers{w.probe.connStatusTimer(), w.probe.flashTimer(),     w.probe.progressTimer(),
                                 w.probe.heartbeatTimer(),  w.probe.rebootTimer(),    w.probe.serialScanTimer()};
    // The set drops repeats, so a final size of 6 shows that no two accessors return the same
    // timer.
    QSet<QTimer *> distinct;
    for (QTimer *timer : timers) {
        QVERIFY(timer);
        distinct.insert(timer);
        QCOMPARE(timer->parent(), &w.window);
        QVERIFY(!timer->isActive());
        QVERIFY(!timer->isSingleShot());
    }
    QCOMPARE(distinct.size(), 6);
}

// With no parent, Qt won't delete these dialogs along with the window, so the window has to do it;
// destroyingTheWindowFreesItsDialogsGroupsAndMappers() checks that it does.
void tst_MainWindow::constructionKeepsNineHiddenDialogsWithoutParent()
{
    ProbedWindow w;
    const QList<QDialog *> dialogs = w.probe.dialogs();
    // Nine different pointers are needed, so a dialog returned twice fails here. A null would
    // still count as one of the nine, hence the check in the loop.
    QCOMPARE(QSet<QDialog *>(dialogs.begin(), dialogs.end()).size(), 9);
    for (QDialog *dialog : dialogs) {
        QVERIFY(dialog);
        QCOMPARE(dialog->parent(), nullptr);
        QVERIFY(dialog->isHidden());
    }
}

void tst_MainWindow::scaleFactorIsTheScreenHeightOverTheDesignHeight()
{
    // Starts from another value, to show that construction calculates the factor: a screen 600
    // high over a design height of 750 gives 0.8. The screen height is checked on its own first,
    // so running on a different screen fails there and not in the factor.
    scaleFactor = 1.0f;
    ProbedWindow w;
    QCOMPARE(w.window.size(), QSize(1250, 750));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().height(), 600);
    QCOMPARE(scaleFactor, 0.8f);
}

void tst_MainWindow::constructionOpensNothingAndWritesNothing()
{
    // With a link already open, anything the construction handed to the link thread would go out.
    link->openUsb();
    ProbedWindow w;
    // Queued calls are delivered first and then the link gets five write ticks, so a report handed
    // over during construction would have had its chance to reach the double.
    QCoreApplication::processEvents();
    link->writeTicks(5);
    // The single open is the test's own openUsb() above.
    QCOMPARE(HidApiDouble::openCalls().size(), 1);
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
    // Nor does it see a port of the host.
    QVERIFY(w.probe.serialPorts().isEmpty());
}

void tst_MainWindow::serialPortsAreListedWithTheirDescriptions()
{
    // The provider has to be in place before the window is built, because construction already
    // fills the list. Each entry is the port name, a "#" and the description; the "#" stays when
    // the description is empty, as in "ttyS0#", so the text can still be split there.
    SerialPortList::setProvider(SerialPortList::Provider([] {
        return QList<SerialPortList::PortInfo>{{QStringLiteral("ttyUSB0"), QStringLiteral("CP2102 USB to UART")},
                                               {QStringLiteral("ttyS0"), QString()}};
    }));
    ProbedWindow w;
    QCOMPARE(w.probe.serialPorts(), (QList<QString>{QStringLiteral("ttyUSB0#CP2102 USB to UART"), QStringLiteral("ttyS0#")}));
}

void tst_MainWindow::startShowsTheWindowBeforeAskingForTheDevice()
{
    // The device refuses to open, which lets the test follow the request up to the reported status
    // without a connection coming about.
    HidApiDouble::setOpenSucceeds(false);
    ProbedWindow w;
    bool visibleAtOpen = false;
    // Stays at -1 if the signal never comes, which the check for at least 100 ms then rejects.
    qint64 elapsedAtOpen = -1;
    QElapsedTimer clock;
    QSignalSpy starts(&w.window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    // Sender and receiver live in the same thread, so this runs directly inside the emit. It
    // records the visibility and the time at the very moment of the request, which could no longer
    // be told after startShow() has returned.
    connect(&w.window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart), this, [&] {
        visibleAtOpen = w.window.isVisible();
        elapsedAtOpen = clock.elapsed();
    });
    QSignalSpy status(communication::CommunicationThread::getInstance(),
                      &communication::CommunicationThread::CommunicationCheckout);

    w.window.show();
    // Started just before startShow(), so the time measured is the pause that the start itself
    // makes between being called and asking for the device.
    clock.start();
    w.window.startShow();
    QCOMPARE(starts.count(), 1);
    QCOMPARE(starts.at(0).at(0).value<quint16>(), quint16(0x28E9));
    QCOMPARE(starts.at(0).at(1).value<quint16>(), quint16(0x128A));
    QVERIFY(visibleAtOpen);
    QVERIFY2(elapsedAtOpen >= 100, qPrintable(QString::number(elapsedAtOpen)));
    QVERIFY(w.probe.sendEnabled());

    // The link works in its own thread, so its answer is waited for. A refused open is reported as
    // status -4.
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 5000);
    QCOMPARE(status.at(0).at(0).toInt(), -4);
    // Lets the window handle the status before the checks that follow: a failed open at start must
    // bring up neither a modal dialog nor the tip, and must not have led to a second open.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(w.probe.tipDialog()->isHidden());
    QCOMPARE(HidApiDouble::openCalls().size(), 1);
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
}

void tst_MainWindow::startShowsSixteenSizedStripsAndTintedCurveButtons()
{
    HidApiDouble::setOpenSucceeds(false);
    ProbedWindow w;
    Ui::MainWindow &ui = w.probe.ui();
    // Changed only after construction, which set up the twelve channels of model 1. Ending with 16
    // channels and an axis up to 20000 therefore shows that startShow() sets up the model again.
    modelIndex = 2;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The sizes follow the heights the laid-out window has when the start runs.
    const int side = int(ui.pushButton_Max->height() * 0.8);
    const int muteSide = int(ui.toolButton_Mute->height() * 0.8);
    // A strip takes a twelfth of the area less 3, in whole pixels: a width of 1000 gives 83 - 3 =
    // 80. The divisor stays 12 with sixteen channels, so those strips together are wider than the
    // area.
    const int stripWidth = ui.scrollArea_CH->width() / 12 - 3;
    const int buttonHeight = ui.scrollArea_OUT->height() / 12;
    // A window that is not laid out yet could give zero or negative sizes, and comparing against
    // those would say nothing about the sizing.
    QVERIFY(side > 0);
    QVERIFY(stripWidth > 0);
    QVERIFY(buttonHeight > 0);
    w.window.startShow();

    QCOMPARE(channelCount, 16);
    QVERIFY(axisEndsAt(ui.widget_EQ_View, 20000));
    QVERIFY(!axisEndsAt(ui.widget_EQ_View, 40000));
    for (QPushButton *button : {ui.pushButton_Min, ui.pushButton_Max, ui.pushButton_Close})
        QCOMPARE(button->iconSize(), QSize(side, side));
    QCOMPARE(ui.toolButton_Mute->iconSize(), QSize(muteSide, muteSide));
    for (int ch = 0; ch < 16; ++ch) {
        ChannelWindows *strip = w.probe.getCHnumWidObj(ch);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->minimumWidth(), stripWidth);
        QCOMPARE(strip->maximumWidth(), stripWidth);
        QToolButton *button = w.probe.getButton_EqCurve_Obj(ch);
        QCOMPARE(button->minimumHeight(), buttonHeight);
        QCOMPARE(button->maximumHeight(), buttonHeight);
        // While a curve is hidden the button's text is white, but its icon already has the
        // channel's colour. The shown state, where both have that colour, is checked in
        // shownCurveButtonIsTintedAndColouredForItsChannel().
        QCOMPARE(button->styleSheet(), QStringLiteral("color: rgb(255,255,255);"));
        // getColor() returns the colour as "red,green,blue" in decimal, the same form that goes
        // into a style sheet.
        const QStringList rgb = MainWindowProbe::getColor(ch).split(',');
        const QRgb colour = qRgb(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt());
        const int iconSide = int(buttonHeight * 0.85);
        QVERIFY(inkIsOf(button->icon(), QSize(iconSide, iconSide), colour));
        // The source picture is scaled to the icon's size in the same way, and only the coverage
        // is compared, because the tint has replaced the picture's own colours.
        const QImage hide = QPixmap(QStringLiteral(":/prefix/image/Switch_Hide.png"))
                                .scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .toImage();
        QCOMPARE(alphaOf(button->icon().pixmap(iconSide, iconSide).toImage()), alphaOf(hide));
    }
}

// "checked" is the position of the only language entry that may end up checked. Language 3 has no
// entry, and -1 matches no position, so all three must be unchecked.
void tst_MainWindow::startChecksTheLanguageInUse_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("checked");
    QTest::newRow("simplified") << 0 << 0;
    QTest::newRow("traditional") << 1 << 1;
    QTest::newRow("english") << 2 << 2;
    QTest::newRow("out of range") << 3 << -1;
}

void tst_MainWindow::startChecksTheLanguageInUse()
{
    QFETCH(int, language);
    QFETCH(int, checked);
    HidApiDouble::setOpenSucceeds(false);
    ProbedWindow w;
    // Two entries are checked beforehand, so the start has to uncheck as well as check. With
    // language 1 both must be cleared and the middle one set; with language 0 the first stays and
    // the last is cleared.
    w.probe.actionChineseS()->setChecked(true);
    w.probe.actionEnglish()->setChecked(true);
    languageIndex = language;
    w.window.show();
    w.window.startShow();
    const QList<QAction *> actions{w.probe.actionChineseS(), w.probe.actionChineseT(), w.probe.actionEnglish()};
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(actions.at(i)->isChecked(), i == checked);
}

void tst_MainWindow::shownCurveButtonIsTintedAndColouredForItsChannel()
{
    ProbedWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Changing the record does not redraw anything by itself; showCurveButton() below reads it and
    // sets the button's text colour and icon.
    channelData[5].showCurve = 1;
    QToolButton *button = w.probe.getButton_EqCurve_Obj(5);
    // The icon is a square of 85 percent of the button's height, cut to whole pixels: a height of
    // 40 gives 34.
    const int iconSide = int(button->height() * 0.85);
    w.probe.showCurveButton(5);
    QCOMPARE(button->styleSheet(), QStringLiteral("color: rgb(66,195,226);"));
    QVERIFY(inkIsOf(button->icon(), QSize(iconSide, iconSide), qRgb(66, 195, 226)));
    const QImage show = QPixmap(QStringLiteral(":/prefix/image/Switch_Show.png"))
                            .scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .toImage();
    QCOMPARE(alphaOf(button->icon().pixmap(iconSide, iconSide).toImage()), alphaOf(show));
}

// Checks the structure of the bar: who owns each entry, in what order the entries stand and what
// state they start in. The parents matter because an action or menu is deleted together with its
// parent.
void tst_MainWindow::menuBarHoldsTheTwoMenusAndTheMixerEntry()
{
    ProbedWindow w;
    MainWindowProbe &p = w.probe;
    QMenuBar *bar = p.topMenuBar();
    QCOMPARE(bar->parent(), p.ui().menuBar);
    // The bar is not the designer's widget itself but the single item in a layout inside it. Zero
    // margins let it fill that widget, and the Expanding and Fixed policies let it grow in width
    // but not in height.
    auto *layout = qobject_cast<QVBoxLayout *>(p.ui().menuBar->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), bar);
    QCOMPARE(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(bar->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    QCOMPARE(p.fileMenu()->parent(), bar);
    QCOMPARE(p.optionMenu()->parent(), bar);
    QCOMPARE(p.actionMixer()->parent(), bar);
    QCOMPARE(p.languageMenu()->parent(), p.optionMenu());
    QCOMPARE(bar->actions(), (QList<QAction *>{p.fileMenu()->menuAction(), p.optionMenu()->menuAction(), p.actionMixer()}));
    // The mixer entry sits on the bar as a plain action, so clicking it triggers it directly and
    // opens no menu.
    QCOMPARE(p.actionMixer()->menu(), nullptr);
    const QList<QAction *> fileActions{p.actionLoadScene(), p.actionSaveScene(), p.actionLoadAllScenes(), p.actionSaveAllScenes()};
    QCOMPARE(p.fileMenu()->actions(), fileActions);
    QCOMPARE(p.optionMenu()->actions(), (QList<QAction *>{p.languageMenu()->menuAction(), p.actionAdvanced(),
                                                           p.actionFirmware(), p.actionFactoryReset(), p.actionAbout()}));
    const QList<QAction *> languages{p.actionChineseS(), p.actionChineseT(), p.actionEnglish()};
    QCOMPARE(p.languageMenu()->actions(), languages);

    for (QAction *action : fileActions) {
        QCOMPARE(action->parent(), p.fileMenu());
        // Scene entries stay disabled until they are enabled elsewhere, which also keeps their
        // shortcuts silent; sceneShortcutsDoNothingWhileDisabled() relies on this.
        QVERIFY(!action->isEnabled());
    }
    for (QAction *action : {p.actionAdvanced(), p.actionFirmware(), p.actionFactoryReset(), p.actionAbout()}) {
        QCOMPARE(action->parent(), p.optionMenu());
        QVERIFY(action->isEnabled());
    }
    for (QAction *action : languages) {
        QCOMPARE(action->parent(), p.languageMenu());
        QVERIFY(action->isEnabled());
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        // Without an action group Qt does not keep the three exclusive, so code that checks one
        // language has to uncheck the other two itself.
        QCOMPARE(action->actionGroup(), nullptr);
    }
    QVERIFY(p.actionMixer()->isEnabled());

    QList<QAction *> all = fileActions + languages;
    all << p.actionAdvanced() << p.actionFirmware() << p.actionFactoryReset() << p.actionAbout() << p.actionMixer();
    for (QAction *action : all) {
        // Texts come with the window's texts, not with the bar.
        QVERIFY(action->text().isEmpty());
        if (action == p.actionLoadScene())
            QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_O));
        else if (action == p.actionSaveScene())
            QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_S));
        else
            QVERIFY(action->shortcut().isEmpty());
    }
    for (QMenu *menu : {p.fileMenu(), p.optionMenu(), p.languageMenu()})
        QVERIFY(menu->title().isEmpty());
}

void tst_MainWindow::sceneShortcutsDoNothingWhileDisabled()
{
    ProbedWindow w;
    w.window.show();
    w.window.activateWindow();
    // Qt delivers shortcuts only to the active window. Without this wait the zero counts below
    // could come from missing focus instead of from the disabled actions.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QSignalSpy loads(w.probe.actionLoadScene(), &QAction::triggered);
    QSignalSpy saves(w.probe.actionSaveScene(), &QAction::triggered);

    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(loads.count(), 0);
    QCOMPARE(saves.count(), 0);

    // The same keys reach the actions once a device would have enabled them; the file
    // dialogs they open are another test's.
    for (QAction *action : {w.probe.actionLoadScene(), w.probe.actionSaveScene()})
        QObject::disconnect(action, &QAction::triggered, &w.window, nullptr);
    w.probe.actionLoadScene()->setEnabled(true);
    w.probe.actionSaveScene()->setEnabled(true);
    // Repeats the same keys with the actions enabled. This proves that the keys do reach the
    // actions, so the zero counts above were due to the disabled state.
    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(loads.count(), 1);
    QCOMPARE(saves.count(), 1);
}

void tst_MainWindow::destroyingTheWindowFreesItsDialogsGroupsAndMappers()
{
    auto w = std::make_unique<ProbedWindow>();
    // A QPointer turns null by itself when its object is deleted, so it can be asked safely after
    // the window is gone, which a plain pointer could not.
    QList<QPointer<QObject>> owned;
    for (QDialog *dialog : w->probe.dialogs())
        owned << dialog;
    owned << w->probe.bandButtonGroup() << w->probe.curveButtonGroup() << w->probe.gainEditMapper()
          << w->probe.qEditMapper() << w->probe.freqEditMapper() << w->probe.faderMapper() << w->probe.topMenuBar();
    // All must be alive at this point; a pointer that was null from the start would make the check
    // after the reset pass without proving anything.
    for (const QPointer<QObject> &object : owned)
        QVERIFY(object);
    w.reset();
    for (const QPointer<QObject> &object : owned)
        QVERIFY2(!object, qPrintable(name(object)));
}

void tst_MainWindow::destroyingTheWindowLeavesTheLinkThreadRunning()
{
    auto w = std::make_unique<ProbedWindow>();
    // A spy keeps the emissions it has recorded after its sender is deleted, so it can still be
    // read once the window is gone.
    QSignalSpy closes(&w->window, &MainWindow::ThreadClose);
    // Opened so that there is a connection to lose: the window's end must neither stop the link
    // thread nor close the device.
    link->openUsb();
    w.reset();
    // Delivers whatever the destruction may have queued, so that a late close would show in the
    // checks below.
    QCoreApplication::processEvents();
    QCOMPARE(closes.count(), 0);
    QVERIFY(communication::CommunicationThread::getInstance()->thread()->isRunning());
    QVERIFY(communication::CommunicationThread::isConnected);
    QCOMPARE(HidApiDouble::closeCalls(), 0);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindow)
#include "tst_mainwindow.moc"
