#include "commandframes.h"
#include "communication/serialportlist.h"
#include "devicesimulator.h"
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "logcapture.h"
#include "ptypair.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <memory>

using communication::CommunicationThread;
using communication::SerialPortList;
using namespace CommandFrames;

namespace {

// The unqualified fromHex() takes a payload and gives a whole frame, while QByteArray::fromHex()
// gives just the bytes written. A key ends in the first payload byte of the answer that settles
// the request: 55a870 belongs to the answer 700102, 55a848 to 480164.
const QByteArray ModelCheck = fromHex("f000ffff");
const QByteArray ModelCheckKey = QByteArray::fromHex("55a870");
const QByteArray StoreScene = fromHex("5a13");
const QByteArray StoreSceneKey = QByteArray::fromHex("55a848");
const QByteArray Probe = QByteArray::fromHex("aa8802400244");
using Frames = QList<QByteArray>;

// The USB link reads every 10 ms and writes every 100 ms.
constexpr int ReadsPerWriteTick = 10;
// A second at the USB pace.
constexpr int SecondOfWriteTicks = 10;

// Counts the reports since the double was last cleared, not since the link was opened, so a test
// that opens twice compares against an earlier count or clears the double in between.
int reportsWritten()
{
    return HidApiDouble::writtenReports().size();
}

// The level travels as two settings, tens and units: 300 becomes setting 2 = 30 and setting 3 = 0.
// Two levels of one channel touch the same settings, which is what lets a newer one replace an
// older one in the queue.
QByteArray level(int channel, int value)
{
    return channelSetting(channel, {{2, value / 10}, {3, value % 10}});
}

// Setting 15 carries 127 for on = 1 and 63 for on = 0.
QByteArray mute(int channel, int on)
{
    return channelSetting(channel, {{15, on * 64 + 63}});
}

// The first `count` of 2,000 changes none of which replaces another: the level of every output,
// then the gain, the Q, the frequency and the whole of every band.
Frames distinctChanges(int count)
{
    // 16 levels plus 16 channels times 31 bands times 4 frames is 16 + 1,984 = 2,000. A larger
    // count still gives 2,000, and 0 gives an empty list, which closingSendsWhatIsStillQueued()
    // takes as a row without changes.
    Frames changes;
    for (int channel = 0; channel < 16; ++channel)
        changes << level(channel, 100);
    // 0xFF fills the fields a frame leaves alone. The values used for Q (0 to 30) and gain (100 to
    // 130) never reach 0xFF, so a field meant to change is not mistaken for an untouched one.
    const QByteArray unchanged(2, char(0xFF));
    for (int channel = 0; channel < 16; ++channel) {
        for (int band = 0; band < 31; ++band) {
            const QByteArray head = QByteArray::fromHex("20") + char(channel) + char(band);
            const QByteArray frequency = QByteArray::fromHex("03e8");
            const QByteArray q(2, char(band));
            const QByteArray gain(1, char(100 + band));
            // The payload is command 0x20, channel, band, two bytes of frequency, two of Q and one
            // of gain. The four frames of a band set different groups of these fields, so each
            // counts as a change of its own.
            changes << frame(head + unchanged + unchanged + gain) << frame(head + unchanged + q + char(0xFF))
                    << frame(head + frequency + unchanged + char(0xFF)) << frame(head + frequency + q + gain);
        }
    }
    return changes.mid(0, count);
}

// One step of a queue order, by its label: what it queues and how the device takes it.
struct OrderStep
{
    // Decides which call queueSteps() makes: Frame is sent without a reply, Request waits for an
    // answer, Mark asks the link to report when everything ahead of it is out.
    enum Kind { Frame, Request, Mark } kind;
    // Filled for a Request alone; it names the answer that settles it.
    QByteArray key;
    // Empty for a Mark, which puts nothing on the wire.
    QByteArray frame;
};

// An unknown label gives a value-initialised step, whose kind is Frame and whose bytes are empty,
// so a mistyped label goes to send() as an empty frame instead of stopping the test.
OrderStep orderStep(const QString &label)
{
    // A, B and C set the same thing on different channels, so none replaces another. The L labels
    // share channel 2 and the V labels channel 3, so within each group a later one can take the
    // place of an earlier one.
    static const QHash<QString, OrderStep> steps = {
        {QStringLiteral("A"), {OrderStep::Frame, {}, channelSetting(0, {{14, 1}})}},
        {QStringLiteral("B"), {OrderStep::Frame, {}, channelSetting(1, {{14, 1}})}},
        {QStringLiteral("C"), {OrderStep::Frame, {}, channelSetting(2, {{14, 1}})}},
        {QStringLiteral("L300"), {OrderStep::Frame, {}, level(2, 300)}},
        {QStringLiteral("L310"), {OrderStep::Frame, {}, level(2, 310)}},
        {QStringLiteral("L320"), {OrderStep::Frame, {}, level(2, 320)}},
        {QStringLiteral("V200"), {OrderStep::Frame, {}, level(3, 200)}},
        {QStringLiteral("V210"), {OrderStep::Frame, {}, level(3, 210)}},
        // Answered by the device.
        {QStringLiteral("R"), {OrderStep::Request, ModelCheckKey, ModelCheck}},
        {QStringLiteral("S"), {OrderStep::Request, StoreSceneKey, StoreScene}},
        {QStringLiteral("H"), {OrderStep::Request, HeartbeatKey, Heartbeat}},
        // Never answered.
        {QStringLiteral("U"), {OrderStep::Request, QByteArray::fromHex("55a833"), fromHex("3301")}},
        {QStringLiteral("M"), {OrderStep::Mark, {}, {}}},
    };
    return steps.value(label);
}

// The labels of orderStep() of what the device took, in order, with M where each mark was
// reported: after what had been written when it was.
class TakenOrder
{
public:
    // Has to exist before the first step is queued, because a mark with nothing ahead of it is
    // reported at once and would be missed. The device is held by reference and must outlive this
    // object.
    TakenOrder(CommunicationThread *link, const DeviceSimulator &device, const QStringList &steps)
        : m_device(device)
    {
        // A label used twice just stores the same pair again. The label M goes in under an empty
        // frame.
        for (const QString &label : steps)
            m_labels.insert(orderStep(label).frame, label);
        // On the link thread, right when the mark is reported.
        QObject::connect(link, &CommunicationThread::MarkWritten, &m_receiver,
                         [this](int) {
                             // The list is filled on the link thread and read by labels() on the
                             // test thread, hence the lock.
                             QMutexLocker locker(&m_lock);
                             // Stores the number of frames taken so far, which is also the index
                             // at which labels() puts the M.
                             m_marksAt << m_device.receivedFrames().size();
                         },
                         Qt::DirectConnection);
    }

    // Rebuilds the order from the device's frames and the stored mark positions on each call, so
    // it can be polled while the link is still running.
    QStringList labels() const
    {
        QStringList labelled;
        // A frame that belongs to none of the steps shows up as a question mark, which makes the
        // comparison with the expected labels fail visibly.
        for (const QByteArray &frame : m_device.receivedFrames())
            labelled << m_labels.value(frame, QStringLiteral("?"));
        QMutexLocker locker(&m_lock);
        // Goes backwards so that an insertion does not shift the positions still to come. With
        // frames A B C and marks at 1 and 2, the M at 2 goes in first and gives A B M C, then the
        // one at 1 gives A M B M C; going forwards would give A M M B C.
        for (int mark = m_marksAt.size() - 1; mark >= 0; --mark)
            labelled.insert(m_marksAt[mark], QStringLiteral("M"));
        return labelled;
    }

private:
    // Refers to the simulator of the running test, which cleanup() destroys.
    const DeviceSimulator &m_device;
    QHash<QByteArray, QString> m_labels;
    // Holds frame counts in the order the marks were reported, so the values never decrease.
    QList<int> m_marksAt;
    // Mutable because labels() is const and still has to lock.
    mutable QMutex m_lock;
    // Context object of the connection. Being the last member it is destroyed first, which ends
    // the connection while the list and the lock that the lambda uses still exist.
    QObject m_receiver;
};

} // namespace

// Test fixture. Qt Test runs init() and cleanup() around each row of a data-driven test too, so
// rows share no device, no log and no open link.
class tst_CommunicationThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void openRequestReportsItsKindOrItsFailure_data();
    void openRequestReportsItsKindOrItsFailure();
    void openStartsTimersAtTheUsbPace();
    void nothingIsQueuedWithoutALink();
    void requestWaitsUntilThePendingOneIsAnswered();
    void answerWithNothingQueuedLeavesNothingPending();
    void requestTooShortForAFrameIsRefused_data();
    void requestTooShortForAFrameIsRefused();
    void unansweredRequestIsResentFourTimesThenTheLinkGivesUp();
    void resendPacingOfTheNextRequest_data();
    void resendPacingOfTheNextRequest();
    void framesWithoutReplyGoOnePerWriteTick();
    void deviceGetsEverythingInTheOrderItWasAskedFor_data();
    void deviceGetsEverythingInTheOrderItWasAskedFor();
    void requestBehindFramesTimesOutFromItsOwnSend();
    void everyFrameReachesTheDeviceWithinASecondOfItsTurn_data();
    void everyFrameReachesTheDeviceWithinASecondOfItsTurn();
    void requestBehindALostAnswerGoesOnceTheResendIsAnswered();
    void lateHeartbeatAnswerAcknowledgesNoOtherRequest();
    void requestHoldingTheHeartbeatsBytesIsNoHeartbeat();
    void closingSendsWhatIsStillQueued_data();
    void closingSendsWhatIsStillQueued();
    void closingWaitsForTheAnswerOfTheRequestOut();
    void aLinkFailingWhileClosingClosesItWithoutAReport();
    void aWithdrawnRequestIsNeitherSentNorSentAgain();
    void aReplacedFrameIsLoggedAndTheNewestGoesLast();
    void queuedRequestIsReplacedOnlyBySameSetting();
    void closeDropsRequestsButKeepsFramesWithoutReply();
    void closeReportsTheMarksItDrops();
    void openingWhileOpenClosesTheOldLinkFirst();
    void linkErrorIsReportedAndNothingMoreGoesIntoTheLink();
    void realTimersExchangeHeartbeatsAndClose();
    void builtFramesReachTheDeviceAndItsReplyComesBack();

private:
    // The device answers the two requests of orderStep().
    void answerOrderRequests();
    // The command whose next answer is lost, the labels of orderStep() queued in one go, and
    // what the device takes.
    static void addLossColumns();
    // Opens the link to a device that loses the row's answer and queues the row's steps.
    std::unique_ptr<TakenOrder> queueWithOneAnswerLost();
    // Queues the steps of orderStep() by their labels; marks are numbered from 1.
    void queueSteps(const QStringList &steps);
    // Waits for the link to close; with late ticks the link thread is held 2 ms at a time, so
    // its 1 ms timer fires 2 to 3 ms apart.
    bool waitForTheClose(bool lateTicks);
    // Opens the link, queues the frames and asks for the close; the link's reports until it has
    // closed, none when it did not.
    QList<int> closedWithQueued(const QList<QByteArray> &frames);
    // Runs the link tick by tick at the USB pace; returns the write tick at which each frame
    // the device holds arrived, 0 for those before.
    QVector<int> runAtUsbPace(int writeTicks);

    // One link thread for the whole run; init() resets it and cleanup() closes it.
    LinkThreadDriver m_driver;
    // The simulated device at the other end of the USB link, new for each test row, so handlers
    // and lost answers set by one row do not carry over.
    std::unique_ptr<DeviceSimulator> m_device;
    // Collects the log lines of the running test only, which is why the tests can compare exact
    // numbers of lines.
    std::unique_ptr<LogCapture> m_log;
    // The serial ports the link gets to see; empty unless a test fills it.
    QStringList m_ports;
};

void tst_CommunicationThread::initTestCase()
{
    // The provider reads m_ports when it is called, so a test changes the port list by assigning
    // the member and needs no new provider.
    SerialPortList::setProvider([this] { return m_ports; });
}

void tst_CommunicationThread::init()
{
    // The link is reset before a new simulator takes over from the one of the previous test.
    m_driver.reset();
    m_ports.clear();
    m_device = std::make_unique<DeviceSimulator>();
    m_log = std::make_unique<LogCapture>();
}

void tst_CommunicationThread::cleanup()
{
    // The log goes first, so the close below is not captured. The link is closed while the
    // simulator still exists, and only then is the simulator destroyed.
    m_log.reset();
    m_driver.close();
    m_device.reset();
    // Checked after the close, so that a wrong use of the HID library during the close also fails
    // the test that caused it.
    QCOMPARE(HidApiDouble::misuses(), 0);
}

void tst_CommunicationThread::cleanupTestCase()
{
    m_driver.close();
}

// The first word of "slot" is the slot to call, and each further word stands for one argument, so
// the three ComInit rows cover its calls with none, one and two. "kind" is expected even when the
// open fails. "code" equals the kind on success and is negative on failure, with a different value
// for each kind of link.
void tst_CommunicationThread::openRequestReportsItsKindOrItsFailure_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("usb") << QByteArray("UsbInit") << true << 3 << 3 << "USB通信初始化>>>>>";
    QTest::newRow("usb, no device") << QByteArray("UsbInit") << false << 3 << -4 << "USB通信初始化>>>>>";
    QTest::newRow("serial") << QByteArray("ComInit") << true << 1 << 1 << "串口通信初始化>>>>>";
    QTest::newRow("serial, port only") << QByteArray("ComInit port") << true << 1 << 1 << "串口通信初始化>>>>>";
    QTest::newRow("serial, port and rate") << QByteArray("ComInit port rate") << true << 1 << 1 << "串口通信初始化>>>>>";
    QTest::newRow("serial, no port answers") << QByteArray("ComInit") << false << 1 << -6 << "串口通信初始化>>>>>";
    QTest::newRow("firmware serial") << QByteArray("UD_ComInit port rate") << true << 4 << 4 << "固件更新串口通信初始化>>>>> \"ttyUSB1\" 57600";
    // Called without arguments, the slot logs an empty port and the rate 115200, which are its
    // defaults.
    QTest::newRow("firmware serial, no port answers") << QByteArray("UD_ComInit") << false << 4 << -9 << "固件更新串口通信初始化>>>>> \"\" 115200";
    // This kind has no link behind it.
    QTest::newRow("firmware usb") << QByteArray("UD_UsbInit") << true << 5 << -7 << "固件更新USB通信初始化>>>>>";
}

void tst_CommunicationThread::openRequestReportsItsKindOrItsFailure()
{
    QFETCH(QByteArray, slot);
    QFETCH(bool, available);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, logLine);
    PtyPair pair(QStringLiteral("port"));
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    // The serial device exists only as an answer to the probe. Without it the port is listed and
    // can be opened but stays silent, which is what the rows where no port answers need.
    if (available)
        pair.answerTo(Probe, {{0, DeviceSimulator::replyFrame(QByteArray::fromHex("41000000"))}});
    // The pair is the only port listed, and the double decides whether a USB open works, so
    // "available" means the same for serial and USB rows.
    m_ports = QStringList{pair.linkPath()};
    HidApiDouble::setOpenSucceeds(available);

    QSignalSpy codes(m_driver.link(), &CommunicationThread::CommunicationCheckout);
    const QList<QByteArray> words = slot.split(' ');
    const QString port = QStringLiteral("ttyUSB1");
    // Takes the driver's own opening for USB; the other slots are called by name with as many
    // arguments as the row has words after the first.
    if (words[0] == "UsbInit")
        m_driver.openUsb();
    else if (words.size() == 3)
        m_driver.call(words[0], Q_ARG(QString, port), Q_ARG(int, 57600));
    else if (words.size() == 2)
        m_driver.call(words[0], Q_ARG(QString, port));
    else
        m_driver.call(words[0]);

    // An open reports exactly once, whether it worked or not, and the shared isConnected flag
    // follows the sign of the code.
    QCOMPARE(codes.count(), 1);
    QCOMPARE(codes[0][0].toInt(), code);
    QCOMPARE(m_driver.link()->getCommunicationType(), kind);
    QCOMPARE(CommunicationThread::isConnected.load(), code > 0);
    QCOMPARE(m_log->linesWith(logLine).size(), 1);
    QVERIFY(m_log->lines().first().startsWith(QStringLiteral("[ communication/communicationthread.cpp ]")));
    if (words[0] == "UsbInit") {
        QCOMPARE(HidApiDouble::openCalls().size(), 1);
        QCOMPARE(HidApiDouble::openCalls()[0].vendorId, LinkThreadDriver::DeviceVid);
        QCOMPARE(HidApiDouble::openCalls()[0].productId, LinkThreadDriver::DevicePid);
    }
    // Only a successful USB open may hold a HID device; a failed one or a serial link must leave
    // none open.
    QCOMPARE(HidApiDouble::openDevices(), code == 3 ? 1 : 0);
}

// Calls the slot directly and lets the timers started by the open run, since it is their pace that
// is measured here. The clock starts after the open, so the first interval is already under way.
void tst_CommunicationThread::openStartsTimersAtTheUsbPace()
{
    QElapsedTimer clock;
    m_driver.call("UsbInit", Q_ARG(quint16, LinkThreadDriver::DeviceVid), Q_ARG(quint16, LinkThreadDriver::DevicePid));
    clock.start();
    // The four frames have the commands 01 to 04, so none replaces another and all four must be
    // written.
    for (int frame = 1; frame <= 4; ++frame)
        m_driver.send(fromHex(QByteArray::number(frame, 16).rightJustified(2, '0')));
    QTRY_COMPARE_WITH_TIMEOUT(reportsWritten(), 4, 5000);
    // The reads are counted before the clock is read, so the measured time covers all of them and
    // the upper bound below holds.
    const int reads = HidApiDouble::readCalls();
    const qint64 elapsed = clock.elapsed();
    // Qt's coarse timers may fire up to 5 % early, never more often.
    QVERIFY2(elapsed >= 4 * 95 - 10, qPrintable(QString::number(elapsed)));
    QVERIFY(reads >= 1);
    QVERIFY2(reads <= elapsed / 9 + 1, qPrintable(QStringLiteral("%1 reads in %2 ms").arg(reads).arg(elapsed)));
}

// What is handed over while no link is open is dropped at once and not kept for the next link. A
// frame queued while a link was open is kept, as closeDropsRequestsButKeepsFramesWithoutReply()
// checks.
void tst_CommunicationThread::nothingIsQueuedWithoutALink()
{
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.send(fromHex("0100"));
    m_driver.openUsb();
    m_driver.writeTicks(10);
    QCOMPARE(reportsWritten(), 0);
    QVERIFY(m_log->linesWith(QStringLiteral("PC ")).isEmpty());
}

// Only one request may be out at a time. The first goes out from inside the call that queues it;
// the others wait for an answer, and write ticks alone do not release them.
void tst_CommunicationThread::requestWaitsUntilThePendingOneIsAnswered()
{
    answerOrderRequests();
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    m_driver.openUsb();

    m_driver.request(ModelCheckKey, ModelCheck);
    m_driver.request(StoreSceneKey, StoreScene);
    m_driver.request(HeartbeatKey, Heartbeat);
    QCOMPARE(HidApiDouble::writtenReports(), QList<QByteArray>{report(ModelCheck)});
    m_driver.writeTicks(20);
    QCOMPARE(reportsWritten(), 1);

    // Each answer lets the next request go at once, from inside the read tick.
    m_driver.readTicks();
    QCOMPARE(HidApiDouble::writtenReports(), (QList<QByteArray>{report(ModelCheck), report(StoreScene)}));
    m_driver.readTicks();
    QCOMPARE(reportsWritten(), 3);
    // The third answer finds the queue empty, so it is passed on and nothing more is written.
    m_driver.readTicks();
    QCOMPARE(replies.count(), 3);
    QCOMPARE(replies[0][0].toByteArray(), QByteArray::fromHex("700102"));
    QCOMPARE(replies[1][0].toByteArray(), QByteArray::fromHex("480164"));
    QCOMPARE(replies[2][0].toByteArray().left(1), QByteArray::fromHex("41"));

    // A request sent at once and one released by an answer are logged with different texts, so the
    // two counts tell which path each request took.
    const QStringList first = m_log->linesWith(QStringLiteral("PC 发送数据(等待回复):"));
    QCOMPARE(first.size(), 1);
    QVERIFY(first[0].endsWith(QStringLiteral("PC 发送数据(等待回复): ") + ModelCheck.toHex()));
    const QStringList next = m_log->linesWith(QStringLiteral("PC 还有缓存数据，继续发送:"));
    // The poll request goes out without a log line.
    QCOMPARE(next.size(), 1);
    QVERIFY(next[0].endsWith(QStringLiteral("PC 还有缓存数据，继续发送: ") + StoreScene.toHex()));
}

// An answer that finds an empty queue must clear the pending request as well. If it did not, the
// model check would wait for an answer that had already come.
void tst_CommunicationThread::answerWithNothingQueuedLeavesNothingPending()
{
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.readTicks();
    QCOMPARE(reportsWritten(), 1);
    m_driver.request(ModelCheckKey, ModelCheck);
    QCOMPARE(reportsWritten(), 2);
    // 420 ticks cover the first re-send, due on tick 406, but not the second on tick 812. The
    // heartbeat is cut off by mid(1), so what remains is the model check and its one re-send.
    m_driver.writeTicks(420);
    // Not answered: only its own re-send.
    QCOMPARE(HidApiDouble::writtenReports().mid(1), (QList<QByteArray>{report(ModelCheck), report(ModelCheck)}));
}

// The command byte is the fourth byte of a frame, after two header bytes and the length, so
// anything below four bytes has no command.
void tst_CommunicationThread::requestTooShortForAFrameIsRefused_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray::fromHex("aaa8");
    QTest::newRow("no command byte") << QByteArray::fromHex("aaa802");
}

// A refused request is logged as an error and leaves no trace in the link. Had it become pending,
// it would block the requests after it, since no answer could settle it.
void tst_CommunicationThread::requestTooShortForAFrameIsRefused()
{
    QFETCH(QByteArray, frame);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, frame);
    QCOMPARE(reportsWritten(), 0);
    QCOMPARE(m_log->linesWith(QStringLiteral("CommunicationThread::WriteData Error:")).size(), 1);

    // It never became the pending request: the next one goes out at once.
    m_driver.request(ModelCheckKey, ModelCheck);
    QCOMPARE(HidApiDouble::writtenReports(), QList<QByteArray>{report(ModelCheck)});
}

// A silent device gets the request five times in all, the first send and four re-sends 406 ticks
// apart. The link gives up when a fifth re-send would be due, on tick 5 x 406 = 2030, and closes
// itself.
void tst_CommunicationThread::unansweredRequestIsResentFourTimesThenTheLinkGivesUp()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy codes(m_driver.link(), &CommunicationThread::CommunicationCheckout);
    // Whoever hears -3 finds the link already closed.
    QObject receiver;
    // Starts as true, so the check below also fails when -3 is never reported. The lambda runs
    // directly on the link thread and therefore sees the flag as it is at the moment of the
    // report.
    bool connectedAtGiveUp = true;
    connect(m_driver.link(), &CommunicationThread::CommunicationCheckout, &receiver,
            [&connectedAtGiveUp](int code) {
                if (code == -3)
                    connectedAtGiveUp = CommunicationThread::isConnected;
            },
            Qt::DirectConnection);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    QCOMPARE(reportsWritten(), 1);

    QList<int> resendTicks;
    // Stops at tick 2029, one before the link gives up, so that the frame below can be queued for
    // exactly that tick.
    for (int tick = 1; tick < 2030; ++tick) {
        // The window's heartbeats, every two seconds, wait behind the unanswered one.
        if (tick % 20 == 0)
            m_driver.request(HeartbeatKey, Heartbeat);
        const int before = reportsWritten();
        m_driver.writeTicks();
        if (reportsWritten() != before)
            resendTicks << tick;
    }
    QCOMPARE(resendTicks, (QList<int>{406, 812, 1218, 1624}));
    for (const QByteArray &written : HidApiDouble::writtenReports())
        QCOMPARE(written, report(Heartbeat));
    // The single code is that of the open; re-sends are not reported as a change of the link.
    QCOMPARE(codes.count(), 1);
    QVERIFY(CommunicationThread::isConnected);

    // The poll request is logged only when it is sent again.
    const QStringList resends = m_log->linesWith(QStringLiteral("PC 数据重发："));
    QCOMPARE(resends.size(), 4);
    QVERIFY(resends[0].endsWith(QStringLiteral("PC 数据重发： ") + Heartbeat.toHex()));
    QVERIFY(m_log->linesWith(QStringLiteral("PC 发送数据(等待回复):")).isEmpty());

    // A frame queued for the tick that gives up stays queued for the next link.
    const QByteArray mute = channelSetting(0, {{15, 0x7F}});
    m_driver.send(mute);
    m_driver.writeTicks();
    QCOMPARE(codes.count(), 2);
    QCOMPARE(codes[1][0].toInt(), -3);
    QVERIFY(!connectedAtGiveUp);
    QVERIFY(!CommunicationThread::isConnected);
    // Still the first send and four re-sends: the tick that gives up writes neither the request
    // nor the waiting frame.
    QCOMPARE(reportsWritten(), 5);
    QVERIFY(m_log->linesWith(QStringLiteral("PC 发送数据(无回复):")).isEmpty());
    QTRY_COMPARE(HidApiDouble::openDevices(), 0);

    // Ticks on a closed link write nothing, and the frame waits until the first write tick of the
    // next link.
    m_driver.writeTicks(3);
    QCOMPARE(reportsWritten(), 5);
    m_driver.openUsb();
    m_driver.writeTicks();
    QCOMPARE(HidApiDouble::writtenReports().last(), report(mute));
}

void tst_CommunicationThread::resendPacingOfTheNextRequest_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("firstResendTick");
    // The unanswered request leaves the pacing counter at 89: a close and a send keep it, an answer sets it back.
    QTest::newRow("after a close") << false << 318;
    QTest::newRow("after a late answer") << true << 406;
}

// The re-send counter belongs to the link object and not to a single request, so it can carry over
// into the next one. These rows pin down what sets it back and what does not.
void tst_CommunicationThread::resendPacingOfTheNextRequest()
{
    QFETCH(bool, answered);
    QFETCH(int, firstResendTick);
    m_device->setMode(DeviceSimulator::Mode::Silent);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    // The one re-send comes on tick 406. The remaining 94 ticks leave the counter part of the way
    // to the next, which is why the request after a close is sent again 88 ticks sooner, on tick
    // 318 instead of 406.
    m_driver.writeTicks(500);
    QCOMPARE(reportsWritten(), 2);
    if (answered) {
        // The answer comes long after the re-send, yet it settles the heartbeat and starts the
        // counter afresh.
        HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("4100")));
        m_driver.readTicks();
    } else {
        m_driver.close();
        m_driver.openUsb();
    }

    m_driver.request(ModelCheckKey, ModelCheck);
    // Nothing is pending any more in either row, so the request has already gone out and is part
    // of this count.
    const int sent = reportsWritten();
    m_driver.writeTicks(firstResendTick - 1);
    QCOMPARE(reportsWritten(), sent);
    m_driver.writeTicks();
    QCOMPARE(reportsWritten(), sent + 1);
    QCOMPARE(HidApiDouble::writtenReports().last(), report(ModelCheck));
}

// send() only queues; the writing is left to the write tick, which takes one frame at a time in
// the order queued. The first and third frame differ in their last byte alone, and neither
// replaces the other.
void tst_CommunicationThread::framesWithoutReplyGoOnePerWriteTick()
{
    m_driver.openUsb();
    const QList<QByteArray> frames{fromHex("5a1e00"), fromHex("9001"), fromHex("5a1e01")};
    for (const QByteArray &frame : frames)
        m_driver.send(frame);
    QCOMPARE(reportsWritten(), 0);
    for (int tick = 1; tick <= 3; ++tick) {
        m_driver.writeTicks();
        QCOMPARE(reportsWritten(), tick);
        QCOMPARE(HidApiDouble::writtenReports().last(), report(frames[tick - 1]));
    }
    // A tick with an empty queue writes nothing and does not repeat the last frame.
    m_driver.writeTicks();
    QCOMPARE(reportsWritten(), 3);
    const QStringList sent = m_log->linesWith(QStringLiteral("PC 发送数据(无回复):"));
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent[1].startsWith(QStringLiteral("[ communication/communicationthread.cpp ]")));
    QVERIFY(sent[1].endsWith(QStringLiteral("PC 发送数据(无回复): ") + frames[1].toHex()));
}

// Handlers are chosen by command byte and return the payloads to answer with. They serve the
// labels R and S; U gets no handler and so stays unanswered.
void tst_CommunicationThread::answerOrderRequests()
{
    m_device->setHandler(0xF0, [](const QByteArray &) { return QList<QByteArray>{QByteArray::fromHex("700102")}; });
    m_device->setHandler(0x5A, [](const QByteArray &) { return QList<QByteArray>{QByteArray::fromHex("480164")}; });
}

// "lost" is a command byte, with 0 in the row where every answer arrives; the other two columns
// hold labels separated by single spaces.
void tst_CommunicationThread::addLossColumns()
{
    QTest::addColumn<int>("lost");
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("received");
}

// Reads the columns of the current row itself, so it works only in tests whose data function calls
// addLossColumns(). The result refers to m_device and must be gone before cleanup().
std::unique_ptr<TakenOrder> tst_CommunicationThread::queueWithOneAnswerLost()
{
    QFETCH(int, lost);
    QFETCH(QString, queued);
    answerOrderRequests();
    // Set before anything is queued, because the first request may go out, and be answered, as
    // soon as it is queued.
    m_device->loseAnswers(quint8(lost));
    const QStringList steps = queued.split(QLatin1Char(' '));
    auto taken = std::make_unique<TakenOrder>(m_driver.link(), *m_device, steps);
    m_driver.openUsb();
    queueSteps(steps);
    return taken;
}

// Makes one call per label without a tick in between, so what goes out meanwhile is only what the
// link sends from inside these calls.
void tst_CommunicationThread::queueSteps(const QStringList &steps)
{
    int mark = 0;
    for (const QString &label : steps) {
        const OrderStep step = orderStep(label);
        if (step.kind == OrderStep::Frame)
            m_driver.send(step.frame);
        else if (step.kind == OrderStep::Request)
            m_driver.request(step.key, step.frame);
        else
            m_driver.call("WriteMark", Q_ARG(int, ++mark));
    }
}

// One round is a write tick followed by ten read ticks, together 100 ms of link time. An answer is
// therefore read in the same round as the request it belongs to.
QVector<int> tst_CommunicationThread::runAtUsbPace(int writeTicks)
{
    // Runs parallel to receivedFrames(): entry n is the tick of frame n. Frames taken while the
    // steps were being queued get 0.
    QVector<int> arrivals(m_device->receivedFrames().size(), 0);
    for (int tick = 1; tick <= writeTicks; ++tick) {
        m_driver.writeTicks();
        m_driver.readTicks(ReadsPerWriteTick);
        // A round can bring several frames, since an answer releases the next request at once; all
        // of them get the same tick.
        while (arrivals.size() < m_device->receivedFrames().size())
            arrivals << tick;
    }
    return arrivals;
}

void tst_CommunicationThread::deviceGetsEverythingInTheOrderItWasAskedFor_data()
{
    // Labels of orderStep(), queued in one go; what the device takes, in order, and where each
    // mark is reported: M comes after what was written before it was reported.
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("received");
    // A newer value takes over only within a stretch not cut by a request or a mark, and it goes
    // to the newer one's place. In L300 V200 L310 R V210 L320 the L300 disappears and L310 follows
    // V200, while V210 and L320 replace nothing because R lies in between.
    QTest::newRow("frames, then a request") << "A B C R" << "A B C R";
    QTest::newRow("a request, then frames") << "R A B" << "R A B";
    QTest::newRow("frames, a request, frames") << "A R B C" << "A R B C";
    QTest::newRow("requests between frames") << "A R B S C" << "A R B S C";
    QTest::newRow("two requests in a row") << "R S A" << "R S A";
    QTest::newRow("a dragged fader before a request") << "A L300 L310 R" << "A L310 R";
    QTest::newRow("no coalescing across a request") << "A L300 R L310" << "A L300 R L310";
    QTest::newRow("no coalescing across a mark") << "A L300 M L310" << "A L300 M L310";
    QTest::newRow("a dragged fader after a request") << "R A L300 L310" << "R A L310";
    QTest::newRow("a mark after frames") << "A B M C" << "A B M C";
    QTest::newRow("a mark after a request") << "A R M B" << "A R M B";
    // The second request waits for the first one's answer, and so does everything after it until
    // that answer is overdue; then frames go on, the request and the mark still wait.
    QTest::newRow("a request behind an unanswered one holds the rest a while") << "U A S B M C" << "U A B C";
    // A poll reads nothing the frames set.
    QTest::newRow("a waiting poll holds nothing back") << "U A H B M C" << "U A B M C";
    QTest::newRow("alternating settings on both sides of a request")
        << "L300 V200 L310 R V210 L320" << "V200 L310 R V210 L320";
    QTest::newRow("alternating settings on both sides of a mark")
        << "L300 V200 L310 M V210 L320" << "V200 L310 M V210 L320";
}

// Runs on real timers, unlike the tests that step the ticks. The connection for the marks is made
// before the link opens.
void tst_CommunicationThread::deviceGetsEverythingInTheOrderItWasAskedFor()
{
    QFETCH(QString, queued);
    QFETCH(QString, received);
    answerOrderRequests();
    const QStringList steps = queued.split(QLatin1Char(' '));
    const TakenOrder taken(m_driver.link(), *m_device, steps);

    m_driver.openUsb();
    queueSteps(steps);
    // The pace of the USB link: frames without reply one per 100 ms.
    m_driver.setTime(10, 100);
    const QStringList expected = received.split(QLatin1Char(' '));
    QTRY_COMPARE_WITH_TIMEOUT(taken.labels().size(), expected.size(), 5000);
    // Nothing more comes: what waits keeps waiting.
    QTest::qWait(350);
    m_driver.holdTimers();
    QCOMPARE(taken.labels(), expected);
}

// A request queued behind frames is not out yet, so its time must not run. It goes in the same
// tick as the second frame, which makes three reports after two ticks.
void tst_CommunicationThread::requestBehindFramesTimesOutFromItsOwnSend()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy resent(m_driver.link(), &CommunicationThread::RequestResent);
    m_driver.openUsb();
    m_driver.send(channelSetting(0, {{14, 1}}));
    m_driver.send(channelSetting(1, {{14, 1}}));
    m_driver.request(HeartbeatKey, Heartbeat);
    QCOMPARE(reportsWritten(), 0);
    m_driver.writeTicks(2);
    // It went out right after the last frame before it.
    QCOMPARE(HidApiDouble::writtenReports().last(), report(Heartbeat));
    // Counted from the request's own send on tick 2, the re-send is due 406 ticks later, on tick
    // 408. After 405 of them there must still be three reports.
    m_driver.writeTicks(405);
    QCOMPARE(reportsWritten(), 3);
    m_driver.writeTicks();
    QCOMPARE(reportsWritten(), 4);
    QCOMPARE(resent.count(), 1);
    QCOMPARE(resent[0][0].toByteArray(), Heartbeat);
}

void tst_CommunicationThread::everyFrameReachesTheDeviceWithinASecondOfItsTurn_data()
{
    addLossColumns();
    // In these two rows the lost answer is the heartbeat's, which is given up once overdue, so
    // every later step still gets through. In the two rows below the model check stays pending
    // instead, and a request behind it is not sent within the 20 ticks of the test.
    QTest::newRow("a lost heartbeat answer, then frames and a request") << 0x40 << "H A B R C L300" << "H A B R C L300";
    QTest::newRow("a lost heartbeat answer, then a request and frames") << 0x40 << "H R A S B C" << "H R A S B C";
    // The second request waits for the re-send of the first.
    QTest::newRow("a lost answer, then a second request and frames") << 0xF0 << "R A S B C L300" << "R A B C L300";
    QTest::newRow("a lost answer, then a mark and frames") << 0xF0 << "R A M B C" << "R A M B C";
}

// Two seconds are run, and then each frame is held against its own turn plus ten ticks. The third
// frame may thus arrive on tick 13 at the latest, whatever requests lie before it.
void tst_CommunicationThread::everyFrameReachesTheDeviceWithinASecondOfItsTurn()
{
    QFETCH(QString, queued);
    QFETCH(QString, received);
    const std::unique_ptr<TakenOrder> taken = queueWithOneAnswerLost();
    const QStringList steps = queued.split(QLatin1Char(' '));

    const QVector<int> arrivals = runAtUsbPace(2 * SecondOfWriteTicks);
    QCOMPARE(taken->labels(), received.split(QLatin1Char(' ')));
    // With nothing held, the n-th frame goes on the n-th write tick.
    int turn = 0;
    const QList<QByteArray> frames = m_device->receivedFrames();
    // Requests and marks do not use up a turn, since they go along with a frame or an answer and
    // not on a write tick of their own.
    for (const QString &label : steps) {
        const OrderStep step = orderStep(label);
        if (step.kind != OrderStep::Frame)
            continue;
        ++turn;
        // Gives -1 for a frame that never arrived; the check looks at this first, before it uses
        // the value as an index. It finds the right frame because no row queues the same frame
        // twice.
        const int at = int(frames.indexOf(step.frame));
        QVERIFY2(at >= 0 && arrivals[at] <= turn + SecondOfWriteTicks,
                 qPrintable(QStringLiteral("%1 on tick %2, its turn %3").arg(label).arg(at < 0 ? -1 : arrivals[at]).arg(turn)));
    }
}

// The first request loses one answer only, so its re-send is answered. Until then the second
// request and the mark behind it wait, while B goes on once the answer is overdue.
void tst_CommunicationThread::requestBehindALostAnswerGoesOnceTheResendIsAnswered()
{
    answerOrderRequests();
    m_device->loseAnswers(0xF0);
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    const QStringList steps{"R", "A", "S", "M", "B"};
    const TakenOrder taken(m_driver.link(), *m_device, steps);
    m_driver.openUsb();
    queueSteps(steps);

    // One round short of the re-send. The next round writes R again, reads its answer, sends S
    // from inside that read and reads the answer to S too, which is why two replies turn up in one
    // round.
    runAtUsbPace(405);
    QCOMPARE(taken.labels(), (QStringList{"R", "A", "B"}));
    QCOMPARE(replies.count(), 0);
    // The re-send is answered: the second request goes at once, and the mark after it.
    runAtUsbPace(1);
    QCOMPARE(taken.labels(), (QStringList{"R", "A", "B", "R", "S", "M"}));
    QCOMPARE(replies.count(), 2);
    QCOMPARE(replies[1][0].toByteArray(), QByteArray::fromHex("480164"));
}

// An overdue heartbeat is given up when a different request waits behind it. With nothing but
// heartbeats waiting it stays pending and is sent again, as
// unansweredRequestIsResentFourTimesThenTheLinkGivesUp() shows.
void tst_CommunicationThread::lateHeartbeatAnswerAcknowledgesNoOtherRequest()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.request(ModelCheckKey, ModelCheck);
    m_driver.request(StoreSceneKey, StoreScene);
    // Six ticks are still in time; the seventh makes the answer overdue.
    m_driver.writeTicks(6);
    QCOMPARE(HidApiDouble::writtenReports(), QList<QByteArray>{report(Heartbeat)});
    // Its answer is overdue: the heartbeat is given up and the next request goes.
    m_driver.writeTicks();
    QCOMPARE(HidApiDouble::writtenReports(), (QList<QByteArray>{report(Heartbeat), report(ModelCheck)}));

    const QByteArray heartbeatAnswer = QByteArray::fromHex("41000000") + "V1.2.33" + QByteArray(1, '\0');
    // The late answer starts with 41 while the pending key ends in 70. It is passed on to whoever
    // listens but must not settle the model check, or the store request would go out too early.
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(heartbeatAnswer));
    m_driver.readTicks();
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies[0][0].toByteArray(), heartbeatAnswer);
    // The model check still awaits its own answer.
    QCOMPARE(reportsWritten(), 2);
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("700102")));
    m_driver.readTicks();
    QCOMPARE(HidApiDouble::writtenReports().last(), report(StoreScene));
}

// The link must not take a request for a heartbeat because the heartbeat's bytes occur somewhere
// inside it. If it did, the block would not hold back the frame after it and would go out without
// a log line.
void tst_CommunicationThread::requestHoldingTheHeartbeatsBytesIsNoHeartbeat()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    const QByteArray unanswered = orderStep(QStringLiteral("U")).frame;
    // A scene block whose bytes hold a whole heartbeat frame.
    const QByteArray block = fromHex("5001000400aaa802400244");
    const QByteArray frameAfter = orderStep(QStringLiteral("A")).frame;
    m_driver.openUsb();
    m_driver.request(orderStep(QStringLiteral("U")).key, unanswered);
    m_driver.request(QByteArray::fromHex("55a853"), block);
    m_driver.send(frameAfter);

    // It waits its turn and holds back the frame after it until the answer is overdue.
    m_driver.writeTicks(6);
    QCOMPARE(HidApiDouble::writtenReports(), QList<QByteArray>{report(unanswered)});
    m_driver.writeTicks();
    QCOMPARE(HidApiDouble::writtenReports(), (QList<QByteArray>{report(unanswered), report(frameAfter)}));
    // Settles the unanswered request, whose key ends in 33, and so lets the block go.
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("3301")));
    m_driver.readTicks();
    QCOMPARE(HidApiDouble::writtenReports().last(), report(block));
    const QStringList sent = m_log->linesWith(QStringLiteral("PC 还有缓存数据，继续发送:"));
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].endsWith(QStringLiteral("PC 还有缓存数据，继续发送: ") + block.toHex()));
}

void tst_CommunicationThread::closingSendsWhatIsStillQueued_data()
{
    addLossColumns();
    // Distinct changes queued after the labelled steps, and whether the ticks come late.
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("lateTicks");
    QTest::newRow("the device answers") << 0 << "A R B C S M L300 V200" << "A R B C S M L300 V200" << 0 << false;
    // The re-send comes within the close's time, and the second request goes once it is answered.
    QTest::newRow("an answer lost") << 0xF0 << "A R B S C M L300" << "A R B C L300 R S M" << 0 << false;
    QTest::newRow("a lost heartbeat answer") << 0x40 << "A H B S C M L300" << "A H B S C M L300" << 0 << false;
    // Nearly as many frames as the window can have queued, one a setting: a frame a millisecond
    // however late the ticks, and the link closes with the last.
    QTest::newRow("2,000 changes, the ticks late") << 0 << "A R M" << "A R M" << 2000 << true;
}

// After CloseWhenSent the test steps no ticks; the link works off its queue on its own timer and
// closes itself.
void tst_CommunicationThread::closingSendsWhatIsStillQueued()
{
    QFETCH(QString, received);
    QFETCH(int, changes);
    QFETCH(bool, lateTicks);
    const Frames queuedChanges = distinctChanges(changes);
    // Whether the link was closed once the link thread's turn that wrote the last change was
    // over, before any other tick: -1 until then.
    std::atomic<int> closedAfterTheLast{-1};
    if (!queuedChanges.isEmpty()) {
        // The handler is chosen by the command byte of the last change, 0x20, and sees all frames
        // with that command, so it compares the whole frame before acting.
        m_device->setHandler(quint8(queuedChanges.last().at(3)), [&](const QByteArray &frame) {
            if (frame == queuedChanges.last()) {
                // Called while the last change is being written. Queuing the check instead of
                // running it puts it after the current turn of the link thread, so it sees whether
                // that same turn also closed the link.
                QMetaObject::invokeMethod(
                    m_driver.link(), [&closedAfterTheLast] { closedAfterTheLast = !CommunicationThread::isConnected; },
                    Qt::QueuedConnection);
            }
            return QList<QByteArray>();
        });
    }
    const std::unique_ptr<TakenOrder> taken = queueWithOneAnswerLost();
    for (const QByteArray &change : queuedChanges)
        m_driver.send(change);

    m_driver.call("CloseWhenSent");
    QVERIFY(waitForTheClose(lateTicks));
    const QStringList labels = taken->labels();
    // The changes have no label and count as unknown at the end of the list, so cutting off as
    // many entries as there are changes leaves just the labelled steps and their marks.
    QCOMPARE(labels.mid(0, labels.size() - queuedChanges.size()), received.split(QLatin1Char(' ')));
    const Frames frames = m_device->receivedFrames();
    QCOMPARE(frames.mid(frames.size() - queuedChanges.size()), queuedChanges);
    if (!queuedChanges.isEmpty()) {
        // The flag can already be false while the turn that closes is still running. This empty
        // call queues behind the check posted from the handler, so the value has been set when it
        // is read.
        m_driver.onLinkThread([] {});
        QCOMPARE(closedAfterTheLast.load(), 1);
    }
    QTRY_COMPARE(HidApiDouble::openDevices(), 0);
}

// Polls the flag for at most ten seconds; false means the link was still open when the time ran
// out.
bool tst_CommunicationThread::waitForTheClose(bool lateTicks)
{
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        if (!CommunicationThread::isConnected)
            return true;
        if (lateTicks)
            m_driver.onLinkThread([] { QThread::usleep(2000); });
        else
            QTest::qWait(1);
    }
    return false;
}

// Asking for the close must not cut off a request that is out, even with an empty queue. The
// answer still has to arrive as ReadyRead before the link goes.
void tst_CommunicationThread::closingWaitsForTheAnswerOfTheRequestOut()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    m_driver.openUsb();
    m_driver.request(StoreSceneKey, StoreScene);

    m_driver.call("CloseWhenSent");
    // Nothing else is queued: the answer alone holds the link, since it tells the window what
    // the device did with the request.
    QVERIFY(CommunicationThread::isConnected);
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("480164")));
    QVERIFY(waitForTheClose(false));
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies[0][0].toByteArray(), QByteArray::fromHex("480164"));
}

// Waits for the device handle as well as the flag, since the handle may be released a little
// later. A normal close gives the list {3}, the code of the open, so the empty list of a timeout
// cannot be taken for it.
QList<int> tst_CommunicationThread::closedWithQueued(const QList<QByteArray> &frames)
{
    QSignalSpy codes(m_driver.link(), &CommunicationThread::CommunicationCheckout);
    m_driver.openUsb();
    for (const QByteArray &queued : frames)
        m_driver.send(queued);
    m_driver.call("CloseWhenSent");
    if (!QTest::qWaitFor([] { return !CommunicationThread::isConnected && HidApiDouble::openDevices() == 0; }, 10000))
        return {};
    QList<int> reported;
    for (const QList<QVariant> &code : codes)
        reported << code.at(0).toInt();
    return reported;
}

void tst_CommunicationThread::aLinkFailingWhileClosingClosesItWithoutAReport()
{
    Frames changes;
    // 200 different pairs of channel and setting, with settings from 2 to 2 + 199 / 16 = 14, so no
    // change replaces another and all 200 stay queued.
    for (int at = 0; at < 200; ++at)
        changes << channelSetting(at % 16, {{2 + at / 16, 1}});
    // The device leaves the bus once it has taken the 50th.
    int taken = 0;
    m_device->setHandler(0x01, [&taken](const QByteArray &) {
        // Makes the reads fail in the middle of the queue, on the 50th frame, so the link meets
        // the error with about 150 frames still waiting.
        if (++taken == 50)
            HidApiDouble::setReadsFail(true);
        return QList<QByteArray>();
    });

    // Only the code of the open: during a close a read error ends the link without the -2 that
    // linkErrorIsReportedAndNothingMoreGoesIntoTheLink() expects from an open one.
    QCOMPARE(closedWithQueued(changes), QList<int>{3});
    // The read tick after the failure meets it; the write tick after that closes.
    QVERIFY2(m_device->receivedFrames().size() < 100, qPrintable(QString::number(m_device->receivedFrames().size())));
    HidApiDouble::setReadsFail(false);
}

// A withdrawal goes by key and covers the request that is out as well as those still queued. Here
// that is the first store and the later 5a14, which lies behind another request and a mark.
void tst_CommunicationThread::aWithdrawnRequestIsNeitherSentNorSentAgain()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy resent(m_driver.link(), &CommunicationThread::RequestResent);
    QSignalSpy marks(m_driver.link(), &CommunicationThread::MarkWritten);
    m_driver.openUsb();
    m_driver.request(StoreSceneKey, StoreScene);
    m_driver.request(ModelCheckKey, ModelCheck);
    m_driver.call("WriteMark", Q_ARG(int, 1));
    m_driver.request(StoreSceneKey, fromHex("5a14"));
    m_driver.writeTicks(10);
    QCOMPARE(HidApiDouble::writtenReports(), QList<QByteArray>{report(StoreScene)});

    // The store out and the one queued go; the model check goes at once, and the mark after it.
    m_driver.call("Withdraw", Q_ARG(QByteArray, StoreSceneKey));
    QCOMPARE(HidApiDouble::writtenReports(), (QList<QByteArray>{report(StoreScene), report(ModelCheck)}));
    QCOMPARE(marks.count(), 1);
    // One line for the request that was out and one for the queued one.
    QCOMPARE(m_log->linesWith(QStringLiteral("PC 撤回请求:")).size(), 2);
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("700102")));
    m_driver.readTicks();
    // Long enough for two re-sends of the withdrawn store, on ticks 406 and 812, had it still been
    // pending.
    m_driver.writeTicks(2 * 406);
    QCOMPARE(reportsWritten(), 2);
    QCOMPARE(resent.count(), 0);
    // A key nothing waits for changes nothing.
    m_driver.call("Withdraw", Q_ARG(QByteArray, QByteArray::fromHex("55a846")));
    m_driver.request(ModelCheckKey, ModelCheck);
    QCOMPARE(reportsWritten(), 3);
}

// L310 does not take over the place of L300 but goes to the end, behind V200. Four ticks for three
// frames show that the replaced one is not sent later either.
void tst_CommunicationThread::aReplacedFrameIsLoggedAndTheNewestGoesLast()
{
    m_driver.openUsb();
    for (const QByteArray &frame : {fromHex("9001"), level(2, 300), level(3, 200), level(2, 310)})
        m_driver.send(frame);
    m_driver.writeTicks(4);

    QCOMPARE(HidApiDouble::writtenReports(),
             (QList<QByteArray>{report(fromHex("9001")), report(level(3, 200)), report(level(2, 310))}));
    const QStringList filtered = m_log->linesWith(QStringLiteral("2数据过滤:"));
    QCOMPARE(filtered.size(), 1);
    QVERIFY(filtered[0].endsWith(QStringLiteral("2数据过滤: ") + level(2, 300).toHex()));
}

// All four requests have the same key, so the key alone cannot decide about a replacement; the
// setting inside the frame does.
void tst_CommunicationThread::queuedRequestIsReplacedOnlyBySameSetting()
{
    const QByteArray key = QByteArray::fromHex("55a801");
    m_device->setMode(DeviceSimulator::Mode::Silent);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.request(key, level(2, 300));
    m_driver.request(key, level(2, 310));
    m_driver.request(key, level(2, 320));
    m_driver.request(key, mute(2, 1));
    const QStringList filtered = m_log->linesWith(QStringLiteral("1数据过滤:"));
    // One line only, because L320 takes the place of L310. L300 is first in the queue and stays,
    // although L310 sets the same level, and the mute sets something else and replaces nothing.
    QCOMPARE(filtered.size(), 1);
    QVERIFY(filtered[0].endsWith(QStringLiteral("1数据过滤: ") + level(2, 310).toHex()));

    // The heartbeat's answer releases L300, and the two answers with command 01 release L320 and
    // the mute, one on each read tick.
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("4100")));
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("0100")));
    HidApiDouble::queueInput(DeviceSimulator::replyFrame(QByteArray::fromHex("0101")));
    m_driver.readTicks(3);
    QCOMPARE(HidApiDouble::writtenReports(),
             (QList<QByteArray>{report(Heartbeat), report(level(2, 300)), report(level(2, 320)), report(mute(2, 1))}));
}

// A request is of no use without the link that would bring its answer, so the close drops it.
// Frames without a reply carry settings the device still has to get, and they go out first on the
// next link.
void tst_CommunicationThread::closeDropsRequestsButKeepsFramesWithoutReply()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.request(ModelCheckKey, ModelCheck);
    const QByteArray level = channelSetting(3, {{2, 30}, {3, 0}});
    const QByteArray phase = channelSetting(3, {{14, 1}});
    m_driver.send(level);
    m_driver.send(phase);
    m_driver.close();
    QVERIFY(!CommunicationThread::isConnected);
    // Clears the recorded reports, so the comparison below sees those of the second link only.
    HidApiDouble::reset();

    m_driver.openUsb();
    // The next link's first request reads what those frames set: it waits for them.
    m_driver.request(ModelCheckKey, ModelCheck);
    QCOMPARE(reportsWritten(), 0);
    // Two ticks write the two frames, and the request goes along with the second; the third tick
    // has nothing left.
    m_driver.writeTicks(3);
    QCOMPARE(HidApiDouble::writtenReports(), (QList<QByteArray>{report(level), report(phase), report(ModelCheck)}));
}

// A mark is reported even when what it waited for never went out, so nobody waits for it in vain.
// With no link and nothing queued it is reported at once.
void tst_CommunicationThread::closeReportsTheMarksItDrops()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy marks(m_driver.link(), &CommunicationThread::MarkWritten);
    m_driver.call("WriteMark", Q_ARG(int, 1));
    QCOMPARE(marks.count(), 1);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.request(ModelCheckKey, ModelCheck);
    m_driver.call("WriteMark", Q_ARG(int, 2));
    QCOMPARE(marks.count(), 1);
    m_driver.close();
    QCOMPARE(marks.count(), 2);
    QCOMPARE(marks[1][0].toInt(), 2);
}

// The old link is closed before the new open is tried, so a failed open leaves no link at all and
// not the former one.
void tst_CommunicationThread::openingWhileOpenClosesTheOldLinkFirst()
{
    m_device->setMode(DeviceSimulator::Mode::Silent);
    QSignalSpy codes(m_driver.link(), &CommunicationThread::CommunicationCheckout);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);

    HidApiDouble::setOpenSucceeds(false);
    m_driver.openUsb();
    QCOMPARE(codes.count(), 2);
    QCOMPARE(codes[1][0].toInt(), -4);
    QVERIFY(!CommunicationThread::isConnected);
    QTRY_COMPARE(HidApiDouble::openDevices(), 0);

    HidApiDouble::setOpenSucceeds(true);
    m_driver.openUsb();
    QCOMPARE(codes[2][0].toInt(), 3);
    // Goes out at once on the new link, which shows that the heartbeat pending on the first link
    // was dropped with it.
    m_driver.request(ModelCheckKey, ModelCheck);
    QCOMPARE(HidApiDouble::writtenReports(), (QList<QByteArray>{report(Heartbeat), report(ModelCheck)}));
}

// A read error is reported as -2 and stops the traffic, but the link stays connected until
// somebody closes it. This differs from giving up with -3, where the link closes itself.
void tst_CommunicationThread::linkErrorIsReportedAndNothingMoreGoesIntoTheLink()
{
    m_device->setMode(DeviceSimulator::Mode::FailingReads);
    QSignalSpy codes(m_driver.link(), &CommunicationThread::CommunicationCheckout);
    QSignalSpy resent(m_driver.link(), &CommunicationThread::RequestResent);
    m_driver.openUsb();
    m_driver.request(HeartbeatKey, Heartbeat);
    m_driver.readTicks();
    QCOMPARE(codes.count(), 2);
    QCOMPARE(codes[1][0].toInt(), -2);
    QVERIFY(CommunicationThread::isConnected);

    const int reads = HidApiDouble::readCalls();
    // The read timer may go on ticking, but the failed device must not be read again.
    m_driver.readTicks(5);
    QCOMPARE(HidApiDouble::readCalls(), reads);
    // Until the link is closed, frames are taken and kept for the next link, never written into
    // the broken one; the unanswered request is not sent again either.
    m_driver.send(fromHex("9002"));
    // More than the 406 ticks after which an unanswered request would otherwise be sent again.
    m_driver.writeTicks(410);
    QCOMPARE(reportsWritten(), 1);
    QCOMPARE(m_log->linesWith(QStringLiteral("PC 发送数据(无回复):")).size(), 0);
    QCOMPARE(m_log->linesWith(QStringLiteral("PC 数据重发：")).size(), 0);
    QCOMPARE(resent.count(), 0);
    m_driver.close();
    m_device->setMode(DeviceSimulator::Mode::Normal);
    m_driver.openUsb();
    m_driver.writeTicks();
    QCOMPARE(HidApiDouble::writtenReports().last(), report(fromHex("9002")));
}

// The only test in which link and window side work as two threads at full speed, with the calls
// posted and the reports coming back through the event loop. The lists are filled on the test
// thread, because the receiver lives there, and so need no lock.
void tst_CommunicationThread::realTimersExchangeHeartbeatsAndClose()
{
    m_device->setHandler(0xF0, [](const QByteArray &) { return QList<QByteArray>{QByteArray::fromHex("700102")}; });
    QObject receiver;
    QList<QByteArray> replies;
    QList<int> codes;
    connect(m_driver.link(), &CommunicationThread::ReadyRead, &receiver, [&](const QByteArray &payload) { replies << payload; });
    connect(m_driver.link(), &CommunicationThread::CommunicationCheckout, &receiver, [&](int code) { codes << code; });

    QMetaObject::invokeMethod(m_driver.link(), "UsbInit", Q_ARG(quint16, LinkThreadDriver::DeviceVid), Q_ARG(quint16, LinkThreadDriver::DevicePid));
    // Posted after the open, which starts the timers at the USB pace; from here on both run every
    // millisecond.
    QMetaObject::invokeMethod(m_driver.link(), "setTime", Q_ARG(int, 1), Q_ARG(int, 1));
    QTRY_COMPARE(codes, QList<int>{3});
    QVERIFY(CommunicationThread::isConnected);

    // Alternating requests, so no answer repeats the one before.
    for (int round = 0; round < 10; ++round) {
        const bool heartbeat = round % 2 == 0;
        QMetaObject::invokeMethod(m_driver.link(), "WriteData", Q_ARG(QByteArray, heartbeat ? HeartbeatKey : ModelCheckKey),
                                  Q_ARG(QByteArray, heartbeat ? Heartbeat : ModelCheck));
        QTRY_COMPARE(replies.size(), round + 1);
        QCOMPARE(replies.last().at(0), char(heartbeat ? 0x41 : 0x70));
    }
    // Ten rounds starting with a heartbeat contain five of them.
    QCOMPARE(m_device->heartbeats(), 5);

    QElapsedTimer clock;
    clock.start();
    // Setting 14 on sixteen channels, then setting 13 on fourteen, so no frame replaces another.
    // At one frame per millisecond tick, 30 frames span 29 intervals, hence at least 28 ms.
    for (int frame = 0; frame < 30; ++frame)
        QMetaObject::invokeMethod(m_driver.link(), "IOWrite", Q_ARG(QByteArray, channelSetting(frame % 16, {{14 - frame / 16, 1}})));
    QTRY_COMPARE(reportsWritten(), 10 + 30);
    QVERIFY(clock.elapsed() >= 28);

    QMetaObject::invokeMethod(m_driver.link(), "Close");
    QTRY_VERIFY(!CommunicationThread::isConnected);
    QTRY_COMPARE(HidApiDouble::openDevices(), 0);
    // A close that was asked for adds no code to that of the open.
    QCOMPARE(codes, QList<int>{3});
}

// Uses the application's own frame builder and reply key in place of the test's constants, so the
// bytes the program makes are checked from the builder to the device and back.
void tst_CommunicationThread::builtFramesReachTheDeviceAndItsReplyComesBack()
{
    m_device->setFirmwareVersion("V3.0.7");
    QSignalSpy replies(m_driver.link(), &CommunicationThread::ReadyRead);
    m_driver.openUsb();

    const QByteArray heartbeat = AllData::buildFrame(0x40, -1, -1, 255, 255, 255);
    m_driver.request(AllData::replyKey(0x41), heartbeat);
    const QByteArray masterVolume = AllData::buildFrame(0x01, 0, MasterChannel, 600, 255, 255);
    m_driver.send(masterVolume);
    m_driver.writeTicks();

    const QList<QByteArray> written = HidApiDouble::writtenReports();
    QCOMPARE(written.size(), 2);
    for (const QByteArray &sent : written) {
        // One byte for the HID report number, which is 0, and 64 bytes of data. The simulator is
        // expected to hand back the bare frame without the number or the padding.
        QCOMPARE(sent.size(), 65);
        QCOMPARE(sent.at(0), '\0');
    }
    QCOMPARE(m_device->receivedFrames(), (QList<QByteArray>{heartbeat, masterVolume}));

    // The second read tick shows that the volume frame gets no answer, so the heartbeat's stays
    // the only one.
    m_driver.readTicks(2);
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies[0][0].toByteArray(), QByteArray::fromHex("41000000") + "V3.0.7" + QByteArray(1, '\0'));
}

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
MIROVA_TEST_MAIN(QCoreApplication, tst_CommunicationThread)
#include "tst_communicationthread.moc"
