/*
 * Drives one output channel's strip: level, delay, mute, phase, sync membership and the menu that
 * assigns a speaker position. The strip keeps no copy of the settings; record() reaches into the
 * global channelData, so handlers store there first, then redraw and emit sigSenderData. Channels
 * whose sync flag is set move together: the strip that was operated limits the change so that no
 * member leaves its range, applies the same step to the others and reports each through
 * SigLinkData. upDataCH understands the same part codes and redraws from the model. initCH has to
 * choose the channel before the other methods are used.
 */
#include "channelwindows.h"
#include "ui_channelwindows.h"

#include "SHOW/heightfonts.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

#include <QAction>
#include <QDoubleValidator>
#include <QIcon>
#include <QIntValidator>
#include <QMenu>
#include <QMouseEvent>
#include <QVector>
#include <cmath>
#include <limits>

namespace {

// Levels count tenths of a dB upwards from -60 dB: 600 is 0 dB, 475 is -12.5 dB, and 0 is shown as
// OFF.
constexpr int LevelTop = 600;
// In microseconds, the unit in which the model stores delays, so 20 ms.
constexpr int DelayTop = 20000;

// The parts SigLinkData names.
constexpr int LevelPart = 0;
constexpr int MutePart = 1;
constexpr int PhasePart = 2;
constexpr int DelayPart = 4;
// Rebuilds the texts, icons and availability of the menu entries, whereas MenuButtonPart just
// updates whether the menu button can be used.
constexpr int MenuPart = 5;
constexpr int MenuButtonPart = 28;
// The parts Sync_UpData moves.
constexpr int SyncLevel = 1;
constexpr int SyncDelay = 2;

// These ids are handed to the edits with their values, and SetLineEditFocus picks an edit by the
// same numbers.
constexpr int LevelEditId = 0;
constexpr int DelayEditId = 1;

const QString TickIcon = QStringLiteral(":/prefix/image/tick.png");
// Marks an entry that another channel holds; entries disabled merely because they clash with it
// get no icon.
const QString TakenIcon = QStringLiteral(":/prefix/image/tick_OFF.png");

const QString GreyGradient = QStringLiteral(
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(228, 228, 228, 255),stop: 0.25 rgba(209, 209, 209, "
    "255), stop: 0.5 rgba(184, 184, 184, 255), stop: 0.75 rgba(165, 165, 165, 255), stop: 1 rgba(150, 150, 150, 255))");
const QString BlueGradient = QStringLiteral(
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(102, 172, 255, 255),stop: 0.25 rgba(89, 170, 252, "
    "255), stop: 0.5 rgba(60, 160, 248, 255), stop: 0.75 rgba(37, 150, 244, 255), stop: 1 rgba(24, 146, 243, 255))");

const QString SelectedLook = QStringLiteral("QToolButton{            background-color: ") + BlueGradient +
                             QStringLiteral(";}");
// Plain declarations without a selector or braces, which is why ActiveLook can extend them by
// appending a colour.
const QString MuteLook = QStringLiteral(
    "border: 0px;background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(243, 73, 73, 255),stop: "
    "0.25 rgba(226, 63, 63, 255), stop: 0.5 rgba(213, 56, 56, 255), stop: 0.75 rgba(196, 46, 46, 255), stop: 1 "
    "rgba(179, 36, 36, 255));");
const QString ActiveLook = MuteLook + QStringLiteral("color: rgb(255, 255, 255);");
const QString MenuOffLook = QStringLiteral("QPushButton{background-color: rgb(16, 17, 18);color: rgb(120, 120, 120);}");
const QString BridgeOffLook =
    QStringLiteral("QPushButton{background-color: rgb(16, 17, 18);color: rgb(104, 104, 104);}");
// Set on the slider itself, where it takes precedence over the FaderRules that come from
// widget_main.
const QString MaximisedFaderLook = QStringLiteral(
    "QSlider::groove:vertical{    width: 4px;    background: rgb(0, 0, 0);    border-radius:3px;    margin: 3 0px;}"
    "QSlider::handle:vertical{    height:31px;    margin: -3 -8px;    border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus,QSlider::handle:vertical:hover{    border-image: "
    "url(:/prefix/image/Fader_hover.png);}");

QString toolButtonRule(const QString &border)
{
    return QStringLiteral("QToolButton{border: ") + border +
           QStringLiteral(";color: rgb(0, 0, 0);border-radius:3px;background-color: ") + GreyGradient +
           QStringLiteral(";}QToolButton#toolButton_CH{border-radius:5px;}");
}

const QString HoverRule = QStringLiteral("QToolButton:hover{border: 0px;color: rgb(255, 255, 255);background-color: ") +
                          BlueGradient + QStringLiteral(";}");
const QString MenuButtonAndLevelRules = QStringLiteral(
    "QPushButton#pushButton_Menu{background-color: rgb(14, 15, 16);color: rgb(242, 242, 242);border-radius:4px;}"
    "QPushButton#pushButton_Menu::menu-indicator{subcontrol-origin: padding;subcontrol-position: right "
    "center;padding-right: 4px;width: 8px;height: 8px;image: url(:/prefix/image/pull.png);}"
    "QPushButton#pushButton_Menu::menu-indicator:hover{image: url(:/prefix/image/pull_Hover.png);}"
    "QLineEdit#lineEdit_Vol{border: none;background: transparent;color: rgb(220, 220, 220);}");

// The edges come after the general border, so they override it on the sides they name; an empty
// string leaves the border uniform.
QString delayEditRule(const QString &edges)
{
    return QStringLiteral("QLineEdit#lineEdit_Delay{color: rgb(242, 242, 242);background-color: rgb(0, 0, "
                          "0);border-radius:4px;border: 1px solid rgb(0, 0, 0);") +
           edges + QStringLiteral("}");
}

const QString FaderRules = QStringLiteral(
    "QSlider::groove:vertical{width: 3px;background: rgb(0, 0, 0);border-radius:2px;margin: 2 0px;}"
    "QSlider::handle:vertical{height:24px;margin: -2 -5px;border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus,QSlider::handle:vertical:hover{border-image: "
    "url(:/prefix/image/Fader_hover.png);}");

// These strings are built at start-up in the order they are defined, so the gradients and rules
// used here must stay above this line.
const QString NormalBody = QStringLiteral("#widget_main{background-color: rgb(57, 57, 57);}") +
                           toolButtonRule(QStringLiteral("1px solid rgb(0, 0, 0)")) + HoverRule +
                           MenuButtonAndLevelRules +
                           delayEditRule(QStringLiteral("border-bottom: 1px solid rgb(60, 60, 60);border-right: 1px "
                                                        "solid rgb(60, 60, 60);")) +
                           FaderRules;
// Leaves out HoverRule, so the buttons of a bridged strip do not light up under the pointer.
const QString BridgedBody =
    QStringLiteral("#widget_main{background-color: rgb(68,70,76);border-right:1px solid rgb(0, 0, 0);}") +
    toolButtonRule(QStringLiteral("1px solid gray")) + MenuButtonAndLevelRules + delayEditRule(QString()) + FaderRules;

const QString MenuStyle = QStringLiteral(
    "QMenu{ background:rgb(0, 0, 0);color: rgb(230, 230, 230);}                               "
    "QMenu:selected{ background:rgb(0,135,250);}                               "
    "QMenu::separator{ height: 4px;background:rgb(0, 0, 0);}                               "
    "QMenu::item:disabled{ background:rgb(0,0,0);color: gray;}                               "
    "QMenu::separator{ background:rgb(0, 0, 0);}");
const QString EntryIndent = QStringLiteral("    ");

// The first eight values index subMenus and subMenuTitles, so the three orders must agree.
// MainMenu follows them and belongs to no submenu; it marks the Off entry, which sits directly in
// the main menu.
enum SubMenu { FrontLeft, FrontRight, RearLeft, RearRight, Centre, Subwoofer, SurroundLeft, SurroundRight, MainMenu };

// Holds pointers to the text variables instead of copies, so a title built later picks up the
// language set by then. side is null where the group has no left and right.
struct SubMenuTitle
{
    const QString *group;
    const QString *side;
};

// The side of the surround titles is added only by setTextUI.
const SubMenuTitle subMenuTitles[ChannelWindows::SubMenuCount] = {
    {&textFront, &textLeft}, {&textFront, &textRight}, {&textRear, &textLeft}, {&textRear, &textRight},
    {&textCenter, nullptr},  {&textSubwoofer, nullptr}, {&textSurround, &textLeft}, {&textSurround, &textRight},
};

// One speaker position that a channel can be given, with its place in the menu and its texts.
struct Designation
{
    // The number stored in ChannelRecord::position and sent to the device. It is not the table
    // index: code 25 stands at index 14, between codes 13 and 14.
    int code;
    SubMenu subMenu;
    // Short text inside the submenu, where the title already names the speaker; buttonText has to
    // name the speaker as well, because it stands alone on the button.
    const QString *entryText;
    const QString *buttonText;
    // The codes another channel's hold on this one also disables.
    QVector<int> clashes;
};

// In the order of the actions and of their slots.
const Designation designations[ChannelWindows::OutActionCount] = {
    {0, MainMenu, &textOff, &textOff, {}},
    {1, FrontLeft, &textHigh, &textFL_H, {4, 6}},
    {2, FrontLeft, &textMid, &textFL_M, {4, 5, 6}},
    {3, FrontLeft, &textLow, &textFL_L, {5, 6}},
    {4, FrontLeft, &textMidHigh, &textFL_MH, {1, 2, 5, 6}},
    {5, FrontLeft, &textMidLow, &textFL_ML, {2, 3, 4, 6}},
    {6, FrontLeft, &textAll, &textFL, {1, 2, 3, 4, 5}},
    {7, FrontRight, &textHigh, &textFR_H, {10, 12}},
    {8, FrontRight, &textMid, &textFR_M, {10, 11, 12}},
    {9, FrontRight, &textLow, &textFR_L, {11, 12}},
    {10, FrontRight, &textMidHigh, &textFR_MH, {7, 8, 11, 12}},
    {11, FrontRight, &textMidLow, &textFR_ML, {8, 9, 10, 12}},
    {12, FrontRight, &textAll, &textFR, {7, 8, 9, 10, 11}},
    {13, RearLeft, &textHigh, &textRL_H, {15}},
    {25, RearLeft, &textMid, &textRL_M, {15}},
    {14, RearLeft, &textLow, &textRL_L, {15}},
    {15, RearLeft, &textAll, &textRL, {13, 25, 14}},
    {16, RearRight, &textHigh, &textRR_H, {18}},
    {26, RearRight, &textMid, &textRR_M, {18}},
    {17, RearRight, &textLow, &textRR_L, {18}},
    {18, RearRight, &textAll, &textRR, {16, 26, 17}},
    {19, Centre, &textHigh, &textC_H, {21}},
    {20, Centre, &textLow, &textC_L, {21}},
    {21, Centre, &textAll, &textC, {19, 20}},
    {22, Subwoofer, &textSWL, &textSWL, {24}},
    {23, Subwoofer, &textSWR, &textSWR, {24}},
    {24, Subwoofer, &textSW, &textSW, {22, 23}},
    {27, SurroundLeft, &textHigh, &textSL_H, {30}},
    {28, SurroundLeft, &textMid, &textSL_M, {30}},
    {29, SurroundLeft, &textLow, &textSL_L, {30}},
    {30, SurroundLeft, &textAll, &textSL, {27, 28, 29}},
    {31, SurroundRight, &textHigh, &textSR_H, {34}},
    {32, SurroundRight, &textMid, &textSR_M, {34}},
    {33, SurroundRight, &textLow, &textSR_L, {34}},
    {34, SurroundRight, &textAll, &textSR, {31, 32, 33}},
};

using DesignationSlot = void (ChannelWindows::*)();
// Paired with designations by index, so an entry added or moved there needs the same change here,
// or a menu entry would assign another entry's code.
const DesignationSlot designationSlots[ChannelWindows::OutActionCount] = {
    &ChannelWindows::onNullOutPut,     &ChannelWindows::onPre_L_Higet,    &ChannelWindows::onPre_L_Middle,
    &ChannelWindows::onPre_L_Below,    &ChannelWindows::onPre_L_Crowning, &ChannelWindows::onPre_L_Midlow,
    &ChannelWindows::onPre_L_Full,     &ChannelWindows::onPre_R_Higet,    &ChannelWindows::onPre_R_Middle,
    &ChannelWindows::onPre_R_Below,    &ChannelWindows::onPre_R_Crowning, &ChannelWindows::onPre_R_Midlow,
    &ChannelWindows::onPre_R_Full,     &ChannelWindows::onPost_L_Higet,   &ChannelWindows::onPost_L_Middle,
    &ChannelWindows::onPost_L_Below,   &ChannelWindows::onPost_L_Full,    &ChannelWindows::onPost_R_Higet,
    &ChannelWindows::onPost_R_Middle,  &ChannelWindows::onPost_R_Below,   &ChannelWindows::onPost_R_Full,
    &ChannelWindows::onMid_Higet,      &ChannelWindows::onMid_Below,      &ChannelWindows::onMid_Full,
    &ChannelWindows::onSub_L_Below,    &ChannelWindows::onSub_R_Below,    &ChannelWindows::onSub_Below,
    &ChannelWindows::onSur_L_Higet,    &ChannelWindows::onSur_L_Middle,   &ChannelWindows::onSur_L_Below,
    &ChannelWindows::onSur_L_Full,     &ChannelWindows::onSur_R_Higet,    &ChannelWindows::onSur_R_Middle,
    &ChannelWindows::onSur_R_Below,    &ChannelWindows::onSur_R_Full,
};

const Designation *designationOf(int code)
{
    for (const Designation &designation : designations) {
        if (designation.code == code)
            return &designation;
    }
    // Callers that may hold an unknown code, such as SetOutText with a position from the model,
    // must test for null.
    return nullptr;
}

int menuIndexOf(int code)
{
    // Turns a code into its table index by pointer distance, so 25 gives 14. The code must be in
    // the table; SetOutClick and SetOutEnabled check its range before they get here.
    return int(designationOf(code) - designations);
}

QString unitText()
{
    switch (delayUnit) {
    case 0:
        return QStringLiteral("ms");
    case 1:
        return QStringLiteral("cm");
    case 2:
        return QStringLiteral("inch");
    default:
        return QString();
    }
}

// The highest step index of the current delay unit.
int topDelayIndex()
{
    // An unknown unit gets the limit for milliseconds, although unitText shows no unit for it.
    switch (delayUnit) {
    case 1:
        return 692;
    case 2:
        return 273;
    default:
        return 960;
    }
}

// A sync member's bounds: a move away from the old value stops at the bound.
int clampBySync(int requested, int old, int upper, int lower)
{
    // With a member at 300 and bounds 0 and 400, a request for 550 gives 400. With one at 500 and
    // bounds 200 and 600, a request for 100 gives 200.
    if (requested > old && requested > upper)
        return upper;
    if (requested < old && requested < lower)
        return lower;
    return requested;
}

// 0 dB and above is 600, below -60 dB is off; halves round upwards.
int typedLevel(float dB)
{
    if (dB > 0.0f)
        return LevelTop;
    if (dB < -60.0f)
        return 0;
    // Adding 0.5 before floor rounds to the nearest step: -12.34 dB becomes -123.4 + 600 + 0.5 =
    // 477.1, hence 477.
    return int(std::floor(double(dB) * 10.0 + LevelTop + 0.5));
}

QFont fontOfPixels(int pixels)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixels);
    return font;
}

// Every strip shows one of the same two pictures: each is read from its file once, not at every refresh.
const QIcon &muteIcon(bool muted)
{
    static const QIcon on(QStringLiteral(":/prefix/image/mute_ON.png"));
    static const QIcon off(QStringLiteral(":/prefix/image/mute_OFF.png"));
    return muted ? on : off;
}

} // namespace

// While this guard lives, valueChanged from the slider is ignored, so that moving it from code
// does not store and send the level again.
ChannelWindows::ProgrammaticChange::ProgrammaticChange(ChannelWindows &strip)
    : strip(strip)
{
    strip.acceptSlider = false;
}

ChannelWindows::ProgrammaticChange::~ProgrammaticChange()
{
    // Sets the flag to true outright instead of restoring its earlier state. A guard inside
    // another guard would therefore reopen the slider too soon, so showLevel has none and relies
    // on its callers.
    strip.acceptSlider = true;
}

ChannelWindows::ChannelWindows(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ChannelWindows)
{
    ui->setupUi(this);
    // Creates the actions that the following loop connects, so it cannot be moved below it.
    initOutMenu();
    for (int index = 0; index < OutActionCount; ++index)
        connect(outActions[index], &QAction::triggered, this, designationSlots[index]);
    connect(ui->lineEdit_Delay, &DLineEdit::RetValue, this, &ChannelWindows::onValue_Delay);
    connect(ui->lineEdit_Vol, &DLineEdit::RetValue, this, &ChannelWindows::onValue_Vol);

    // The validators are made once and belong to the strip; setDelayUnit switches between the last
    // two when the unit changes.
    levelValidator = TypedNumbers::decimalValidator(-99999, 99999, 1, this);
    millisecondValidator = TypedNumbers::decimalValidator(0, 99999, 3, this);
    distanceValidator = TypedNumbers::integerValidator(0, 99999, this);

    ui->lineEdit_Delay->setValidator(millisecondValidator);
    ui->lineEdit_Delay->ShowButton(true);
    ui->lineEdit_Delay->SetValue(0, DelayEditId);
    ui->lineEdit_Vol->setValidator(levelValidator);
    ui->lineEdit_Vol->displayKind = 4;
    ui->lineEdit_Vol->SetValue(0, LevelEditId);

    // The marks follow the level scale: 100 is (100 - 600) / 10 = -50 dB, and the bottom is
    // labelled OFF.
    ui->verticalSlider_CH_Vol->setScaleValues({0, 100, 200, 300, 400, 500, 600},
                                              {QStringLiteral("OFF"), QStringLiteral("-50"), QStringLiteral("-40"),
                                               QStringLiteral("-30"), QStringLiteral("-20"), QStringLiteral("-10"),
                                               QStringLiteral(" 0")});
    ui->verticalSlider_CH_Vol->scaleStyle = 0;
    ui->verticalSlider_CH_Vol->showScaleText = false;

    connect(ui->lineEdit_Vol, &DLineEdit::SwitchLineEdit, this, &ChannelWindows::sigSwitchFocus);
    connect(ui->lineEdit_Delay, &DLineEdit::SwitchLineEdit, this, &ChannelWindows::sigSwitchFocus);
    connect(ui->verticalSlider_CH_Vol, &CS_Slider::sigReleaseValue, this, &ChannelWindows::onMouseReleaseValue);
}

ChannelWindows::~ChannelWindows()
{
    delete ui;
}

bool ChannelWindows::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressPos = static_cast<QMouseEvent *>(event)->globalPos();
        // Returning true ends the event here, so the watched object receives neither presses nor
        // releases.
        return true;
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ChannelWindows::initOutMenu()
{
    outMenu = new QMenu(this);
    outMenu->setWindowFlags(outMenu->windowFlags() | Qt::FramelessWindowHint);
    // Taken from the design width: the strip is not laid out yet.
    outMenu->setMinimumWidth(int(width() * 0.8));

    // The loop variable is a reference to the pointer, so the new menus land in the subMenus
    // array.
    for (QMenu *&subMenu : subMenus)
        subMenu = new QMenu(outMenu);
    outActions[0] = new QAction(outMenu);
    for (int index = 0; index < SubMenuCount; ++index) {
        const SubMenuTitle &title = subMenuTitles[index];
        // Surround titles get just their group name for now; setTextUI adds the side later.
        const bool surround = index == SurroundLeft || index == SurroundRight;
        subMenus[index]->setTitle(*title.group + (title.side && !surround ? *title.side : QString()));
    }
    outActions[0]->setText(textOff);

    // A separator follows each submenu, which also sets the Off action apart from the last one.
    for (QMenu *subMenu : subMenus) {
        outMenu->addMenu(subMenu);
        outMenu->addSeparator();
    }
    outMenu->addAction(outActions[0]);
    outMenu->setStyleSheet(MenuStyle);

    for (int index = 1; index < OutActionCount; ++index)
        outActions[index] = new QAction(subMenus[designations[index].subMenu]);
    // Walks the whole table for each submenu, so entries appear in table order: the rear left menu
    // shows codes 13, 25, 14 and 15. Index 0 is skipped because Off is already in the main menu.
    for (int menu = 0; menu < SubMenuCount; ++menu) {
        QMenu *subMenu = subMenus[menu];
        subMenu->setMinimumWidth(width());
        for (int index = 1; index < OutActionCount; ++index) {
            if (designations[index].subMenu != menu)
                continue;
            if (!subMenu->actions().isEmpty())
                subMenu->addSeparator();
            subMenu->addAction(outActions[index]);
        }
    }
    subMenus[FrontLeft]->addSeparator();

    ui->pushButton_Menu->setMenu(outMenu);
}

// Although const, this hands out a writable reference to the shared model, so a change made
// through it is seen by whatever else reads channelData. channelIndex must be valid.
ChannelRecord &ChannelWindows::record() const
{
    return channelData[channelIndex];
}

bool ChannelWindows::isSyncMember() const
{
    return record().sync != 0;
}

int ChannelWindows::clampLevel(int requested)
{
    // Outside the sync group the request passes unchanged, so callers have to bring it within 0 to
    // 600 themselves.
    if (!isSyncMember())
        return requested;
    // Replies may have moved a member since the bounds were last worked out.
    Sync_MaxMin();
    return clampBySync(requested, record().level, record().levelMax, record().levelMin);
}

int ChannelWindows::clampDelay(int requested)
{
    if (!isSyncMember())
        return requested;
    Sync_MaxMin();
    return clampBySync(requested, record().delay, record().delayMax, record().delayMin);
}

void ChannelWindows::sendChannelSetting(int subCommand, int value, int extra)
{
    emit sigSenderData(0, Protocol::NoReply, Command::Channel, subCommand, channelIndex, value, extra, Protocol::Unchanged);
}

void ChannelWindows::applyLevel(int requested)
{
    // The step is taken after clamping and before the old level is overwritten, so the other
    // members move by what this channel really moved. With levels of 500 and 300, pulling the
    // first to 0 stops at 200; the step is -300 and the second lands on 0.
    const int level = clampLevel(requested);
    const int step = level - record().level;
    record().level = level;
    Sync_Volume(step);
}

void ChannelWindows::refreshLevelControls()
{
    ProgrammaticChange change(*this);
    showLevel();
}

void ChannelWindows::showLevel()
{
    const int level = record().level;
    ui->verticalSlider_CH_Vol->setValue(level);
    ui->lineEdit_Vol->setText(AllData::gainText600(level));
    ui->lineEdit_Vol->SetValue(level, LevelEditId);
}

// Moving the level of a muted channel makes it audible again. This handles the strip's own
// channel; Sync_Volume does the same for the other members.
void ChannelWindows::unmuteAfterLevelChange()
{
    if (!record().mute)
        return;
    record().mute = 0;
    StyleSheet::set(ui->toolButton_Mute, QString());
    ui->toolButton_Mute->setIcon(muteIcon(false));
    // Mute and position travel in one value. Mute is 0 here, so KeepPosition stands alone and
    // leaves the position as it is.
    sendChannelSetting(ChannelField::Mute, KeepPosition);
}

void ChannelWindows::onValue_Vol(int, int value, bool stepped)
{
    // A refused step must be undone in the edit too, or its next step would count from the
    // rejected value.
    if (value < 0 || value > LevelTop) {
        ui->lineEdit_Vol->SetValue(record().level, LevelEditId);
        return;
    }
    applyLevel(value);
    // Read back from the model, since the sync bounds may have stopped the change short of value.
    const int level = record().level;
    ui->lineEdit_Vol->SetValue(level, LevelEditId);
    if (!stepped)
        return;
    {
        ProgrammaticChange change(*this);
        ui->verticalSlider_CH_Vol->setValue(level);
    }
    QString text = AllData::gainText600(level);
    // Drops the last two characters of the gain text while the edit is being stepped; the text for
    // level 0 stays whole.
    if (level != 0)
        text.chop(2);
    ui->lineEdit_Vol->setText(text);
    ui->lineEdit_Vol->selectAll();
    sendChannelSetting(ChannelField::Level, level);
    unmuteAfterLevelChange();
}

void ChannelWindows::onValue_Delay(int, int value, bool)
{
    const int delay = record().delay;
    // value is a step index of the current delay unit, not a time, so it is checked against that
    // unit's highest step.
    if (value > topDelayIndex()) {
        ui->lineEdit_Delay->SetValue(AllData::usToDelayIndex(delay), DelayEditId);
        return;
    }
    // The step of the stored delay stands for that delay, on the unit's grid or not.
    applyDelay(value == AllData::usToDelayIndex(delay) ? delay : AllData::delayIndexToUs(value));
    ui->lineEdit_Delay->SetValue(AllData::usToDelayIndex(record().delay), DelayEditId);
    ui->lineEdit_Delay->setText(AllData::delayToText(record().delay));
    finishDelay();
}

void ChannelWindows::applyDelay(int requested)
{
    // Works like applyLevel: clamp first, derive the step from the old delay, then store and pass
    // the step on to the other members.
    const int delay = clampDelay(requested);
    const int step = delay - record().delay;
    record().delay = uint16_t(delay);
    Sync_UpData(SyncDelay, step);
}

void ChannelWindows::finishDelay()
{
    ui->lineEdit_Delay->selectAll();
    const int delay = record().delay;
    // The delay is split into a high and a low part because it does not fit one byte: 20000 goes
    // out as 78 and 32, as 78 * 256 + 32 = 20000.
    sendChannelSetting(ChannelField::Delay, delay / 256, delay % 256);
}

void ChannelWindows::onMouseReleaseValue(int value)
{
    // The slider itself is not moved here; the edit is rewritten and the level sent once more when
    // the drag ends.
    applyLevel(value);
    const int level = record().level;
    ui->lineEdit_Vol->setText(AllData::gainText600(level));
    ui->lineEdit_Vol->SetValue(level, LevelEditId);
    sendChannelSetting(ChannelField::Level, level);
}

void ChannelWindows::on_toolButton_CH_clicked()
{
    emit SigSwitchWid(channelIndex);
}

void ChannelWindows::on_toolButton_Mute_clicked()
{
    record().mute = record().mute ? 0 : 1;
    showMute();
    // The mute state is shifted above the position part, and KeepPosition fills that part so the
    // assignment stays untouched.
    sendChannelSetting(ChannelField::Mute, (record().mute << MuteShift) + KeepPosition);
    invertOtherMembers(&ChannelRecord::mute, MutePart);
}

void ChannelWindows::on_toolButton_Phaser_clicked()
{
    record().phase = record().phase ? 0 : 1;
    showPhase();
    sendChannelSetting(ChannelField::Phase, record().phase);
    invertOtherMembers(&ChannelRecord::phase, PhasePart);
}

void ChannelWindows::on_verticalSlider_CH_Vol_valueChanged(int value)
{
    // Lets user movements through and drops those caused by code under a ProgrammaticChange.
    if (!acceptSlider)
        return;
    applyLevel(value);
    // Puts the slider back if the sync bounds stopped the move, so that handle, text and model
    // agree again.
    refreshLevelControls();
    sendChannelSetting(ChannelField::Level, record().level);
    unmuteAfterLevelChange();
}

void ChannelWindows::on_lineEdit_Vol_editingFinished()
{
    // Finishing by losing the focus changes no level; it just makes sure the slider is accepted
    // again.
    if (!ui->lineEdit_Vol->hasFocus()) {
        DEBUG_POS << "焦点不存在";
        acceptSlider = true;
        return;
    }
    applyLevel(typedLevel(float(TypedNumbers::valueOf(ui->lineEdit_Vol->text()))));
    {
        ProgrammaticChange change(*this);
        showLevel();
        ui->lineEdit_Vol->selectAll();
    }
    sendChannelSetting(ChannelField::Level, record().level);
    unmuteAfterLevelChange();
}

void ChannelWindows::on_lineEdit_Delay_editingFinished()
{
    if (!ui->lineEdit_Delay->hasFocus())
        return;
    // The typed number is read in the unit on display and converted to the stored delay, then
    // shown again from the model because clamping may have altered it.
    applyDelay(AllData::textToDelay(float(TypedNumbers::valueOf(ui->lineEdit_Delay->text()))));
    ui->lineEdit_Delay->setText(AllData::delayToText(record().delay));
    ui->lineEdit_Delay->SetValue(AllData::usToDelayIndex(record().delay), DelayEditId);
    finishDelay();
}

void ChannelWindows::on_toolButton_Sync_clicked()
{
    record().sync = record().sync ? 0 : 1;
    showSync();
    // A channel joining or leaving changes how far the remaining members can move, so the bounds
    // of every output are worked out again.
    Sync_MaxMin();
    emit sigSenderData(0, Protocol::NoReply, Command::Sync, SyncField::Member, channelIndex, record().sync, Protocol::Unchanged, Protocol::Unchanged);
}

// Gives each member the room that the tightest member has. With levels 500 and 300 the highest
// leaves 100 upwards and the lowest 300 downwards, so the first gets 200 to 600 and the second 0
// to 400. Delays follow the same scheme up to 20000, and channels outside the group get the full
// range.
void ChannelWindows::Sync_MaxMin()
{
    // Start values that the first member replaces. With no members they stay as they are, but then
    // the second loop does not use them.
    int levelHigh = std::numeric_limits<int>::min();
    int levelLow = std::numeric_limits<int>::max();
    int delayHigh = levelHigh;
    int delayLow = levelLow;
    for (int channel = 0; channel < Protocol::OutputCount; ++channel) {
        const ChannelRecord &member = channelData[channel];
        if (!member.sync)
            continue;
        levelHigh = qMax(levelHigh, int(member.level));
        levelLow = qMin(levelLow, int(member.level));
        delayHigh = qMax(delayHigh, int(member.delay));
        delayLow = qMin(delayLow, int(member.delay));
    }
    for (int channel = 0; channel < Protocol::OutputCount; ++channel) {
        ChannelRecord &bounded = channelData[channel];
        if (bounded.sync) {
            bounded.levelMax = bounded.level + LevelTop - levelHigh;
            bounded.levelMin = bounded.level - levelLow;
            bounded.delayMax = uint16_t(bounded.delay + DelayTop - delayHigh);
            bounded.delayMin = uint16_t(bounded.delay - delayLow);
        } else {
            bounded.levelMax = LevelTop;
            bounded.levelMin = 0;
            bounded.delayMax = DelayTop;
            bounded.delayMin = 0;
        }
    }
}

void ChannelWindows::Sync_UpData(int part, int step)
{
    if (part == SyncLevel) {
        Sync_Volume(step);
        return;
    }
    if (part != SyncDelay)
        return;
    for (int channel : otherMembers()) {
        // Stays within range because applyDelay clamped the step to bounds that hold for the whole
        // group.
        channelData[channel].delay = uint16_t(channelData[channel].delay + step);
        emit SigLinkData(DelayPart, channel);
    }
}

void ChannelWindows::Sync_Volume(int step)
{
    for (int channel : otherMembers()) {
        ChannelRecord &member = channelData[channel];
        member.level += step;
        emit SigLinkData(LevelPart, channel);
        // Runs even for a step of 0, so touching the level of one member unmutes the others as
        // well.
        if (member.mute) {
            member.mute = 0;
            emit SigLinkData(MutePart, channel);
        }
    }
}

QList<int> ChannelWindows::otherMembers() const
{
    QList<int> members;
    // A strip outside the group gets an empty list, which turns the sync methods into no-ops for
    // it without further checks.
    if (!isSyncMember())
        return members;
    for (int channel = 0; channel < Protocol::OutputCount; ++channel) {
        if (channel != channelIndex && channelData[channel].sync)
            members << channel;
    }
    return members;
}

// Each member flips: members that differed keep differing.
void ChannelWindows::invertOtherMembers(uint8_t ChannelRecord::*field, int part)
{
    // field selects mute or phase, and part must name the same setting, so that whoever receives
    // SigLinkData refreshes the right one.
    for (int channel : otherMembers()) {
        channelData[channel].*field = channelData[channel].*field ? 0 : 1;
        emit SigLinkData(part, channel);
    }
}

void ChannelWindows::initCH(int channel)
{
    // A wrong index is logged and leaves the strip on its former channel.
    if (channel < 0 || channel >= Protocol::OutputCount) {
        DEBUG_POS << "ChannelWindows::initCH Error:" << channel;
        return;
    }
    ProgrammaticChange change(*this);
    // Must be set before the calls below, which read their values through record().
    channelIndex = channel;
    ui->toolButton_CH->setText(QStringLiteral("CH %1").arg(channel + 1));
    showLevel();
    showMenuButton();
    SetOutMenu(channelIndex);
    sizeMuteIcon();
    showMute();
    showPhase();
    showSync();
    showDelayUnit();
    showDelay();
    Sync_MaxMin();
}

void ChannelWindows::upDataCH(int kind)
{
    // Redraws from the model without sending anything; the guard keeps the slider from reporting
    // the new level as a user's move. Unknown kinds are ignored.
    ProgrammaticChange change(*this);
    switch (kind) {
    case LevelPart:
        showLevel();
        break;
    case MutePart:
        showMute();
        break;
    case PhasePart:
        showPhase();
        break;
    case DelayPart:
        showDelayUnit();
        showDelay();
        break;
    case MenuPart:
        SetOutMenu(channelIndex);
        break;
    case MenuButtonPart:
        showMenuButton();
        break;
    default:
        break;
    }
}

void ChannelWindows::setTextUI()
{
    ui->lineEdit_Vol->setText(AllData::gainText600(record().level));
    showPhaseText();
    ui->toolButton_Sync->setText(textSync);
    // Titles and entries are read through the table's pointers at this moment, so the text
    // variables must already hold the new language.
    for (int index = 0; index < SubMenuCount; ++index) {
        const SubMenuTitle &title = subMenuTitles[index];
        subMenus[index]->setTitle(*title.group + (title.side ? *title.side : QString()));
    }
    for (int index = 1; index < OutActionCount; ++index)
        outActions[index]->setText(EntryIndent + *designations[index].entryText);
    outActions[0]->setText(textOff);
    // Renews the button caption from the stored position, since its text depends on the language
    // too.
    SetOutText(record().position);
}

void ChannelWindows::setFontUI()
{
    HeightFonts::prepare(this, QList<QWidget *>{ui->pushButton_Menu, ui->toolButton_CH, ui->toolButton_Phaser,
                                                ui->toolButton_Sync});
    // Sizes come from the current widget heights, so this belongs after the layout: a button 30
    // pixels high gets an 18 pixel font. The menus share the button's font.
    QFont font = fontOfPixels(int(ui->pushButton_Menu->height() * 0.6));
    ui->pushButton_Menu->setFont(font);
    outMenu->setFont(font);
    for (QMenu *subMenu : subMenus)
        subMenu->setFont(font);
    font.setPixelSize(int(ui->toolButton_CH->height() * 0.6));
    ui->toolButton_CH->setFont(font);
    ui->toolButton_Phaser->setFont(font);
    ui->toolButton_Sync->setFont(font);
    font.setPixelSize(int(ui->lineEdit_Delay->height() * 0.7));
    ui->lineEdit_Delay->SetUnitButtonFont(font);
    showDelayUnit();
    sizeMuteIcon();
}

void ChannelWindows::setDelayUnit()
{
    // Milliseconds allow three decimals, the other units whole numbers. The stored delay does not
    // change; it is just shown in the new unit.
    if (delayUnit == 0)
        ui->lineEdit_Delay->setValidator(millisecondValidator);
    else
        ui->lineEdit_Delay->setValidator(distanceValidator);
    showDelayUnit();
    showDelay();
}

void ChannelWindows::SetSelected(bool selected)
{
    // Without a sheet of its own the button falls back to the tool button rules set on
    // widget_main.
    StyleSheet::set(ui->toolButton_CH, selected ? SelectedLook : QString());
}

void ChannelWindows::SetLineEditFocus(int id)
{
    DLineEdit *edit = id == LevelEditId ? ui->lineEdit_Vol : id == DelayEditId ? ui->lineEdit_Delay : nullptr;
    // Ids that belong to neither edit are ignored.
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void ChannelWindows::SetMaxStyle(bool maximised)
{
    StyleSheet::set(ui->verticalSlider_CH_Vol, maximised ? MaximisedFaderLook : QString());
}

void ChannelWindows::SetBridge(bool bridged)
{
    // The casts give the list one common type, which the differing widget classes do not provide.
    // The sync button is not in the list and stays usable.
    for (QWidget *control : {static_cast<QWidget *>(ui->toolButton_CH), static_cast<QWidget *>(ui->toolButton_Mute),
                             static_cast<QWidget *>(ui->toolButton_Phaser), static_cast<QWidget *>(ui->lineEdit_Vol),
                             static_cast<QWidget *>(ui->lineEdit_Delay),
                             static_cast<QWidget *>(ui->verticalSlider_CH_Vol)})
        control->setEnabled(!bridged);
    // Link mode locks the menu as well, so ending a bridge must not enable it while linkMode is
    // still set.
    const bool menuOff = bridged || linkMode != 0;
    ui->pushButton_Menu->setEnabled(!menuOff);
    StyleSheet::set(ui->pushButton_Menu, menuOff ? BridgeOffLook : QString());
    StyleSheet::set(ui->widget_main, bridged ? BridgedBody : NormalBody);
}

void ChannelWindows::showDelay()
{
    // The step index and the text are set together, so that stepping starts from the delay on
    // display.
    ui->lineEdit_Delay->SetValue(AllData::usToDelayIndex(record().delay), DelayEditId);
    ui->lineEdit_Delay->setText(AllData::delayToText(record().delay));
}

void ChannelWindows::showDelayUnit()
{
    ui->lineEdit_Delay->SetUnitText(unitText());
}

void ChannelWindows::showMute()
{
    const bool muted = record().mute != 0;
    StyleSheet::set(ui->toolButton_Mute, muted ? MuteLook : QString());
    ui->toolButton_Mute->setIcon(muteIcon(muted));
}

void ChannelWindows::showPhaseText()
{
    ui->toolButton_Phaser->setText(record().phase ? textPhase180 : textPhase0);
}

void ChannelWindows::showPhase()
{
    showPhaseText();
    StyleSheet::set(ui->toolButton_Phaser, record().phase ? ActiveLook : QString());
}

void ChannelWindows::showSync()
{
    StyleSheet::set(ui->toolButton_Sync, record().sync ? ActiveLook : QString());
}

void ChannelWindows::showMenuButton()
{
    const bool linked = linkMode != 0;
    ui->pushButton_Menu->setEnabled(!linked);
    StyleSheet::set(ui->pushButton_Menu, linked ? MenuOffLook : QString());
}

void ChannelWindows::sizeMuteIcon()
{
    const int side = int(ui->toolButton_Mute->height() * 0.8);
    ui->toolButton_Mute->setIconSize(QSize(side, side));
}

// Rebuilds the menu state in two passes: first every position is freed, then the positions in use
// are marked. If another channel holds code 6, that entry gets the taken icon and codes 1 to 5 are
// disabled with it, because they cover parts of the same speaker.
void ChannelWindows::SetOutMenu(int channel)
{
    SetOutText(0);
    // Has to finish before the marking starts, since freeing a code also enables its clashes and
    // would undo marks already made.
    for (int code = 1; code <= Protocol::LastPosition; ++code) {
        SetOutClick(code, false);
        SetOutEnabled(code, 100, true);
    }
    // Channels beyond channelCount are not looked at, so positions left in their records block
    // nothing.
    const int shown = qMin(channelCount, Protocol::OutputCount);
    for (int other = 0; other < shown; ++other) {
        const int code = channelData[other].position;
        // Off can be shared by several channels and therefore blocks no entry.
        if (code == 0)
            continue;
        if (other == channel) {
            SetOutText(code);
            // The channel's own position is ticked and stays enabled.
            SetOutClick(code, true);
        } else {
            SetOutClick(code, false);
            SetOutEnabled(code, other, false);
        }
    }
}

void ChannelWindows::SetOutText(int code)
{
    const Designation *designation = designationOf(code);
    if (!designation) {
        // An unknown code leaves the caption as it was.
        DEBUG_POS << "ChannelWindows::SetOutText Error:" << code;
        return;
    }
    ui->pushButton_Menu->setText(*designation->buttonText);
}

void ChannelWindows::SetOutClick(int code, bool on)
{
    // Off is refused too: it never carries a tick, and SetOutMenu skips it before calling.
    if (code < 1 || code > Protocol::LastPosition) {
        DEBUG_POS << "ChannelWindows::SetOutClick Error:" << code;
        return;
    }
    actionOf(code)->setIcon(on ? QIcon(TickIcon) : QIcon());
}

void ChannelWindows::SetOutEnabled(int code, int, bool on)
{
    if (code == 0)
        return;
    if (code < 0 || code > Protocol::LastPosition) {
        DEBUG_POS << "ChannelWindows::SetOutEnabled Error:" << code;
        return;
    }
    actionOf(code)->setIcon(on ? QIcon() : QIcon(TakenIcon));
    actionOf(code)->setEnabled(on);
    // The table lists clashes in both directions, so whichever of two clashing codes is taken, the
    // other becomes unavailable. Their icons are left alone.
    for (int clash : designationOf(code)->clashes)
        actionOf(clash)->setEnabled(on);
}

QAction *ChannelWindows::actionOf(int code) const
{
    return outActions[menuIndexOf(code)];
}

// Common end of the menu slots: stores the code, announces it and sends it. The caption and icons
// are not touched here; SetOutMenu redraws them from the model, and other strips need that as well
// because their free entries change.
void ChannelWindows::chooseDesignation(int code)
{
    record().position = uint8_t(code);
    emit SigOutPut(channelIndex);
    // The position shares its value with the mute state, so KeepMute is added to leave the mute as
    // it is.
    emit sigSenderData(0, Protocol::NoReply, Command::Channel, ChannelField::Position, channelIndex, code | KeepMute, Protocol::Unchanged,
                       Protocol::Unchanged);
}

// Each of these slots must pass the code found at its own index in designations; the numbers are
// codes, not indexes.
void ChannelWindows::onNullOutPut() { chooseDesignation(0); }
void ChannelWindows::onPre_L_Higet() { chooseDesignation(1); }
void ChannelWindows::onPre_L_Middle() { chooseDesignation(2); }
void ChannelWindows::onPre_L_Below() { chooseDesignation(3); }
void ChannelWindows::onPre_L_Crowning() { chooseDesignation(4); }
void ChannelWindows::onPre_L_Midlow() { chooseDesignation(5); }
void ChannelWindows::onPre_L_Full() { chooseDesignation(6); }
void ChannelWindows::onPre_R_Higet() { chooseDesignation(7); }
void ChannelWindows::onPre_R_Middle() { chooseDesignation(8); }
void ChannelWindows::onPre_R_Below() { chooseDesignation(9); }
void ChannelWindows::onPre_R_Crowning() { chooseDesignation(10); }
void ChannelWindows::onPre_R_Midlow() { chooseDesignation(11); }
void ChannelWindows::onPre_R_Full() { chooseDesignation(12); }
void ChannelWindows::onPost_L_Higet() { chooseDesignation(13); }
// Out of sequence on purpose of the table: index 14 carries code 25, while codes 14 and 15 follow
// at indexes 15 and 16.
void ChannelWindows::onPost_L_Middle() { chooseDesignation(25); }
void ChannelWindows::onPost_L_Below() { chooseDesignation(14); }
void ChannelWindows::onPost_L_Full() { chooseDesignation(15); }
void ChannelWindows::onPost_R_Higet() { chooseDesignation(16); }
// The right side has the same jump, with code 26 at index 18.
void ChannelWindows::onPost_R_Middle() { chooseDesignation(26); }
void ChannelWindows::onPost_R_Below() { chooseDesignation(17); }
void ChannelWindows::onPost_R_Full() { chooseDesignation(18); }
void ChannelWindows::onMid_Higet() { chooseDesignation(19); }
void ChannelWindows::onMid_Below() { chooseDesignation(20); }
void ChannelWindows::onMid_Full() { chooseDesignation(21); }
void ChannelWindows::onSub_L_Below() { chooseDesignation(22); }
void ChannelWindows::onSub_R_Below() { chooseDesignation(23); }
// Code 24 clashes with both 22 and 23, whereas those two can be held by different channels at
// once.
void ChannelWindows::onSub_Below() { chooseDesignation(24); }
// From here to the end, code and table index are equal again, 27 to 34.
void ChannelWindows::onSur_L_Higet() { chooseDesignation(27); }
void ChannelWindows::onSur_L_Middle() { chooseDesignation(28); }
void ChannelWindows::onSur_L_Below() { chooseDesignation(29); }
void ChannelWindows::onSur_L_Full() { chooseDesignation(30); }
void ChannelWindows::onSur_R_Higet() { chooseDesignation(31); }
void ChannelWindows::onSur_R_Middle() { chooseDesignation(32); }
void ChannelWindows::onSur_R_Below() { chooseDesignation(33); }
void ChannelWindows::onSur_R_Full() { chooseDesignation(34); }
