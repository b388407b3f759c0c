/*
 * Exercises a simulated device from the far end of the link: frames go out through the link
 * thread, and the tests compare the payloads it delivers, or the state the simulator ends in, with
 * values worked out from a `DeviceState`. Each test starts with a new simulator serving the same
 * seeded state, which the tests only read and so use as the "before" picture. Load and block
 * requests pass through `answerTo`, which sends and then drains all input, while setting commands
 * pass through `sendAll`, which only writes. Slot reads and writes are built on `answerTo`, so
 * replies left over from an earlier command have to be drained before a slot is read.
 */
#include "commandframes.h"
#include "devicesimulator.h"
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "sceneslot.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <algorithm>
#include <iterator>
#include <memory>

using communication::CommunicationThread;
using namespace CommandFrames;

// The simulator serving a whole device state, seen through the real link thread.
class tst_DeviceSimulator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls `init` and `cleanup` around each data row as well as each plain test, so no
    // row sees the settings, scenes or counters another one changed.
    void init();
    void cleanup();
    void eachLoadRequestIsAnsweredFromTheState_data();
    void eachLoadRequestIsAnsweredFromTheState();
    void packedRepliesShareReportsWholeFrameByWholeFrame();
    void aShortenedPhaseLeavesOutItsLastCountedReplies();
    void backToBackHeartbeatsAreBothDelivered();
    void lateBlockIsAnsweredAgainAfterItsResendAndOvertaken();
    void settingCommandsChangeTheState();
    void aPositionBringsItsCrossoverAndMixerDefaults_data();
    void aPositionBringsItsCrossoverAndMixerDefaults();
    void outputPresetsPositionEveryOutputWithItsDefaults_data();
    void outputPresetsPositionEveryOutputWithItsDefaults();
    void theMasterMuteLeavesTheMasterAsItWas();
    void equaliserStateZeroPutsTheBandsToTheirDefaults_data();
    void equaliserStateZeroPutsTheBandsToTheirDefaults();
    void theLinkCopiesEachPairTheWayItsModeNames_data();
    void theLinkCopiesEachPairTheWayItsModeNames();
    void aSceneSlotReadsBackOnlyWhatItWrote_data();
    void aSceneSlotReadsBackOnlyWhatItWrote();
    void sceneBlocksHoldTheLiveStateAndEachStoredScene();
    void theEndOfALoadTakesTheSlotsItWrote_data();
    void theEndOfALoadTakesTheSlotsItWrote();

private:
    // Reads until the double holds no more input; the payloads the link delivered.
    QList<QByteArray> readAll();
    // Returns everything that arrived after the request, not only the reply that matches the key.
    // Callers that want a single answer have to pick it out.
    QList<QByteArray> answerTo(const QByteArray &key, const QByteArray &frame);
    // The 84 blocks of a slot as the device answers their reads, and written as a load writes them.
    QByteArray readSlot(int slot);
    void writeSlot(int slot, const QByteArray &bytes);

    LinkThreadDriver m_driver;
    std::unique_ptr<DeviceSimulator> m_device;
    // The seed makes the state repeatable: `seeded(7)` built again elsewhere gives the same
    // settings. Tests that need a different baseline serve a changed copy and leave this one
    // alone.
    DeviceState m_state = DeviceState::seeded(7);
};

// The simulator exists and has its state before the link is opened, so the link never runs against
// a device with nothing to serve.
void tst_DeviceSimulator::init()
{
    m_driver.reset();
    m_device = std::make_unique<DeviceSimulator>();
    m_device->serve(m_state);
    m_driver.openUsb();
}

// Closes the link first, so it is no longer open when the simulator it talks to is destroyed.
void tst_DeviceSimulator::cleanup()
{
    m_driver.close();
    m_device.reset();
}

QList<QByteArray> tst_DeviceSimulator::readAll()
{
    // The spy records only signals emitted after its construction, so it has to exist before the
    // first read tick.
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    // One round of read ticks can leave input queued, hence the loop. A reply the device is still
    // holding back does not count as pending, so this returns without waiting for it; the
    // late-block test polls instead.
    while (HidApiDouble::pendingInputs() > 0)
        m_driver.readTicks();
    QList<QByteArray> payloads;
    for (const QList<QVariant> &reply : replies)
        payloads << reply.at(0).toByteArray();
    return payloads;
}

QList<QByteArray> tst_DeviceSimulator::answerTo(const QByteArray &key, const QByteArray &frame)
{
    m_driver.request(key, frame);
    return readAll();
}

QByteArray tst_DeviceSimulator::readSlot(int slot)
{
    QByteArray bytes;
    // Blocks are numbered through all slots in one run: with 84 blocks to a slot, slot 3 starts at
    // block 3 * 84 = 252.
    for (int i = 0; i < DeviceScenes::BlocksPerSlot; ++i) {
        const QByteArray read = frame(QByteArray::fromHex("51") + DeviceScenes::address(slot * DeviceScenes::BlocksPerSlot + i));
        // Drops the command byte and the three address bytes in front of the data. If no reply
        // came, `value(0)` is an empty array and the slot merely ends up short, which
        // `SceneSlot::decode` refuses, instead of an index running out of range.
        bytes += answerTo(AllData::replyKey(0x50), read).value(0).mid(4);
    }
    return bytes;
}

void tst_DeviceSimulator::writeSlot(int slot, const QByteArray &bytes)
{
    // Expects a whole slot of bytes; with fewer, `mid` would yield short or empty data for the
    // last blocks. The replies are thrown away, but reading them after every block keeps them from
    // turning up in a later `answerTo`.
    for (int i = 0; i < DeviceScenes::BlocksPerSlot; ++i) {
        const QByteArray data = bytes.mid(i * DeviceScenes::BlockBytes, DeviceScenes::BlockBytes);
        answerTo(AllData::replyKey(0x53),
                 frame(QByteArray::fromHex("50") + DeviceScenes::address(slot * DeviceScenes::BlocksPerSlot + i) + data));
    }
}

void tst_DeviceSimulator::eachLoadRequestIsAnsweredFromTheState_data()
{
    // `counted` is the number of replies that `countsInPhase` accepts, which is smaller than the
    // number delivered: the end frame, for one, comes on top. The model check is a single reply
    // with neither counted replies nor an end.
    QTest::addColumn<int>("phase");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("counted");
    QTest::newRow("model check") << 0 << Load::ModelCheck << 0;
    QTest::newRow("channel blocks") << 1 << Load::ChannelPhase << 17;
    QTest::newRow("mixer blocks") << 2 << Load::MixPhase << 33;
    QTest::newRow("equaliser bands") << 3 << Load::EqPhase << 496;
}

void tst_DeviceSimulator::eachLoadRequestIsAnsweredFromTheState()
{
    QFETCH(int, phase);
    QFETCH(QByteArray, frame);
    QFETCH(int, counted);
    const QList<QByteArray> expected = phase == 0 ? QList<QByteArray>{m_state.modelReply()}
                                                  : m_state.phaseReplies(phase) << DeviceState::phaseEnd(phase);

    // The key names the reply the link is to wait for, and it differs by phase: 0x70 for the model
    // check, 0x20 for the equaliser bands, 0xF0 for the channel and mixer blocks. The comparison
    // covers order as well as content.
    QCOMPARE(answerTo(AllData::replyKey(phase == 3 ? 0x20 : phase == 0 ? 0x70 : 0xF0), frame), expected);

    // Counting over `expected` is enough, since the delivered payloads have just been found equal
    // to it.
    int counts = 0;
    for (const QByteArray &payload : expected)
        counts += DeviceState::countsInPhase(payload, phase) ? 1 : 0;
    QCOMPARE(counts, counted);
    // A second request here would mean that the link had re-sent the phase although it was
    // answered in full.
    QCOMPARE(m_device->loadRequests(phase), 1);
    for (const QByteArray &payload : expected) {
        // The settings come with byte 1 empty: they report no scene event.
        if (payload.at(0) == 0x42)
            QCOMPARE(quint8(payload.at(1)), quint8(0xFF));
    }
}

void tst_DeviceSimulator::packedRepliesShareReportsWholeFrameByWholeFrame()
{
    // Packing has to be switched on before the request, because the replies are already queued
    // when `request` returns.
    m_device->setPacked(true);
    m_driver.request(AllData::replyKey(0x20), Load::EqPhase);
    // Taken before `readAll` empties the queue. The 496 bands fill 99 reports of five, which
    // leaves one band to share report 100 with the end frame. The payloads must still come out one
    // by one, as they do unpacked.
    const int reports = HidApiDouble::pendingInputs();
    const QList<QByteArray> payloads = readAll();
    QCOMPARE(payloads, m_state.phaseReplies(3) << DeviceState::phaseEnd(3));
    // Five band frames of twelve bytes to a report; the end goes with the last band.
    QCOMPARE(reports, 100);
}

void tst_DeviceSimulator::aShortenedPhaseLeavesOutItsLastCountedReplies()
{
    // Phase 1 loses two counted replies, for the next request only: the second request below gets
    // the full phase again. The end frame is sent even when replies are missing.
    m_device->shortenPhase(1, 2);
    const QList<QByteArray> shortened = answerTo(AllData::replyKey(0xF0), Load::ChannelPhase);
    QList<QByteArray> expected = m_state.phaseReplies(1);
    // The last two channel blocks: the master's and channel 15's.
    expected.removeAt(48);
    // The higher index is removed first; taking out 45 first would move the entry at 48 down to
    // 47. Entries 46 and 47 stay, so what is left out is the last counted replies, not simply the
    // tail of the list.
    expected.removeAt(45);
    QCOMPARE(shortened, expected << DeviceState::phaseEnd(1));
    QCOMPARE(answerTo(AllData::replyKey(0xF0), Load::ChannelPhase), m_state.phaseReplies(1) << DeviceState::phaseEnd(1));
}

void tst_DeviceSimulator::backToBackHeartbeatsAreBothDelivered()
{
    const QList<QByteArray> first = answerTo(HeartbeatKey, Heartbeat);
    const QList<QByteArray> second = answerTo(HeartbeatKey, Heartbeat);
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    QVERIFY(first.first() != second.first());
    // `mid(4)` runs to the end of the payload, so nothing may follow the closing zero. That zero
    // is appended separately because a QByteArray made from a literal stops before its terminator.
    QCOMPARE(second.first().mid(4), QByteArray("V1.2.33") + QByteArray(1, '\0'));
    QCOMPARE(m_device->heartbeats(), 2);
}

// The link re-sends a block read the device holds back; the held answer comes after the next block's.
void tst_DeviceSimulator::lateBlockIsAnsweredAgainAfterItsResendAndOvertaken()
{
    // Every block holds the same bytes, so the answers to blocks 5 and 6 differ only in their
    // address.
    const QByteArray memory = QByteArray(DeviceScenes::MemoryBytes, '\3');
    m_device->scenes().setMemory(memory);
    // Only the first read of block 5 is held back. The re-sent read is answered at once, which is
    // why block 5 appears twice in the payloads, on either side of block 6.
    m_device->scenes().setLate(5, 30);
    const QByteArray key = AllData::replyKey(0x50);
    const QByteArray answerTo5 = QByteArray::fromHex("50000101") + memory.left(DeviceScenes::BlockBytes);
    const QByteArray answerTo6 = QByteArray::fromHex("50000102") + memory.left(DeviceScenes::BlockBytes);
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);

    m_driver.request(key, AllData::buildFrame(0x51, -1, -1, 5, 255, 255));
    m_driver.readTicks();
    QCOMPARE(replies.count(), 0);
    QCOMPARE(HidApiDouble::pendingInputs(), 0);
    // The re-send, on the 406th write tick.
    m_driver.writeTicks(406);
    // The first delivery is the answer to the re-send. One more input is still pending when block
    // 6 is requested.
    m_driver.readTicks();
    QCOMPARE(replies.count(), 1);
    QCOMPARE(HidApiDouble::pendingInputs(), 1);
    m_driver.request(key, AllData::buildFrame(0x51, -1, -1, 6, 255, 255));
    m_driver.readTicks();
    QCOMPARE(replies.count(), 2);

    // The extra parentheses keep the comma from splitting the macro's arguments. Each poll first
    // runs read ticks and then counts, because waiting alone would not make the driven link read.
    QTRY_COMPARE_WITH_TIMEOUT((m_driver.readTicks(), replies.count()), 3, 5000);
    QList<QByteArray> payloads;
    for (const QList<QVariant> &reply : replies)
        payloads << reply.at(0).toByteArray();
    QCOMPARE(payloads, (QList<QByteArray>{answerTo5, answerTo6, answerTo5}));
    // Three frames reached the device: the read of block 5, its re-send, and the read of block 6.
    // The re-send has to be byte for byte the original.
    const QList<QByteArray> frames = m_device->receivedFrames();
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(0), frames.at(1));
}

void tst_DeviceSimulator::settingCommandsChangeTheState()
{
    // 0xFF in a field leaves that setting as it is, which the unchanged mix source shows. Level
    // 125 travels as 12 and 5. In 0x43 the top two bits give mute 1 and the lower six give
    // position 3.
    for (const QByteArray &frame : {channelSetting(4, {{2, 12}, {3, 5}, {15, 0x43}}), fromHex("1602ff01"),
                                    fromHex("4405 0201"), fromHex("42ffffff02ffffffffffffff"), fromHex("10f106ff")}) {
        m_driver.send(frame);
        m_driver.writeTicks();
    }
    const DeviceState state = m_device->state();
    QCOMPARE(state.channels[4].level, 125);
    QCOMPARE(state.channels[4].mute, quint8(1));
    QCOMPARE(state.channels[4].position, quint8(3));
    QCOMPARE(state.channels[2].sync, quint8(1));
    QCOMPARE(state.channels[5].eqState, quint8(2));
    QCOMPARE(state.channels[5].eqMode, quint8(1));
    QCOMPARE(state.linkMode, 2);
    QCOMPARE(state.mainSource, 6);
    QCOMPARE(state.mixSource, m_state.mixSource);
    QCOMPARE(state.channels[4].delay, m_state.channels[4].delay);
}

namespace {

using Levels = QList<QPair<int, int>>;

// Writes each frame out before queueing the next and reads nothing, so any replies stay pending
// for a later `readAll`.
void sendAll(LinkThreadDriver &driver, const QList<QByteArray> &frames)
{
    for (const QByteArray &frame : frames) {
        driver.send(frame);
        driver.writeTicks();
    }
}

// The 16 mixer levels: the given inputs at their levels, every other input 0.
QList<int> mixOf(const Levels &levels)
{
    QList<int> mix;
    for (int input = 0; input < 16; ++input)
        mix << 0;
    // Inputs are indices from 0 to 15; anything higher would run past the list. `{{2, 100}, {10,
    // 100}}` gives 100 at indices 2 and 10 and 0 elsewhere, and an empty list gives 16 zeros.
    for (const auto &level : levels)
        mix[level.first] = level.second;
    return mix;
}

// Gives the device's array the same shape as the expected list, so the two can be compared
// directly.
QList<int> mixOf(const DeviceChannel &channel)
{
    return QList<int>(std::begin(channel.mix), std::end(channel.mix));
}

// What the link copies across a pair, and what it leaves.
QList<int> linkedFields(const DeviceChannel &channel)
{
    QList<int> fields{channel.level,   channel.hpFreq, channel.lpFreq, channel.hpSlope,
                      channel.hpType,  channel.lpSlope, channel.lpType, channel.eqMode};
    for (int band = 0; band < BandCount; ++band)
        fields << channel.bandFreq[band] << channel.bandQ[band] << channel.bandGain[band];
    return fields;
}

// The counterpart of `linkedFields`: these must stay put when a pair is copied. A field belongs in
// one list or the other, or a wrong copy of it would go unnoticed.
QList<int> ownFields(const DeviceChannel &channel)
{
    return QList<int>{channel.mute, channel.phase, channel.delay, channel.position, channel.sync, channel.eqState}
           + mixOf(channel);
}

// Everything a load reports of the two, but the scene names.
bool sameSettings(DeviceState state, const DeviceState &other)
{
    // `state` is taken by value so that its names can be overwritten here. With equal names on
    // both sides, any difference left in the replies is a difference in settings.
    std::copy(std::begin(other.sceneNames), std::end(other.sceneNames), std::begin(state.sceneNames));
    // Phase 0, the model reply, is not compared, so states that differ only there count as the
    // same.
    for (int phase : {1, 2, 3}) {
        if (state.phaseReplies(phase) != other.phaseReplies(phase))
            return false;
    }
    return true;
}

} // namespace

void tst_DeviceSimulator::aPositionBringsItsCrossoverAndMixerDefaults_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("highPass");
    QTest::addColumn<int>("lowPass");
    QTest::addColumn<Levels>("levels");
    QTest::newRow("FR-H") << 7 << 3400 << 20000 << Levels{{1, 100}, {11, 100}, {13, 100}, {15, 100}};
    QTest::newRow("C") << 21 << 70 << 20000 << Levels{{0, 50}, {1, 50}, {10, 50}, {11, 50}, {12, 50}, {13, 50}, {14, 50}, {15, 50}};
    QTest::newRow("SW") << 24 << 27 << 55 << Levels{{0, 100}, {1, 100}, {10, 100}, {11, 100}, {12, 100}, {13, 100}, {14, 100}, {15, 100}};
    QTest::newRow("RL-M") << 25 << 600 << 1900 << Levels{{2, 100}, {10, 100}, {12, 100}, {14, 100}};
    QTest::newRow("SR") << 34 << 80 << 20000 << Levels{{3, 100}, {11, 100}, {13, 100}, {15, 100}};
    QTest::newRow("OFF") << 0 << 20 << 20000 << Levels{};
}

void tst_DeviceSimulator::aPositionBringsItsCrossoverAndMixerDefaults()
{
    // Codes have to stay below 64 to fit under the mute bits: position 34 goes out as 0xC0 + 34 =
    // 0xE2.
    QFETCH(int, position);
    QFETCH(int, highPass);
    QFETCH(int, lowPass);
    QFETCH(Levels, levels);
    // The strip's position frame: mute bits both set, the code below them.
    sendAll(m_driver, {channelSetting(3, {{15, 0xC0 + position}})});
    const DeviceChannel channel = m_device->state().channels[3];
    QCOMPARE(int(channel.position), position);
    // Both mute bits set means "leave the mute alone", so a position can be sent without knowing
    // the current mute.
    QCOMPARE(int(channel.mute), int(m_state.channels[3].mute));
    QCOMPARE(int(channel.hpFreq), highPass);
    QCOMPARE(int(channel.lpFreq), lowPass);
    QCOMPARE(QList<int>({channel.hpSlope, channel.lpSlope, channel.hpType, channel.lpType}), QList<int>({2, 2, 2, 2}));
    QCOMPARE(mixOf(channel), mixOf(levels));
    QCOMPARE(channel.level, m_state.channels[3].level);
}

void tst_DeviceSimulator::outputPresetsPositionEveryOutputWithItsDefaults_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("defaults") << 2 << 1 << QList<int>{22, 23, 6, 12, 14, 17, 13, 16, 21, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("all off") << 2 << 2 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The outputs the model does not show take the position without its defaults, as in the window.
    QTest::newRow("all off, ten outputs") << 0 << 2 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void tst_DeviceSimulator::outputPresetsPositionEveryOutputWithItsDefaults()
{
    QFETCH(int, model);
    QFETCH(int, preset);
    QFETCH(QList<int>, positions);
    // `init` has already served `m_state`, so the copy with the other model has to be served again
    // before the preset is sent.
    DeviceState before = m_state;
    before.modelIndex = model;
    m_device->serve(before);
    // Twelve bytes with every field left unchanged except byte 9, which carries the preset.
    QByteArray body = QByteArray::fromHex("42") + QByteArray(11, char(0xFF));
    body[9] = char(preset);
    sendAll(m_driver, {frame(body)});
    const DeviceState state = m_device->state();
    // `MasterChannel` is the index right after the last output, so it doubles as the number of
    // outputs.
    const int outputs = model == 0 ? 10 : MasterChannel;
    for (int ch = 0; ch < MasterChannel; ++ch) {
        QCOMPARE(int(state.channels[ch].position), positions[ch]);
        // The expected values come from applying a single position command to a fresh copy. For
        // model 0, channels 10 to 15 skip that command: their position becomes 0, but crossover
        // and mixer keep their earlier values.
        DeviceState alone = m_state;
        if (ch < outputs)
            alone.apply(channelSetting(ch, {{15, 0xC0 + positions[ch]}}));
        QCOMPARE(int(state.channels[ch].hpFreq), int(alone.channels[ch].hpFreq));
        QCOMPARE(int(state.channels[ch].lpFreq), int(alone.channels[ch].lpFreq));
        QCOMPARE(mixOf(state.channels[ch]), mixOf(alone.channels[ch]));
    }
    QCOMPARE(int(state.channels[MasterChannel].position), int(m_state.channels[MasterChannel].position));
}

void tst_DeviceSimulator::theMasterMuteLeavesTheMasterAsItWas()
{
    // The window's master mute frame: mute in bits 7-6, 0 below them.
    sendAll(m_driver, {channelSetting(0xF0, {{15, 0x40}})});
    // On an output, a 0 in the position bits would mean OFF and bring that position's crossover.
    // On the master, addressed as 0xF0, only the mute may change.
    const DeviceChannel master = m_device->state().channels[MasterChannel];
    const DeviceChannel before = m_state.channels[MasterChannel];
    QCOMPARE(int(master.mute), 1);
    QCOMPARE(int(master.position), int(before.position));
    QCOMPARE(int(master.hpFreq), int(before.hpFreq));
    QCOMPARE(int(master.hpSlope), int(before.hpSlope));
}

void tst_DeviceSimulator::equaliserStateZeroPutsTheBandsToTheirDefaults_data()
{
    // The frames address channel 6, with the equaliser state in the third byte and the mode in the
    // fourth. Only a state of 0 touches the bands; 0xFF in that place does not.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("reset");
    QTest::newRow("state 0: a reset or a mode switch") << fromHex("4406 00ff") << true;
    QTest::newRow("state 2: a bypass") << fromHex("4406 02ff") << false;
    QTest::newRow("a mode alone") << fromHex("4406 ff01") << false;
}

void tst_DeviceSimulator::equaliserStateZeroPutsTheBandsToTheirDefaults()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, reset);
    sendAll(m_driver, {frame});
    const DeviceChannel channel = m_device->state().channels[6];
    const DeviceChannel expected = reset ? DeviceState().channels[6] : m_state.channels[6];
    for (int band = 0; band < BandCount; ++band) {
        QCOMPARE(channel.bandFreq[band], expected.bandFreq[band]);
        QCOMPARE(channel.bandQ[band], expected.bandQ[band]);
        QCOMPARE(channel.bandGain[band], expected.bandGain[band]);
    }
    // Band 17 is also checked against literal numbers, since the loop above would accept whatever
    // defaults `DeviceState` happened to hold.
    QCOMPARE(channel.bandFreq[17], reset ? quint16(1000) : m_state.channels[6].bandFreq[17]);
    QCOMPARE(channel.bandGain[17], reset ? quint8(120) : m_state.channels[6].bandGain[17]);
}

void tst_DeviceSimulator::theLinkCopiesEachPairTheWayItsModeNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("left to right") << 1;
    QTest::newRow("right to left") << 2;
    QTest::newRow("off") << 0;
}

void tst_DeviceSimulator::theLinkCopiesEachPairTheWayItsModeNames()
{
    QFETCH(int, mode);
    // Seven pairs; CH11 and CH12 (C-H, C-L) are none.
    const DeviceState before = DeviceState::plausible();
    m_device->serve(before);
    // Only byte 4, the link mode, is set; the 0xFF bytes leave the other settings of this frame
    // alone.
    QByteArray body = QByteArray::fromHex("42") + QByteArray(11, char(0xFF));
    body[4] = char(mode);
    sendAll(m_driver, {frame(body)});
    const DeviceState state = m_device->state();
    QCOMPARE(state.linkMode, mode);
    for (int ch = 0; ch < MasterChannel; ++ch) {
        // The receiving side is the even channel in mode 2 and the odd one in mode 1. In mode 2,
        // channel 0 takes from 0 ^ 1 = 1 while channel 1 keeps its own. Mode 0 needs its own test,
        // as the last comparison would otherwise be true for odd channels.
        const bool copiedTo = ch != 10 && ch != 11 && mode != 0 && (ch % 2 == 0) == (mode == 2);
        const int from = copiedTo ? ch ^ 1 : ch;
        QVERIFY2(linkedFields(state.channels[ch]) == linkedFields(before.channels[from]), qPrintable(QString::number(ch)));
        QVERIFY2(ownFields(state.channels[ch]) == ownFields(before.channels[ch]), qPrintable(QString::number(ch)));
    }
    // If the first pair were equal to begin with, the checks above could not tell for it whether
    // anything had been copied.
    QVERIFY(linkedFields(before.channels[0]) != linkedFields(before.channels[1]));
}

void tst_DeviceSimulator::aSceneSlotReadsBackOnlyWhatItWrote_data()
{
    QTest::addColumn<quint32>("seed"); // 0: the plausible state
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("taken");
    // Seven Chinese characters take several bytes each when encoded, so this row shows that a name
    // outside ASCII comes back whole.
    QTest::newRow("a drawn state and its name") << 3u << QStringLiteral("七个汉字的名字") << "none" << true;
    QTest::newRow("the plausible state, no name") << 0u << QString() << "none" << true;
    QTest::newRow("zeros") << 3u << QStringLiteral("Rock") << "zeros" << false;
    QTest::newRow("a byte of the fill changed") << 3u << QStringLiteral("Rock") << "fill" << false;
    QTest::newRow("a byte of a level changed") << 3u << QStringLiteral("Rock") << "level" << false;
    QTest::newRow("a byte short") << 3u << QStringLiteral("Rock") << "short" << false;
}

void tst_DeviceSimulator::aSceneSlotReadsBackOnlyWhatItWrote()
{
    QFETCH(quint32, seed);
    QFETCH(QString, name);
    QFETCH(QString, damage);
    QFETCH(bool, taken);
    const DeviceState written = seed == 0 ? DeviceState::plausible() : DeviceState::seeded(seed);
    QByteArray bytes = SceneSlot::encode(written, name);
    QCOMPARE(bytes.size(), SceneSlot::Bytes);
    // The damage is done after the size check, on an otherwise valid slot. Flipping a bit with XOR
    // makes the middle byte differ whatever it held, and the last byte shows that even the fill is
    // checked.
    if (damage == "zeros")
        bytes.fill('\0');
    else if (damage == "fill")
        bytes[SceneSlot::Bytes - 1] = 1;
    else if (damage == "level")
        bytes[SceneSlot::Bytes / 2] = char(bytes.at(SceneSlot::Bytes / 2) ^ 0x80);
    else if (damage == "short")
        bytes.chop(1);
    DeviceState read;
    // A name none of the rows uses, so it shows both that a good slot overwrites the name, even
    // with an empty one, and that a refused slot leaves it alone.
    QString readName = QStringLiteral("before");

    QCOMPARE(SceneSlot::decode(bytes, read, readName), taken);

    // A refused slot must not leave half-read settings behind: `read` still has to match a newly
    // constructed state.
    QCOMPARE(sameSettings(read, taken ? written : DeviceState()), true);
    QCOMPARE(readName, taken ? name : QStringLiteral("before"));
    // The model text is not restored from a slot, not even from one that is accepted.
    QCOMPARE(read.modelText, DeviceState().modelText);
}

void tst_DeviceSimulator::sceneBlocksHoldTheLiveStateAndEachStoredScene()
{
    QVERIFY(sameSettings(m_state, DeviceState::seeded(7)));
    // Changes channel 0 and then stores the live state as scene 2. The store's replies are drained
    // next, because `readSlot` takes the first payload it receives and would mistake progress for
    // a block.
    sendAll(m_driver, {channelSetting(0, {{2, 12}, {3, 5}}), fromHex("5a13")});
    // The store's progress.
    QCOMPARE(readAll().size(), 4);
    const DeviceState live = m_device->state();
    QCOMPARE(live.channels[0].level, 125);
    DeviceState read;
    QString name;

    // Slot 0 the live settings, slot n + 1 scene n with its name: 2 was stored, 0 was not.
    QVERIFY(SceneSlot::decode(readSlot(0), read, name));
    QVERIFY(sameSettings(read, live));
    QCOMPARE(name, QString());
    QVERIFY(SceneSlot::decode(readSlot(3), read, name));
    QVERIFY(sameSettings(read, live));
    QCOMPARE(name, m_state.sceneNames[2]);
    // Scene 0 has not been stored since the state was served, so it still holds the settings from
    // before the level became 125.
    QVERIFY(SceneSlot::decode(readSlot(1), read, name));
    QVERIFY(sameSettings(read, m_state));
    QCOMPARE(name, m_state.sceneNames[0]);

    // A recall brings scene 0 back as the live settings, and slot 0 follows.
    sendAll(m_driver, {fromHex("5a00")});
    QVERIFY(sameSettings(m_device->state(), m_state));
    QVERIFY(SceneSlot::decode(readSlot(0), read, name));
    QVERIFY(sameSettings(read, m_state));
}

void tst_DeviceSimulator::theEndOfALoadTakesTheSlotsItWrote_data()
{
    // `end` is the byte after 0x90. Both slots are written in every row, so the rows differ only
    // in which of them the device takes over.
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("liveTaken");
    QTest::addColumn<bool>("sceneTaken");
    QTest::newRow("single-scene end: slot 0") << 4 << false << true << false;
    QTest::newRow("all-scenes end: every slot") << 2 << false << true << true;
    QTest::newRow("a begin: none") << 1 << false << false << false;
    QTest::newRow("blocks of another layout: none") << 2 << true << false << false;
}

void tst_DeviceSimulator::theEndOfALoadTakesTheSlotsItWrote()
{
    QFETCH(int, end);
    QFETCH(bool, foreign);
    QFETCH(bool, liveTaken);
    QFETCH(bool, sceneTaken);
    // A seed other than the served state's, so that settings taken from the slots can be told from
    // settings left alone.
    const DeviceState file = DeviceState::seeded(9);
    // A slot filled with one letter has the right length but does not decode, so even the
    // all-scenes end changes no state. Its bytes are still stored and read back.
    const QByteArray live = foreign ? QByteArray(SceneSlot::Bytes, 'x') : SceneSlot::encode(file, QString());
    const QByteArray scene = foreign ? QByteArray(SceneSlot::Bytes, 'y') : SceneSlot::encode(file, QStringLiteral("Jazz"));
    writeSlot(0, live);
    writeSlot(1, scene);

    sendAll(m_driver, {frame(QByteArray::fromHex("90") + char(end))});

    const DeviceState state = m_device->state();
    QVERIFY(sameSettings(state, liveTaken ? file : m_state));
    // Slot 1 belongs to scene 0, since slot 0 is the live state.
    QVERIFY(sameSettings(m_device->scenes().stored(0), sceneTaken ? file : m_state));
    QCOMPARE(state.sceneNames[0], sceneTaken ? QStringLiteral("Jazz") : m_state.sceneNames[0]);
    // Slot 2 was not written, so scene 1 keeps its name even when the end covers every slot.
    QCOMPARE(state.sceneNames[1], m_state.sceneNames[1]);
    // Kept as they came until their state changes.
    QVERIFY(readSlot(0) == live);
    // Holds in every row, including those where the state was not taken: reading a slot returns
    // the bytes last written to it.
    QVERIFY(readSlot(1) == scene);
}

// The class with `Q_OBJECT` is defined in a .cpp file, so the moc output has to be included after
// it for its meta-object code to be built.
MIROVA_TEST_MAIN(QCoreApplication, tst_DeviceSimulator)
#include "tst_devicesimulator.moc"
