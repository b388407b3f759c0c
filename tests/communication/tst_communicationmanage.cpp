/*
 * Drives the communication manager over each kind of link and checks the state number it keeps: 1
 * serial, 2 TCP, 3 USB, 0 closed, -1 opening failed, -2 link error. Serial runs over a pseudo
 * terminal, TCP over a local server and USB over a double of hidapi that records what is opened
 * and written. The tests share the double, so it is reset before each one and its misuse count is
 * read afterwards.
 */
#include "communication/communicationmanage.h"
#include "communication/serialportlist.h"
#include "hidapidouble.h"
#include "ptypair.h"
#include "testenvironment.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

using communication::CommunicationManage;
using communication::SerialPortList;

namespace {

constexpr quint16 DeviceVid = 0x28E9;
constexpr quint16 DevicePid = 0x128A;
const QByteArray Probe = QByteArray::fromHex("aa8802400244");
const QByteArray Heartbeat = QByteArray::fromHex("aaa8024002 44");
const QByteArray HeartbeatReply = QByteArray::fromHex("55a803410102 47");

} // namespace

class tst_CommunicationManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void managerWithoutLinkIsClosedAndDoesNothing();
    void eachKindEntersItsStateOrFails_data();
    void eachKindEntersItsStateOrFails();
    void usbTrafficPassesInAWorkingState();
    void closeEndsOnlyAWorkingState_data();
    void closeEndsOnlyAWorkingState();
    void failedOrBrokenStateNeitherReadsNorWrites_data();
    void failedOrBrokenStateNeitherReadsNorWrites();
    void everyLinkErrorIsReportedOnce();
    void destroyingTheManagerClosesItsLink();

private:
    QStringList m_ports;
};

void tst_CommunicationManage::initTestCase()
{
    SerialPortList::setProvider([this] { return m_ports; });
}

void tst_CommunicationManage::init()
{
    HidApiDouble::reset();
    m_ports.clear();
}

// Runs after each data row too, when the test's local manager is already destroyed, so misuse
// during that destruction counts as well.
void tst_CommunicationManage::cleanup()
{
    QCOMPARE(HidApiDouble::misuses(), 0);
}

void tst_CommunicationManage::managerWithoutLinkIsClosedAndDoesNothing()
{
    CommunicationManage manager;
    QCOMPARE(manager.getState(), 0);
    QVERIFY(!manager.IsOpen());
    QVERIFY(!manager.Open());
    manager.Write(Heartbeat);
    QVERIFY(manager.Read().isEmpty());
    manager.Close();
    QCOMPARE(manager.getState(), 0);
    QVERIFY(HidApiDouble::openCalls().isEmpty());
}

void tst_CommunicationManage::eachKindEntersItsStateOrFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("state");
    QTest::newRow("serial") << "serial" << true << 1;
    QTest::newRow("serial, no port answers") << "serial" << false << -1;
    QTest::newRow("tcp") << "tcp" << true << 2;
    QTest::newRow("tcp, nobody listens") << "tcp" << false << -1;
    QTest::newRow("usb") << "usb" << true << 3;
    QTest::newRow("usb, no device") << "usb" << false << -1;
}

void tst_CommunicationManage::eachKindEntersItsStateOrFails()
{
    QFETCH(QString, kind);
    QFETCH(bool, succeeds);
    QFETCH(int, state);
    PtyPair pair(QStringLiteral("serial"));
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    // Without an answer set up the port exists but leaves the probe unanswered, which is the
    // failing serial case.
    if (succeeds)
        pair.answerTo(Probe, {{0, HeartbeatReply}});
    m_ports = QStringList{pair.linkPath()};
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Read before the close, since a server that no longer listens reports port 0.
    const int port = server.serverPort();
    if (!succeeds)
        server.close();
    HidApiDouble::setOpenSucceeds(succeeds);

    CommunicationManage manager;
    bool opened = false;
    if (kind == QLatin1String("serial")) {
        // QTest fails a test whose announced message does not come, so this is set up only in the
        // serial branch, where it is expected.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("communicationmanage\\.cpp.* 串口连接 QObject\\(0x0\\)$")));
        opened = manager.OpenSerial(QStringLiteral("COM3"), 9600);
    } else if (kind == QLatin1String("tcp")) {
        opened = manager.OpenNet(QStringLiteral("127.0.0.1"), port);
    } else {
        opened = manager.OpenUsb(DeviceVid, DevicePid);
    }
    QCOMPARE(opened, succeeds);
    QCOMPARE(manager.getState(), state);
    QCOMPARE(manager.IsOpen(), succeeds);
}

void tst_CommunicationManage::usbTrafficPassesInAWorkingState()
{
    CommunicationManage manager;
    QVERIFY(manager.OpenUsb(DeviceVid, DevicePid));
    manager.Write(Heartbeat);
    QCOMPARE(HidApiDouble::writtenReports().size(), 1);
    // The first byte of a hidapi report is its report number, so the frame starts at index 1;
    // anything behind the frame is not compared.
    QCOMPARE(HidApiDouble::writtenReports()[0].mid(1, Heartbeat.size()), Heartbeat);
    HidApiDouble::queueInput(HeartbeatReply);
    QCOMPARE(manager.Read(), HeartbeatReply);
}

void tst_CommunicationManage::closeEndsOnlyAWorkingState_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("usb open") << 3 << 0;
    QTest::newRow("tcp open") << 2 << 0;
    QTest::newRow("opening failed") << -1 << -1;
    QTest::newRow("link error") << -2 << -2;
}

void tst_CommunicationManage::closeEndsOnlyAWorkingState()
{
    QFETCH(int, before);
    QFETCH(int, after);
    CommunicationManage manager;
    QVERIFY(manager.OpenUsb(DeviceVid, DevicePid));
    // Only the number is changed: the link below stays the USB one in every row, even in the one
    // named tcp open. Close therefore has to release the device whatever the state says, while -1
    // and -2 outlast it.
    manager.setState(before);
    manager.Close();
    QCOMPARE(manager.getState(), after);
    QVERIFY(!manager.IsOpen());
    QCOMPARE(HidApiDouble::openDevices(), 0);
}

void tst_CommunicationManage::failedOrBrokenStateNeitherReadsNorWrites_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("opening failed") << -1;
    QTest::newRow("link error") << -2;
    QTest::newRow("closed") << 0;
    QTest::newRow("firmware kind") << 4;
}

void tst_CommunicationManage::failedOrBrokenStateNeitherReadsNorWrites()
{
    QFETCH(int, state);
    CommunicationManage manager;
    QVERIFY(manager.OpenUsb(DeviceVid, DevicePid));
    manager.setState(state);
    // The device is still open here, so what follows is refused because of the state and not for
    // want of a link.
    QVERIFY(manager.IsOpen());
    HidApiDouble::queueInput(HeartbeatReply);
    manager.Write(Heartbeat);
    QVERIFY(manager.Read().isEmpty());
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
    // The queued report is still there: Read did not fetch it and throw it away.
    QCOMPARE(HidApiDouble::pendingInputs(), 1);
}

void tst_CommunicationManage::everyLinkErrorIsReportedOnce()
{
    CommunicationManage manager;
    QSignalSpy exceptions(&manager, &CommunicationManage::Exception);
    QVERIFY(manager.OpenUsb(DeviceVid, DevicePid));
    HidApiDouble::queueReadError();
    QVERIFY(manager.Read().isEmpty());
    QCOMPARE(manager.getState(), -2);
    QCOMPARE(exceptions.count(), 1);
    QCOMPARE(exceptions[0][0].toInt(), -2);
    // In state -2 Read no longer reaches the link, so the same failure is not reported twice.
    QVERIFY(manager.Read().isEmpty());
    QCOMPARE(exceptions.count(), 1);

    // An open by kind opens the link that exists again, with its own ids.
    QVERIFY(manager.OpenUsb(0x1111, 0x2222));
    QCOMPARE(HidApiDouble::openCalls().size(), 2);
    QCOMPARE(HidApiDouble::openCalls()[1].vendorId, DeviceVid);
    // The successful open leaves the error state, which makes Read reach the link again and lets a
    // new error be reported.
    QCOMPARE(manager.getState(), 3);
    HidApiDouble::queueReadError();
    manager.Read();
    QCOMPARE(exceptions.count(), 2);
    QCOMPARE(exceptions[1][0].toInt(), -2);
}

void tst_CommunicationManage::destroyingTheManagerClosesItsLink()
{
    auto *manager = new CommunicationManage;
    QVERIFY(manager->OpenUsb(DeviceVid, DevicePid));
    // Checked first, so that the 0 after the delete cannot come from a device that was never open.
    QCOMPARE(HidApiDouble::openDevices(), 1);
    delete manager;
    QCOMPARE(HidApiDouble::openDevices(), 0);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_CommunicationManage)
#include "tst_communicationmanage.moc"
