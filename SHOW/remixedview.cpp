/*
 * Shows and edits how strongly each of 16 inputs feeds one output. initCH binds the view to a
 * channel and must come first, since the editing slots return while channel is still -1. A change
 * arrives as a toggle click in onButtonMixSW, a step from an edit in onValue_Vol, or Return in
 * onEditValue. An accepted change is written to channelData, shown in the edit and its toggle, and
 * then announced by sendLevel, which names the channel and input but not the level.
 */
#include "remixedview.h"
#include "ui_remixedview.h"

#include "SHOW/dialogframe.h"
#include "SHOW/heightfonts.h"
#include "controls/dlineedit.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

#include <QButtonGroup>
#include <QIntValidator>
#include <QLabel>
#include <QSignalMapper>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int HighLevelInputCount = 10;
constexpr int Unused = 255;
constexpr int MaxLevel = 100;
// Wider than MaxLevel on purpose of the input path: 150 passes the validator's range and
// onEditValue then limits it to 100.
constexpr int TypedMaximum = 999;
constexpr double IconShare = 0.6;

const QString LitButtonStyle = QStringLiteral(
    "QToolButton{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(40, 158, 249, 255),"
    "stop: 0.25 rgba(35, 152, 240, 255), stop: 0.5 rgba(23, 136, 223, 255), stop: 0.75 rgba(12, 118, 200, 255), "
    "stop: 1 rgba(0, 106, 186, 255));}");

// The widgets of one input's row, in input order.
struct Row
{
    // Pointers to members, not to widgets: one constant table serves every view, and each getter
    // applies it to its own ui.
    QWidget *Ui_RemixedView::*widget;
    QToolButton *Ui_RemixedView::*button;
    DLineEdit *Ui_RemixedView::*edit;
};

// The pasted names must exist in the form: MIX_ROW(Low_Level_L) needs widget_Low_Level_L,
// TB_Low_Level_L and lineEdit_Low_Level_L.
#define MIX_ROW(name) {&Ui_RemixedView::widget_##name, &Ui_RemixedView::TB_##name, &Ui_RemixedView::lineEdit_##name}
const Row Rows[RemixedView::InputCount] = {
    MIX_ROW(High_Level1), MIX_ROW(High_Level2), MIX_ROW(High_Level3), MIX_ROW(High_Level4),
    MIX_ROW(High_Level5), MIX_ROW(High_Level6), MIX_ROW(High_Level7), MIX_ROW(High_Level8),
    MIX_ROW(High_Level9), MIX_ROW(High_Level10), MIX_ROW(Low_Level_L), MIX_ROW(Low_Level_R),
    MIX_ROW(Player_BT_L), MIX_ROW(Player_BT_R), MIX_ROW(Fiber_HFC_L), MIX_ROW(Fiber_HFC_R),
};
#undef MIX_ROW

bool isInput(int input)
{
    return input >= 0 && input < RemixedView::InputCount;
}

} // namespace

RemixedView::RemixedView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RemixedView)
{
    ui->setupUi(this);

    buttonGroup = new QButtonGroup(this);
    for (int input = 0; input < InputCount; ++input)
        buttonGroup->addButton(getButtonObj(input), input);
    // The button ids are the input numbers, so the slot receives the input directly.
    connect(buttonGroup, &QButtonGroup::idClicked, this, &RemixedView::onButtonMixSW);

    QIntValidator *validator = TypedNumbers::integerValidator(0, TypedMaximum, this);

    // editingFinished carries no argument; the mapper adds the input number of the edit that sent
    // it.
    editMapper = new QSignalMapper(this);
    for (int input = 0; input < InputCount; ++input) {
        DLineEdit *edit = getLineEditObj(input);
        edit->setValidator(validator);
        // Each edit carries its input from the start, bound or not.
        edit->SetValue(0, input);
        editMapper->setMapping(edit, input);
        connect(edit, &QLineEdit::editingFinished, editMapper, qOverload<>(&QSignalMapper::map));
        connect(edit, &DLineEdit::RetValue, this, &RemixedView::onValue_Vol);
        connect(edit, &DLineEdit::SwitchLineEdit, this, &RemixedView::sigSwitchFocus);
    }
    connect(editMapper, &QSignalMapper::mappedInt, this, &RemixedView::onEditValue);

    // The unscaled size is kept because setFontUI overwrites the buttons' size; scaling from it
    // each time keeps repeated openings from multiplying the factor.
    buttonWidth = ui->TB_High_Level1->width();
    buttonHeight = ui->TB_High_Level1->height();
}

RemixedView::~RemixedView()
{
    delete ui;
}

void RemixedView::initCH(int channel)
{
    // A refused channel leaves the earlier binding and the shown levels as they were.
    if (channel < 0 || channel >= MasterChannel) {
        DEBUG_POS << "RemixedView::initCH Error:" << channel;
        return;
    }
    this->channel = channel;
    ui->label_CH->setText(QStringLiteral("OUT%1").arg(channel + 1));
    for (int input = 0; input < InputCount; ++input) {
        const int level = channelData[channel].mix[input];
        // The two calls set different things: the visible text with the toggle's look, and the
        // value the next step starts from.
        SetLevelStyle(input, level);
        SetLineEditValue(level, input);
    }
}

void RemixedView::setFontUI()
{
    // The toggles' size bounds the rows' heights, so it comes before the heights are read.
    QSize size(buttonWidth, buttonHeight);
    if (isMaxWindow)
        size = QSize(qRound(buttonWidth * double(scaleFactor)), qRound(buttonHeight * double(scaleFactor)));
    // The cast drops the fraction: a toggle 24 pixels high gets an icon of 14, from 14.4.
    const int icon = int(size.height() * IconShare);
    for (QToolButton *button : findChildren<QToolButton *>()) {
        button->setFixedSize(size);
        button->setIconSize(QSize(icon, icon));
    }
    // label_CH is read with the font the mixer has just given every label.
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    HeightFonts::prepare(this, edits);
    // The layout hands the spare pixels of the view's height to a few rows, not always the same
    // ones: every edit takes the size of the highest, so all rows read alike at every opening.
    const auto highest = std::max_element(edits.begin(), edits.end(), [](const QLineEdit *a, const QLineEdit *b) {
        return a->height() < b->height();
    });
    // Dereferencing highest needs a list that is not empty, which the form's 16 edits provide.
    DialogFrame::setPixelSize(edits, DialogFrame::heightPixelSize(*highest));
    DialogFrame::setOwnHeightPixelSize(findChildren<QLabel *>());
}

void RemixedView::SetLineEditFocus(int input)
{
    DLineEdit *edit = getLineEditObj(input);
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    // With the text selected, the next typed digit replaces the old level instead of extending it.
    edit->selectAll();
}

QToolButton *RemixedView::getButtonObj(int input) const
{
    if (!isInput(input)) {
        DEBUG_POS << "RemixedView::getButtonObj Error" << input;
        return nullptr;
    }
    // The row table gives the member, and ui gives this view's own widget for it.
    return ui->*Rows[input].button;
}

DLineEdit *RemixedView::getLineEditObj(int input) const
{
    if (!isInput(input)) {
        DEBUG_POS << "RemixedView::getLineEditObj Error" << input;
        return nullptr;
    }
    return ui->*Rows[input].edit;
}

QWidget *RemixedView::getWidgetObj(int input) const
{
    if (!isInput(input)) {
        DEBUG_POS << "RemixedView::getWidgetObj Error" << input;
        return nullptr;
    }
    return ui->*Rows[input].widget;
}

void RemixedView::SetLevelStyle(int input, int level)
{
    DLineEdit *edit = getLineEditObj(input);
    if (!edit)
        return;
    edit->setText(QString::number(level));
    StyleSheet::set(getButtonObj(input), level > 0 ? LitButtonStyle : QString());
}

void RemixedView::SetLineEditValue(int level, int input)
{
    if (DLineEdit *edit = getLineEditObj(input))
        edit->SetValue(level, input);
}

void RemixedView::onValue_Vol(int input, int value, bool stepped)
{
    // The bound check comes first because mixLevel below indexes the record with channel.
    DLineEdit *edit = isBound() ? getLineEditObj(input) : nullptr;
    if (!edit)
        return;
    // Negative steps count as too high as well.
    if (unsigned(value) > unsigned(MaxLevel)) {
        // Puts the edit's stored value back to the recorded level: a step from 100 to 101 is
        // refused, the record stays at 100 and nothing is sent.
        SetLineEditValue(mixLevel(input), input);
        return;
    }
    mixLevel(input) = uint8_t(value);
    SetLineEditValue(value, input);
    edit->setText(QString::number(value));
    // A focus-out only shows the stored level again.
    if (!stepped)
        return;
    SetLevelStyle(input, value);
    edit->selectAll();
    sendLevel(input);
}

// Switches an input out by remembering its level and back in by restoring it. At 60, the first
// click stores 60 and sets 0, the next one brings 60 back; with nothing remembered the input comes
// in at 100.
void RemixedView::onButtonMixSW(int input)
{
    if (!isBound() || !getButtonObj(input))
        return;
    // Both are references into channelData, so the assignments below change the record itself.
    uint8_t &level = mixLevel(input);
    uint8_t &saved = channelData[channel].mixSaved[input];
    if (level > 0) {
        saved = level;
        level = 0;
    } else {
        level = saved > 0 ? saved : uint8_t(MaxLevel);
    }
    SetLineEditValue(level, input);
    SetLevelStyle(input, level);
    sendLevel(input);
}

void RemixedView::onEditValue(int input)
{
    DLineEdit *edit = isBound() ? getLineEditObj(input) : nullptr;
    // Only Return or Enter in the focused edit commits; a focus loss does not.
    if (!edit || !edit->hasFocus())
        return;
    bool parsed = false;
    const double typed = TypedNumbers::valueOf(edit->text(), &parsed);
    // Text that gives no number leaves the record untouched and sends nothing.
    if (!parsed)
        return;
    // The limits are applied to the double before the cast, so a large entry cannot overflow int;
    // 250 becomes 100.
    const int value = int(qBound(0.0, typed, double(MaxLevel)));
    mixLevel(input) = uint8_t(value);
    SetLineEditValue(value, input);
    SetLevelStyle(input, value);
    edit->selectAll();
    sendLevel(input);
}

void RemixedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

uint8_t &RemixedView::mixLevel(int input)
{
    // The caller must have checked isBound(): a channel of -1 would index before the array.
    return channelData[channel].mix[input];
}

void RemixedView::sendLevel(int input)
{
    // The inputs are split over two sub-commands: 9 still goes with FirstInputs, 10 is the first
    // with OtherInputs.
    const int subCommand = input < HighLevelInputCount ? RoutingField::FirstInputs : RoutingField::OtherInputs;
    emit sigSenderData(0, Protocol::NoReply, Command::Routing, subCommand, channel, input, Unused, Unused);
}
