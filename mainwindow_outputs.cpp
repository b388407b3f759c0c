/*
 * Fills outputs with defaults for their position and handles the main window's controls for
 * linking, bridging, work mode, delay unit and input sources. A channel's position code selects
 * its mixer levels and crossover limits from fixed tables; the result goes into channelData, then
 * to the equaliser view and the channel strips. Bulk refills run under SendingPaused, so the
 * refresh sends no frames, and one device setting follows after the pause has ended. Where the
 * frame builder reads a mode itself, that member has to change before the setting is sent.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/channelwindows.h"
#include "SHOW/linkwindows.h"
#include "SHOW/tipdialog.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"
#include "share/protocol.h"

#include <algorithm>
#include <iterator>

namespace {

// Serves as slope and as type, for the high-pass and the low-pass side alike.
constexpr int DefaultFilterIndex = 2;
// The frame builder takes bridgeMode and workMode itself.
constexpr int FromModel = 255;

constexpr char RemindIcon[] = ":/prefix/image/remind.png";
constexpr char WarnIcon[] = ":/prefix/image/warn.png";
constexpr char SameSourceStyle[] = "QComboBox {color: rgb(220, 0, 0);}";

// The values index mixerLevels, so a new group needs its row at the same place in that table.
enum MixerGroup { NoGroup, Left1, Right1, Left2, Right2, Centre, Subwoofer };

struct MixerLevels
{
    // Columns of a channel's mix row. The highest is 15, so ChannelRecord::mix needs at least 16
    // entries.
    QVector<int> inputs;
    // Shared by the listed inputs: 50 for Centre, which mixes both sides, and 100 for the other
    // groups that have inputs.
    int level;
};

// By MixerGroup.
const MixerLevels mixerLevels[] = {
    {{}, 0},
    {{0, 10, 12, 14}, 100},
    {{1, 11, 13, 15}, 100},
    {{2, 10, 12, 14}, 100},
    {{3, 11, 13, 15}, 100},
    {{0, 1, 10, 11, 12, 13, 14, 15}, 50},
    {{0, 1, 10, 11, 12, 13, 14, 15}, 100},
};

// Position 21, for example, gives 70 to 20000 and Centre, so inputs 0, 1 and 10 to 15 get level
// 50. The table is sized by LastPosition: a code added without an entry would still compile and
// read as zeros with NoGroup.
struct PositionDefaults
{
    int highPass;
    int lowPass;
    MixerGroup group;
};

// By position code.
const PositionDefaults positionDefaults[Protocol::LastPosition + 1] = {
    {20, 20000, NoGroup},  {3400, 20000, Left1},  {600, 1900, Left1},    {70, 320, Left1},
    {600, 20000, Left1},   {70, 1900, Left1},     {70, 20000, Left1},    {3400, 20000, Right1},
    {600, 1900, Right1},   {70, 320, Right1},     {600, 20000, Right1},  {70, 1900, Right1},
    {70, 20000, Right1},   {3400, 20000, Left2},  {70, 320, Left2},      {80, 20000, Left2},
    {3400, 20000, Right2}, {70, 320, Right2},     {80, 20000, Right2},   {3400, 20000, Centre},
    {70, 320, Centre},     {70, 20000, Centre},   {27, 55, Left1},       {27, 55, Right1},
    {27, 55, Subwoofer},   {600, 1900, Left2},    {600, 1900, Right2},   {3400, 20000, Left2},
    {600, 1900, Left2},    {70, 320, Left2},      {80, 20000, Left2},    {3400, 20000, Right2},
    {600, 1900, Right2},   {70, 320, Right2},     {80, 20000, Right2},
};

// The source codes of the combos' items; the last item is the mix combo's only.
constexpr int SourceCodes[] = {5, 4, 2, 6, 8, 254};
// A lookup limited to this many items never matches the mix combo's last code, 254.
constexpr int MainSourceItems = 5;
constexpr int OpticalCode = 6;
constexpr int CoaxialCode = 8;
// Places of codes 6 and 8 in SourceCodes; reordering that table means changing these as well.
constexpr int OpticalItem = 3;
constexpr int CoaxialItem = 4;
constexpr int MixOffItem = 5;

struct ResetTexts
{
    const char *title;
    const char *text;
    const char *clear;
    const char *defaults;
    const char *cancel;
};

// Sized by LanguageCount, so a language added without its entry would compile and leave null text
// pointers.
const ResetTexts resetTexts[LanguageCount] = {
    {"重置输出", "输出配置清空或恢复默认", "清空", "默认", "取消"},
    {"重置輸出", "輸出配置清空或恢復默認", "清空", "默認", "取消"},
    {"Output Reset", "The output configuration is \ncleared or restored to the default", "Clear", "Default",
     "cancel"},
};

struct OutputMessages
{
    const char *noPair;
    const char *bridgeWarning;
};

const OutputMessages outputMessages[LanguageCount] = {
    {"没有可以联调的通道!", "立体声模式下请不要桥接连接机器,否则机器可能出现工作不正常!"},
    {"沒有可以聯調的通道!", "立體聲模式下請不要橋接連接機器,否則機器可能出現工作不正常!"},
    {"No Link L/R Output!",
     "Please do not bridge the connected machine in stereo mode, otherwise the machine may not work properly!"},
};

// Keeps loops over the strips within OutputCount even when channelCount is larger.
int shownOutputs()
{
    return qMin(channelCount, Protocol::OutputCount);
}

// The item of a source code among the first `items` items; -1 when none shows it.
int sourceItem(int code, int items)
{
    // The limit shortens the search: code 6 among 5 items gives 3, code 254 among 5 items gives
    // -1. It must not exceed the table's length.
    const int *end = SourceCodes + items;
    const int *found = std::find(SourceCodes, end, code);
    return found == end ? -1 : int(found - SourceCodes);
}

} // namespace

// Rebuilds the whole mix row from the channel's position. Levels the user had set are lost,
// because the row is zeroed before the group's inputs are written.
void MainWindow::initRemix(int ch)
{
    if (!Protocol::isOutput(ch)) {
        DEBUG_POS << "MainWindow::initRemix Error:" << ch;
        return;
    }
    ChannelRecord &record = channelData[ch];
    std::fill(std::begin(record.mix), std::end(record.mix), uint8_t(0));
    // An unknown position has no table entry; the row then stays at zero.
    if (record.position > Protocol::LastPosition)
        return;
    const MixerLevels &levels = mixerLevels[positionDefaults[record.position].group];
    for (int input : levels.inputs)
        record.mix[input] = uint8_t(levels.level);
}

// Takes the filter limits from the position table. An unknown position leaves the filters as they
// were, but the view is still given the curve.
void MainWindow::initCrossover(int ch)
{
    if (!Protocol::isOutput(ch)) {
        DEBUG_POS << "MainWindow::initCrossover Error:" << ch;
        return;
    }
    CurveBlock &curve = channelData[ch].curve;
    const int position = channelData[ch].position;
    if (position <= Protocol::LastPosition) {
        curve.hpFreq = positionDefaults[position].highPass;
        curve.lpFreq = positionDefaults[position].lowPass;
        curve.hpSlope = curve.lpSlope = curve.hpType = curve.lpType = DefaultFilterIndex;
    }
    ui->widget_EQ_View->upCHData(&curve, BandCount, ch);
}

// Refills only the given output, yet refreshes the strips of all shown ones. The caller sets the
// position first, since both steps read it.
void MainWindow::onOutPut(int TCH)
{
    SendingPaused paused(*this);
    initRemix(TCH);
    initCrossover(TCH);
    for (int i = 0; i < shownOutputs(); ++i)
        initCH(i);
    showCrossover(currentCH);
}

// Does the same for the shown outputs, each from its own position.
void MainWindow::onOutPut()
{
    SendingPaused paused(*this);
    for (int i = 0; i < shownOutputs(); ++i) {
        initRemix(i);
        initCrossover(i);
        initCH(i);
    }
    showCrossover(currentCH);
}

// CTL tells the strip which of its controls to refresh from channelData; showReply passes 1 for
// the mute button.
void MainWindow::onLinkData(int CTL, int CH)
{
    if (!Protocol::isOutput(CH)) {
        DEBUG_POS << "MainWindow::onLinkData Error:" << CH;
        return;
    }
    getCHnumWidObj(CH)->upDataCH(CTL);
}

// Nothing is connected to it and it does nothing.
void MainWindow::onSelectChang(int)
{
}

// Asks for no reply, so nothing here learns whether the device took the value. While sending is
// paused the setting is dropped, not queued.
void MainWindow::sendDeviceSetting(int subCommand, int value)
{
    SenderData(0, Protocol::NoReply, Command::DeviceSetting, subCommand, -1, value);
}

// Leaves the values copied by copyLinkedPairs in place; only the coupling ends.
void MainWindow::switchLinkOff()
{
    linkMode = 0;
    StyleSheet::set(ui->toolButton_Link, QString());
    sendDeviceSetting(SettingField::LinkMode, 0);
    init(currentCH);
}

void MainWindow::on_toolButton_ReOutPut_clicked()
{
    tipDialog->setTip(3, QString::fromLatin1(RemindIcon), currentText(resetTexts, &ResetTexts::title),
                      currentText(resetTexts, &ResetTexts::text), currentText(resetTexts, &ResetTexts::clear),
                      currentText(resetTexts, &ResetTexts::defaults), currentText(resetTexts, &ResetTexts::cancel));
    const int answer = tipDialog->exec();
    if (answer == 0 || answer == 1) {
        // Answer 0 puts every output at position 0. Answer 1 takes the default positions, with 0
        // for outputs beyond that table, which keeps the index within it.
        for (int ch = 0; ch < Protocol::OutputCount; ++ch)
            channelData[ch].position = uint8_t(answer == 0 || ch >= DefaultPositionCount ? 0 : DefaultPositions[ch]);
        onOutPut();
        // Sent after onOutPut has returned, because its pause would have swallowed the frame.
        sendDeviceSetting(SettingField::OutputPreset, answer == 0 ? OutputPreset::Cleared : OutputPreset::Default);
    }
    if (linkMode != 0)
        switchLinkOff();
}

// Makes the two channels of each stereo pair equal in level, curve and equaliser mode; position,
// mix and mute stay their own. Returns false when no shown pair qualifies, which the caller takes
// as a failed link.
bool MainWindow::copyLinkedPairs()
{
    bool copied = false;
    // Pairs are 0 and 1, 2 and 3, and so on; with an odd number of shown outputs the last one has
    // no partner and is left out.
    for (int i = 0; i + 1 < shownOutputs(); i += 2) {
        if (!AllData::isStereoPair(i, i + 1))
            continue;
        // Mode 1 copies the even channel onto the odd one, for example 2 onto 3; another mode
        // copies 3 onto 2.
        const int from = linkMode == 1 ? i : i + 1;
        const int to = linkMode == 1 ? i + 1 : i;
        channelData[to].level = channelData[from].level;
        channelData[to].curve = channelData[from].curve;
        channelData[to].eqMode = channelData[from].eqMode;
        // init refreshes the view's copies of the current pair only.
        ui->widget_EQ_View->setCHData(&channelData[to].curve, to);
        copied = true;
    }
    return copied;
}

// A click while linked unlinks without asking. Otherwise linkMode must hold the chosen direction
// by the time the dialog returns 1, since copyLinkedPairs reads it and nothing here sets it.
void MainWindow::on_toolButton_Link_clicked()
{
    if (linkMode != 0) {
        switchLinkOff();
        return;
    }
    linkWindows->setTextUI();
    if (linkWindows->exec() != 1) {
        init(currentCH);
        return;
    }
    StyleSheet::set(ui->toolButton_Link, activeButtonStyle());
    if (copyLinkedPairs()) {
        // The device hears of the link only once a pair has been copied; without one, the button
        // and linkMode are put back below.
        sendDeviceSetting(SettingField::LinkMode, linkMode);
        init(currentCH);
        return;
    }
    tipDialog->setTip(1, QString::fromLatin1(RemindIcon), textPrompt, currentText(outputMessages, &OutputMessages::noPair),
                      textOK, QString(), QString());
    tipDialog->exec();
    StyleSheet::set(ui->toolButton_Link, QString());
    linkMode = 0;
}

// Bridging starts at once, while going back to stereo first needs the warning to be confirmed with
// answer 0; otherwise the bridge stays.
void MainWindow::on_toolButton_Bridge_clicked()
{
    if (bridgeMode == 0) {
        bridgeMode = 1;
        ui->toolButton_Bridge->setText(textBridging);
        ui->widget_CH2->SetBridge(true);
        // FromModel makes the frame carry bridgeMode, so the member is changed before this call.
        sendDeviceSetting(SettingField::BridgeMode, FromModel);
        return;
    }
    tipDialog->setTip(1, QString::fromLatin1(WarnIcon), textWarning,
                      currentText(outputMessages, &OutputMessages::bridgeWarning), textOK, QString(), QString());
    if (tipDialog->exec() != 0)
        return;
    bridgeMode = 0;
    ui->toolButton_Bridge->setText(textStereo);
    ui->widget_CH2->SetBridge(false);
    sendDeviceSetting(SettingField::BridgeMode, FromModel);
}

// Flips between 0 and 1 before sending, because the frame takes workMode from the member.
void MainWindow::on_toolButton_Mode_clicked()
{
    workMode = workMode != 0 ? 0 : 1;
    ui->toolButton_Mode->setText(workMode == 0 ? textAmpProcessor : textProcessor);
    sendDeviceSetting(SettingField::WorkMode, FromModel);
}

void MainWindow::on_comboBox_DelayT_currentIndexChanged(int index)
{
    delayUnit = index;
    // Hidden strips too: a model with more channels shows them later.
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        getCHnumWidObj(ch)->setDelayUnit();
}

// An index outside the five items, such as Qt's -1 for no selection, keeps the previous source.
void MainWindow::on_comboBox_Main_Sound_currentIndexChanged(int index)
{
    if (index >= 0 && index < MainSourceItems)
        mainSource = SourceCodes[index];
    // The combo already stands on this item after a user's choice, so setting it again does not
    // fire this slot a second time.
    setMain_Sound(mainSource);
    SenderData(0, Protocol::NoReply, Command::Routing, RoutingField::Sources, -1, SourceChoice::Main);
}

void MainWindow::on_comboBox_Mix_Sound_currentIndexChanged(int index)
{
    if (index >= 0 && index < int(std::size(SourceCodes)))
        mixSource = SourceCodes[index];
    setMix_Sound(mixSource);
    SenderData(0, Protocol::NoReply, Command::Routing, RoutingField::Sources, -1, SourceChoice::Mix);
}

// Also called for sources reported by the device. Moving the combo then runs its slot, so
// showReply and finishLoad pause sending to avoid echoing the value back.
void MainWindow::setMain_Sound(int num)
{
    DComboBox *mix = ui->comboBox_Mix_Sound;
    const int item = sourceItem(num, MainSourceItems);
    StyleSheet::set(mix, item >= 0 && mixSource == num ? QString::fromLatin1(SameSourceStyle) : QString());
    // Lifts the block left by the previous source before a new one is set. With main code 6, item
    // 4 of the mix combo is then disabled; with code 8, item 3.
    for (int entry = 0; entry < mix->count(); ++entry)
        mix->SetDisable(entry, false);
    if (item < 0)
        return;
    ui->comboBox_Main_Sound->setCurrentIndex(item);
    // Optical and coaxial share one input: never both at once.
    if (num == OpticalCode)
        mix->SetDisable(CoaxialItem, true);
    if (num == CoaxialCode)
        mix->SetDisable(OpticalItem, true);
}

// Mirrors setMain_Sound with the combos swapped, except that the red style for equal sources stays
// on the mix combo.
void MainWindow::setMix_Sound(int num)
{
    DComboBox *mix = ui->comboBox_Mix_Sound;
    DComboBox *main = ui->comboBox_Main_Sound;
    const bool mixOff = num == SourceCodes[MixOffItem];
    const int item = sourceItem(num, MainSourceItems);
    const bool same = !mixOff && item >= 0 && mainSource == num;
    StyleSheet::set(mix, same ? QString::fromLatin1(SameSourceStyle) : QString());
    for (int entry = 0; entry < main->count(); ++entry)
        main->SetDisable(entry, false);
    // Code 254 takes no input, so the main combo keeps all its items enabled.
    if (mixOff) {
        mix->setCurrentIndex(MixOffItem);
        return;
    }
    if (item < 0)
        return;
    mix->setCurrentIndex(item);
    if (num == OpticalCode)
        main->SetDisable(CoaxialItem, true);
    if (num == CoaxialCode)
        main->SetDisable(OpticalItem, true);
}
