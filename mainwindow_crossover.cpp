/*
 * Edits the high-pass and low-pass corners of the current channel: slope, type and frequency. Both
 * sides run the same code, steered by the Sides table, which names the record fields, the protocol
 * settings and the curve view's point of a side. A user's change is stored in the record first,
 * then drawn in the curve view and sent as a channel frame. showCrossover goes the other way, from
 * the record to the controls; its combo changes come back through the choose methods, so currentCH
 * must already be the channel shown.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

namespace {

constexpr int LowestFrequency = 20;
constexpr int SixDbSlope = 1;
constexpr int HighPass = 0;
constexpr int LowPass = 1;

// What one side of the crossover is stored in and sent as.
struct FilterSide
{
    // Pointers to members, so one table row serves a channel's curve and its partner's alike.
    int32_t CurveBlock::*frequency;
    uint8_t CurveBlock::*slope;
    uint8_t CurveBlock::*type;
    int slopeSetting;
    int typeSetting;
    int frequencySetting;
    // The curve view's number for the side's corner point.
    int viewPoint;
};

// Indexed by the curve view's filter number: 0 the high pass, 1 the low pass.
const FilterSide Sides[2] = {
    {&CurveBlock::hpFreq, &CurveBlock::hpSlope, &CurveBlock::hpType, ChannelField::HighPassSlope,
     ChannelField::HighPassType, ChannelField::HighPassFrequency, CTouchViewPEQ::HighPassPoint},
    {&CurveBlock::lpFreq, &CurveBlock::lpSlope, &CurveBlock::lpType, ChannelField::LowPassSlope,
     ChannelField::LowPassType, ChannelField::LowPassFrequency, CTouchViewPEQ::LowPassPoint},
};

DLineEdit *frequencyEdit(Ui::MainWindow &ui, int side)
{
    return side == HighPass ? ui.lineEdit_H_Vol : ui.lineEdit_L_Vol;
}

QComboBox *typeCombo(Ui::MainWindow &ui, int side)
{
    return side == HighPass ? ui.comboBox_HT : ui.comboBox_LT;
}

// The high pass never above the low pass, the low pass never below the high pass.
int inOrder(int side, int frequency, const CurveBlock &curve)
{
    // With the low pass at 300 Hz, a high pass of 500 becomes 300; the two may be equal.
    return side == HighPass ? qMin(frequency, int(curve.lpFreq)) : qMax(frequency, int(curve.hpFreq));
}

} // namespace

// Asked anew on each use, since the limit follows modelIndex.
int MainWindow::crossoverLimit()
{
    return DeviceModel::limitsOf(modelIndex).maxFrequency;
}

void MainWindow::showCrossover(int CH)
{
    CurveBlock &curve = curveOf(CH);
    // A changed index fires the combo's slot, which writes the same value back into the record
    // and, with the link on, into the partner. Callers hold a SendingPaused so that this sends
    // nothing.
    ui->comboBox_LT->setCurrentIndex(curve.lpType);
    ui->comboBox_HT->setCurrentIndex(curve.hpType);
    // If the index changes, chooseSlope runs from here and sets whether the type combo is enabled.
    ui->comboBox_LS->setCurrentIndex(curve.lpSlope);
    ui->comboBox_HS->setCurrentIndex(curve.hpSlope);
    for (int side : {HighPass, LowPass}) {
        const int frequency = curve.*Sides[side].frequency;
        frequencyEdit(*ui, side)->setText(QStringLiteral("%1Hz").arg(frequency));
        frequencyEdit(*ui, side)->SetValue(frequency, 0);
    }
    ui->widget_EQ_View->upCHData(&curve, BandCount, CH);
}

// Serves the slope and the type of both sides, which are single bytes in the record.
void MainWindow::storeFilterIndex(uint8_t CurveBlock::*field, int index)
{
    curveOf(currentCH).*field = uint8_t(index);
    mirrorToPartner([field, index](ChannelRecord &partner) { partner.curve.*field = uint8_t(index); });
}

void MainWindow::drawFilter(int side)
{
    // Inside a refresh the view's current channel is still the one shown before: it would
    // take this channel's filter. The refresh's own upCHData draws the new channel.
    if (!sendEnabled)
        return;
    const CurveBlock &curve = curveOf(currentCH);
    ui->widget_EQ_View->setFilterType(side, curve.*Sides[side].type, curve.*Sides[side].slope);
}

// A frequency needs both value and extra; slope and type pass value alone.
void MainWindow::sendCrossover(int subCommand, int value, int extra)
{
    SenderData(0, Protocol::NoReply, Command::Channel, subCommand, currentCH, value, extra);
}

void MainWindow::chooseSlope(int side, int index)
{
    const FilterSide &filter = Sides[side];
    storeFilterIndex(filter.slope, index);
    drawFilter(side);
    // A 6 dB/Oct slope has no type to choose.
    QComboBox *type = typeCombo(*ui, side);
    type->setEnabled(index != SixDbSlope);
    // Brings the combo back to the stored type. If that changes its index, chooseType runs here
    // and its frame goes ahead of the slope's.
    if (index != SixDbSlope)
        type->setCurrentIndex(curveOf(currentCH).*filter.type);
    sendCrossover(filter.slopeSetting, index);
}

void MainWindow::chooseType(int side, int index)
{
    storeFilterIndex(Sides[side].type, index);
    drawFilter(side);
    sendCrossover(Sides[side].typeSetting, index);
}

// Split into a high and a low byte: 1000 Hz goes as 3 and 232, since 3 * 256 + 232 = 1000.
void MainWindow::sendFrequency(int side, int frequency)
{
    sendCrossover(Sides[side].frequencySetting, frequency / 256, frequency % 256);
}

// Takes a number from the edit. Out of range, the stored frequency is put back and nothing else
// happens. With isUpData false the new value is stored, but neither drawn nor sent.
void MainWindow::stepFrequency(int side, int V, bool isUpData)
{
    const FilterSide &filter = Sides[side];
    DLineEdit *edit = frequencyEdit(*ui, side);
    CurveBlock &curve = curveOf(currentCH);
    if (V < LowestFrequency || V > crossoverLimit()) {
        edit->SetValue(curve.*filter.frequency, 0);
        return;
    }
    // V can pass the range check and still be moved by the other side's corner, so from here on
    // the result is used, not V.
    const int frequency = inOrder(side, V, curve);
    curve.*filter.frequency = frequency;
    edit->SetValue(frequency, 0);
    if (!isUpData)
        return;
    {
        SendingPaused paused(*this);
        // The edit has the focus: the bare number.
        edit->setText(QString::number(frequency));
        // A corner is described by its frequency alone, hence the zeros for Q and gain.
        ui->widget_EQ_View->setEQData(filter.viewPoint, currentCH, frequency, 0, 0);
    }
    sendFrequency(side, frequency);
}

void MainWindow::typeFrequency(int side)
{
    if (!sendEnabled)
        return;
    DLineEdit *edit = frequencyEdit(*ui, side);
    // Also stops the second call that clearFocus below can cause, when the edit has already lost
    // the focus.
    if (!edit->hasFocus()) {
        DEBUG_POS << "焦点不存在";
        return;
    }
    const FilterSide &filter = Sides[side];
    CurveBlock &curve = curveOf(currentCH);
    // Clamped before the truncation, so no typed number overflows an int.
    const double typed = qBound(double(LowestFrequency), TypedNumbers::valueOf(edit->text()), double(crossoverLimit()));
    // The fraction is dropped, so 80.7 becomes 80, and then the other corner limits the result.
    const int frequency = inOrder(side, int(typed), curve);
    curve.*filter.frequency = frequency;
    mirrorToPartner([&filter, frequency](ChannelRecord &partner) { partner.curve.*filter.frequency = frequency; });
    ui->widget_EQ_View->setEQData(filter.viewPoint, currentCH, frequency, 0, 0);
    // The edit is about to lose the focus, so the unit comes back.
    edit->setText(QStringLiteral("%1Hz").arg(frequency));
    edit->SetValue(frequency, 0);
    edit->clearFocus();
    sendFrequency(side, frequency);
}

// The edit's number is ignored here and in onValue_L: a side has a single frequency edit, set up
// with number 0.
void MainWindow::onValue_H(int, int V, bool isUpData)
{
    stepFrequency(HighPass, V, isUpData);
}

void MainWindow::onValue_L(int, int V, bool isUpData)
{
    stepFrequency(LowPass, V, isUpData);
}

void MainWindow::on_lineEdit_H_Vol_editingFinished()
{
    typeFrequency(HighPass);
}

void MainWindow::on_lineEdit_L_Vol_editingFinished()
{
    typeFrequency(LowPass);
}

void MainWindow::on_comboBox_HS_currentIndexChanged(int index)
{
    chooseSlope(HighPass, index);
}

void MainWindow::on_comboBox_HT_currentIndexChanged(int index)
{
    chooseType(HighPass, index);
}

void MainWindow::on_comboBox_LS_currentIndexChanged(int index)
{
    chooseSlope(LowPass, index);
}

void MainWindow::on_comboBox_LT_currentIndexChanged(int index)
{
    chooseType(LowPass, index);
}
