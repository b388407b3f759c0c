/*
 * Feeds chosen byte sequences to the communication thread through a HID double and checks which
 * payloads come out, which requests get acknowledged and what is logged. A test opens the link,
 * queues input with HidApiDouble::queueInput() and runs readTicks(), which makes the thread take
 * the input and emit ReadyRead. Acknowledgement is observed indirectly: a model check waits behind
 * a heartbeat, and its appearance among the written reports shows that the heartbeat was answered.
 * The driver and the double's state outlive a single test, so init() resets the one and cleanup()
 * checks the other.
 */
#include "commandframes.h"
#include "devicesimulator.h"
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "logcapture.h"
#include "testenvironment.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <memory>
#include <random>

using communication::CommunicationThread;
using namespace CommandFrames;

namespace {

using Reads = QList<QByteArray>;

const QByteArray ModelCheck = fromHex("f000ffff");
// A key is the two header bytes plus the reply id that answers the request, here 70; the length
// byte that stands between them in a real frame is left out.
const QByteArray ModelCheckKey = QByteArray::fromHex("55a870");
// Layout of a reply: header 55 a8, length 03, payload 41 01 02, then the sum of length and
// payload, 03 + 41 + 01 + 02 = 47. The first payload byte is the reply id.
const QByteArray Reply41 = QByteArray::fromHex("55a803410102 47");
const QByteArray Payload41 = QByteArray::fromHex("410102");
const QByteArray Reply42 = DeviceSimulator::replyFrame(QByteArray::fromHex("4205"));
const QByteArray Payload42 = QByteArray::fromHex("4205");
const QByteArray Prefix = QByteArrayLiteral("[ share/replyframereader.cpp ]");

// Fills up to 64 bytes with zeros, as a full report would arrive. Longer input is returned uncut,
// because leftJustified() does not truncate by default.
QByteArray padded(const QByteArray &bytes)
{
    return bytes.leftJustified(64, '\0');
}

QByteArray withBadSum(QByteArray frame)
{
    // Adding one changes the byte even when it wraps, so the sum cannot match by chance. The frame
    // is a copy, which leaves the shared constants alone.
    frame.back() = char(frame.back() + 1);
    return frame;
}

QList<QByteArray> payloadsOf(const QSignalSpy &spy)
{
    QList<QByteArray> payloads;
    for (const QList<QVariant> &emission : spy)
        payloads << emission[0].toByteArray();
    return payloads;
}

} // namespace

class tst_ReplyFrames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void readsBecomePayloads_data();
    void readsBecomePayloads();
    void repeatedAnswerStillAcknowledges();
    void answerLaterInTheSameReadAcknowledgesTheRequestLetGo();
    void brokenFramesAreLoggedByBranch_data();
    void brokenFramesAreLoggedByBranch();
    void nothingIsReadWhileTheLinkIsBroken();
    void simulatorRepliesInEveryModeObeyTheRules_data();
    void simulatorRepliesInEveryModeObeyTheRules();
    void randomStreamsYieldOnlyWellFormedFrames();

private:
    // A heartbeat request pending and a model check queued behind it.
    void openWithRequestPending();
    // Has a meaning only after openWithRequestPending(): the first report is the heartbeat, the
    // second the model check that its answer released.
    bool acknowledged() const { return HidApiDouble::writtenReports().size() == 2; }

    LinkThreadDriver m_driver;
    std::unique_ptr<LogCapture> m_log;
};

void tst_ReplyFrames::init()
{
    // The capture starts after the reset and, in cleanup(), ends before the close, so neither step
    // adds lines to what a test compares.
    m_driver.reset();
    m_log = std::make_unique<LogCapture>();
}

void tst_ReplyFrames::cleanup()
{
    m_log.reset();
    m_driver.close();
    // Counted after the close, so a wrong call made while closing fails the test as well.
    QCOMPARE(HidApiDouble::misuses(), 0);
}

void tst_ReplyFrames::cleanupTestCase()
{
    m_driver.close();
}

void tst_ReplyFrames::openWithRequestPending()
{
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.request(ModelCheckKey, ModelCheck);
    // One report, not two: the model check has to stay queued while the heartbeat waits for its
    // answer, or acknowledged() would prove nothing.
    QCOMPARE(HidApiDouble::writtenReports().size(), 1);
}

void tst_ReplyFrames::readsBecomePayloads_data()
{
    // The pending request waits for reply id 41.
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QList<QByteArray>>("payloads");
    // Number of the read, counted from 1, after which the model check went out; 0 means that it
    // stayed queued.
    QTest::addColumn<int>("acknowledgedByRead");

    const QByteArray lastOne = DeviceSimulator::replyFrame(QByteArray::fromHex("4101"));
    // The payload holds a complete copy of the lastOne frame between 20 and 00: 1 + 6 + 1 = 8
    // bytes. It tests that the search for repeats does not cut data out of a frame.
    const QByteArray holdingIt = DeviceSimulator::replyFrame(QByteArray::fromHex("20") + lastOne + QByteArray::fromHex("00"));

    QTest::newRow("one good frame in a report") << Reads{padded(Reply41)} << QList<QByteArray>{Payload41} << 1;
    // The acknowledgement depends on the reply id, not on the sum: the damaged payload is dropped,
    // yet the request counts as answered.
    QTest::newRow("bad sum still acknowledges") << Reads{padded(withBadSum(Reply41))} << QList<QByteArray>{} << 1;
    // Dropping a repeat also forgets it. Of three equal frames the second is lost and the third
    // comes through.
    QTest::newRow("repeat dropped once, third delivered")
        << Reads{padded(Reply41), padded(Reply41), padded(Reply41)} << QList<QByteArray>{Payload41, Payload41} << 1;
    // Length 05 makes a frame of 3 + 5 + 1 = 9 bytes. The first read brings five of them, the id
    // among them, so the request is acknowledged before the payload is complete.
    QTest::newRow("frame over two reads") << Reads{QByteArray::fromHex("55a8054101"), QByteArray::fromHex("02030450")}
                                          << QList<QByteArray>{QByteArray::fromHex("4101020304")} << 1;
    QTest::newRow("empty read keeps the buffer")
        << Reads{QByteArray::fromHex("55a8054101"), QByteArray(), QByteArray::fromHex("02030450")}
        << QList<QByteArray>{QByteArray::fromHex("4101020304")} << 1;
    QTest::newRow("bytes before a frame") << Reads{QByteArray::fromHex("0000") + Reply41} << QList<QByteArray>{Payload41} << 1;
    QTest::newRow("length 0 header before a good frame")
        << Reads{QByteArray::fromHex("55a800") + Reply41} << QList<QByteArray>{Payload41} << 1;
    // The second read starts with the length byte and has no header of its own, so nothing can be
    // delivered once the two bytes are gone.
    QTest::newRow("two bytes left are thrown away") << Reads{QByteArray::fromHex("55a8"), Reply41.mid(2)} << QList<QByteArray>{} << 0;
    // The 55 at the end and the a8 that opens the next read would form a header if the tail were
    // kept; the row expects that it is not.
    QTest::newRow("bytes without a header are thrown away")
        << Reads{QByteArray::fromHex("000055"), Reply42.mid(1)} << QList<QByteArray>{} << 0;
    QTest::newRow("bytes after a frame without a header are thrown away")
        << Reads{Reply41 + QByteArray::fromHex("000055"), Reply42.mid(1)} << QList<QByteArray>{Payload41} << 1;
    QTest::newRow("lone 55 at the end is lost") << Reads{Reply41 + QByteArray::fromHex("55"), Reply42.mid(1)}
                                                << QList<QByteArray>{Payload41} << 1;
    QTest::newRow("sum byte still to come") << Reads{Reply41.chopped(1), Reply41.right(1)} << QList<QByteArray>{Payload41} << 1;
    // Length 0x10 promises 20 bytes, but a new header follows after five. The cut frame is given
    // up, though its id 41 has already acknowledged the request.
    QTest::newRow("cut frame before a later header")
        << Reads{QByteArray::fromHex("55a8104101") + Reply42} << QList<QByteArray>{Payload42} << 1;
    // The longest payload is 127 bytes, so 0x80 is one too many. The bytes yield no payload of
    // their own, and the frame that follows them is still found.
    QTest::newRow("length 0x80 waits for a later header")
        << Reads{QByteArray::fromHex("55a88041010203"), Reply42} << QList<QByteArray>{Payload42} << 1;
    QTest::newRow("length 0xff waits for a later header")
        << Reads{QByteArray::fromHex("55a8ff41"), Reply42} << QList<QByteArray>{Payload42} << 1;
    QTest::newRow("two frames in one read") << Reads{padded(Reply41 + Reply42)} << QList<QByteArray>{Payload41, Payload42} << 1;
    // Reply42 stands between the two equal frames and the second is still dropped, so a repeat is
    // not judged merely by the frame directly before it.
    QTest::newRow("repeat dropped with a frame before it")
        << Reads{padded(Reply41), padded(Reply42 + Reply41)} << QList<QByteArray>{Payload41, Payload42} << 1;
    QTest::newRow("copy of the last frame inside another frame is its data")
        << Reads{padded(lastOne), padded(holdingIt)} << QList<QByteArray>{lastOne.mid(3, 2), holdingIt.mid(3, holdingIt.size() - 4)} << 1;
    // Both cases in one read: the copy inside the payload stays, the one after the frame is
    // dropped.
    QTest::newRow("copy inside another frame and a repeat after it")
        << Reads{padded(lastOne), padded(holdingIt + lastOne)}
        << QList<QByteArray>{lastOne.mid(3, 2), holdingIt.mid(3, holdingIt.size() - 4)} << 1;
    QTest::newRow("other reply id acknowledges nothing") << Reads{padded(Reply42)} << QList<QByteArray>{Payload42} << 0;
    // The first read ends after the length byte, so there is no id to compare yet; the second read
    // brings 41 and with it the acknowledgement.
    QTest::newRow("header without its reply id waits to acknowledge")
        << Reads{QByteArray::fromHex("000055a803"), Reply41.mid(3)} << QList<QByteArray>{Payload41} << 2;
    // The id and 126 more bytes make the largest payload, 127. The frame is 3 + 127 + 1 = 131
    // bytes, which takes reports of 64, 64 and 3 bytes.
    const QByteArray longest = QByteArray(1, 0x42) + QByteArray(126, 0x11);
    const QByteArray longestFrame = DeviceSimulator::replyFrame(longest);
    QTest::newRow("frame of 127 payload bytes over three reports")
        << Reads{longestFrame.left(64), longestFrame.mid(64, 64), padded(longestFrame.mid(128))} << QList<QByteArray>{longest} << 0;
}

void tst_ReplyFrames::readsBecomePayloads()
{
    QFETCH(Reads, reads);
    QFETCH(QList<QByteArray>, payloads);
    QFETCH(int, acknowledgedByRead);
    openWithRequestPending();
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);

    int acknowledgedAt = 0;
    for (int read = 1; read <= reads.size(); ++read) {
        // One read is queued per tick and handled before the next is added; that is what lets
        // acknowledgedAt name the read that released the model check.
        HidApiDouble::queueInput(reads[read - 1]);
        m_driver.readTicks();
        if (!acknowledgedAt && acknowledged())
            acknowledgedAt = read;
    }
    QCOMPARE(payloadsOf(replies), payloads);
    QCOMPARE(acknowledgedAt, acknowledgedByRead);
    QCOMPARE(HidApiDouble::pendingInputs(), 0);
}

// Dropping a repeated payload must not drop its acknowledgement. The second heartbeat gets the
// same answer as the first: ReadyRead stays at one emission, but the waiting model check goes out
// as the third report.
void tst_ReplyFrames::repeatedAnswerStillAcknowledges()
{
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    HidApiDouble::queueInput(padded(Reply41));
    m_driver.readTicks();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.request(ModelCheckKey, ModelCheck);
    QCOMPARE(HidApiDouble::writtenReports().size(), 2);

    HidApiDouble::queueInput(padded(Reply41));
    m_driver.readTicks();
    QCOMPARE(replies.count(), 1);
    QCOMPARE(HidApiDouble::writtenReports().size(), 3);
    QCOMPARE(HidApiDouble::writtenReports().last(), report(ModelCheck));
}

// Reply41 releases the model check while the read is still being parsed, and the 70 behind it in
// the same read then has to count as the answer to that new request.
void tst_ReplyFrames::answerLaterInTheSameReadAcknowledgesTheRequestLetGo()
{
    const QByteArray modelReply = DeviceSimulator::replyFrame(QByteArray::fromHex("7002"));
    openWithRequestPending();
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    HidApiDouble::queueInput(padded(Reply41 + modelReply));
    m_driver.readTicks();
    QCOMPARE(payloadsOf(replies), (QList<QByteArray>{Payload41, QByteArray::fromHex("7002")}));
    QCOMPARE(HidApiDouble::writtenReports().last(), report(ModelCheck));

    // The model check was sent before its answer was parsed, so nothing is pending now.
    m_driver.request(HeartbeatKey, Heartbeat);
    QCOMPARE(HidApiDouble::writtenReports().size(), 3);
}

void tst_ReplyFrames::brokenFramesAreLoggedByBranch_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QStringList>("lines");
    // The computed sum is 3 + 3 * 240 = 723, or 0x2D3. Its low byte D3 differs from the sum byte
    // 00, and the log line shows the 723 uncut.
    const QByteArray badSum = QByteArray::fromHex("55a803f0f0f0 00");
    // After the seven bytes of the bad frame, 64 - 7 = 57 zeros are left with no header among
    // them, hence the second line.
    QTest::newRow("bad sum, no header after it")
        << padded(badSum)
        << QStringList{"======================error 1 " + padded(badSum).toHex(), "======================error 2 " + QByteArray(57, '\0').toHex()};
    // The logged bytes begin at the length byte, so the two header bytes are taken off the
    // expected text.
    QTest::newRow("bad sum before another header")
        << badSum + Reply42
        << QStringList{Prefix + " [ * ] =========== data error 1 ===========",
                       Prefix + " [ * ] 0 723 data error 1: " + (badSum.mid(2) + Reply42).toHex()};
    // Here the bytes are logged twice: [1] with the header of the cut frame, [2] after it was
    // removed, so the next search finds the later header.
    QTest::newRow("cut frame before another header")
        << QByteArray::fromHex("55a81041") + Reply42
        << QStringList{Prefix + " [ * ] =========== data error 2 ===========",
                       "0 [1]data error 2: " + (QByteArray::fromHex("55a81041") + Reply42).toHex(),
                       "0 [2]data error 2: " + (QByteArray::fromHex("1041") + Reply42).toHex()};
}

void tst_ReplyFrames::brokenFramesAreLoggedByBranch()
{
    QFETCH(QByteArray, read);
    QFETCH(QStringList, lines);
    m_driver.openUsb();
    // Opening the link may log too; the expected lists hold just the lines that this one read
    // causes.
    m_log->clear();
    HidApiDouble::queueInput(read);
    m_driver.readTicks();

    QStringList logged = m_log->lines();
    // The line numbers are the source's business.
    logged.replaceInStrings(QRegularExpression(QStringLiteral("^(\\[ [^]]+ \\]) \\[ \\d+ \\]")), QStringLiteral("\\1 [ * ]"));
    QCOMPARE(logged, lines);
}

// The read error comes first in the double's queue. Three ticks later the good reply is still
// there, which shows that reading stopped instead of skipping the error.
void tst_ReplyFrames::nothingIsReadWhileTheLinkIsBroken()
{
    QSignalSpy codes(m_driver.link(), &CommunicationThread::CommunicationCheckout);
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    m_driver.openUsb();
    HidApiDouble::queueReadError();
    HidApiDouble::queueInput(padded(Reply41));
    m_driver.readTicks(3);
    QCOMPARE(codes.last()[0].toInt(), -2);
    QCOMPARE(replies.count(), 0);
    QCOMPARE(HidApiDouble::pendingInputs(), 1);
}

void tst_ReplyFrames::simulatorRepliesInEveryModeObeyTheRules_data()
{
    QTest::addColumn<int>("mode");
    // Ticks needed until the heartbeat's answer is complete: two when the simulator splits its
    // frames. The silent row gets three to show that waiting longer changes nothing.
    QTest::addColumn<int>("readTicks");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("answered");
    QTest::newRow("normal") << int(DeviceSimulator::Mode::Normal) << 1 << true << true;
    QTest::newRow("silent") << int(DeviceSimulator::Mode::Silent) << 3 << false << false;
    // The one row where the two flags differ this way round: the payload is dropped for its sum,
    // but the request counts as answered.
    QTest::newRow("bad sum") << int(DeviceSimulator::Mode::BadSum) << 1 << false << true;
    QTest::newRow("split frames") << int(DeviceSimulator::Mode::SplitFrames) << 2 << true << true;
    QTest::newRow("garbage between frames") << int(DeviceSimulator::Mode::GarbageBetween) << 1 << true << true;
    QTest::newRow("failing reads") << int(DeviceSimulator::Mode::FailingReads) << 1 << false << false;
}

void tst_ReplyFrames::simulatorRepliesInEveryModeObeyTheRules()
{
    QFETCH(int, mode);
    QFETCH(int, readTicks);
    QFETCH(bool, delivered);
    QFETCH(bool, answered);
    // The simulator has to exist before the link opens, because the heartbeat is written during
    // openWithRequestPending().
    DeviceSimulator device;
    device.setMode(DeviceSimulator::Mode(mode));
    device.setFirmwareVersion("V9.8");
    // One command, two answers: F0 is the first byte of the model check, and both replies carry
    // the id 20.
    device.setHandler(0xF0, [](const QByteArray &) {
        return QList<QByteArray>{QByteArray::fromHex("20000102"), QByteArray::fromHex("20000203")};
    });
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    openWithRequestPending();
    m_driver.readTicks(readTicks);

    const QByteArray heartbeatPayload = QByteArray::fromHex("41000000") + "V9.8" + QByteArray(1, '\0');
    QCOMPARE(payloadsOf(replies), delivered ? QList<QByteArray>{heartbeatPayload} : QList<QByteArray>{});
    QCOMPARE(acknowledged(), answered);
    // The device sees the model check only if the heartbeat was acknowledged, so its list of
    // frames confirms the same fact from the other end.
    QCOMPARE(device.receivedFrames(), answered ? (QList<QByteArray>{Heartbeat, ModelCheck}) : QList<QByteArray>{Heartbeat});
    if (!answered)
        return;
    // Both answers to the model check arrive, whatever the packing.
    m_driver.readTicks(4);
    const QList<QByteArray> expected{heartbeatPayload, QByteArray::fromHex("20000102"), QByteArray::fromHex("20000203")};
    QCOMPARE(payloadsOf(replies), delivered ? expected : QList<QByteArray>{});
}

// Sends 200000 random streams through the parser and holds it to one rule: a payload that is
// emitted, when framed again, must occur byte for byte in the stream. Lost frames are not counted
// as errors, since noise may swallow them.
void tst_ReplyFrames::randomStreamsYieldOnlyWellFormedFrames()
{
    const quint32 seed = 20240615;
    // The fixed seed and the plain remainder give the same streams on each run; the standard
    // distributions may differ between libraries. below() needs a bound above 0, which is why the
    // callers test for an empty stream.
    std::mt19937 random(seed);
    auto below = [&random](int bound) { return int(random() % quint32(bound)); };
    auto anyByte = [&] {
        // One byte in eight is a forced 55 and one in eight a forced A8, so stray headers turn up
        // inside payloads and noise far more often than by pure chance.
        const int pick = below(8);
        return pick == 0 ? char(0x55) : pick == 1 ? char(0xA8) : char(below(256));
    };
    auto randomFrame = [&] {
        QByteArray payload;
        // One frame in four draws its length from 1 to 127, the others from 1 to 20.
        for (int i = 1 + below(below(4) == 0 ? 127 : 20); i > 0; --i)
            payload.append(anyByte());
        return DeviceSimulator::replyFrame(payload);
    };
    const QByteArray sentinel = DeviceSimulator::replyFrame(QByteArray::fromHex("7e"));

    m_driver.openUsb();
    QList<QByteArray> emitted;
    // The receiver of the connection. It is declared after the list, so it is destroyed first and
    // no emission can reach a list that is gone.
    QObject sink;
    // sink lives on the test's thread, so a default connection would be queued. Direct delivery
    // fills the list before timerRead returns.
    connect(m_driver.link(), &CommunicationThread::ReadyRead, &sink, [&emitted](const QByteArray &payload) { emitted << payload; },
            Qt::DirectConnection);

    int branchLines[3] = {0, 0, 0};
    constexpr int Streams = 200000;
    constexpr int StreamsPerCall = 2000;
    int delivered = 0;
    for (int batch = 0; batch < Streams / StreamsPerCall; ++batch) {
        QString failure;
        // A batch runs on the link's own thread, where timerRead can be invoked directly. QVERIFY2
        // would merely return from the lambda, so a failure is carried out as text and checked
        // afterwards.
        m_driver.onLinkThread([&] {
            for (int n = 0; n < StreamsPerCall && failure.isEmpty(); ++n) {
                QByteArray stream;
                stream.reserve(1024);
                if (below(4) == 0) {
                    for (int i = below(200); i > 0; --i)
                        stream.append(anyByte());
                } else {
                    for (int frames = 1 + below(4); frames > 0; --frames) {
                        for (int i = below(4); i > 0; --i)
                            stream.append(anyByte());
                        const QByteArray frame = randomFrame();
                        stream += frame;
                        if (below(4) == 0)
                            stream += frame;
                    }
                    // Up to two bytes are overwritten, and one stream in four loses a run of one
                    // to eight bytes.
                    for (int flips = below(3); flips > 0 && !stream.isEmpty(); --flips)
                        stream[below(stream.size())] = anyByte();
                    if (below(4) == 0 && !stream.isEmpty())
                        stream.remove(below(stream.size()), 1 + below(8));
                }
                // Enough to finish the last frame begun, then one frame that ends all parsing.
                const int lastHead = stream.lastIndexOf(QByteArray::fromHex("55a8"));
                // A header with a large length could hold the parser back, so zeros fill the
                // stream up to 131 bytes from the last header. With 40 bytes and that header at
                // 30, 30 + 131 - 40 = 121 zeros are added.
                stream += QByteArray(lastHead < 0 ? 0 : qMax(0, lastHead + 131 - stream.size()), '\0') + sentinel;
                emitted.clear();
                for (int at = 0; at < stream.size();) {
                    // Pieces of 0 to 64 bytes. A size of 0 is an empty read that leaves the
                    // position where it is.
                    const int size = qMin(below(65), stream.size() - at);
                    HidApiDouble::queueInput(stream.mid(at, size));
                    QMetaObject::invokeMethod(m_driver.link(), "timerRead", Qt::DirectConnection);
                    at += size;
                }
                for (const QByteArray &payload : emitted) {
                    if (payload == sentinel.mid(3, 1))
                        continue;
                    ++delivered;
                    // The search covers the padded stream, since a damaged frame may be completed
                    // by the added zeros.
                    if (!stream.contains(DeviceSimulator::replyFrame(payload)))
                        failure = QStringLiteral("stream %1 gave %2 from %3")
                                      .arg(batch * StreamsPerCall + n)
                                      .arg(QString::fromLatin1(payload.toHex()), QString::fromLatin1(stream.toHex()));
                }
                if (HidApiDouble::pendingInputs() != 0)
                    failure = QStringLiteral("reads left over");
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(failure)));
        // The three texts mark a bad sum before another header, a cut frame, and leftover bytes
        // without a header. Clearing the log after counting keeps a line from being counted in two
        // batches.
        branchLines[0] += m_log->linesWith(QStringLiteral("data error 1:")).size();
        branchLines[1] += m_log->linesWith(QStringLiteral("[2]data error 2:")).size();
        branchLines[2] += m_log->linesWith(QStringLiteral("======================error 2")).size();
        m_log->clear();
    }
    // The streams reach every branch of the parser.
    QVERIFY(delivered > Streams / 2);
    QVERIFY(branchLines[0] > 0 && branchLines[1] > 0 && branchLines[2] > 0);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_ReplyFrames)
#include "tst_replyframes.moc"
