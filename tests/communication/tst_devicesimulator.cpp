#include "commandframes.h"
#include "devicesimulator.h"
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>

using communication::CommunicationThread;
using namespace CommandFrames;

// The simulator serving a whole device state, seen through the real link thread.
class tst_DeviceSimulator : public QObject
{
    Q_OBJECT

private slots:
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

private:
    // Reads until the double holds no more input; the payloads the link delivered.
    QList<QByteArray> readAll();
    QList<QByteArray> answerTo(const QByteArray &key, const QByteArray &frame);

    LinkThreadDriver m_driver;
    std::unique_ptr<DeviceSimulator> m_device;
    DeviceState m_state = DeviceState::seeded(7);
};

void tst_DeviceSimulator::init()
{
    m_driver.reset();
    m_device = std::make_unique<DeviceSimulator>();
    m_device->serve(m_state);
    m_driver.openUsb();
}

void tst_DeviceSimulator::cleanup()
{
    m_driver.close();
    m_device.reset();
}

QList<QByteArray> tst_DeviceSimulator::readAll()
{
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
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

void tst_DeviceSimulator::eachLoadRequestIsAnsweredFromTheState_data()
{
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

    QCOMPARE(answerTo(AllData::replyKey(phase == 3 ? 0x20 : phase == 0 ? 0x70 : 0xF0), frame), expected);

    int counts = 0;
    for (const QByteArray &payload : expected)
        counts += DeviceState::countsInPhase(payload, phase) ? 1 : 0;
    QCOMPARE(counts, counted);
    QCOMPARE(m_device->loadRequests(phase), 1);
    for (const QByteArray &payload : expected) {
        // The settings come with byte 1 empty: they report no scene event.
        if (payload.at(0) == 0x42)
            QCOMPARE(quint8(payload.at(1)), quint8(0xFF));
    }
}

void tst_DeviceSimulator::packedRepliesShareReportsWholeFrameByWholeFrame()
{
    m_device->setPacked(true);
    m_driver.request(AllData::replyKey(0x20), Load::EqPhase);
    const int reports = HidApiDouble::pendingInputs();
    const QList<QByteArray> payloads = readAll();
    QCOMPARE(payloads, m_state.phaseReplies(3) << DeviceState::phaseEnd(3));
    // Five band frames of twelve bytes to a report; the end goes with the last band.
    QCOMPARE(reports, 100);
}

void tst_DeviceSimulator::aShortenedPhaseLeavesOutItsLastCountedReplies()
{
    m_device->shortenPhase(1, 2);
    const QList<QByteArray> shortened = answerTo(AllData::replyKey(0xF0), Load::ChannelPhase);
    QList<QByteArray> expected = m_state.phaseReplies(1);
    // The last two channel blocks: the master's and channel 15's.
    expected.removeAt(48);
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
    QCOMPARE(second.first().mid(4), QByteArray("V1.2.33") + QByteArray(1, '\0'));
    QCOMPARE(m_device->heartbeats(), 2);
}

// The link re-sends a block read the device holds back; the held answer comes after the next block's.
void tst_DeviceSimulator::lateBlockIsAnsweredAgainAfterItsResendAndOvertaken()
{
    const QByteArray memory = QByteArray(DeviceScenes::MemoryBytes, '\3');
    m_device->scenes().setMemory(memory);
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
    m_driver.readTicks();
    QCOMPARE(replies.count(), 1);
    QCOMPARE(HidApiDouble::pendingInputs(), 1);
    m_driver.request(key, AllData::buildFrame(0x51, -1, -1, 6, 255, 255));
    m_driver.readTicks();
    QCOMPARE(replies.count(), 2);

    QTRY_COMPARE_WITH_TIMEOUT((m_driver.readTicks(), replies.count()), 3, 5000);
    QList<QByteArray> payloads;
    for (const QList<QVariant> &reply : replies)
        payloads << reply.at(0).toByteArray();
    QCOMPARE(payloads, (QList<QByteArray>{answerTo5, answerTo6, answerTo5}));
    const QList<QByteArray> frames = m_device->receivedFrames();
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(0), frames.at(1));
}

void tst_DeviceSimulator::settingCommandsChangeTheState()
{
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
    for (const auto &level : levels)
        mix[level.first] = level.second;
    return mix;
}

QList<int> mixOf(const DeviceChannel &channel)
{
    return QList<int>(std::begin(channel.mix), std::end(channel.mix));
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
    QFETCH(int, position);
    QFETCH(int, highPass);
    QFETCH(int, lowPass);
    QFETCH(Levels, levels);
    // The strip's position frame: mute bits both set, the code below them.
    sendAll(m_driver, {channelSetting(3, {{15, 0xC0 + position}})});
    const DeviceChannel channel = m_device->state().channels[3];
    QCOMPARE(int(channel.position), position);
    QCOMPARE(int(channel.mute), int(m_state.channels[3].mute));
    QCOMPARE(int(channel.hpFreq), highPass);
    QCOMPARE(int(channel.lpFreq), lowPass);
    QCOMPARE(QList<int>({channel.hpSlope, channel.lpSlope, channel.hpType, channel.lpType}), QList<int>({2, 2, 2, 2}));
    QCOMPARE(mixOf(channel), mixOf(levels));
    QCOMPARE(channel.level, m_state.channels[3].level);
}

void tst_DeviceSimulator::outputPresetsPositionEveryOutputWithItsDefaults_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("defaults") << 1 << QList<int>{22, 23, 6, 12, 14, 17, 13, 16, 21, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("all off") << 2 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void tst_DeviceSimulator::outputPresetsPositionEveryOutputWithItsDefaults()
{
    QFETCH(int, preset);
    QFETCH(QList<int>, positions);
    QByteArray body = QByteArray::fromHex("42") + QByteArray(11, char(0xFF));
    body[9] = char(preset);
    sendAll(m_driver, {frame(body)});
    const DeviceState state = m_device->state();
    for (int ch = 0; ch < MasterChannel; ++ch) {
        QCOMPARE(int(state.channels[ch].position), positions[ch]);
        DeviceState alone = m_state;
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
    const DeviceChannel master = m_device->state().channels[MasterChannel];
    const DeviceChannel before = m_state.channels[MasterChannel];
    QCOMPARE(int(master.mute), 1);
    QCOMPARE(int(master.position), int(before.position));
    QCOMPARE(int(master.hpFreq), int(before.hpFreq));
    QCOMPARE(int(master.hpSlope), int(before.hpSlope));
}

void tst_DeviceSimulator::equaliserStateZeroPutsTheBandsToTheirDefaults_data()
{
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
    QCOMPARE(channel.bandFreq[17], reset ? quint16(1000) : m_state.channels[6].bandFreq[17]);
    QCOMPARE(channel.bandGain[17], reset ? quint8(120) : m_state.channels[6].bandGain[17]);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_DeviceSimulator)
#include "tst_devicesimulator.moc"
