/*
 * Edits three device settings held in global variables: the main source attenuation, the noise
 * gate and the dynamic bass. setTextUI loads the globals into the widgets, and each handler then
 * stores the new value, redraws what depends on it and calls sendSetting, which emits
 * sigSenderData. The gate is one number shared by an edit and a switch, where 0 means off, so both
 * handlers keep the two widgets in step. The flag ready is down while the code writes to its own
 * widgets, so that the edits' finish handlers do not take this for user input.
 */
#include "advancedwindows.h"
#include "ui_advancedwindows.h"

#include "heightfonts.h"
#include "share/languagetext.h"
#include "showtitle.h"

#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <cmath>

namespace {

// 255 leaves a place unset; the frame builder takes those settings from the model.
constexpr int NotGiven = 255;
constexpr int NoChannel = -1;
constexpr int MaxAttenuation = 100;
constexpr int MaxGate = 70;
// A gate threshold in dB plus this is the gate value.
constexpr int GateThresholdOffset = 120;

constexpr int PercentKind = 2;
constexpr int AttenuationKind = 6;

struct DialogTexts
{
    const char *title;
    const char *attenuation;
    const char *gate;
    const char *dynamicBass;
    const char *off;
    const char *on;
};

const DialogTexts dialogTexts[LanguageCount] = {
    {"高级", "主音源衰减比例:", "噪声门开关:", "动态低音开关:", "关", "开"},
    {"高級", "主音源衰減比例:", "噪聲門開關:", "動態低音開關::", "關", "開"},
    {"Advanced", "Main SRC attenuation ratio:", "Noisegate Switch:", "Dynamic bass Switch:", "OFF", "ON"},
};

// A value from the edit outside 0..max, negative ones included, is refused: the edit gets the setting back.
bool takeValue(DLineEdit *edit, int &setting, int value, int max)
{
    // As unsigned numbers, negatives become huge, so one comparison covers both ends: -1 turns
    // into 4294967295 and is refused.
    if (unsigned(value) > unsigned(max)) {
        edit->SetValue(setting, 0);
        return false;
    }
    setting = value;
    return true;
}

// Typed text as a whole number plus offset, within low..high; unparsable text counts as 0.
int typedValue(const QString &text, int offset, int low, int high)
{
    const double number = TypedNumbers::valueOf(text);
    const double whole = std::isfinite(number) ? std::trunc(number) : 0.0;
    // The limits are applied while the number is still a double, because converting a huge typed
    // number straight to int would be undefined. For the gate, -80.7 is cut to -80, plus 120 gives
    // 40; a typed 0 gives 120 and is held at 70.
    return int(qBound(double(low), whole + offset, double(high)));
}

} // namespace

AdvancedWindows::AdvancedWindows(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AdvancedWindows)
    , frame(this)
{
    // setupUi also connects the slots named on_<widget>_<signal> by that name, so renaming a
    // widget or a slot silently breaks the link.
    ui->setupUi(this);
    frame.setUp(ui->widget_T, ui->label_T);
    frame.setDragCondition([this](QObject *watched, const QMouseEvent *press) {
        return press->button() == Qt::LeftButton && watched == ui->widget_T && !isMaximized();
    });

    ui->lineEdit_Dec->setValidator(TypedNumbers::decimalValidator(0, 99999, 0, this));
    ui->lineEdit_Gate->setValidator(TypedNumbers::integerValidator(-999, 999, this));

    for (SwitchButton *switchButton : {ui->widget_GateSW, ui->widget_DBassSW}) {
        switchButton->setBgColor(QColor(10, 10, 10), QColor(10, 10, 10));
        switchButton->setSliderColor(QColor(65, 65, 65), QColor(65, 65, 65));
        switchButton->setTextColor(QColor(140, 140, 140), QColor(220, 0, 0));
    }

    connect(ui->lineEdit_Dec, &DLineEdit::RetValue, this, &AdvancedWindows::onValueDec);
    connect(ui->lineEdit_Gate, &DLineEdit::RetValue, this, &AdvancedWindows::onValueGate);
    ui->lineEdit_Dec->displayKind = PercentKind;
    ui->lineEdit_Gate->displayKind = AttenuationKind;
    // Last, so that a finished edit is ignored until the dialog is completely set up.
    ready = true;
}

AdvancedWindows::~AdvancedWindows()
{
    delete ui;
}

void AdvancedWindows::setTextUI()
{
    // Must precede setFocus: taking the focus from an edit can finish it, and the old text would
    // then be stored and sent.
    const QScopedValueRollback<bool> writing(ready, false);
    // Neither edit may keep the focus, or it would show its editing text.
    setFocus();
    showAttenuation();
    ui->widget_GateSW->setChecked(gateValue != 0);
    showGate();
    ui->widget_DBassSW->setChecked(dynamicBass != 0);
    setTexts();
}

void AdvancedWindows::showAttenuation()
{
    ui->lineEdit_Dec->setText(QString::number(mainSrcDec) + QLatin1Char('%'));
    ui->lineEdit_Dec->SetValue(mainSrcDec, 0);
}

void AdvancedWindows::showGate()
{
    ui->lineEdit_Gate->setText(AllData::attenuationText(gateValue));
    ui->lineEdit_Gate->SetValue(gateValue, 0);
}

void AdvancedWindows::setTexts()
{
    const DialogTexts *texts = currentTexts(dialogTexts);
    if (!texts)
        return;
    showTitle(this, ui->label_tip, texts->title);
    ui->label_1->setText(QString::fromUtf8(texts->attenuation));
    ui->label_2->setText(QString::fromUtf8(texts->gate));
    ui->label_3->setText(QString::fromUtf8(texts->dynamicBass));
    for (SwitchButton *switchButton : {ui->widget_GateSW, ui->widget_DBassSW})
        switchButton->setText(QString::fromUtf8(texts->off), QString::fromUtf8(texts->on));
}

// The model already holds the new value: the frame is built from the signal at once.
void AdvancedWindows::sendSetting(int subCommand, int value)
{
    emit sigSenderData(0, Protocol::NoReply, Command::DeviceSetting, subCommand, NoChannel, value, NotGiven, NotGiven);
}

void AdvancedWindows::onValueDec(int, int value, bool stepped)
{
    const QScopedValueRollback<bool> writing(ready, false);
    // On focus-out the edit has already shown its value, and nothing changed.
    if (!takeValue(ui->lineEdit_Dec, mainSrcDec, value, MaxAttenuation) || !stepped)
        return;
    showAttenuation();
    // No value is passed, so 255 goes out and the frame builder reads mainSrcDec, which therefore
    // has to be stored first.
    sendSetting(SettingField::MainSourceAttenuation);
}

void AdvancedWindows::onValueGate(int, int value, bool stepped)
{
    const QScopedValueRollback<bool> writing(ready, false);
    if (!takeValue(ui->lineEdit_Gate, gateValue, value, MaxGate) || !stepped)
        return;
    ui->widget_GateSW->setChecked(gateValue != 0);
    showGate();
    sendSetting(SettingField::GateValue, gateValue);
}

void AdvancedWindows::on_widget_GateSW_checkedChanged(bool on)
{
    DEBUG_POS << "进来了" << on;
    setFocus();
    if (on) {
        // Brings back the value from before switching off. With none saved it falls back to 1, the
        // lowest value that still counts as on, which is a threshold of -119 dB.
        gateValue = savedGateValue != 0 ? savedGateValue : 1;
    } else {
        // Saved before it is cleared: a gate of 40 is remembered here, 0 is sent, and switching on
        // again restores 40.
        savedGateValue = gateValue;
        gateValue = 0;
    }
    {
        const QScopedValueRollback<bool> writing(ready, false);
        showGate();
    }
    sendSetting(SettingField::GateValue, gateValue);
}

void AdvancedWindows::on_widget_DBassSW_checkedChanged(bool on)
{
    setFocus();
    dynamicBass = on ? 1 : 0;
    sendSetting(SettingField::DynamicBass);
}

void AdvancedWindows::on_lineEdit_Dec_editingFinished()
{
    // When an edit finishes by losing the focus it no longer has it here, so in practice Return is
    // what commits the typed text.
    if (!ready || !ui->lineEdit_Dec->hasFocus())
        return;
    const int value = typedValue(ui->lineEdit_Dec->text(), 0, 0, MaxAttenuation);
    const QScopedValueRollback<bool> writing(ready, false);
    mainSrcDec = value;
    showAttenuation();
    // Dropping the focus finishes the edit a second time; ready is still false then, so the
    // setting is not sent twice.
    ui->lineEdit_Dec->clearFocus();
    sendSetting(SettingField::MainSourceAttenuation);
}

void AdvancedWindows::on_toolButton_Close_clicked()
{
    done(-1);
}

void AdvancedWindows::on_lineEdit_Gate_editingFinished()
{
    if (!ready || !ui->lineEdit_Gate->hasFocus())
        return;
    // A typed threshold always switches the gate on: it never gives 0.
    gateValue = typedValue(ui->lineEdit_Gate->text(), GateThresholdOffset, 1, MaxGate);
    const QScopedValueRollback<bool> writing(ready, false);
    // Comes after gateValue is stored, so the switch and the text both describe the new value.
    ui->widget_GateSW->setChecked(true);
    showGate();
    ui->lineEdit_Gate->clearFocus();
    sendSetting(SettingField::GateValue, gateValue);
}

bool AdvancedWindows::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void AdvancedWindows::showEvent(QShowEvent *)
{
    frame.sizeAndCentre();
    DialogFrame::setPixelSize(findChildren<QLabel *>(), DialogFrame::textPixelSize());
    const QList<QWidget *> heightSized{ui->lineEdit_Dec, ui->lineEdit_Gate, ui->widget_GateSW, ui->widget_DBassSW};
    HeightFonts::prepare(this, heightSized);
    // One size, worked out from widget_DBassSW, serves the four widgets so that their texts match.
    DialogFrame::setPixelSize(heightSized, DialogFrame::heightPixelSize(ui->widget_DBassSW));
}
