#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/languagetexts.h"
#include "SHOW/scenewindows.h"
#include "SHOW/waitdialog.h"
#include "share/alldata.h"
#include "share/debugpos.h"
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
constexpr int OtherGroupSize = 6;

// How each load phase ends: its status bytes, what it counts, how often it is asked again.
struct PhaseEnd
{
    int status;
    int MainWindow::*expected;
    int lastRepeat;
    const char *incomplete;
};

int byteAt(const QByteArray &buf, int index)
{
    return quint8(buf.at(index));
}

// Device bytes that would index the model wrongly: the reply is skipped whole.
bool refuse(int value)
{
    DEBUG_POS << "MainWindow::CommunicationData Error:" << value;
    return false;
}

bool longEnough(const QByteArray &buf, int size)
{
    if (buf.size() >= size)
        return true;
    DEBUG_POS << "MainWindow::CommunicationData Error:" << buf.toHex(' ');
    return false;
}

bool isRecord(int channel)
{
    return channel >= 0 && channel < ChannelRecordCount;
}

// A channel byte that names a record, or Unchanged for none where the reply allows it.
bool knownChannel(int channel, bool noneAllowed)
{
    return isRecord(channel) || (noneAllowed && channel == Unchanged) || refuse(channel);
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

// A big-endian pair whose two bytes both carry a value.
bool pairSet(const QByteArray &buf, int first)
{
    return byteAt(buf, first) != Unchanged && byteAt(buf, first + 1) != Unchanged;
}

int pairAt(const QByteArray &buf, int first)
{
    return 256 * byteAt(buf, first) + byteAt(buf, first + 1);
}

void storeUnlessUnchanged(uint8_t &field, const QByteArray &buf, int index)
{
    if (byteAt(buf, index) != Unchanged)
        field = uint8_t(byteAt(buf, index));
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
bool mixGroupFits(const QByteArray &buf)
{
    if (!longEnough(buf, 3))
        return false;
    const int channel = byteAt(buf, 2);
    if (channel != AllChannels && !knownChannel(channel, true))
        return false;
    if (byteAt(buf, 1) == RoutingGroup::FirstInputs)
        return longEnough(buf, 3 + int(std::size(HighInputs)));
    return longEnough(buf, 3 + OtherGroupSize * (channel == AllChannels ? channelCount : 1));
}

void storeMixLevels(ChannelRecord &record, const QByteArray &buf, int first, const int *inputs, int count)
{
    for (int i = 0; i < count; ++i)
        storeUnlessUnchanged(record.mix[inputs[i]], buf, first + i);
}

void storeMixGroup(const QByteArray &buf)
{
    const bool high = byteAt(buf, 1) == RoutingGroup::FirstInputs;
    const int *inputs = high ? HighInputs : OtherInputs;
    const int count = high ? int(std::size(HighInputs)) : OtherGroupSize;
    const int channel = byteAt(buf, 2);
    if (channel == Unchanged)
        return;
    if (channel != AllChannels) {
        storeMixLevels(channelData[channel], buf, 3, inputs, count);
        return;
    }
    // The first group holds one set for all; the other one set per record, in channel order.
    for (int ch = 0; ch < channelCount && ch < ChannelRecordCount; ++ch)
        storeMixLevels(channelData[ch], buf, high ? 3 : 3 + OtherGroupSize * ch, inputs, count);
}

} // namespace

void MainWindow::CommunicationData(const QByteArray &buf)
{
    // Waits inside the handlers decode further replies before this one is done.
    const QByteArray reply = buf;
    if (reply.isEmpty()) {
        DEBUG_POS << "MainWindow::CommunicationData Error:" << reply.toHex(' ');
        return;
    }
    if (byteAt(reply, 0) == Reply::Heartbeat) {
        heartbeatReply(reply);
        return;
    }
    DEBUG_POS << "MUC 上传的数据(已解析):" << reply.toHex(' ');
    dispatchReply(reply);
}

void MainWindow::dispatchReply(const QByteArray &buf)
{
    switch (byteAt(buf, 0)) {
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
    if (longEnough(buf, 4))
        deviceVersion = deviceText(buf.mid(4));
}

void MainWindow::modelCheckReply(const QByteArray &buf)
{
    if (!longEnough(buf, 5))
        return;
    if (byteAt(buf, 1) == modelIndex) {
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
    static const PhaseEnd phaseEnds[] = {
        {PhaseEndStatus::ChannelBlocks, &MainWindow::expectedChannelReplies, 5, "接收 通道 数据不完整，重新获取"},
        {PhaseEndStatus::MixBlocks, &MainWindow::expectedMixReplies, 5, "接收 混音 数据不完整，重新获取"},
        {PhaseEndStatus::Bands, &MainWindow::expectedEqReplies, 2, "接收 均衡 数据不完整，重新获取"},
    };
    if (!longEnough(buf, 4))
        return;
    const int phase = byteAt(buf, 1);
    if (phase < 1 || phase > int(std::size(phaseEnds)) || pairAt(buf, 2) != phaseEnds[phase - 1].status)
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
    if (!longEnough(buf, 2) || byteAt(buf, 1) != 0)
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
    if (!longEnough(buf, 3))
        return;
    const int kind = byteAt(buf, 1);
    const int percent = byteAt(buf, 2);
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
    if (!longEnough(buf, 16))
        return;
    const int channel = byteAt(buf, 1);
    const bool master = channel == MasterChannel || channel == AllChannels;
    if (!master && !isOutput(channel) && channel != Unchanged) {
        refuse(channel);
        return;
    }
    const int ch = master ? MasterChannel : channel == Unchanged ? 0 : channel;
    ChannelRecord &record = channelData[ch];
    if (expectedChannelReplies > 0)
        --expectedChannelReplies;

    if (master)
        storeMasterLevel(buf);
    else if (pairSet(buf, 2))
        record.level = joinedDigits(byteAt(buf, 2), byteAt(buf, 3));
    if (pairSet(buf, 4))
        record.delay = uint16_t(pairAt(buf, 4));
    if (pairSet(buf, 6))
        record.curve.hpFreq = pairAt(buf, 6);
    if (pairSet(buf, 10))
        record.curve.lpFreq = pairAt(buf, 10);
    storeUnlessUnchanged(record.curve.hpSlope, buf, 8);
    storeUnlessUnchanged(record.curve.hpType, buf, 9);
    storeUnlessUnchanged(record.curve.lpSlope, buf, 12);
    storeUnlessUnchanged(record.curve.lpType, buf, 13);
    storeUnlessUnchanged(record.phase, buf, 14);

    const int muteAndPosition = byteAt(buf, 15);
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
    const int high = byteAt(buf, 2);
    const int low = byteAt(buf, 3);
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
    if (!masterFaderPressed && byteAt(buf, 0) == Reply::ChannelReport) {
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
    if (!longEnough(buf, 2))
        return;
    const int group = byteAt(buf, 1);
    const bool levels = group == RoutingGroup::FirstInputs || group == RoutingGroup::OtherInputs;
    if ((levels && !mixGroupFits(buf)) || (group == RoutingGroup::Sources && !longEnough(buf, 4)))
        return;
    if (expectedMixReplies > 0)
        --expectedMixReplies;
    if (levels) {
        storeMixGroup(buf);
    } else if (group == RoutingGroup::Sources) {
        mainSource = byteAt(buf, 2);
        mixSource = byteAt(buf, 3);
        SendingPaused paused(*this);
        setMain_Sound(mainSource);
        setMix_Sound(mixSource);
    }
}

void MainWindow::bandReply(const QByteArray &buf)
{
    if (!longEnough(buf, 3))
        return;
    const int channel = byteAt(buf, 1);
    if (!knownChannel(channel, true))
        return;
    const QVector<int> bands = bandsOf(byteAt(buf, 2));
    if (!longEnough(buf, 3 + 5 * bands.size()))
        return;
    if (expectedEqReplies > 0)
        --expectedEqReplies;
    if (channel == Unchanged)
        return;
    CurveBlock &curve = channelData[channel].curve;
    for (int i = 0; i < bands.size(); ++i) {
        const int first = 3 + 5 * i;
        const int band = bands.at(i);
        curve.freq[band] = pairAt(buf, first);
        curve.qIndex[band] = AllData::deviceQToIndex(pairAt(buf, first + 2));
        curve.gain[band] = uint8_t(byteAt(buf, first + 4));
    }
}

void MainWindow::syncReply(const QByteArray &buf)
{
    if (!longEnough(buf, 4))
        return;
    const int channel = byteAt(buf, 1);
    if (knownChannel(channel, false))
        storeUnlessUnchanged(channelData[channel].sync, buf, 3);
}

void MainWindow::eqStateReply(const QByteArray &buf)
{
    if (!longEnough(buf, 4))
        return;
    const int channel = byteAt(buf, 1);
    if (!knownChannel(channel, true) || channel == Unchanged)
        return;
    ChannelRecord &record = channelData[channel];
    if (byteAt(buf, 2) != Unchanged) {
        // The equaliser recovery sped the link up; its last answer ends that.
        emit sigsetTime(10, 100);
        record.eqBypass = byteAt(buf, 2);
    }
    if (byteAt(buf, 3) != Unchanged)
        record.eqMode = byteAt(buf, 3);
}

void MainWindow::settingsReply(const QByteArray &buf)
{
    if (!longEnough(buf, 12))
        return;
    // Both run their wait modally: the rest of the reply is stored when they return.
    const int sceneEvent = byteAt(buf, 1);
    if (sceneEvent < SceneCount)
        onLoadMode(sceneEvent);
    else if (sceneEvent >= StoredSceneEvent && sceneEvent < StoredSceneEvent + SceneCount)
        onSaveMode(sceneEvent - StoredSceneEvent, QString());

    const std::pair<int *, int> settings[] = {{&linkMode, 4},   {&gateValue, 5},  {&dynamicBass, 6},
                                              {&workMode, 7},   {&mainSrcDec, 8}, {&bridgeMode, 11}};
    for (const auto &setting : settings) {
        if (byteAt(buf, setting.second) != Unchanged)
            *setting.first = byteAt(buf, setting.second);
    }
    if (byteAt(buf, 9) == OutputPreset::Default) {
        for (int ch = 0; ch < DefaultPositionCount; ++ch)
            channelData[ch].position = uint8_t(DefaultPositions[ch]);
    } else if (byteAt(buf, 9) == OutputPreset::Cleared) {
        for (ChannelRecord &record : channelData)
            record.position = 0;
    }
}

void MainWindow::sceneNameReply(const QByteArray &buf)
{
    if (!longEnough(buf, 3))
        return;
    const int scene = byteAt(buf, 1);
    if (scene == Unchanged)
        return;
    if (scene >= SceneCount) {
        refuse(scene);
        return;
    }
    // The last byte is no part of the name; zero bytes pad it.
    QByteArray name = buf.mid(2, buf.size() - 3);
    name.replace('\0', QByteArray());
    sceneNames[scene] = gbkText(name);
}
