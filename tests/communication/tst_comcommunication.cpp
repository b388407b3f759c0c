/*
 * Runs a serial link against pseudo terminals with a scripted far side, so that opening, probing
 * and traffic can be checked without hardware. A test builds its pairs first, puts their paths
 * into the list that the port provider hands out, and only then opens the link, which probes the
 * listed ports in order. What the far side received and whether a port can be opened a second time
 * show which ports the link tried, kept or let go.
 */
#include "communication/comcommunication.h"
#include "communication/serialportlist.h"
#include "ptypair.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

using communication::ComCommunication;
using communication::SerialPortList;

namespace {

const QByteArray Probe = QByteArray::fromHex("aa8802400244");
// fromHex skips characters that are no hex digits, so the blank only sets the last byte apart.
// Here and in the probe that byte is the sum of the bytes from the third on: 03+41+01+02 gives 47,
// 02+40+02 gives 44.
const QByteArray HeartbeatReply = QByteArray::fromHex("55a803410102 47");

using Pieces = QList<QPair<int, QByteArray>>;

// Whether another open of the port would succeed, i.e. nobody in this process holds it.
bool portIsFree(const QString &path)
{
    // QSerialPort takes a port exclusively, so this second open fails while the link holds it.
    QSerialPort port(path);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

// Reads until want bytes came or a second passed; the port's notifier needs the event loop.
QByteArray readFor(ComCommunication &link, int want)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < want && clock.elapsed() < 2000) {
        QTest::qWait(5);
        got += link.Read();
    }
    return got;
}

} // namespace

class tst_ComCommunication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void noPortOrOnlyMissingPortsGivesFalse();
    void portsAreProbedInOrderAndOnlyTheFirstAnsweringStaysOpen();
    void answerCountsOnlyWithAWholeReplyFrameInTime_data();
    void answerCountsOnlyWithAWholeReplyFrameInTime();
    void keptPortRuns115200EightNoneOneWhateverWasAsked();
    void bytesPassBothWaysOnTheKeptPort();
    void secondOpenReusesThePortAndRelaysOnlyRealErrors();

private:
    // A started pair whose far side answers the probe with pieces.
    std::unique_ptr<PtyPair> makePair(const QString &name, const Pieces &pieces = {});

    QStringList m_ports;
    int m_pairs = 0;
};

void tst_ComCommunication::initTestCase()
{
    // The lambda reads m_ports at each call, so a test can change the list later and the next Open
    // sees it.
    SerialPortList::setProvider([this] { return m_ports; });
}

void tst_ComCommunication::cleanup()
{
    m_ports.clear();
}

// The running number gives each pair its own name, even across data rows that all ask for the same
// one. Without pieces no answer is set up, so the port opens but stays silent. A failed start ends
// in qFatal, since QVERIFY's bare return does not fit a function that returns a value.
std::unique_ptr<PtyPair> tst_ComCommunication::makePair(const QString &name, const Pieces &pieces)
{
    auto pair = std::make_unique<PtyPair>(QStringLiteral("%1-%2").arg(name).arg(++m_pairs));
    if (!pair->start())
        qFatal("%s", qPrintable(pair->errorString()));
    if (!pieces.isEmpty())
        pair->answerTo(Probe, pieces);
    return pair;
}

void tst_ComCommunication::noPortOrOnlyMissingPortsGivesFalse()
{
    ComCommunication link(QString(), 115200);
    QVERIFY(!link.Open());
    QVERIFY(!link.IsOpen());
    m_ports = QStringList{QDir::current().absoluteFilePath(QStringLiteral("no-such-port"))};
    QVERIFY(!link.Open());
    QVERIFY(!link.IsOpen());
    link.Write(Probe);
    QVERIFY(link.Read().isEmpty());
}

void tst_ComCommunication::portsAreProbedInOrderAndOnlyTheFirstAnsweringStaysOpen()
{
    auto silent = makePair(QStringLiteral("silent"));
    auto chatty = makePair(QStringLiteral("chatty"), {{0, "hello"}});
    auto device = makePair(QStringLiteral("device"), {{0, HeartbeatReply}});
    auto second = makePair(QStringLiteral("second"), {{0, HeartbeatReply}});
    m_ports = QStringList{QDir::current().absoluteFilePath(QStringLiteral("missing")), silent->linkPath(),
                          chatty->linkPath(), device->linkPath(), second->linkPath()};

    // The name given here is not on the list, yet Open succeeds: the ports come from the provider.
    ComCommunication link(QStringLiteral("ttyS0"), 9600);
    QVERIFY(link.Open());
    QVERIFY(link.IsOpen());
    QTRY_COMPARE(silent->received(), Probe);
    QTRY_COMPARE(chatty->received(), Probe);
    QTRY_COMPARE(device->received(), Probe);
    // No waiting here: Open has returned, and second must have got nothing because device had
    // already answered.
    QCOMPARE(second->received(), QByteArray());

    QVERIFY(portIsFree(silent->linkPath()));
    QVERIFY(portIsFree(chatty->linkPath()));
    QVERIFY(!portIsFree(device->linkPath()));
    QVERIFY(portIsFree(second->linkPath()));

    link.Close();
    QVERIFY(!link.IsOpen());
    QVERIFY(portIsFree(device->linkPath()));
}

void tst_ComCommunication::answerCountsOnlyWithAWholeReplyFrameInTime_data()
{
    QTest::addColumn<Pieces>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("reply frame") << Pieces{{0, HeartbeatReply}} << true;
    // The noise ends in 55 a8, which looks like a frame's start; the byte after it is then the
    // reply's own 55, read as a length of 85. The row passes only if the search goes on past this
    // false start to the real one.
    QTest::newRow("reply frame after noise") << Pieces{{0, QByteArray::fromHex("00135555a8") + HeartbeatReply}} << true;
    QTest::newRow("reply frame in two pieces") << Pieces{{0, HeartbeatReply.left(3)}, {30, HeartbeatReply.mid(3)}} << true;
    QTest::newRow("silence") << Pieces{} << false;
    QTest::newRow("bytes that are no frame") << Pieces{{0, "hello"}} << false;
    QTest::newRow("echo of the probe") << Pieces{{0, Probe}} << false;
    QTest::newRow("bad sum") << Pieces{{0, QByteArray::fromHex("55a803410102 48")}} << false;
    QTest::newRow("frame without its sum") << Pieces{{0, HeartbeatReply.chopped(1)}} << false;
    // Here and in the next row the last byte fits the sum, 00 for length 0 and 80 for 128 zero
    // bytes behind the length byte 80, so only the length can be the reason for refusal.
    QTest::newRow("length 0") << Pieces{{0, QByteArray::fromHex("55a80000")}} << false;
    QTest::newRow("length 128") << Pieces{{0, QByteArray::fromHex("55a880") + QByteArray(128, '\0') + QByteArray::fromHex("80")}} << false;
    QTest::newRow("reply after the wait") << Pieces{{300, HeartbeatReply}} << false;
}

void tst_ComCommunication::answerCountsOnlyWithAWholeReplyFrameInTime()
{
    QFETCH(Pieces, answer);
    QFETCH(bool, accepted);
    auto pair = makePair(QStringLiteral("answer"), answer);
    m_ports = QStringList{pair->linkPath()};

    ComCommunication link(QString(), 115200);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(link.Open(), accepted);
    // The whole 100 ms are heard out, whatever came early.
    QVERIFY2(clock.elapsed() >= 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.IsOpen(), accepted);
    // socat may still be passing the probe on when a refused port is closed.
    QTRY_COMPARE(pair->received(), Probe);
    QCOMPARE(portIsFree(pair->linkPath()), !accepted);
}

void tst_ComCommunication::keptPortRuns115200EightNoneOneWhateverWasAsked()
{
    auto pair = makePair(QStringLiteral("settings"), {{0, HeartbeatReply}});
    m_ports = QStringList{pair->linkPath()};
    ComCommunication link(QStringLiteral("ttyUSB7"), 9600);
    QVERIFY(link.Open());

    // The link holds the port exclusively; only root may look at it beside the link.
    const int fd = ::open(QFile::encodeName(pair->linkPath()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        QSKIP("the port is held exclusively and this is no root account");
    termios settings{};
    const bool read = ::tcgetattr(fd, &settings) == 0;
    ::close(fd);
    // Checked only after the close, as a failing QVERIFY returns from the test and would leave fd
    // open.
    QVERIFY(read);
    QCOMPARE(cfgetospeed(&settings), speed_t(B115200));
    QCOMPARE(cfgetispeed(&settings), speed_t(B115200));
    QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
    // All three flags clear means no parity, one stop bit and no RTS/CTS handshake.
    QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void tst_ComCommunication::bytesPassBothWaysOnTheKeptPort()
{
    auto pair = makePair(QStringLiteral("traffic"), {{0, HeartbeatReply}});
    m_ports = QStringList{pair->linkPath()};
    ComCommunication link(QString(), 115200);
    QVERIFY(link.Open());
    // The probe's answer was taken by the probe.
    QVERIFY(link.Read().isEmpty());

    const QByteArray frame = QByteArray::fromHex("aaa8030100 0004");
    link.Write(frame);
    // The far side's record goes back to the pair's start, so the probe still stands before the
    // frame.
    QTRY_COMPARE(pair->received(), Probe + frame);

    const QByteArray reply = QByteArray::fromHex("55a805410102030450");
    // Split inside the frame, after 4 of its 9 bytes, so readFor may have to join what several
    // reads return.
    pair->send(reply.left(4));
    pair->send(reply.mid(4));
    QCOMPARE(readFor(link, reply.size()), reply);
}

void tst_ComCommunication::secondOpenReusesThePortAndRelaysOnlyRealErrors()
{
    auto pair = makePair(QStringLiteral("again"), {{0, HeartbeatReply}});
    m_ports = QStringList{QDir::current().absoluteFilePath(QStringLiteral("missing")), pair->linkPath()};
    ComCommunication link(QString(), 115200);
    QSignalSpy errors(&link, &ComCommunication::Error);
    QVERIFY(link.Open());
    QVERIFY(link.Open());
    // Two probes show that the second Open asked the device again instead of just returning true.
    QTRY_COMPARE(pair->received(), Probe + Probe);
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QTRY_COMPARE(pair->received().size(), 3 * Probe.size());
    // Gives late error signals time to arrive before they are counted; the missing first port of
    // the list must not have caused one.
    QTest::qWait(20);
    QCOMPARE(errors.count(), 0);

    // Hanging up the far end is a real error of the kept port.
    pair->stopSocat();
    QTRY_VERIFY(errors.count() >= 1);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_ComCommunication)
#include "tst_comcommunication.moc"
