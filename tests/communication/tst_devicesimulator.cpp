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
    void settingCommandsChangeTheState();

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

MIROVA_TEST_MAIN(QCoreApplication, tst_DeviceSimulator)
#include "tst_devicesimulator.moc"
