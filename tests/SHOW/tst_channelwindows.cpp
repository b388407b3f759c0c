/*
 * Drives single channel strips the way a user would and checks three things together: what the
 * strip shows, what it writes into the shared channel records, and what it sends. Most tests set
 * the global model first (channelData, linkMode, delayUnit, languageIndex), then build a
 * StripBench, act on one control, and compare the bench's log and frames with the expected lists.
 * The model has to be filled before the bench is built, unless the test is about a later refresh.
 * Tests of the form itself, its meta-object and the event filter build a bare ChannelWindows or
 * none at all.
 */
#include "SHOW/channelwindows.h"
#include "commandframes.h"
#include "controls/cs_slider.h"
#include "controls/dlineedit.h"
#include "logcapture.h"
#include "share/alldata.h"
#include "share/fontsubstitutes.h"
#include "stripbench.h"
#include "testenvironment.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDoubleValidator>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// These constants are joined from one another at start-up, and objects in one source file are
// initialised from top to bottom. A piece therefore has to stand above each string built from it:
// moved below SelectedLook, this gradient would be used before it was constructed.
const QString BlueGradient = QStringLiteral(
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(102, 172, 255, 255),stop: 0.25 rgba(89, 170, 252, "
    "255), stop: 0.5 rgba(60, 160, 248, 255), stop: 0.75 rgba(37, 150, 244, 255), stop: 1 rgba(24, 146, 243, 255))");
// Style sheets are compared as plain strings, not by their effect, so the run of spaces after the
// brace is part of the expected value. Tidying it here would fail selectedAndMaximisedLooks
// although the button would look the same.
const QString SelectedLook = QStringLiteral("QToolButton{            background-color: ") + BlueGradient +
                             QStringLiteral(";}");
const QString MenuOffLook = QStringLiteral("QPushButton{background-color: rgb(16, 17, 18);color: rgb(120, 120, 120);}");
// Differs from MenuOffLook only in the text grey, 104 instead of 120. The two must stay apart
// because they tell which path disabled the button: upDataCH(28) in link mode gives 120, SetBridge
// gives 104.
const QString BridgeOffLook =
    QStringLiteral("QPushButton{background-color: rgb(16, 17, 18);color: rgb(104, 104, 104);}");
// Set on the fader itself, so Qt lets it win over FaderRules, which reach the fader from
// widget_main. It has a 4px groove and a 31px handle where the normal rules have 3px and 24px.
const QString MaximisedFaderLook = QStringLiteral(
    "QSlider::groove:vertical{    width: 4px;    background: rgb(0, 0, 0);    border-radius:3px;    margin: 3 0px;}"
    "QSlider::handle:vertical{    height:31px;    margin: -3 -8px;    border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus,QSlider::handle:vertical:hover{    border-image: "
    "url(:/prefix/image/Fader_hover.png);}");
// A fragment, not a rule: it starts with a semicolon because the caller has opened QToolButton{
// and written the border value, which is what differs between the normal and the bridged body. It
// closes that rule itself and adds a complete one for toolButton_CH.
const QString GreyButtons = QStringLiteral(
    ";color: rgb(0, 0, 0);border-radius:3px;background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
    "rgba(228, 228, 228, 255),stop: 0.25 rgba(209, 209, 209, 255), stop: 0.5 rgba(184, 184, 184, 255), stop: 0.75 "
    "rgba(165, 165, 165, 255), stop: 1 rgba(150, 150, 150, 255));}QToolButton#toolButton_CH{border-radius:5px;}");
// Ends inside the lineEdit_Delay rule on purpose, with no closing brace. NormalBody adds bottom
// and right borders before closing it, BridgedBody closes it at once. Adding a brace here would
// break both.
const QString MenuAndLevelRules = QStringLiteral(
    "QPushButton#pushButton_Menu{background-color: rgb(14, 15, 16);color: rgb(242, 242, 242);border-radius:4px;}"
    "QPushButton#pushButton_Menu::menu-indicator{subcontrol-origin: padding;subcontrol-position: right "
    "center;padding-right: 4px;width: 8px;height: 8px;image: url(:/prefix/image/pull.png);}"
    "QPushButton#pushButton_Menu::menu-indicator:hover{image: url(:/prefix/image/pull_Hover.png);}"
    "QLineEdit#lineEdit_Vol{border: none;background: transparent;color: rgb(220, 220, 220);}"
    "QLineEdit#lineEdit_Delay{color: rgb(242, 242, 242);background-color: rgb(0, 0, 0);border-radius:4px;border: 1px "
    "solid rgb(0, 0, 0);");
const QString FaderRules = QStringLiteral(
    "QSlider::groove:vertical{width: 3px;background: rgb(0, 0, 0);border-radius:2px;margin: 2 0px;}"
    "QSlider::handle:vertical{height:24px;margin: -2 -5px;border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus,QSlider::handle:vertical:hover{border-image: "
    "url(:/prefix/image/Fader_hover.png);}");
// Order matters for the exact comparison: body, buttons, hover, menu and level, delay borders,
// fader. The hover rule appears only here, so a bridged strip's buttons have no highlight.
const QString NormalBody =
    QStringLiteral("#widget_main{background-color: rgb(57, 57, 57);}QToolButton{border: 1px solid rgb(0, 0, 0)") +
    GreyButtons + QStringLiteral("QToolButton:hover{border: 0px;color: rgb(255, 255, 255);background-color: ") +
    BlueGradient + QStringLiteral(";}") + MenuAndLevelRules +
    QStringLiteral("border-bottom: 1px solid rgb(60, 60, 60);border-right: 1px solid rgb(60, 60, 60);}") + FaderRules;
const QString BridgedBody = QStringLiteral("#widget_main{background-color: rgb(68,70,76);border-right:1px solid rgb(0, "
                                           "0, 0);}QToolButton{border: 1px solid gray") +
                            GreyButtons + MenuAndLevelRules + QStringLiteral("}") + FaderRules;

const QString MuteOn = QStringLiteral(":/prefix/image/mute_ON.png");
const QString MuteOff = QStringLiteral(":/prefix/image/mute_OFF.png");

// The parts upDataCH can refresh, as the strip shows them.
QStringList snapshot(const StripBench &bench, int channel)
{
    // Each entry is "name=value", the form that replaced() relies on to find it. The menu button
    // gives three entries because its text is refreshed by kind 5 and its enabled state and look
    // by kind 28.
    auto *menuButton = bench.control<QPushButton>(channel, "pushButton_Menu");
    return {QStringLiteral("level=") + bench.control<DLineEdit>(channel, "lineEdit_Vol")->text(),
            QStringLiteral("fader=%1").arg(bench.control<CS_Slider>(channel, "verticalSlider_CH_Vol")->value()),
            QStringLiteral("mute=") + bench.control<QToolButton>(channel, "toolButton_Mute")->styleSheet(),
            QStringLiteral("phase=") + bench.control<QToolButton>(channel, "toolButton_Phaser")->text(),
            QStringLiteral("delay=") + bench.control<DLineEdit>(channel, "lineEdit_Delay")->text(),
            QStringLiteral("menu=") + menuButton->text(),
            QStringLiteral("menu enabled=%1").arg(menuButton->isEnabled()),
            QStringLiteral("menu look=") + menuButton->styleSheet()};
}

// Builds the expected snapshot from the one taken before the action: entries named in changes take
// the new value, the others stay as they were. An empty list of changes therefore demands that
// nothing moved.
QStringList replaced(QStringList entries, const QStringList &changes)
{
    for (const QString &change : changes) {
        // The equals sign is kept in the name so that one name can't match a longer one.
        // "menu=前左全频" gives "menu=", which matches the text entry but not "menu enabled=1" or
        // "menu look=". Only the first field is taken, so an equals sign inside a value does no
        // harm.
        const QString name = change.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString &entry : entries) {
            if (entry.startsWith(name))
                entry = change;
        }
    }
    return entries;
}

// The widgets a layout holds, in order, spacers as "-".
QStringList layoutItems(const QLayout *layout)
{
    // Nested layouts are written in parentheses by calling this function again, so a whole tree
    // becomes one comparable string. A row with a button between two spacers reads "(-
    // toolButton_CH -)". An item that is neither widget nor spacer is taken to be a layout.
    QStringList items;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (item->widget())
            items << item->widget()->objectName();
        else if (item->spacerItem())
            items << QStringLiteral("-");
        else
            items << QStringLiteral("(") + layoutItems(item->layout()).join(QLatin1Char(' ')) + QStringLiteral(")");
    }
    return items;
}

// Spacers count as items too, so position n here is the same item as position n in layoutItems.
// That lets a test read the two lists side by side.
QList<int> stretches(const QBoxLayout *layout)
{
    QList<int> factors;
    for (int index = 0; index < layout->count(); ++index)
        factors << layout->stretch(index);
    return factors;
}

// Gives null when the item holds something other than a box layout, such as a widget. Callers use
// the result directly, so they check the structure with layoutItems first.
QBoxLayout *boxOf(QLayoutItem *item)
{
    return qobject_cast<QBoxLayout *>(item->layout());
}

} // namespace

using namespace Expected;

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, calling the test once for each row. Renaming one of a pair means renaming
// the other.
class tst_ChannelWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void metaObjectAddsFiftyNineMethodsInOrder();
    void formHoldsTheNamedControlsInTheirLayout();
    void formBodyIsTheNormalBodyOnSeveralLines();
    void constructorSetsUpTheEditsAndTheFader();
    void initCHShowsEveryPartOfTheRecord();
    void initCHOutsideTheChannelsChangesNothing_data();
    void initCHOutsideTheChannelsChangesNothing();
    void upDataCHRefreshesOnlyItsPart_data();
    void upDataCHRefreshesOnlyItsPart();

    void typedLevelIsRoundedAndBounded_data();
    void typedLevelIsRoundedAndBounded();
    void steppedLevelShowsItsNumberWithoutUnit_data();
    void steppedLevelShowsItsNumberWithoutUnit();
    void levelOutsideTheScaleIsRefused_data();
    void levelOutsideTheScaleIsRefused();
    void levelChangeOfAMutedChannelSendsTheLevelThenTheUnmute_data();
    void levelChangeOfAMutedChannelSendsTheLevelThenTheUnmute();
    void faderReleaseResendsTheLevelAndKeepsTheMute();
    void faderDragSendsEveryValueItPasses();
    void leavingTheLevelEditSendsNothing_data();
    void leavingTheLevelEditSendsNothing();
    void levelEditFinishedWithoutFocusLogsAndChangesNothing();

    void delayEditInAllThreeUnits_data();
    void delayEditInAllThreeUnits();
    void delayUnitChangeKeepsTheDelay_data();
    void delayUnitChangeKeepsTheDelay();

    void muteClickTogglesLookIconAndValue();
    void phaseClickTogglesTextAndLook_data();
    void phaseClickTogglesTextAndLook();
    void channelButtonAsksForItsChannel();
    void sideKeysOfTheEditsAskForTheNeighbour();
    void setLineEditFocusSelectsTheNamedEdit_data();
    void setLineEditFocusSelectsTheNamedEdit();

    void setTextUIShowsTheLanguage_data();
    void setTextUIShowsTheLanguage();
    void setFontUISizesFromTheLaidOutHeights();
    void selectedAndMaximisedLooks();
    void bridgeDisablesTheStripAndGreysTheMenuButton_data();
    void bridgeDisablesTheStripAndGreysTheMenuButton();
    void linkModeGreysTheMenuButton();
    void eventFilterConsumesPressesAndReleases_data();
    void eventFilterConsumesPressesAndReleases();
};

void tst_ChannelWindows::initTestCase()
{
    // Done once, before the first widget exists. The delay tables have to be in place before a
    // strip turns a delay into text or a typed value into a delay.
    FontSubstitutes::install();
    AllData::initDelayTables();
}

void tst_ChannelWindows::init()
{
    // Qt Test calls init before each test function and again before each data row. Tests write to
    // the global records, link mode, unit and language without putting them back, so they lean on
    // this call for their starting state.
    StripBench::resetModel();
}

void tst_ChannelWindows::metaObjectAddsFiftyNineMethodsInOrder()
{
    // moc lists signals first, then slots, each in declaration order, and adds a shorter entry for
    // every default argument. One sigSenderData with eight parameters, five of them defaulted,
    // thus accounts for six entries, and each onValue slot with a defaulted bool for two. Names
    // like on_toolButton_CH_clicked follow the pattern by which Qt connects slots to child
    // objects, so the object name and the slot name have to change together.
    QStringList expected = {
        "SigSwitchWid(int)",
        "SigOutPut(int)",
        "SigLinkData(int,int)",
        "sigSwitchFocus(int,bool)",
        "sigSenderData(int,int,int,int,int,int,int,int)",
        "sigSenderData(int,int,int,int,int,int,int)",
        "sigSenderData(int,int,int,int,int,int)",
        "sigSenderData(int,int,int,int,int)",
        "sigSenderData(int,int,int,int)",
        "sigSenderData(int,int,int)",
        "onValue_Vol(int,int,bool)",
        "onValue_Vol(int,int)",
        "onValue_Delay(int,int,bool)",
        "onValue_Delay(int,int)",
        "onMouseReleaseValue(int)",
        "on_toolButton_CH_clicked()",
        "on_toolButton_Mute_clicked()",
        "on_toolButton_Phaser_clicked()",
        "on_verticalSlider_CH_Vol_valueChanged(int)",
        "on_lineEdit_Vol_editingFinished()",
        "on_lineEdit_Delay_editingFinished()",
        "on_toolButton_Sync_clicked()",
        "Sync_MaxMin()",
        "Sync_UpData(int,int)",
    };
    // All of these take no arguments, so only the names are listed and the brackets are added in
    // the loop. The 24 signatures above and these 35 make the 59 checked below.
    for (const char *designation :
         {"onNullOutPut",    "onPre_L_Higet",   "onPre_L_Middle", "onPre_L_Below",   "onPre_L_Crowning",
          "onPre_L_Midlow",  "onPre_L_Full",    "onPre_R_Higet",  "onPre_R_Middle",  "onPre_R_Below",
          "onPre_R_Crowning", "onPre_R_Midlow", "onPre_R_Full",   "onPost_L_Higet",  "onPost_L_Middle",
          "onPost_L_Below",  "onPost_L_Full",   "onPost_R_Higet", "onPost_R_Middle", "onPost_R_Below",
          "onPost_R_Full",   "onMid_Higet",     "onMid_Below",    "onMid_Full",      "onSub_L_Below",
          "onSub_R_Below",   "onSub_Below",     "onSur_L_Higet",  "onSur_L_Middle",  "onSur_L_Below",
          "onSur_L_Full",    "onSur_R_Higet",   "onSur_R_Middle", "onSur_R_Below",   "onSur_R_Full"})
        expected << QString::fromLatin1(designation) + QStringLiteral("()");

    const QMetaObject &meta = ChannelWindows::staticMetaObject;
    QCOMPARE(meta.className(), "ChannelWindows");
    QCOMPARE(meta.superClass(), &QWidget::staticMetaObject);
    QStringList signatures;
    int signalCount = 0;
    // Starting at methodOffset leaves out what is inherited from QWidget, so a method added to
    // Qt's own class can't disturb the list.
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index) {
        signatures << QString::fromLatin1(meta.method(index).methodSignature());
        // The comparison yields 0 or 1, so the sum counts signals: four single ones plus six forms
        // of sigSenderData make 10.
        signalCount += meta.method(index).methodType() == QMetaMethod::Signal;
    }
    QCOMPARE(signatures, expected);
    QCOMPARE(signatures.size(), 59);
    QCOMPARE(signalCount, 10);
    // The offset is the number of inherited properties, so equality means that the class declares
    // none of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void tst_ChannelWindows::formHoldsTheNamedControlsInTheirLayout()
{
    ChannelWindows strip;
    QCOMPARE(strip.objectName(), QStringLiteral("ChannelWindows"));
    QCOMPARE(strip.size(), QSize(93, 218));
    QCOMPARE(strip.minimumSize(), QSize(0, 0));
    QCOMPARE(strip.windowTitle(), QStringLiteral("Form"));

    auto *channelButton = strip.findChild<QToolButton *>("toolButton_CH");
    QVERIFY(channelButton->isCheckable() && channelButton->isChecked());
    QCOMPARE(channelButton->minimumHeight(), 16);
    QCOMPARE(channelButton->font().family(), QStringLiteral("微软雅黑"));
    QVERIFY(!channelButton->font().bold());
    for (const char *name : {"pushButton_Menu", "lineEdit_Vol", "lineEdit_Delay"})
        QCOMPARE(strip.findChild<QWidget *>(name)->font().family(), QStringLiteral("微软雅黑"));
    QCOMPARE(strip.findChild<QPushButton *>("pushButton_Menu")->minimumSize(), QSize(75, 16));
    QCOMPARE(strip.findChild<QWidget *>("lineEdit_Delay")->minimumSize(), QSize(75, 16));
    for (const char *name : {"toolButton_Phaser", "toolButton_Mute", "toolButton_Sync"})
        QCOMPARE(strip.findChild<QToolButton *>(name)->minimumSize(), QSize(30, 16));
    QCOMPARE(strip.findChild<QToolButton *>("toolButton_Phaser")->iconSize(), QSize(12, 12));
    QCOMPARE(strip.findChild<QToolButton *>("toolButton_Mute")->iconSize(), QSize(12, 12));
    for (const char *name : {"lineEdit_Vol", "lineEdit_Delay"})
        QCOMPARE(strip.findChild<DLineEdit *>(name)->alignment(), Qt::AlignCenter);
    auto *fader = strip.findChild<CS_Slider *>("verticalSlider_CH_Vol");
    QCOMPARE(fader->orientation(), Qt::Vertical);
    QCOMPARE(fader->minimum(), 0);
    QCOMPARE(fader->maximum(), 600);
    QCOMPARE(fader->tickPosition(), QSlider::TicksBothSides);

    QLayout *outer = strip.layout();
    QCOMPARE(layoutItems(outer), QStringList{"widget_main"});
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins());
    auto *body = qobject_cast<QBoxLayout *>(strip.findChild<QWidget *>("widget_main")->layout());
    QCOMPARE(body->direction(), QBoxLayout::TopToBottom);
    // Read the third entry from the outside in: a row holding a column and the fader, the column
    // holding a spacer, the level edit, a spacer and three button rows. These are the six items
    // whose stretches are checked below as {2, 1, 2, 2, 2, 2}.
    QCOMPARE(layoutItems(body),
             QStringList({"(- toolButton_CH -)", "pushButton_Menu",
                          "((- lineEdit_Vol - (- toolButton_Phaser -) (- toolButton_Mute -) (- toolButton_Sync -)) "
                          "verticalSlider_CH_Vol)",
                          "lineEdit_Delay"}));
    QCOMPARE(body->spacing(), 9);
    QCOMPARE(body->contentsMargins(), QMargins(6, 9, 6, 9));
    QCOMPARE(stretches(body), QList<int>({1, 1, 6, 1}));
    QCOMPARE(stretches(boxOf(body->itemAt(0))), QList<int>({1, 6, 1}));
    QBoxLayout *faderRow = boxOf(body->itemAt(2));
    QCOMPARE(stretches(faderRow), QList<int>({2, 1}));
    QBoxLayout *column = boxOf(faderRow->itemAt(0));
    QCOMPARE(column->spacing(), 6);
    QCOMPARE(column->contentsMargins(), QMargins());
    QCOMPARE(stretches(column), QList<int>({2, 1, 2, 2, 2, 2}));
    // Items 0 to 2 of the column are spacer, edit and spacer and have no inner layout, so the
    // check of the centred button rows starts at 3.
    for (int row = 3; row < 6; ++row)
        QCOMPARE(stretches(boxOf(column->itemAt(row))), QList<int>({1, 4, 1}));
}

void tst_ChannelWindows::formBodyIsTheNormalBodyOnSeveralLines()
{
    ChannelWindows strip;
    auto *body = strip.findChild<QWidget *>("widget_main");
    // The sheet has to be read before SetBridge, which replaces it. The copy is then brought to
    // the form of NormalBody: line breaks go, and the one border grey that differs, 87, becomes
    // 60. After that, both the designed sheet and the one set by code must equal the same
    // constant.
    QString form = body->styleSheet();
    QVERIFY(form.contains(QLatin1Char('\n')));
    form.remove(QLatin1Char('\n')).replace(QStringLiteral("rgb(87, 87, 87)"), QStringLiteral("rgb(60, 60, 60)"));

    strip.SetBridge(false);

    QCOMPARE(body->styleSheet(), NormalBody);
    QCOMPARE(form, NormalBody);
}

void tst_ChannelWindows::constructorSetsUpTheEditsAndTheFader()
{
    ChannelWindows strip;
    auto *level = strip.findChild<DLineEdit *>("lineEdit_Vol");
    QCOMPARE(level->displayKind, 4);
    const auto *levelValidator = qobject_cast<const QDoubleValidator *>(level->validator());
    QVERIFY(levelValidator);
    // The range is far wider than the scale because a number beyond it is to be accepted and then
    // bounded: 3 becomes 0.0dB and -70 becomes off, as typedLevelIsRoundedAndBounded shows.
    // Narrowing it would refuse such input instead.
    QCOMPARE(levelValidator->bottom(), -99999.0);
    QCOMPARE(levelValidator->top(), 99999.0);
    QCOMPARE(levelValidator->decimals(), 1);
    QCOMPARE(levelValidator->notation(), QDoubleValidator::StandardNotation);
    // The C locale fixes the point as decimal sign whatever the system's language, and rejecting
    // group separators keeps a comma from being read as part of a number.
    QCOMPARE(levelValidator->locale().language(), QLocale::C);
    QVERIFY(levelValidator->locale().numberOptions() & QLocale::RejectGroupSeparator);

    auto *delay = strip.findChild<DLineEdit *>("lineEdit_Delay");
    QCOMPARE(delay->displayKind, 0);
    const auto *delayValidator = qobject_cast<const QDoubleValidator *>(delay->validator());
    QVERIFY(delayValidator);
    QCOMPARE(delayValidator->bottom(), 0.0);
    QCOMPARE(delayValidator->top(), 99999.0);
    QCOMPARE(delayValidator->decimals(), 3);
    // The strip is not shown in this test, so isVisible would be false for both buttons.
    // isVisibleTo asks whether the button would appear if its edit did, which tells the delay
    // edit's unit button from the hidden one in the level edit.
    QVERIFY(delay->findChild<QPushButton *>()->isVisibleTo(delay));
    QVERIFY(!level->findChild<QPushButton *>()->isVisibleTo(level));

    auto *fader = strip.findChild<CS_Slider *>("verticalSlider_CH_Vol");
    QCOMPARE(fader->scaleStyle, 0);
    QVERIFY(!fader->showScaleText);
    QCOMPARE(fader->longPressValue, 190);
    QVERIFY(OutputMenu::mainMenu(strip));
}

// Gives one record a value that shows in each control, has the strip load it, and then checks that
// loading sent nothing. The neighbouring strip's sync button is checked as well, to show that the
// flag of record 2 stays with strip 2.
void tst_ChannelWindows::initCHShowsEveryPartOfTheRecord()
{
    ChannelRecord &record = channelData[2];
    record.level = 477;
    record.mute = 1;
    record.phase = 1;
    record.sync = 1;
    record.delay = 1000;
    record.position = 6;
    delayUnit = 1;
    StripBench bench;
    // Taller than designed, so the mute icon follows the laid-out button.
    bench.resize(bench.width(), 436);
    QVERIFY(bench.isReady());
    bench.strip(2).initCH(2);

    QCOMPARE(bench.control<QToolButton>(2, "toolButton_CH")->text(), QStringLiteral("CH 3"));
    // The level counts tenths of a dB up from -60: (477 - 600) / 10 = -12.3. The channel index
    // starts at 0 while the label starts at 1, hence "CH 3" for strip 2.
    QCOMPARE(bench.control<DLineEdit>(2, "lineEdit_Vol")->text(), QStringLiteral("-12.3dB"));
    QCOMPARE(bench.control<CS_Slider>(2, "verticalSlider_CH_Vol")->value(), 477);
    auto *mute = bench.control<QToolButton>(2, "toolButton_Mute");
    QCOMPARE(mute->styleSheet(), MuteLook);
    QVERIFY(showsPicture(mute->icon(), MuteOn));
    // Makes sure that the layout really stretched the button beyond its minimum height of 16.
    // Otherwise the icon check below could pass with a size that doesn't depend on the layout. The
    // side is 0.8 of the height, cut to a whole number: 27 gives 21.
    QVERIFY(mute->height() >= 20);
    QCOMPARE(mute->iconSize(), QSize(int(mute->height() * 0.8), int(mute->height() * 0.8)));
    QCOMPARE(bench.control<QToolButton>(2, "toolButton_Phaser")->text(), QStringLiteral("反相"));
    QCOMPARE(bench.control<QToolButton>(2, "toolButton_Phaser")->styleSheet(), ActiveLook);
    QCOMPARE(bench.control<QToolButton>(2, "toolButton_Sync")->styleSheet(), ActiveLook);
    auto *delay = bench.control<DLineEdit>(2, "lineEdit_Delay");
    QCOMPARE(delay->text(), QStringLiteral("34"));
    QCOMPARE(delay->buttonText(), QStringLiteral("cm"));
    QCOMPARE(bench.control<QPushButton>(2, "pushButton_Menu")->text(), QStringLiteral("前左全频"));
    QCOMPARE(bench.control<QToolButton>(1, "toolButton_Sync")->styleSheet(), QString());
    QVERIFY(bench.log.isEmpty());

    // The edits hold the record's values: the level edit shows it for typing, the delay edit steps from it.
    bench.perform(bench.control<DLineEdit>(2, "lineEdit_Vol"), {"click"});
    QCOMPARE(bench.control<DLineEdit>(2, "lineEdit_Vol")->text(), QStringLiteral("-12.3"));
    // Delay 1000 is shown as 34 cm, and one step up goes to 35, which is stored as 1040. The step
    // thus starts from the number shown and not from 1000 plus a fixed amount.
    bench.perform(delay, {"click", "up"});
    QCOMPARE(delay->text(), QStringLiteral("35"));
    QCOMPARE(bench.sends(), QStringList{delaySent(2, 1040)});
}

void tst_ChannelWindows::initCHOutsideTheChannelsChangesNothing_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("below") << -1;
    // channelData has a record at this index, but it is no channel, so an index that exists in the
    // array must still be refused.
    QTest::newRow("the master record") << 16;
    QTest::newRow("far above") << 200;
}

void tst_ChannelWindows::initCHOutsideTheChannelsChangesNothing()
{
    QFETCH(int, channel);
    channelData[1].level = 477;
    StripBench bench(2);
    QVERIFY(bench.isReady());
    const QStringList before = snapshot(bench, 1);
    // Starts after the bench is built and the snapshot taken, so the single expected error can
    // come only from the call under test.
    LogCapture capture;

    bench.strip(1).initCH(channel);

    const QStringList errors = capture.linesWith(QStringLiteral("ChannelWindows::initCH Error:"));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().endsWith(QStringLiteral(" %1").arg(channel)));
    QCOMPARE(snapshot(bench, 1), before);
    QCOMPARE(bench.control<QToolButton>(1, "toolButton_CH")->text(), QStringLiteral("CH 2"));
    // A changed channel number would not be visible in the snapshot. The click brings it out: the
    // mute still goes to channel 1, so the refused call did not overwrite the strip's own index.
    QTest::mouseClick(bench.control<QToolButton>(1, "toolButton_Mute"), Qt::LeftButton);
    QCOMPARE(bench.sends(), QStringList{muteSent(1, 127)});
}

void tst_ChannelWindows::upDataCHRefreshesOnlyItsPart_data()
{
    // Kinds 3 and 6 must change none of the parts in the snapshot. Kind 28 depends on linkMode and
    // not on the record, which is why its row expects the look of a linked strip.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("0 level") << 0 << QStringList{"level=-12.3dB", "fader=477"};
    QTest::newRow("1 mute") << 1 << QStringList{"mute=" + MuteLook};
    QTest::newRow("2 phase") << 2 << QStringList{"phase=反相"};
    QTest::newRow("3 nothing") << 3 << QStringList();
    QTest::newRow("4 delay") << 4 << QStringList{"delay=1.000"};
    QTest::newRow("5 output menu") << 5 << QStringList{"menu=前左全频"};
    QTest::newRow("6 nothing") << 6 << QStringList();
    QTest::newRow("28 menu button") << 28 << QStringList{"menu enabled=0", "menu look=" + MenuOffLook};
}

void tst_ChannelWindows::upDataCHRefreshesOnlyItsPart()
{
    QFETCH(int, kind);
    QFETCH(QStringList, changes);
    StripBench bench(2);
    QVERIFY(bench.isReady());
    const QStringList before = snapshot(bench, 1);
    // All fields and the link mode are changed before the call, whatever the row's kind. A kind
    // that refreshes more than its part then shows up as an extra difference in the snapshot. The
    // changes are made after the snapshot, as "before" has to hold the old values.
    ChannelRecord &record = channelData[1];
    record.level = 477;
    record.mute = 1;
    record.phase = 1;
    record.delay = 1000;
    record.position = 6;
    linkMode = 1;

    bench.strip(1).upDataCH(kind);

    QCOMPARE(snapshot(bench, 1), replaced(before, changes));
    // Also proves that moving the fader from code in kind 0 is not taken for a user's move, which
    // would send the level.
    QVERIFY(bench.log.isEmpty());
}

void tst_ChannelWindows::typedLevelIsRoundedAndBounded_data()
{
    // A typed dB value becomes (value + 60) * 10, kept within 0 to 600: -12.3 gives 477, -59.9
    // gives 1, 3 is held at 600 and -70 at 0. Level 0 is shown as a word and not as -60.0dB.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above 0 dB") << "3" << 600 << "0.0dB";
    QTest::newRow("0 dB") << "0" << 600 << "0.0dB";
    QTest::newRow("one decimal") << "-12.3" << 477 << "-12.3dB";
    QTest::newRow("lowest step") << "-59.9" << 1 << "-59.9dB";
    QTest::newRow("-60 dB is off") << "-60" << 0 << "关闭";
    QTest::newRow("below -60 dB is off") << "-70" << 0 << "关闭";
}

void tst_ChannelWindows::typedLevelIsRoundedAndBounded()
{
    QFETCH(QString, typed);
    QFETCH(int, level);
    QFETCH(QString, shown);
    // No row ends at 300, so a level that wasn't taken over can't pass by chance.
    channelData[2].level = 300;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *edit = bench.control<DLineEdit>(2, "lineEdit_Vol");

    bench.perform(edit, {"click", "type " + typed, "return"});

    QCOMPARE(bench.log, QStringList{levelSent(2, level)});
    QCOMPARE(bench.frames, QList<QByteArray>{levelFrame(2, level)});
    QCOMPARE(channelData[2].level, level);
    QCOMPARE(bench.control<CS_Slider>(2, "verticalSlider_CH_Vol")->value(), level);
    QCOMPARE(edit->text(), shown);
    // After Return the whole text, unit included, stays selected, so that further typing replaces
    // it.
    QCOMPARE(edit->selectedText(), shown);
}

void tst_ChannelWindows::steppedLevelShowsItsNumberWithoutUnit_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("shown");
    // While stepping, the edit shows the bare number, but level 0 still shows the word for off in
    // the current language. Language indexes are 0 simplified, 1 traditional and 2 English.
    QTest::newRow("down to off") << 0 << 1 << QStringList{"click", "down"} << 0 << "关闭";
    QTest::newRow("down to off, traditional") << 1 << 1 << QStringList{"click", "wheel down"} << 0 << "關閉";
    QTest::newRow("down to off, English") << 2 << 1 << QStringList{"click", "down"} << 0 << "OFF";
    QTest::newRow("wheel up") << 2 << 477 << QStringList{"click", "wheel up"} << 478 << "-12.2";
    QTest::newRow("up to 0 dB") << 0 << 599 << QStringList{"click", "up"} << 600 << "0.0";
    QTest::newRow("two steps") << 0 << 300 << QStringList{"click", "up", "wheel up"} << 302 << "-29.8";
}

void tst_ChannelWindows::steppedLevelShowsItsNumberWithoutUnit()
{
    QFETCH(int, language);
    QFETCH(int, start);
    QFETCH(QStringList, steps);
    QFETCH(int, level);
    QFETCH(QString, shown);
    languageIndex = language;
    // The texts follow languageIndex only once they are reloaded, so this call comes after the
    // assignment and before the strips are built.
    AllData::setLanguageTexts();
    channelData[1].level = start;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *edit = bench.control<DLineEdit>(1, "lineEdit_Vol");

    bench.perform(edit, steps);

    QCOMPARE(bench.sends().last(), levelSent(1, level));
    QCOMPARE(bench.frames.last(), levelFrame(1, level));
    // The first step is the click that gives the edit the focus, and it sends nothing. Each step
    // after it must send exactly once: click, up, wheel up gives two sends, 301 and 302.
    QCOMPARE(bench.sends().size(), steps.size() - 1);
    QCOMPARE(channelData[1].level, level);
    QCOMPARE(bench.control<CS_Slider>(1, "verticalSlider_CH_Vol")->value(), level);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->selectedText(), shown);
}

void tst_ChannelWindows::levelOutsideTheScaleIsRefused_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sends");
    // Both rows go past an end and then back. From 600, up is refused and down must give 599. If
    // the edit had counted on to 601, the same key would give 600.
    QTest::newRow("above 0 dB") << 600 << QStringList{"click", "up", "down"} << QStringList{levelSent(1, 599)};
    QTest::newRow("below off") << 0 << QStringList{"click", "wheel down", "wheel up"} << QStringList{levelSent(1, 1)};
}

void tst_ChannelWindows::levelOutsideTheScaleIsRefused()
{
    QFETCH(int, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sends);
    channelData[1].level = start;
    StripBench bench;
    QVERIFY(bench.isReady());

    // The first two steps are the click and the refused step. Checking the log between the two
    // calls separates a refusal from a step that was sent and then undone.
    bench.perform(bench.control<DLineEdit>(1, "lineEdit_Vol"), steps.mid(0, 2));
    QVERIFY(bench.log.isEmpty());
    QCOMPARE(channelData[1].level, start);
    // The refused step was taken back: the next one starts from the record's level.
    bench.perform(bench.control<DLineEdit>(1, "lineEdit_Vol"), steps.mid(2));

    QCOMPARE(bench.log, sends);
}

void tst_ChannelWindows::levelChangeOfAMutedChannelSendsTheLevelThenTheUnmute_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sends");
    const QString edit = QStringLiteral("lineEdit_Vol");
    QTest::newRow("wheel in the edit") << edit << QStringList{"click", "wheel up"}
                                       << QStringList{levelSent(1, 301), muteSent(1, 63)};
    QTest::newRow("key in the edit") << edit << QStringList{"click", "down"}
                                     << QStringList{levelSent(1, 299), muteSent(1, 63)};
    QTest::newRow("typed level") << edit << QStringList{"click", "type -20", "return"}
                                 << QStringList{levelSent(1, 400), muteSent(1, 63)};
    // The click moves the level from 300 to 301 and so unmutes. The release then reports the level
    // once more without a second unmute, which makes three sends.
    QTest::newRow("fader click, then its release")
        << "verticalSlider_CH_Vol" << QStringList{"click top"}
        << QStringList{levelSent(1, 301), muteSent(1, 63), levelSent(1, 301)};
}

void tst_ChannelWindows::levelChangeOfAMutedChannelSendsTheLevelThenTheUnmute()
{
    QFETCH(QString, control);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sends);
    channelData[1].level = 300;
    channelData[1].mute = 1;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *mute = bench.control<QToolButton>(1, "toolButton_Mute");
    QCOMPARE(mute->styleSheet(), MuteLook);

    bench.perform(bench.control<QWidget>(1, qPrintable(control)), steps);

    QCOMPARE(bench.log, sends);
    // The second frame has to be the unmute, after the level. It writes 0x3F, decimal 63, to
    // setting 15, while the record keeps the mute as plain 0 or 1.
    QCOMPARE(bench.frames.at(1), CommandFrames::channelSetting(1, {{15, 0x3F}}));
    QCOMPARE(channelData[1].mute, uint8_t(0));
    QCOMPARE(mute->styleSheet(), QString());
    QVERIFY(showsPicture(mute->icon(), MuteOff));
}

// The counterpart of the test above: lifting the mute belongs to a change of level, not to a send.
// A release that repeats level 600 must leave the channel muted.
void tst_ChannelWindows::faderReleaseResendsTheLevelAndKeepsTheMute()
{
    channelData[1].level = 600;
    channelData[1].mute = 1;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *fader = bench.control<CS_Slider>(1, "verticalSlider_CH_Vol");

    // At the top already: the click moves nothing, only the release reports.
    bench.perform(fader, {"click top"});

    QCOMPARE(bench.log, QStringList{levelSent(1, 600)});
    QCOMPARE(bench.frames, QList<QByteArray>{levelFrame(1, 600)});
    QCOMPARE(channelData[1].mute, uint8_t(1));
    QCOMPARE(bench.control<QToolButton>(1, "toolButton_Mute")->styleSheet(), MuteLook);
    QCOMPARE(bench.control<DLineEdit>(1, "lineEdit_Vol")->text(), QStringLiteral("0.0dB"));
}

void tst_ChannelWindows::faderDragSendsEveryValueItPasses()
{
    channelData[1].level = 300;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *fader = bench.control<CS_Slider>(1, "verticalSlider_CH_Vol");
    // Collects the values from the slider's own signal, because the values passed depend on the
    // laid-out height and can't be written down beforehand. The expected sends are built from this
    // list.
    QList<int> passed;
    connect(fader, &QSlider::valueChanged, this, [&passed](int value) { passed << value; });
    const int x = fader->width() / 2;
    auto mouse = [fader, x](QEvent::Type type, int y, Qt::MouseButtons held) {
        // Follows Qt's conventions for mouse events: a move names no button and only lists those
        // held, and a release no longer counts its button as held. sendEvent delivers at once, so
        // the sends are complete when the call returns.
        QMouseEvent event(type, QPointF(x, y), fader->mapToGlobal(QPoint(x, y)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(fader, &event);
    };

    // Level 300 is half of 600, so the handle is around the middle and the press should take hold
    // of it. The moves then go up in steps of 8 pixels until y would reach 0.
    mouse(QEvent::MouseButtonPress, fader->height() / 2, Qt::LeftButton);
    for (int y = fader->height() / 2 - 4; y > 0; y -= 8)
        mouse(QEvent::MouseMove, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 1, Qt::NoButton);

    // Guards the rest of the test: with an empty list, passed.last() would be invalid, and with a
    // single value this would not be a drag.
    QVERIFY(passed.size() >= 2);
    QStringList expected;
    QList<QByteArray> frames;
    for (int value : qAsConst(passed)) {
        expected << levelSent(1, value);
        frames << levelFrame(1, value);
    }
    // The release repeats the last value, so the log has one entry more than the slider had
    // changes.
    expected << levelSent(1, passed.last());
    frames << levelFrame(1, passed.last());
    QCOMPARE(bench.log, expected);
    QCOMPARE(bench.frames, frames);
    QCOMPARE(channelData[1].level, fader->value());
    QCOMPARE(bench.control<DLineEdit>(1, "lineEdit_Vol")->text(), AllData::gainText600(fader->value()));
}

void tst_ChannelWindows::leavingTheLevelEditSendsNothing_data()
{
    QTest::addColumn<QStringList>("typing");
    QTest::addColumn<QString>("shownUntilLeft");
    QTest::newRow("left without Return") << QStringList{"type -20"} << "-20";
    // The level validator allows one decimal, so Return does not commit -12.34. The text stays
    // until the edit is left, and then the record's -12.3dB comes back.
    QTest::newRow("a second decimal refused on Return") << QStringList{"type -12.34", "return"} << "-12.34";
}

void tst_ChannelWindows::leavingTheLevelEditSendsNothing()
{
    QFETCH(QStringList, typing);
    QFETCH(QString, shownUntilLeft);
    channelData[1].level = 477;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *edit = bench.control<DLineEdit>(1, "lineEdit_Vol");

    bench.perform(edit, QStringList{"click"} + typing);
    QCOMPARE(edit->text(), shownUntilLeft);
    // Only Return or a step commits a level, so leaving puts the record's text back. The delay
    // edit behaves differently and sends when it is left.
    bench.perform(edit, {"leave"});

    QVERIFY(bench.log.isEmpty());
    QVERIFY(bench.frames.isEmpty());
    QCOMPARE(channelData[1].level, 477);
    QCOMPARE(edit->text(), QStringLiteral("-12.3dB"));
}

void tst_ChannelWindows::levelEditFinishedWithoutFocusLogsAndChangesNothing()
{
    channelData[1].level = 477;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *edit = bench.control<DLineEdit>(1, "lineEdit_Vol");
    edit->setText(QStringLiteral("-3"));
    LogCapture capture;

    // Emitted by hand because the edit has no focus, a state that typing can't bring about. The
    // slot must then log and return without taking the -3, which would be level 570.
    emit edit->editingFinished();

    const QStringList lines = capture.linesWith(QStringLiteral("焦点不存在"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("SHOW/channelwindows.cpp")));
    QVERIFY(bench.log.isEmpty());
    QCOMPARE(channelData[1].level, 477);
    // The fader still answers the user.
    bench.perform(bench.control<CS_Slider>(1, "verticalSlider_CH_Vol"), {"click top"});
    // From 477 the click gives 478 and the release repeats it. The refused edit has therefore left
    // neither a changed level nor a blocked fader behind.
    QCOMPARE(bench.log, QStringList({levelSent(1, 478), levelSent(1, 478)}));
}

void tst_ChannelWindows::delayEditInAllThreeUnits_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QString>("shown");
    const QStringList inAndOut = {"click", "leave"};
    // The ms scale divides 20000 into 960 steps of about 20.83. Delay 1000 is step 48; step 49 is
    // 1020.83, sent as 1020 but shown rounded as 1.021; step 47 is 979.17, sent as 979.
    QTest::newRow("ms wheel up") << 0 << 1000 << QStringList{"click", "wheel up"} << QList<int>{1020} << "1.021";
    QTest::newRow("ms key down") << 0 << 1000 << QStringList{"click", "down"} << QList<int>{979} << "0.979";
    QTest::newRow("ms typed") << 0 << 20000 << QStringList{"click", "type 1", "return"} << QList<int>{1000}
                              << "1.000";
    QTest::newRow("ms typed beyond the scale") << 0 << 1000 << QStringList{"click", "type 25", "return"}
                                               << QList<int>{20000} << "20.000";
    // As with the level, the refused step must be taken back: from step 960 up is refused, and
    // down gives step 959, which is 19979. The cm and inch rows check the same at their top steps
    // of 692 and 273.
    QTest::newRow("ms top step 960, 961 refused") << 0 << 20000 << QStringList{"click", "up", "down"}
                                                  << QList<int>{19979} << "19.979";
    QTest::newRow("ms up to 20000") << 0 << 19979 << QStringList{"click", "up"} << QList<int>{20000} << "20.000";
    QTest::newRow("cm top step 692, 693 refused") << 1 << 20000 << QStringList{"click", "wheel up", "wheel down"}
                                                  << QList<int>{19999} << "691";
    QTest::newRow("inch top step 273, 274 refused") << 2 << 20000 << QStringList{"click", "up", "down"}
                                                    << QList<int>{19984} << "272";
    QTest::newRow("cm typed") << 1 << 20000 << QStringList{"click", "type 34", "return"} << QList<int>{1011} << "34";
    // Return commits, and leaving the edit sends the stored delay again, hence the same value
    // twice.
    QTest::newRow("cm typed, then left") << 1 << 20000 << QStringList{"click", "type 34", "return", "leave"}
                                         << QList<int>{1011, 1011} << "34";
    QTest::newRow("cm step from off the grid") << 1 << 1000 << QStringList{"click", "up"} << QList<int>{1040} << "35";
    QTest::newRow("ms in and out") << 0 << 1000 << inAndOut << QList<int>{1000} << "1.000";
    // 1010 lies between step 48 (1.000) and step 49 (1.021) and is shown as the upper one. The
    // record still keeps 1010, and that is what is sent on leaving.
    QTest::newRow("ms in and out off the grid") << 0 << 1010 << inAndOut << QList<int>{1010} << "1.021";
    // Typing 34 stores 1011, yet merely visiting an edit that shows 34 must send the stored 1000.
    // Converting the shown text back on leaving would shift the delay each time someone clicked
    // through.
    QTest::newRow("cm in and out keeps 1000") << 1 << 1000 << inAndOut << QList<int>{1000} << "34";
    QTest::newRow("inch in and out keeps 1000") << 2 << 1000 << inAndOut << QList<int>{1000} << "13";
    QTest::newRow("cm in and out of 20000") << 1 << 20000 << inAndOut << QList<int>{20000} << "692";
}

void tst_ChannelWindows::delayEditInAllThreeUnits()
{
    QFETCH(int, unit);
    QFETCH(int, start);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, sent);
    QFETCH(QString, shown);
    delayUnit = unit;
    channelData[3].delay = uint16_t(start);
    StripBench bench;
    QVERIFY(bench.isReady());
    // Called after the unit and the record are set, so that the edit shows this delay in this unit
    // and steps on the matching scale.
    bench.strip(3).setDelayUnit();
    auto *edit = bench.control<DLineEdit>(3, "lineEdit_Delay");

    bench.perform(edit, steps);

    QStringList sends;
    QList<QByteArray> frames;
    for (int delay : sent) {
        sends << delaySent(3, delay);
        frames << delayFrame(3, delay);
    }
    QCOMPARE(bench.log, sends);
    QCOMPARE(bench.frames, frames);
    QCOMPARE(int(channelData[3].delay), sent.last());
    QCOMPARE(edit->text(), shown);
}

void tst_ChannelWindows::delayUnitChangeKeepsTheDelay_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("unitText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("decimals");
    QTest::newRow("ms") << 0 << "ms" << "1.000" << true;
    QTest::newRow("cm") << 1 << "cm" << "34" << false;
    QTest::newRow("inch") << 2 << "inch" << "13" << false;
}

void tst_ChannelWindows::delayUnitChangeKeepsTheDelay()
{
    QFETCH(int, unit);
    QFETCH(QString, unitText);
    QFETCH(QString, shown);
    QFETCH(bool, decimals);
    channelData[0].delay = 1000;
    // Starts from a different unit, for instance 0 when 2 is under test, so the second
    // setDelayUnit has something to change.
    delayUnit = (unit + 1) % 3;
    StripBench bench(1);
    QVERIFY(bench.isReady());
    bench.strip(0).setDelayUnit();
    auto *edit = bench.control<DLineEdit>(0, "lineEdit_Delay");

    delayUnit = unit;
    bench.strip(0).setDelayUnit();

    QCOMPARE(int(channelData[0].delay), 1000);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->buttonText(), unitText);
    QVERIFY(bench.log.isEmpty());
    // 1.5 tells the validators apart: milliseconds accept decimals, while cm and inch take whole
    // numbers only and so report the same text as not acceptable.
    bench.perform(edit, {"click", "type 1.5"});
    QCOMPARE(edit->text(), QStringLiteral("1.5"));
    QCOMPARE(edit->hasAcceptableInput(), decimals);
    if (!decimals)
        QVERIFY(qobject_cast<const QIntValidator *>(edit->validator()));
}

void tst_ChannelWindows::muteClickTogglesLookIconAndValue()
{
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *mute = bench.control<QToolButton>(2, "toolButton_Mute");

    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(channelData[2].mute, uint8_t(1));
    QCOMPARE(mute->styleSheet(), MuteLook);
    QVERIFY(showsPicture(mute->icon(), MuteOn));

    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(channelData[2].mute, uint8_t(0));
    QCOMPARE(mute->styleSheet(), QString());
    QVERIFY(showsPicture(mute->icon(), MuteOff));

    // The record holds 1 and 0, but 127 and 63 are sent. In the frames these are the same numbers
    // as 0x7F and 0x3F in setting 15.
    QCOMPARE(bench.log, QStringList({muteSent(2, 127), muteSent(2, 63)}));
    QCOMPARE(bench.frames, QList<QByteArray>({CommandFrames::channelSetting(2, {{15, 0x7F}}),
                                              CommandFrames::channelSetting(2, {{15, 0x3F}})}));
}

void tst_ChannelWindows::phaseClickTogglesTextAndLook_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("inverted");
    QTest::addColumn<QString>("normal");
    // Both Chinese variants use the same words here; only English shows degrees. The language is
    // set before the bench is built, so the first comparison also checks the text that a new strip
    // starts with.
    QTest::newRow("simplified") << 0 << "反相" << "正相";
    QTest::newRow("traditional") << 1 << "反相" << "正相";
    QTest::newRow("English") << 2 << "180°" << "0°";
}

void tst_ChannelWindows::phaseClickTogglesTextAndLook()
{
    QFETCH(int, language);
    QFETCH(QString, inverted);
    QFETCH(QString, normal);
    languageIndex = language;
    AllData::setLanguageTexts();
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *phase = bench.control<QToolButton>(2, "toolButton_Phaser");
    QCOMPARE(phase->text(), normal);

    QTest::mouseClick(phase, Qt::LeftButton);
    QCOMPARE(channelData[2].phase, uint8_t(1));
    QCOMPARE(phase->text(), inverted);
    QCOMPARE(phase->styleSheet(), ActiveLook);

    QTest::mouseClick(phase, Qt::LeftButton);
    QCOMPARE(channelData[2].phase, uint8_t(0));
    QCOMPARE(phase->text(), normal);
    QCOMPARE(phase->styleSheet(), QString());

    QCOMPARE(bench.log, QStringList({sent(2, 2, 1), sent(2, 2, 0)}));
    // Unlike the mute, the phase goes out with the same 1 or 0 that the record holds, in setting
    // 14.
    QCOMPARE(bench.frames, QList<QByteArray>({CommandFrames::channelSetting(2, {{14, 1}}),
                                              CommandFrames::channelSetting(2, {{14, 0}})}));
}

void tst_ChannelWindows::channelButtonAsksForItsChannel()
{
    StripBench bench;
    QVERIFY(bench.isReady());

    QTest::mouseClick(bench.control<QToolButton>(3, "toolButton_CH"), Qt::LeftButton);
    QTest::mouseClick(bench.control<QToolButton>(0, "toolButton_CH"), Qt::LeftButton);

    // The request carries the index, which starts at 0, and not the number on the button.
    QCOMPARE(bench.log, QStringList({"switch 3", "switch 0"}));
}

void tst_ChannelWindows::sideKeysOfTheEditsAskForTheNeighbour()
{
    StripBench bench;
    QVERIFY(bench.isReady());

    bench.perform(bench.control<DLineEdit>(1, "lineEdit_Vol"), {"click", "left", "right"});
    bench.perform(bench.control<DLineEdit>(1, "lineEdit_Delay"), {"click", "right", "left"});

    // The number names the edit, 0 for level and 1 for delay, the same ids that SetLineEditFocus
    // takes. The filter leaves out other entries, as an edit may send when the focus moves on.
    QCOMPARE(bench.log.filter(QStringLiteral("focus")),
             QStringList({"focus 0 back", "focus 0 forward", "focus 1 forward", "focus 1 back"}));
}

void tst_ChannelWindows::setLineEditFocusSelectsTheNamedEdit_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("focused");
    QTest::newRow("level edit") << 0 << "lineEdit_Vol";
    QTest::newRow("delay edit") << 1 << "lineEdit_Delay";
    QTest::newRow("no such edit") << 2 << "";
    QTest::newRow("negative") << -1 << "";
}

void tst_ChannelWindows::setLineEditFocusSelectsTheNamedEdit()
{
    QFETCH(int, id);
    QFETCH(QString, focused);
    channelData[1].level = 477;
    StripBench bench;
    QVERIFY(bench.isReady());
    // Puts the focus on the bench's neighbour widget first. The edits can then only get it through
    // the call, and an unknown id can be seen to leave it where it was.
    bench.leaveEdits();

    bench.strip(1).SetLineEditFocus(id);

    if (focused.isEmpty()) {
        QVERIFY(bench.neighbour->hasFocus());
        return;
    }
    auto *edit = bench.control<DLineEdit>(1, qPrintable(focused));
    QVERIFY(edit->hasFocus());
    // Two empty strings would be equal too, so without this check the comparison of the selection
    // could pass with nothing selected.
    QVERIFY(!edit->text().isEmpty());
    QCOMPARE(edit->selectedText(), edit->text());
}

void tst_ChannelWindows::setTextUIShowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("frontLeft");
    QTest::addColumn<QStringList>("subwoofer");
    // The buttons column follows the order in which the test gathers them: level, phase, sync,
    // menu button, first menu entry. The leading spaces of the menu entries belong to the texts.
    QTest::newRow("simplified")
        << 0 << QStringList{"关闭", "正相", "同步", "后左中频", "关闭"}
        << QStringList{"前置左", "前置右", "后置左", "后置右", "中置", "超低", "环绕左", "环绕右"}
        << QStringList{"    高频", "    中频", "    低频", "    中高频", "    中低频", "    全频"}
        << QStringList{"    左超低频", "    右超低频", "    超低频"};
    QTest::newRow("traditional")
        << 1 << QStringList{"關閉", "正相", "同步", "後左中頻", "關閉"}
        << QStringList{"前置左", "前置右", "後置左", "後置右", "中置", "超低", "環繞左", "環繞右"}
        << QStringList{"    高頻", "    中頻", "    低頻", "    中高頻", "    中低頻", "    全頻"}
        << QStringList{"    左超低頻", "    右超低頻", "    超低頻"};
    QTest::newRow("English") << 2 << QStringList{"OFF", "0°", "Sync", "RL-M", "OFF"}
                             << QStringList{"FrontL", "FrontR", "RearL", "RearR", "Center", "Subwoofer", "SurroundL",
                                            "SurroundR"}
                             << QStringList{"    High", "    Mid", "    Low", "    Mid-High", "    Mid-Low", "    All"}
                             << QStringList{"    SWL", "    SWR", "    SW"};
}

void tst_ChannelWindows::setTextUIShowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, frontLeft);
    QFETCH(QStringList, subwoofer);
    channelData[1].position = 25;
    StripBench bench;
    QVERIFY(bench.isReady());
    ChannelWindows &strip = bench.strip(1);

    // The language changes only after the strip has been built, so the texts must come from
    // setTextUI replacing the old ones and not from the constructor. The empty log at the end
    // shows that the new texts cause no send.
    languageIndex = language;
    AllData::setLanguageTexts();
    strip.setTextUI();

    const QList<QMenu *> menus = OutputMenu::subMenus(strip);
    QStringList shownTitles;
    for (QMenu *menu : menus)
        shownTitles << menu->title();
    auto textsOf = [](const QMenu *menu) {
        QStringList texts;
        for (QAction *entry : OutputMenu::entriesOf(menu))
            texts << entry->text();
        return texts;
    };
    QCOMPARE(QStringList({bench.control<DLineEdit>(1, "lineEdit_Vol")->text(),
                          bench.control<QToolButton>(1, "toolButton_Phaser")->text(),
                          bench.control<QToolButton>(1, "toolButton_Sync")->text(),
                          bench.control<QPushButton>(1, "pushButton_Menu")->text(),
                          OutputMenu::entry(strip, 0)->text()}),
             buttons);
    QCOMPARE(shownTitles, titles);
    QCOMPARE(textsOf(menus.at(0)), frontLeft);
    // Sub-menus are in the order of the titles, so index 5 is the subwoofer, which has three
    // entries where the front left menu has six.
    QCOMPARE(textsOf(menus.at(5)), subwoofer);
    QVERIFY(bench.log.isEmpty());
}

void tst_ChannelWindows::setFontUISizesFromTheLaidOutHeights()
{
    delayUnit = 2;
    StripBench bench(1);
    bench.resize(bench.width() + 60, 436);
    QVERIFY(bench.isReady());
    ChannelWindows &strip = bench.strip(0);
    auto *menuButton = bench.control<QPushButton>(0, "pushButton_Menu");
    auto *channelButton = bench.control<QToolButton>(0, "toolButton_CH");
    auto *delay = bench.control<DLineEdit>(0, "lineEdit_Delay");
    auto *mute = bench.control<QToolButton>(0, "toolButton_Mute");
    // The heights must be above the designed minimum of 16, or sizes worked out from fixed numbers
    // could pass as well.
    QVERIFY(menuButton->height() > 16 && channelButton->height() > 16 && delay->height() > 16);

    strip.setFontUI();

    // Sizes are a share of the height, cut to a whole number: 32 * 0.6 = 19.2 gives 19 pixels. All
    // the sub-menus take the menu button's size, and the phase and sync buttons take theirs from
    // the channel button, not from their own heights.
    const int menuPixels = int(menuButton->height() * 0.6);
    QCOMPARE(menuButton->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(menuButton->font().pixelSize(), menuPixels);
    QCOMPARE(OutputMenu::mainMenu(strip)->font().pixelSize(), menuPixels);
    for (QMenu *menu : OutputMenu::subMenus(strip))
        QCOMPARE(menu->font().pixelSize(), menuPixels);
    for (const char *name : {"toolButton_CH", "toolButton_Phaser", "toolButton_Sync"}) {
        QCOMPARE(bench.control<QToolButton>(0, name)->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(bench.control<QToolButton>(0, name)->font().pixelSize(), int(channelButton->height() * 0.6));
    }
    auto *unit = delay->findChild<QPushButton *>();
    QCOMPARE(unit->font().pixelSize(), int(delay->height() * 0.7));
    QCOMPARE(unit->text(), QStringLiteral("inch"));
    QCOMPARE(mute->iconSize(), QSize(int(mute->height() * 0.8), int(mute->height() * 0.8)));
}

void tst_ChannelWindows::selectedAndMaximisedLooks()
{
    StripBench bench(1);
    QVERIFY(bench.isReady());
    ChannelWindows &strip = bench.strip(0);
    auto *channelButton = bench.control<QToolButton>(0, "toolButton_CH");
    auto *fader = bench.control<CS_Slider>(0, "verticalSlider_CH_Vol");

    strip.SetSelected(true);
    strip.SetMaxStyle(true);
    QCOMPARE(channelButton->styleSheet(), SelectedLook);
    QCOMPARE(fader->styleSheet(), MaximisedFaderLook);

    strip.SetSelected(false);
    strip.SetMaxStyle(false);
    // An empty sheet is expected, not a written-out normal one: the button and the fader then fall
    // back to the rules that widget_main hands down.
    QCOMPARE(channelButton->styleSheet(), QString());
    QCOMPARE(fader->styleSheet(), QString());
}

void tst_ChannelWindows::bridgeDisablesTheStripAndGreysTheMenuButton_data()
{
    QTest::addColumn<bool>("bridged");
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("menuEnabled");
    QTest::addColumn<QString>("menuLook");
    QTest::newRow("bridged") << true << 0 << false << BridgeOffLook;
    QTest::newRow("bridged while linked") << true << 1 << false << BridgeOffLook;
    QTest::newRow("stereo again") << false << 0 << true << QString();
    // Ending the bridge must not free the menu button while a link mode is on. SetBridge looks at
    // linkMode itself and keeps its own grey, not MenuOffLook.
    QTest::newRow("stereo again while linked") << false << 2 << false << BridgeOffLook;
}

void tst_ChannelWindows::bridgeDisablesTheStripAndGreysTheMenuButton()
{
    QFETCH(bool, bridged);
    QFETCH(int, link);
    QFETCH(bool, menuEnabled);
    QFETCH(QString, menuLook);
    StripBench bench(2);
    QVERIFY(bench.isReady());
    ChannelWindows &strip = bench.strip(1);
    // Puts the strip in the opposite state first, so that the call under test is a real change in
    // each row. linkMode is set between the two calls so that only the second one sees it.
    strip.SetBridge(!bridged);
    linkMode = link;

    strip.SetBridge(bridged);

    for (const char *name : {"toolButton_CH", "toolButton_Mute", "toolButton_Phaser", "lineEdit_Vol", "lineEdit_Delay",
                             "verticalSlider_CH_Vol"})
        QCOMPARE(bench.control<QWidget>(1, name)->isEnabled(), !bridged);
    // The sync button is the one control here that stays usable on a bridged strip.
    QVERIFY(bench.control<QWidget>(1, "toolButton_Sync")->isEnabled());
    QCOMPARE(bench.control<QPushButton>(1, "pushButton_Menu")->isEnabled(), menuEnabled);
    QCOMPARE(bench.control<QPushButton>(1, "pushButton_Menu")->styleSheet(), menuLook);
    QCOMPARE(bench.control<QWidget>(1, "widget_main")->styleSheet(), bridged ? BridgedBody : NormalBody);
    QVERIFY(bench.log.isEmpty());
}

void tst_ChannelWindows::linkModeGreysTheMenuButton()
{
    linkMode = 1;
    // The link mode is already on when the strip is built, so the first check covers the initial
    // look. Later changes of linkMode reach the button only through upDataCH(28).
    StripBench bench(2);
    QVERIFY(bench.isReady());
    auto *menuButton = bench.control<QPushButton>(1, "pushButton_Menu");
    QVERIFY(!menuButton->isEnabled());
    QCOMPARE(menuButton->styleSheet(), MenuOffLook);

    linkMode = 0;
    bench.strip(1).upDataCH(28);
    QVERIFY(menuButton->isEnabled());
    QCOMPARE(menuButton->styleSheet(), QString());

    linkMode = 2;
    bench.strip(1).upDataCH(28);
    QVERIFY(!menuButton->isEnabled());
    QCOMPARE(menuButton->styleSheet(), MenuOffLook);
}

void tst_ChannelWindows::eventFilterConsumesPressesAndReleases_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("consumed");
    // True from an event filter ends the event there, so a widget under this filter doesn't see
    // presses or releases. Double clicks and moves still get through.
    QTest::newRow("press") << int(QEvent::MouseButtonPress) << true;
    QTest::newRow("release") << int(QEvent::MouseButtonRelease) << true;
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << false;
    QTest::newRow("move") << int(QEvent::MouseMove) << false;
}

void tst_ChannelWindows::eventFilterConsumesPressesAndReleases()
{
    QFETCH(int, type);
    QFETCH(bool, consumed);
    ChannelWindows strip;
    // A button that has nothing to do with the strip: the decision depends on the type of event
    // alone and not on which object it was meant for.
    QPushButton target;
    QMouseEvent event(QEvent::Type(type), QPointF(3, 4), QPointF(103, 104), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);

    QCOMPARE(strip.eventFilter(&target, &event), consumed);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QVERIFY(!strip.eventFilter(&target, &key));
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code is included below,
// where the full class definition is already known.
MIROVA_TEST_MAIN(QApplication, tst_ChannelWindows)
#include "tst_channelwindows.moc"
