/*
 * Runs the equaliser of the current channel: number edits, faders, band buttons, points dragged in
 * the curve, the PEQ/GEQ switch, reset and bypass. An input is stored in the CurveBlock of
 * currentCH first; the UpDataEQ methods then show the stored value and copy it to a linked
 * partner, and sendBand sends the frame. That order matters, because showing a gain moves the
 * fader, whose slot stays quiet when the fader and the record agree. Changes to a whole channel
 * rewrite the record and call init to refresh the window.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/tipdialog.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The numbered families of the form, in the order of their numbers.
#define MIROVA_NUMBERED_16(prefix)                                                                                     \
    &Ui::MainWindow::prefix##1, &Ui::MainWindow::prefix##2, &Ui::MainWindow::prefix##3, &Ui::MainWindow::prefix##4,    \
        &Ui::MainWindow::prefix##5, &Ui::MainWindow::prefix##6, &Ui::MainWindow::prefix##7,                            \
        &Ui::MainWindow::prefix##8, &Ui::MainWindow::prefix##9, &Ui::MainWindow::prefix##10,                           \
        &Ui::MainWindow::prefix##11, &Ui::MainWindow::prefix##12, &Ui::MainWindow::prefix##13,                         \
        &Ui::MainWindow::prefix##14, &Ui::MainWindow::prefix##15, &Ui::MainWindow::prefix##16
// Continues the list of 16, so index 0 is the widget numbered 1 and index 30 the one numbered 31.
#define MIROVA_NUMBERED_31(prefix)                                                                                     \
    MIROVA_NUMBERED_16(prefix), &Ui::MainWindow::prefix##17, &Ui::MainWindow::prefix##18,                              \
        &Ui::MainWindow::prefix##19, &Ui::MainWindow::prefix##20, &Ui::MainWindow::prefix##21,                         \
        &Ui::MainWindow::prefix##22, &Ui::MainWindow::prefix##23, &Ui::MainWindow::prefix##24,                         \
        &Ui::MainWindow::prefix##25, &Ui::MainWindow::prefix##26, &Ui::MainWindow::prefix##27,                         \
        &Ui::MainWindow::prefix##28, &Ui::MainWindow::prefix##29, &Ui::MainWindow::prefix##30,                         \
        &Ui::MainWindow::prefix##31

// Pointers to members need no existing window, so these tables can be constants; numbered applies
// them to the given ui.
QWidget *Ui::MainWindow::*const BandColumns[] = {MIROVA_NUMBERED_31(widget_num_)};
QToolButton *Ui::MainWindow::*const BandButtons[] = {MIROVA_NUMBERED_31(toolButton_num)};
DLineEdit *Ui::MainWindow::*const FreqEdits[] = {MIROVA_NUMBERED_31(lineEdit_Freq)};
DLineEdit *Ui::MainWindow::*const QEdits[] = {MIROVA_NUMBERED_31(lineEdit_Q)};
DLineEdit *Ui::MainWindow::*const GainEdits[] = {MIROVA_NUMBERED_31(lineEdit_Gain)};
CS_Slider *Ui::MainWindow::*const BandFaders[] = {MIROVA_NUMBERED_31(verticalSlider_DB)};
QToolButton *Ui::MainWindow::*const CurveButtons[] = {MIROVA_NUMBERED_16(TB_Curve_)};
ChannelWindows *Ui::MainWindow::*const Strips[] = {MIROVA_NUMBERED_16(widget_CH)};

#undef MIROVA_NUMBERED_31
#undef MIROVA_NUMBERED_16

// Member `index` of a family, or null with the getter's error line.
template <typename Widget, std::size_t Count>
Widget *numbered(Ui::MainWindow *ui, Widget *Ui::MainWindow::*const (&family)[Count], int index, const char *error)
{
    // Count is taken from the array, so the check follows the family: 0 to 30 for the band
    // widgets, 0 to 15 for the curve buttons and the strips.
    if (index >= 0 && index < int(Count))
        return ui->*family[index];
    DEBUG_POS << error << index;
    return nullptr;
}

} // namespace

// This getter and those below return null, after a log line, for a number out of range. Slots that
// are handed a number use this as their range check before they index the record.
QWidget *MainWindow::getEQnumWidObj(int num)
{
    return numbered(ui, BandColumns, num, "MainWindow::getEQnumWidObj Error:");
}

QToolButton *MainWindow::getButtonNum_Obj(int num)
{
    return numbered(ui, BandButtons, num, "MainWindow::getButtonNum_Obj Error:");
}

DLineEdit *MainWindow::getEdit_F_Obj(int num)
{
    return numbered(ui, FreqEdits, num, "MainWindow::getEdit_F_Obj Error:");
}

DLineEdit *MainWindow::getEdit_Q_Obj(int num)
{
    return numbered(ui, QEdits, num, "MainWindow::getEdit_Q_Obj Error:");
}

DLineEdit *MainWindow::getEdit_G_Obj(int num)
{
    return numbered(ui, GainEdits, num, "MainWindow::getEdit_G_Obj Error:");
}

CS_Slider *MainWindow::getQSliderObj(int num)
{
    return numbered(ui, BandFaders, num, "MainWindow::getQSliderObj Error:");
}

QToolButton *MainWindow::getButton_EqCurve_Obj(int num)
{
    return numbered(ui, CurveButtons, num, "MainWindow::getButton_EqCurve_Obj Error:");
}

ChannelWindows *MainWindow::getCHnumWidObj(int num)
{
    return numbered(ui, Strips, num, "MainWindow::getCHnumWidObj Error:");
}

namespace {

// Stored gains run from 0 to GainMax, with the flat value in the middle.
constexpr int FlatGain = 120;
constexpr int DefaultQIndex = 60;
constexpr int LowestFrequency = 20;
constexpr int GainMax = 240;
// Least time between two accepted clicks on the recover button, which sends a frame for each band.
constexpr int RecoverGuardMs = 2000;

constexpr char BandMarkedStyle[] =
    "QToolButton{border: 2px solid rgb(0, 0,0);color: rgb(255, 255,255);background-color: qlineargradient(x1: 0, y1: "
    "0, x2: 0, y2: 1, stop: 0 rgba(102, 172, 255, 255),stop: 0.25 rgba(89, 170, 252, 255), stop: 0.5 rgba(60, 160, "
    "248, 255), stop: 0.75 rgba(37, 150, 244, 255), stop: 1 rgba(24, 146, 243, 255));}";
constexpr char FixedEditStyle[] = "QLineEdit{color: rgb(120, 120, 120);}";
constexpr char WarningIcon[] = ":/prefix/image/warn.png";

struct EqTexts
{
    const char *bypass;
    const char *restore;
    const char *peqToGeq;
    const char *geqToPeq;
    const char *resetAll;
};

// A row is picked by language, so the rows must stand in the order of the language numbers. The
// texts are UTF-8.
const EqTexts EqTextTable[LanguageCount] = {
    {"直通", "恢复", "确认PEQ转GEQ模式?", "确认GEQ转PEQ模式?", "是否重置所有均衡?"},
    {"直通", "恢復", "確認PEQ轉GEQ模式?", "確認GEQ轉PEQ模式?", "是否重置所有均衡?"},
    {"Bypass", "Restore", "Switch From PEQ to GEQ?", "Switch From GEQ to PEQ?", "Confirm reset all Eq?"},
};

int maxFrequency()
{
    return DeviceModel::limitsOf(modelIndex).maxFrequency;
}

// Run on the gains it tells whether the next recover click restores; run on the saved gains it
// tells whether there is something to restore.
bool allFlat(const uint8_t *gains)
{
    return std::all_of(gains, gains + BandCount, [](uint8_t gain) { return gain == FlatGain; });
}

} // namespace

// Reads the record and not the edit, so calling it after a refused input puts the stored value
// back. UpDataEQ_Q and UpDataEQ_G work the same way.
void MainWindow::UpDataEQ_F(int band)
{
    DLineEdit *edit = getEdit_F_Obj(band);
    if (!edit)
        return;
    const int frequency = curveOf(currentCH).freq[band];
    edit->setText(QString::number(frequency));
    mirrorToPartner([band, frequency](ChannelRecord &partner) { partner.curve.freq[band] = frequency; });
    edit->SetValue(frequency, band);
}

void MainWindow::UpDataEQ_Q(int band)
{
    DLineEdit *edit = getEdit_Q_Obj(band);
    if (!edit)
        return;
    const int qIndex = curveOf(currentCH).qIndex[band];
    edit->setText(AllData::qIndexToText(qIndex));
    mirrorToPartner([band, qIndex](ChannelRecord &partner) { partner.curve.qIndex[band] = qIndex; });
    edit->SetValue(qIndex, band);
}

// A gain has more to show than a frequency or a Q: besides the edit it sets the fader, the mark on
// the band's button and the recover button, whose state depends on all the bands.
void MainWindow::UpDataEQ_G(int band)
{
    DLineEdit *edit = getEdit_G_Obj(band);
    if (!edit)
        return;
    const uint8_t gain = curveOf(currentCH).gain[band];
    // The fader's own slot finds the record unchanged and sends nothing.
    getQSliderObj(band)->setValue(gain);
    edit->setText(QString::number(double(AllData::gainToDB(gain)), 'f', 1));
    StyleSheet::set(getButtonNum_Obj(band), gain == FlatGain ? QString() : QString::fromLatin1(BandMarkedStyle));
    mirrorToPartner([band, gain](ChannelRecord &partner) { partner.curve.gain[band] = gain; });
    showRecoverButton();
    edit->SetValue(gain, band);
}

// Runs copy on the partner's record if the two channels form a linked pair. While the link is on,
// the view is then handed the neighbour's curve in either case; with the link off nothing happens.
void MainWindow::mirrorToPartner(const std::function<void(ChannelRecord &partner)> &copy)
{
    if (linkMode == 0)
        return;
    const int partner = currentCH % 2 == 0 ? currentCH + 1 : currentCH - 1;
    if (linkedPartner(currentCH) == partner)
        copy(channelData[partner]);
    ui->widget_EQ_View->setCHData(&curveOf(partner), partner);
}

bool MainWindow::bandsFlat() const
{
    return allFlat(curveOf(currentCH).gain);
}

// The text names what the next click does: flat bands offer the restore, others the bypass.
void MainWindow::setRecoverText()
{
    if (const EqTexts *texts = currentTexts(EqTextTable))
        ui->toolButton_PEQ_Recover->setText(QString::fromUtf8(bandsFlat() ? texts->restore : texts->bypass));
}

void MainWindow::showRecoverButton()
{
    setRecoverText();
    StyleSheet::set(ui->toolButton_PEQ_Recover, bandsFlat() ? QString() : activeButtonStyle());
}

// 0 is PEQ and 1 is GEQ; another mode leaves the look unchanged.
void MainWindow::showEqModeLook(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    const bool graphic = mode == 1;
    StyleSheet::set(ui->toolButton_PEQ_GEQ, graphic ? activeButtonStyle() : QString());
    // A graphic equaliser has fixed bands: only the gains are free.
    for (int band = 0; band < BandCount; ++band) {
        for (DLineEdit *edit : {getEdit_Q_Obj(band), getEdit_F_Obj(band)}) {
            edit->setEnabled(!graphic);
            StyleSheet::set(edit, graphic ? QString::fromLatin1(FixedEditStyle) : QString());
        }
    }
}

// Takes the values from the record, so a new one has to be stored before the call.
void MainWindow::showBandInView(int band)
{
    const CurveBlock &curve = curveOf(currentCH);
    ui->widget_EQ_View->setEQData(band, currentCH, curve.freq[band], curve.qIndex[band], curve.gain[band]);
}

// The band's number is passed but not its value, so callers store the new value in the record
// before they send.
void MainWindow::sendBand(int band, int subCommand)
{
    SenderData(0, Protocol::NoReply, Command::Band, subCommand, currentCH, band);
}

// Common end of a number input, reached once the value has been accepted and shown. Selecting the
// text lets the next typed digit replace it.
void MainWindow::finishBandChange(int band, DLineEdit *edit, bool send, int subCommand)
{
    edit->selectAll();
    // Leaving an edit stores its value but never sends it.
    if (!send)
        return;
    showBandInView(band);
    sendBand(band, subCommand);
}

// A V out of range changes no record, but UpDataEQ_F still runs and puts the stored frequency back
// into the edit. onValue_G and onValue_Q follow the same pattern with their own limits.
void MainWindow::onValue_F(int num, int V, bool isUpData)
{
    DLineEdit *edit = getEdit_F_Obj(num);
    if (!edit)
        return;
    const bool accepted = V >= LowestFrequency && V <= maxFrequency();
    if (accepted)
        curveOf(currentCH).freq[num] = V;
    UpDataEQ_F(num);
    if (accepted)
        finishBandChange(num, edit, isUpData, BandField::Frequency);
}

void MainWindow::onValue_G(int num, int V, bool isUpData)
{
    DLineEdit *edit = getEdit_G_Obj(num);
    if (!edit)
        return;
    const bool accepted = V >= 0 && V <= GainMax;
    // The cast loses nothing, since at most 240 gets here.
    if (accepted)
        curveOf(currentCH).gain[num] = uint8_t(V);
    UpDataEQ_G(num);
    if (accepted)
        finishBandChange(num, edit, isUpData, BandField::Gain);
}

void MainWindow::onValue_Q(int num, int V, bool isUpData)
{
    DLineEdit *edit = getEdit_Q_Obj(num);
    if (!edit)
        return;
    // Q is held as an index into a list, so BandwidthQCount itself is already out of range.
    const bool accepted = V >= 0 && V < BandwidthQCount;
    if (accepted)
        curveOf(currentCH).qIndex[num] = V;
    UpDataEQ_Q(num);
    if (accepted)
        finishBandChange(num, edit, isUpData, BandField::Q);
}

bool MainWindow::acceptsTyping(const DLineEdit *edit) const
{
    // Only Return or Enter applies typed text: leaving the edit drops it.
    return sendEnabled && edit && edit->hasFocus();
}

// Typed text is pulled to the nearest limit instead of being refused as in onValue_F: 5 becomes
// 20.
void MainWindow::onEditValue_F(int num)
{
    DLineEdit *edit = getEdit_F_Obj(num);
    if (!acceptsTyping(edit))
        return;
    const double typed = TypedNumbers::valueOf(edit->text());
    // Bounded while still a double, so a huge number cannot overflow the int.
    curveOf(currentCH).freq[num] = int(qBound(double(LowestFrequency), typed, double(maxFrequency())));
    UpDataEQ_F(num);
    finishBandChange(num, edit, true, BandField::Frequency);
}

void MainWindow::onEditValue_G(int num)
{
    DLineEdit *edit = getEdit_G_Obj(num);
    if (!acceptsTyping(edit))
        return;
    // Typed gains are in dB: 20 is held to 12 before it is converted to the stored scale.
    const double dB = qBound(-12.0, TypedNumbers::valueOf(edit->text()), 12.0);
    curveOf(currentCH).gain[num] = uint8_t(AllData::dBToGain(float(dB)));
    UpDataEQ_G(num);
    finishBandChange(num, edit, true, BandField::Gain);
}

void MainWindow::onEditValue_Q(int num)
{
    DLineEdit *edit = getEdit_Q_Obj(num);
    if (!acceptsTyping(edit))
        return;
    // The typed Q is turned into a list index, and UpDataEQ_Q then shows the Q of that entry,
    // which can differ from the text typed.
    curveOf(currentCH).qIndex[num] = AllData::qToIndex(TypedNumbers::valueOf(edit->text()));
    UpDataEQ_Q(num);
    finishBandChange(num, edit, true, BandField::Q);
}

// edits is the getter of one row, so the frequency, Q and gain rows share this code. With 31
// bands, forward from 30 gives 31 % 31 = 0 and backward from 0 gives 30; adding 30 instead of
// taking away 1 keeps the remainder from turning negative.
void MainWindow::focusBandEdit(DLineEdit *(MainWindow::*edits)(int), int num, bool forward)
{
    // The row wraps round at both ends.
    DLineEdit *edit = (this->*edits)((num + (forward ? 1 : BandCount - 1)) % BandCount);
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void MainWindow::onSwitchFocus_F(int num, bool isSwitch)
{
    focusBandEdit(&MainWindow::getEdit_F_Obj, num, isSwitch);
}

void MainWindow::onSwitchFocus_Q(int num, bool isSwitch)
{
    focusBandEdit(&MainWindow::getEdit_Q_Obj, num, isSwitch);
}

void MainWindow::onSwitchFocus_G(int num, bool isSwitch)
{
    focusBandEdit(&MainWindow::getEdit_G_Obj, num, isSwitch);
}

void MainWindow::all_Slider_DB_slot(int num)
{
    CS_Slider *fader = getQSliderObj(num);
    if (!sendEnabled || !fader)
        return;
    uint8_t &gain = curveOf(currentCH).gain[num];
    // A refresh moving the fader to the stored gain lands here too.
    if (fader->value() == gain)
        return;
    // Stored before UpDataEQ_G sets the fader, so that call finds both equal.
    gain = uint8_t(fader->value());
    showBandInView(num);
    UpDataEQ_G(num);
    sendBand(num, BandField::Gain);
}

void MainWindow::all_EqNumBypass_slot(int num)
{
    if (!getButtonNum_Obj(num))
        return;
    CurveBlock &curve = curveOf(currentCH);
    // A flat band is restored, any other one bypassed with its gain kept; a flat band with
    // nothing kept stays flat, and the gain frame still goes.
    if (curve.gain[num] == FlatGain) {
        // A band at 150 goes to 120 with 150 saved; the next click brings 150 back and leaves 120
        // as the saved gain.
        curve.gain[num] = curve.savedGain[num];
        curve.savedGain[num] = FlatGain;
    } else {
        curve.savedGain[num] = curve.gain[num];
        curve.gain[num] = FlatGain;
    }
    // The record has changed already, so the fader moved by this call sends no second gain frame.
    UpDataEQ_G(num);
    showBandInView(num);
    sendBand(num, BandField::Gain);
}

// Shows or hides one channel's curve in the view and sends no frame. The button lookup also keeps
// CH within 0 to 15 before it indexes channelData.
void MainWindow::all_Switch_Curve_slot(int CH)
{
    if (!getButton_EqCurve_Obj(CH))
        return;
    int32_t &shown = channelData[CH].showCurve;
    shown = shown != 0 ? 0 : 1;
    ui->widget_EQ_View->upData();
    showCurveButton(CH);
}

// Takes a point moved in the curve view, either a band or one of the two corner handles. Q and G
// are used for a band alone, and a number that is neither changes and sends nothing.
void MainWindow::onEQDataChange(int num, int F, int Q, int G)
{
    if (num == CTouchViewPEQ::NoPoint)
        return;
    CurveBlock &curve = curveOf(currentCH);
    const bool band = num >= 0 && num < BandCount;
    const bool handle = num == CTouchViewPEQ::HighPassPoint || num == CTouchViewPEQ::LowPassPoint;
    {
        // The edits shown send nothing; the one frame below goes unless a load holds sending.
        SendingPaused paused(*this);
        if (band) {
            // The view holds these values already.
            curve.gain[num] = uint8_t(G);
            curve.qIndex[num] = Q;
            curve.freq[num] = F;
            UpDataEQ_G(num);
            UpDataEQ_Q(num);
            UpDataEQ_F(num);
        } else if (handle) {
            showDraggedCorner(num == CTouchViewPEQ::HighPassPoint, F);
        }
    }
    const int corner =
        num == CTouchViewPEQ::HighPassPoint ? ChannelField::HighPassFrequency : ChannelField::LowPassFrequency;
    // One frame covers a band's gain, Q and frequency; a corner goes as the high and low byte of
    // its frequency.
    if (band)
        sendBand(num, BandField::All);
    else if (handle)
        SenderData(0, Protocol::NoReply, Command::Channel, corner, currentCH, F / 256, F % 256);
}

// The handle in the view has moved already, so what is left to follow is the record, the linked
// partner and the edit.
void MainWindow::showDraggedCorner(bool highPass, int F)
{
    int32_t CurveBlock::*const corner = highPass ? &CurveBlock::hpFreq : &CurveBlock::lpFreq;
    curveOf(currentCH).*corner = F;
    mirrorToPartner([corner, F](ChannelRecord &partner) { partner.curve.*corner = F; });
    DLineEdit *edit = highPass ? ui->lineEdit_H_Vol : ui->lineEdit_L_Vol;
    edit->setText(QStringLiteral("%1Hz").arg(F));
    edit->SetValue(F, 0);
}

// Fills the dialog without opening it; the caller runs exec. Cancel is the first button and OK the
// second, which is why a result of 1 means yes.
void MainWindow::setQuestion(const QString &question)
{
    tipDialog->setTip(2, QString::fromLatin1(WarningIcon), textWarning, question, textCancel, textOK, QString());
}

// Changes the record alone. The init that callers run next shows the defaults and, with the link
// on, copies them to the partner.
void MainWindow::setBandDefaults(int CH)
{
    CurveBlock &curve = curveOf(CH);
    // Saved gains stay: a restore still finds them.
    for (int band = 0; band < BandCount; ++band) {
        curve.gain[band] = FlatGain;
        curve.qIndex[band] = DefaultQIndex;
        curve.freq[band] = AllData::geqFrequencies[band];
    }
}

void MainWindow::on_toolButton_PEQ_GEQ_clicked()
{
    ChannelRecord &record = channelData[currentCH];
    const int mode = record.eqMode;
    // Any other mode asks with the texts the dialog last had.
    if (mode == 0 || mode == 1)
        setQuestion(currentText(EqTextTable, mode == 0 ? &EqTexts::peqToGeq : &EqTexts::geqToPeq));
    // Only the second button, OK, goes on; Return answers with the first.
    if (tipDialog->exec() != 1)
        return;
    // The device is told to reset first; the new mode follows at the end, after the window has
    // been refreshed.
    SenderData(0, Protocol::NoReply, Command::EqState, EqField::State, currentCH, EqBypass::Reset);
    if (mode == 0 || mode == 1)
        record.eqMode = 1 - mode;
    // The refresh mirrors gains, Qs and frequencies to the partner but not the mode, so the mode
    // is copied here.
    const int partner = linkedPartner(currentCH);
    if (partner >= 0)
        channelData[partner].eqMode = record.eqMode;
    setBandDefaults(currentCH);
    // Needs the new mode in the record, since it frees or locks the frequency and Q edits by it.
    init(currentCH);
    if (record.eqMode == 0 || record.eqMode == 1)
        SenderData(0, Protocol::NoReply, Command::EqState, EqField::Mode, currentCH, record.eqMode);
}

void MainWindow::on_toolButton_PEQ_Reset_clicked()
{
    setQuestion(currentText(EqTextTable, &EqTexts::resetAll));
    if (tipDialog->exec() != 1)
        return;
    setBandDefaults(currentCH);
    init(currentCH);
    SenderData(0, Protocol::NoReply, Command::EqState, EqField::State, currentCH, EqBypass::Reset);
}

// The time is passed in and not read here, so the answer depends on the caller's clock value.
bool MainWindow::acceptRecoverClick(const QTime &now)
{
    return acceptClick(now, RecoverGuardMs);
}

void MainWindow::on_toolButton_PEQ_Recover_clicked()
{
    if (!acceptRecoverClick(QTime::currentTime())) {
        DEBUG_POS << "间隔少于2秒";
        return;
    }
    CurveBlock &curve = curveOf(currentCH);
    // Nothing to bypass and nothing to restore, so no frame goes.
    if (allFlat(curve.gain) && allFlat(curve.savedGain))
        return;
    // Faster writes while the 31 bands go; the device's answer sets them back.
    emit sigsetTime(10, 50);
    // Decided once before the loop: during a restore, the first gain that comes back would make
    // allFlat false halfway through.
    const bool restore = allFlat(curve.gain);
    QCoreApplication::processEvents();
    for (int band = 0; band < BandCount; ++band) {
        if (restore) {
            // Restoring uses up the saved gain: a saved 150 returns as the gain and 120 stays
            // behind, so the next click bypasses again.
            curve.gain[band] = curve.savedGain[band];
            curve.savedGain[band] = FlatGain;
        } else {
            // Also over a band its own button bypassed: that band comes back flat.
            curve.savedGain[band] = curve.gain[band];
            curve.gain[band] = FlatGain;
        }
        // Goes for each band, whether or not its gain changed.
        sendBand(band, BandField::Gain);
    }
    // Closes the run of band frames with the resulting state and, unlike the other frames sent
    // here, asks for a reply.
    SenderData(0, Reply::EqState, Command::EqState, EqField::State, currentCH,
               restore ? EqBypass::Restored : EqBypass::Flat);
    // The loop works on the record alone; this call updates the edits, faders and curve, and
    // passes the new gains to a linked partner.
    init(currentCH);
}
