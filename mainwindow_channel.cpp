/*
 * Fills the main window for a chosen output channel, runs the master fader, level edit and mute,
 * and moves the keyboard focus between the strips. init and onSwitchWid set currentCH and then
 * refresh the panels, whose band edits read the record through currentCH. The master's level and
 * mute live in channelData[MasterChannel]; the fader, the edit and the mute button show that
 * record. Refreshes run under SendingPaused, which keeps sendEnabled off so that the slots they
 * trigger return early. The frame for a user's change goes out after the pause has ended.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/protocol.h"
#include "share/typednumbers.h"

namespace {

// The level is stored as dB plus 60, so 60 is 0 dB and 66 is +6 dB.
constexpr int MasterVolumeMax = 66;
constexpr int LastStrip = Protocol::OutputCount - 1;

constexpr char ActiveButtonStyle[] =
    "QToolButton{    border: 1px solid rgb(0, 0,0);    color: rgb(250, 250, 250);    background-color: "
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(32, 154, 246, 255),stop: 0.25 rgba(24, 141, 229, 255), "
    "stop: 0.5 rgba(16, 128, 213, 255), stop: 0.75 rgba(8, 115, 196, 255), stop: 1 rgba(2, 106, 184, 255));}";

int &masterVolume()
{
    return channelData[MasterChannel].level;
}

} // namespace

QString MainWindow::activeButtonStyle()
{
    return QString::fromLatin1(ActiveButtonStyle);
}

// Full refresh: unlike onSwitchWid it also reloads the texts, the strips and the master section.
void MainWindow::init(int CH)
{
    if (!Protocol::isOutput(CH)) {
        DEBUG_POS << "MainWindow::init Error:" << CH;
        return;
    }
    SendingPaused paused(*this);
    setTextUI();
    // Set before the panels are shown: the band refreshes read and mirror curveOf(currentCH), so a
    // late assignment would show and copy the previous channel's bands.
    currentCH = CH;
    for (int i = 0; i < channelCount; ++i) {
        initCH(i);
        SetStyleCH(i, false);
    }
    SetStyleCH(CH, true);
    // Blue whether or not this channel has a partner: the link itself is on.
    StyleSheet::set(ui->toolButton_Link, linkMode != 0 ? activeButtonStyle() : QString());
    if (linkMode != 0)
        markLinkedPartner(CH);
    // widget_CH2 is strip index 1, the one the focus order skips while bridged.
    ui->widget_CH2->SetBridge(bridgeMode != 0);
    ui->verticalSlider_Vol->setValue(masterVolume());
    showMasterLevel(masterVolume());
    showMasterMute();
    showEqModeLook(channelData[CH].eqMode);
    showChannelPanels(CH);
}

void MainWindow::initCH(int CH)
{
    if (!Protocol::isOutput(CH)) {
        DEBUG_POS << "MainWindow::initCH Error:" << CH;
        return;
    }
    getCHnumWidObj(CH)->initCH(CH);
}

void MainWindow::SetStyleCH(int ch, bool selected)
{
    if (!Protocol::isOutput(ch)) {
        DEBUG_POS << "MainWindow::SetStyleCH Error:" << ch;
        return;
    }
    getCHnumWidObj(ch)->SetSelected(selected);
}

// Neighbours pair as 0-1, 2-3 and so on: 4 gives 5 and 5 gives 4. The result is -1 when the link
// is off or isStereoPair refuses the two, so test it before using it as an index.
int MainWindow::linkedPartner(int CH) const
{
    const int partner = CH % 2 == 0 ? CH + 1 : CH - 1;
    return linkMode != 0 && AllData::isStereoPair(CH, partner) ? partner : -1;
}

void MainWindow::markLinkedPartner(int CH)
{
    const int partner = linkedPartner(CH);
    if (partner >= 0)
        SetStyleCH(partner, true);
}

// With the link on, showing a channel also copies its bands into the linked partner, because the
// UpDataEQ methods mirror what they display.
void MainWindow::onSwitchWid(int CH)
{
    if (!Protocol::isOutput(CH)) {
        DEBUG_POS << "MainWindow::onSwitchWid Error:" << CH;
        return;
    }
    SendingPaused paused(*this);
    currentCH = CH;
    // Cleared on every strip, since the former channel's partner may be marked too.
    for (int i = 0; i < channelCount; ++i)
        SetStyleCH(i, false);
    SetStyleCH(CH, true);
    markLinkedPartner(CH);
    const int mode = channelData[CH].eqMode;
    showEqModeLook(mode);
    // Another mode leaves the button's text as it was.
    if (mode == 0 || mode == 1)
        ui->toolButton_PEQ_GEQ->setText(mode == 1 ? textGEQ : textPEQ);
    showChannelPanels(CH);
}

// CH must equal currentCH: the mode and the crossover come from CH, the band edits from currentCH.
void MainWindow::showChannelPanels(int CH)
{
    const ChannelRecord &record = channelData[CH];
    ui->widget_EQ_View->setEQMode(record.eqMode);
    for (int band = 0; band < BandCount; ++band) {
        UpDataEQ_G(band);
        UpDataEQ_Q(band);
        UpDataEQ_F(band);
    }
    showCrossover(CH);
}

void MainWindow::showMasterLevel(int volume)
{
    ui->lineEdit_Main_Vol->setText(AllData::gainText60(volume));
    ui->lineEdit_Main_Vol->SetValue(volume, 0);
}

// Returns whether there was a mute to lift, so that callers send a mute frame just when the state
// changed. It sends nothing itself.
bool MainWindow::unmuteMaster()
{
    uint8_t &mute = channelData[MasterChannel].mute;
    if (mute == 0)
        return false;
    mute = 0;
    showMasterMute();
    return true;
}

void MainWindow::sendMasterLevel()
{
    // The level goes out in tenths: a stored 45 is sent as 450.
    SenderData(0, Protocol::NoReply, Command::Channel, ChannelField::Level, MasterChannel, masterVolume() * 10);
}

void MainWindow::sendMasterMute()
{
    // Bits 5-0 stay 0: the master has no speaker position.
    SenderData(0, Protocol::NoReply, Command::Channel, ChannelField::Mute, MasterChannel,
               channelData[MasterChannel].mute != 0 ? 1 << MuteShift : 0);
}

void MainWindow::on_verticalSlider_Vol_valueChanged(int value)
{
    // A setValue made by a refresh arrives here too and must neither unmute nor send.
    if (!sendEnabled)
        return;
    if (unmuteMaster())
        sendMasterMute();
    masterVolume() = value;
    {
        SendingPaused paused(*this);
        showMasterLevel(value);
    }
    sendMasterLevel();
}

void MainWindow::onMousePressValue()
{
    masterFaderPressed = true;
}

void MainWindow::onMouseReleaseValue(int Value)
{
    // Dropped before the wait, so code that runs meanwhile already sees the fader as released.
    masterFaderPressed = false;
    AllData::waitMs(200);
    // Written last, after whatever the wait let in: the release's own position.
    masterVolume() = Value;
    {
        SendingPaused paused(*this);
        showMasterLevel(Value);
    }
    sendMasterLevel();
}

// A level outside 0 to 66 is refused by putting the stored one back into the edit. With isUpData
// false a valid level is stored, but the fader stays and nothing is sent.
void MainWindow::onValue_Vol(int, int V, bool isUpData)
{
    if (V < 0 || V > MasterVolumeMax) {
        SendingPaused paused(*this);
        ui->lineEdit_Main_Vol->SetValue(masterVolume(), 0);
        return;
    }
    masterVolume() = V;
    if (!isUpData)
        return;
    {
        SendingPaused paused(*this);
        ui->lineEdit_Main_Vol->SetValue(V, 0);
        ui->verticalSlider_Vol->setValue(V);
    }
    // The edit has the focus, so it shows the bare number; off keeps its word.
    QString text = AllData::gainText60(V);
    // Takes off the two-character unit; at 0 the text is a word and would lose its end.
    if (V != 0)
        text.chop(2);
    ui->lineEdit_Main_Vol->setText(text);
    sendMasterLevel();
    if (unmuteMaster())
        sendMasterMute();
}

// Typed dB are cut toward zero and raised by 60: -12.7 gives -12 and so 48, while 20 is held to 6
// and gives 66.
void MainWindow::on_lineEdit_Main_Vol_editingFinished()
{
    if (!sendEnabled)
        return;
    DLineEdit *edit = ui->lineEdit_Main_Vol;
    if (!edit->hasFocus()) {
        DEBUG_POS << "焦点不存在";
        return;
    }
    bool unmuted = false;
    {
        SendingPaused paused(*this);
        // Clamped before the truncation, so no typed number can overflow it.
        const int dB = int(qBound(-60.0, TypedNumbers::valueOf(edit->text()), double(MasterVolumeMax - 60)));
        masterVolume() = dB + 60;
        // Remembered and sent after the pause, because sending is held inside it.
        unmuted = unmuteMaster();
        ui->verticalSlider_Vol->setValue(masterVolume());
        showMasterLevel(masterVolume());
        // Still paused: the edit-finished signal of this focus loss must find nothing to do.
        edit->clearFocus();
    }
    if (unmuted)
        sendMasterMute();
    sendMasterLevel();
}

void MainWindow::on_toolButton_Mute_clicked()
{
    uint8_t &mute = channelData[MasterChannel].mute;
    mute = mute != 0 ? 0 : 1;
    showMasterMute();
    sendMasterMute();
}

int MainWindow::lastShownStrip() const
{
    // An index, not a count: a model with 8 channels gives 7.
    return DeviceModel::limitsOf(modelIndex).channels - 1;
}

void MainWindow::focusStripEdit(int strip, int num)
{
    getCHnumWidObj(strip)->SetLineEditFocus(num);
}

void MainWindow::focusMasterEdit()
{
    ui->lineEdit_Main_Vol->setFocus(Qt::OtherFocusReason);
    ui->lineEdit_Main_Vol->selectAll();
}

// Moves through the strips as a ring, keeping the edit number num; for num 0 the master edit sits
// between the last strip and the first. isSwitch true goes forward. The strip is found through
// sender(), so this has to run as a slot, and an unknown sender is ignored.
void MainWindow::onSwitchFocus_CH(int num, bool isSwitch)
{
    QObject *const from = sender();
    if (from == ui->lineEdit_Main_Vol) {
        focusStripEdit(isSwitch ? 0 : lastShownStrip(), num);
        return;
    }
    int strip = 0;
    while (strip <= LastStrip && getCHnumWidObj(strip) != from)
        ++strip;
    if (strip > LastStrip)
        return;
    // A bridged second strip is passed over.
    const bool bridged = bridgeMode != 0;
    if (isSwitch) {
        if (strip == lastShownStrip() || strip == LastStrip) {
            if (num == 0)
                focusMasterEdit();
            else
                focusStripEdit(0, num);
        } else {
            // With the bridge on, strip 0 steps to 2 here, and the backward branch steps from 2 to
            // 0.
            focusStripEdit(strip == 0 && bridged ? 2 : strip + 1, num);
        }
    } else if (strip == 0) {
        if (num == 0)
            focusMasterEdit();
        else
            focusStripEdit(lastShownStrip(), num);
    } else {
        focusStripEdit(strip == 2 && bridged ? 0 : strip - 1, num);
    }
}
