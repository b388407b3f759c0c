#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/languagetexts.h"
#include "SHOW/scenewindows.h"
#include "SHOW/waitdialog.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/payload.h"
#include "share/protocol.h"

#include <QTextCodec>
#include <QTimer>
#include <QVector>

namespace {

constexpr char ErrorIcon[] = ":/prefix/image/error.png";
constexpr char MutedStyle[] =
    "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(243, 73, 73, 255),stop: 0.25 "
    "rgba(226, 63, 63, 255), stop: 0.5 rgba(213, 56, 56, 255), stop: 0.75 rgba(196, 46, 46, 255), stop: 1 "
    "rgba(179, 36, 36, 255));";

struct ReplyTexts
{
    const char *modelMismatch;
};
const ReplyTexts replyTexts[LanguageCount] = {{"机型不匹配!"}, {"機型不匹配!"}, {"Model mismatch!"}};

// Where the bytes of the two mixer groups go in `mix`, in payload order.
constexpr int HighInputs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int OtherInputs[] = {12, 13, 14, 15, 10, 11};

// How each load phase ends: its status bytes, what it counts, how often it is asked again.
struct PhaseEnd
{
    int status;
    int MainWindow::*expected;
    int lastRepeat;
    const char *incomplete;
};

// A channel byte that names a record, or Unchanged for none where the reply allows it.
bool knownChannel(int channel, bool noneAllowed)
{
    return isRecord(channel) || (noneAllowed && channel == Unchanged) || Payload::refuse(channel);
}

// The device's texts end at their first zero byte.
QString deviceText(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

// Scene names travel in GBK, as the name command writes them.
QString gbkText(const QByteArray &bytes)
{
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    if (!gbk) {
        DEBUG_POS << "GBK codec missing, scene name read as UTF-8";
        return QString::fromUtf8(bytes);
    }
    return gbk->toUnicode(bytes);
}

// The number written with the digits of `high` followed by those of `low`.
int joinedDigits(int high, int low)
{
    int shift = 10;
    while (shift <= low)
        shift *= 10;
    return high * shift + low;
}

void storeUnlessUnchanged(uint8_t &field, const Payload &reply, int index)
{
    if (reply.isSet(index))
        field = uint8_t(reply.byte(index));
}

// The bands a band reply carries, by its selector byte.
QVector<int> bandsOf(int selector)
{
    if (selector < BandCount)
        return {selector};
    if (selector == BandSelector::LastBand)
        return {BandCount - 1};
    if (selector == BandSelector::AllBands) {
        QVector<int> all(BandCount);
        for (int band = 0; band < BandCount; ++band)
            all[band] = band;
        return all;
    }
    const int pair =
        selector >= BandSelector::FirstPair && selector <= BandSelector::LastPair ? selector - BandSelector::FirstPair : 0;
    return {2 * pair, 2 * pair + 1};
}

// A mixer group reply that names a record (or all, or none) and holds every byte it needs.
bool mixGroupFits(const Payload &reply)
{
    if (!reply.holds(ReplyLength::MixGroupHead))
        return false;
    const int channel = reply.byte(2);
    if (channel != AllChannels && !knownChannel(channel, true))
        return false;
    if (reply.byte(1) == RoutingGroup::FirstInputs)
        return reply.holds(ReplyLength::FirstMixGroup);
    return reply.holds(ReplyLength::MixGroupHead
                       + ReplyLength::OtherMixGroup * (channel == AllChannels ? channelCount : 1));
}

void storeMixLevels(ChannelRecord &record, const Payload &reply, int first, const int *inputs, int count)
{
    for (int i = 0; i < count; ++i)
        storeUnlessUnchanged(record.mix[inputs[i]], reply, first + i);
}

void storeMixGroup(const Payload &reply)
{
    const bool high = reply.byte(1) == RoutingGroup::FirstInputs;
    const int *inputs = high ? HighInputs : OtherInputs;
    const int count = high ? int(std::size(HighInputs)) : ReplyLength::OtherMixGroup;
    const int channel = reply.byte(2);
    if (channel == Unchanged)
        return;
    if (channel != AllChannels) {
        storeMixLevels(channelData[channel], reply, 3, inputs, count);
        return;
    }
    // The first group holds one set for all; the other one set per record, in channel order.
    for (int ch = 0; ch < channelCount && ch < ChannelRecordCount; ++ch)
        storeMixLevels(channelData[ch], reply, high ? 3 : 3 + ReplyLength::OtherMixGroup * ch, inputs, count);
}

} // namespace

void MainWindow::CommunicationData(const QByteArray &buf)
{
    // Waits inside the handlers decode further replies before this one is done.
    const QByteArray reply = buf;
    if (!Payload(reply).holds(1))
        return;
    if (Payload(reply).id() == Reply::Heartbeat) {
        heartbeatReply(reply);
        return;
    }
    DEBUG_POS << "MUC 上传的数据(已解析):" << reply.toHex(' ');
    dispatchReply(reply);
}

void MainWindow::dispatchReply(const QByteArray &buf)
{
    switch (Payload(buf).id()) {
    case Reply::ChannelBlock:
    case Reply::ChannelReport:
        channelBlockReply(buf);
        break;
    case Reply::MixBlock:
    case Reply::MixBlockAlso:
        mixBlockReply(buf);
        break;
    case Reply::Sync:
        syncReply(buf);
        break;
    case Reply::Bands:
        bandReply(buf);
        break;
    case Reply::Firmware:
        firmwareReply(buf);
        break;
    case Reply::Settings:
        settingsReply(buf);
        break;
    case Reply::EqState:
        eqStateReply(buf);
        break;
    case Reply::SceneName:
        sceneNameReply(buf);
        break;
    case Reply::ResetDone:
        resetDoneReply(buf);
        break;
    case Reply::Progress:
        progressReply(buf);
        break;
    case Reply::SceneBlock:
        if (saveTransferRunning)
            sceneBlockReply(buf);
        break;
    case Reply::SceneBlockWritten:
        if (loadTransferRunning)
            sceneBlockWrittenReply(buf);
        break;
    case Reply::ModelCheck:
        modelCheckReply(buf);
        break;
    case Reply::PhaseEnd:
        loadPhaseEndReply(buf);
        break;
    default:
        break;
    }
}

void MainWindow::heartbeatReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (reply.holds(ReplyLength::Heartbeat))
        deviceVersion = deviceText(buf.mid(4));
}

void MainWindow::modelCheckReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::ModelCheck))
        return;
    if (reply.byte(1) == modelIndex) {
        deviceModelText = deviceText(buf.mid(5));
        AllData::waitMs(200);
        requestLoadPhase(1);
        return;
    }
    emit ThreadClose();
    hideWaitAndTip();
    dropInterruptedWork();
    showFailure(QString::fromLatin1(ErrorIcon), currentText(replyTexts, &ReplyTexts::modelMismatch));
}

void MainWindow::loadPhaseEndReply(const QByteArray &buf)
{
    const Payload reply(buf);
    static const PhaseEnd phaseEnds[] = {
        {PhaseEndStatus::ChannelBlocks, &MainWindow::expectedChannelReplies, 5, "接收 通道 数据不完整，重新获取"},
        {PhaseEndStatus::MixBlocks, &MainWindow::expectedMixReplies, 5, "接收 混音 数据不完整，重新获取"},
        {PhaseEndStatus::Bands, &MainWindow::expectedEqReplies, 2, "接收 均衡 数据不完整，重新获取"},
    };
    if (!reply.holds(ReplyLength::PhaseEnd))
        return;
    const int phase = reply.byte(1);
    if (phase < 1 || phase > int(std::size(phaseEnds)) || reply.word(2) != phaseEnds[phase - 1].status)
        return;
    const PhaseEnd &end = phaseEnds[phase - 1];
    if (this->*end.expected != 0 && reRequestCount <= end.lastRepeat) {
        DEBUG_POS << end.incomplete << reRequestCount;
        ++reRequestCount;
        AllData::waitMs(100);
        requestLoadPhase(phase);
        return;
    }
    reRequestCount = 0;
    if (phase == LoadPhase::Bands) {
        finishLoad();
        return;
    }
    // The bar catches up with the finished phase before the next limit is set.
    const int reached = phase == LoadPhase::ChannelBlocks ? 10 : 20;
    if (progressValue <= reached) {
        progressTimer->start(10);
        AllData::waitMs(100);
        progressValue = reached;
        progressLimit = phase == LoadPhase::ChannelBlocks ? 20 : 99;
    }
    progressTimer->start(100);
    requestLoadPhase(phase + 1);
}

void MainWindow::finishLoad()
{
    SendingPaused paused(*this);
    setMain_Sound(mainSource);
    setMix_Sound(mixSource);
    for (int ch = 0; ch < channelCount && ch < ChannelRecordCount; ++ch)
        ui->widget_EQ_View->upCHData(&channelData[ch].curve, BandCount, ch);
    init(currentCH);
    progressTimer->start(10);
    AllData::waitMs(500);
    if (waitDialog->isVisible()) {
        progressValue = 100;
        progressLimit = 100;
    }
    AllData::waitMs(200);
    hideWaitAndTip();
    setEnabled(true);
    showConnectionState(true);
    SetScene(currentScene);
    heartbeatTimer->start(2000);
}

void MainWindow::resetDoneReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::ResetDone) || reply.byte(1) != 0)
        return;
    scheduleResetReload();
}

void MainWindow::reloadAfterReset()
{
    requestLoadPhase(1);
    heartbeatTimer->stop();
    if (progressValue <= 5) {
        progressValue = 5;
        progressLimit = 10;
    }
    emit sigSetText(loadingText());
}

void MainWindow::progressReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::Progress))
        return;
    const int kind = reply.byte(1);
    const int percent = reply.byte(2);
    if ((kind != ProgressKind::Store && kind != ProgressKind::Delete) || !waitDialog->isVisible())
        return;
    emit sigSetLoad(percent);
    if (percent < 100)
        return;
    if (kind == ProgressKind::Store) {
        if (sceneWindows->isVisible())
            sceneWindows->SetMode(0);
        SetScene(currentScene);
    }
    AllData::waitMs(500);
    setEnabled(true);
    waitDialog->dialogHide();
}

void MainWindow::channelBlockReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::ChannelBlock))
        return;
    const int channel = reply.byte(1);
    const bool master = channel == MasterChannel || channel == AllChannels;
    if (!master && !isOutput(channel) && channel != Unchanged) {
        Payload::refuse(channel);
        return;
    }
    const int ch = master ? MasterChannel : channel == Unchanged ? 0 : channel;
    ChannelRecord &record = channelData[ch];
    if (expectedChannelReplies > 0)
        --expectedChannelReplies;

    if (master)
        storeMasterLevel(buf);
    else if (reply.wordSet(2))
        record.level = joinedDigits(reply.byte(2), reply.byte(3));
    if (reply.wordSet(4))
        record.delay = uint16_t(reply.word(4));
    if (reply.wordSet(6))
        record.curve.hpFreq = reply.word(6);
    if (reply.wordSet(10))
        record.curve.lpFreq = reply.word(10);
    storeUnlessUnchanged(record.curve.hpSlope, reply, 8);
    storeUnlessUnchanged(record.curve.hpType, reply, 9);
    storeUnlessUnchanged(record.curve.lpSlope, reply, 12);
    storeUnlessUnchanged(record.curve.lpType, reply, 13);
    storeUnlessUnchanged(record.phase, reply, 14);

    const int muteAndPosition = reply.byte(15);
    if (muteAndPosition == Unchanged)
        return;
    // Mute bits 2 and 3 leave the mute as it is.
    const int mute = muteAndPosition >> MuteShift;
    if (mute < 2)
        record.mute = uint8_t(mute);
    if (master)
        showMasterMute();
    else
        onLinkData(1, ch);
    const int position = muteAndPosition & KeepPosition;
    if (position <= LastPosition)
        record.position = uint8_t(position);
}

void MainWindow::storeMasterLevel(const QByteArray &buf)
{
    const Payload reply(buf);
    const int high = reply.byte(2);
    const int low = reply.byte(3);
    if (high == Unchanged)
        return;
    int &volume = channelData[MasterChannel].level;
    if (low == Unchanged) {
        volume = high;
        return;
    }
    volume = joinedDigits(high, low) / 10;
    SendingPaused paused(*this);
    // Only the device's own report moves the fader, and never under the user's hand.
    if (!masterFaderPressed && reply.byte(0) == Reply::ChannelReport) {
        ui->verticalSlider_Vol->setValue(volume);
        ui->lineEdit_Main_Vol->setText(AllData::gainText60(volume));
        ui->lineEdit_Main_Vol->SetValue(volume, 0);
    }
}

void MainWindow::showMasterMute()
{
    const bool muted = channelData[MasterChannel].mute != 0;
    ui->toolButton_Mute->setStyleSheet(muted ? QString::fromLatin1(MutedStyle) : QString());
    ui->toolButton_Mute->setIcon(
        QIcon(muted ? QStringLiteral(":/prefix/image/mute_ON.png") : QStringLiteral(":/prefix/image/mute_OFF.png")));
}

void MainWindow::mixBlockReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::MixBlock))
        return;
    const int group = reply.byte(1);
    const bool levels = group == RoutingGroup::FirstInputs || group == RoutingGroup::OtherInputs;
    if ((levels && !mixGroupFits(reply)) || (group == RoutingGroup::Sources && !reply.holds(ReplyLength::Sources)))
        return;
    if (expectedMixReplies > 0)
        --expectedMixReplies;
    if (levels) {
        storeMixGroup(reply);
    } else if (group == RoutingGroup::Sources) {
        mainSource = reply.byte(2);
        mixSource = reply.byte(3);
        SendingPaused paused(*this);
        setMain_Sound(mainSource);
        setMix_Sound(mixSource);
    }
}

void MainWindow::bandReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::BandsHead))
        return;
    const int channel = reply.byte(1);
    if (!knownChannel(channel, true))
        return;
    const QVector<int> bands = bandsOf(reply.byte(2));
    if (!reply.holds(ReplyLength::BandsHead + ReplyLength::Band * bands.size()))
        return;
    if (expectedEqReplies > 0)
        --expectedEqReplies;
    if (channel == Unchanged)
        return;
    CurveBlock &curve = channelData[channel].curve;
    for (int i = 0; i < bands.size(); ++i) {
        const int first = ReplyLength::BandsHead + ReplyLength::Band * i;
        const int band = bands.at(i);
        curve.freq[band] = reply.word(first);
        curve.qIndex[band] = AllData::deviceQToIndex(reply.word(first + 2));
        curve.gain[band] = uint8_t(reply.byte(first + 4));
    }
}

void MainWindow::syncReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::Sync))
        return;
    const int channel = reply.byte(1);
    if (knownChannel(channel, false))
        storeUnlessUnchanged(channelData[channel].sync, reply, 3);
}

void MainWindow::eqStateReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::EqState))
        return;
    const int channel = reply.byte(1);
    if (!knownChannel(channel, true) || channel == Unchanged)
        return;
    ChannelRecord &record = channelData[channel];
    if (reply.byte(2) != Unchanged) {
        // The equaliser recovery sped the link up; its last answer ends that.
        emit sigsetTime(10, 100);
        record.eqBypass = reply.byte(2);
    }
    if (reply.byte(3) != Unchanged)
        record.eqMode = reply.byte(3);
}

void MainWindow::settingsReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::Settings))
        return;
    // Both run their wait modally: the rest of the reply is stored when they return.
    const int sceneEvent = reply.byte(1);
    if (sceneEvent < SceneCount)
        onLoadMode(sceneEvent);
    else if (sceneEvent >= StoredSceneEvent && sceneEvent < StoredSceneEvent + SceneCount)
        onSaveMode(sceneEvent - StoredSceneEvent, QString());

    const std::pair<int *, int> settings[] = {{&linkMode, 4},   {&gateValue, 5},  {&dynamicBass, 6},
                                              {&workMode, 7},   {&mainSrcDec, 8}, {&bridgeMode, 11}};
    for (const auto &setting : settings) {
        if (reply.byte(setting.second) != Unchanged)
            *setting.first = reply.byte(setting.second);
    }
    if (reply.byte(9) == OutputPreset::Default) {
        for (int ch = 0; ch < DefaultPositionCount; ++ch)
            channelData[ch].position = uint8_t(DefaultPositions[ch]);
    } else if (reply.byte(9) == OutputPreset::Cleared) {
        for (ChannelRecord &record : channelData)
            record.position = 0;
    }
}

void MainWindow::sceneNameReply(const QByteArray &buf)
{
    const Payload reply(buf);
    if (!reply.holds(ReplyLength::SceneName))
        return;
    const int scene = reply.byte(1);
    if (scene == Unchanged)
        return;
    if (scene >= SceneCount) {
        Payload::refuse(scene);
        return;
    }
    // The last byte is no part of the name; zero bytes pad it.
    QByteArray name = buf.mid(2, buf.size() - 3);
    name.replace('\0', QByteArray());
    sceneNames[scene] = gbkText(name);
}
