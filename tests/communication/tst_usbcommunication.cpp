/*
 * Exercises the USB link against a double of the hidapi library, so opening, writing, reading and
 * closing are checked without a device. The double keeps its state statically: a test scripts it
 * (whether open succeeds, what input or error waits), drives a link built on the stack, then reads
 * back the recorded calls. The double is reset before each test row and asked for misuse after it,
 * when the link has already been destroyed. Expected log lines have to be announced before the
 * call that prints them.
 */
#include "communication/usbcommunication.h"
#include "hidapidouble.h"
#include "testenvironment.h"

#include <QRegularExpression>
#include <QSignalSpy>

using communication::usbcommunication;

namespace {

constexpr quint16 DeviceVid = 0x28E9;
constexpr quint16 DevicePid = 0x128A;

// Consecutive byte values make a shifted, cut or repeated byte visible. bytesFrom(1, 63) runs from
// 0x01 to 0x3f and holds no zero, so it cannot be mistaken for padding; a count of 0 gives an
// empty array.
QByteArray bytesFrom(int first, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(first + i));
    return bytes;
}

} // namespace

class tst_UsbCommunication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openAsksForTheIdsAndReadsWithoutBlocking();
    void failedOpenLeavesTheLinkClosed();
    void frameGoesOutAsReportIdAndWholeReport_data();
    void frameGoesOutAsReportIdAndWholeReport();
    void frameThatFillsTheReportIsRefused_data();
    void frameThatFillsTheReportIsRefused();
    void readGivesExactlyWhatTheLibraryDelivered();
    void failedReadClosesAndReportsOnce();
    void closedLinkTouchesNoDevice();
    void reopeningReleasesTheFirstHandle();
    void destroyingAnOpenLinkClosesTheDevice();
};

void tst_UsbCommunication::init()
{
    HidApiDouble::reset();
}

void tst_UsbCommunication::cleanup()
{
    // Qt Test runs this after each data row, once the local link is gone, so a wrong call made by
    // its destructor counts too.
    QCOMPARE(HidApiDouble::misuses(), 0);
}

void tst_UsbCommunication::openAsksForTheIdsAndReadsWithoutBlocking()
{
    usbcommunication link(DeviceVid, DevicePid);
    QVERIFY(!link.IsOpen());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("usbcommunication\\.cpp.*HID 识别码 28e9 128a$")));
    QVERIFY(link.Open());
    QVERIFY(link.IsOpen());
    const QList<HidApiDouble::OpenCall> calls = HidApiDouble::openCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].vendorId, DeviceVid);
    QCOMPARE(calls[0].productId, DevicePid);
    QVERIFY(!calls[0].withSerialNumber);
    QVERIFY(HidApiDouble::nonBlocking());
}

void tst_UsbCommunication::failedOpenLeavesTheLinkClosed()
{
    HidApiDouble::setOpenSucceeds(false);
    // Ids with leading zeros show that the log prints plain hex without padding: 0x0001 becomes 1
    // and 0x00ff becomes ff.
    usbcommunication link(0x0001, 0x00ff);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码 1 ff$")));
    QVERIFY(!link.Open());
    QVERIFY(!link.IsOpen());
    // fromHex skips the space, so this is a frame of six bytes. On a closed link it must not reach
    // the library.
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QVERIFY(link.Read().isEmpty());
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
    QCOMPARE(HidApiDouble::readCalls(), 0);
}

void tst_UsbCommunication::frameGoesOutAsReportIdAndWholeReport_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("heartbeat") << QByteArray::fromHex("aaa8024002 44");
    // 63 is the longest frame accepted; 64 is already refused further down.
    QTest::newRow("one byte short of a report") << bytesFrom(1, 63);
    // An empty frame is still sent, as 65 zero bytes.
    QTest::newRow("empty") << QByteArray();
}

void tst_UsbCommunication::frameGoesOutAsReportIdAndWholeReport()
{
    QFETCH(QByteArray, frame);
    usbcommunication link(DeviceVid, DevicePid);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    QVERIFY(link.Open());
    link.Write(frame);

    const QList<QByteArray> reports = HidApiDouble::writtenReports();
    QCOMPARE(reports.size(), 1);
    // hidraw takes the report id off the front: the device sees the 64 bytes after it.
    QCOMPARE(reports[0].size(), 65);
    QCOMPARE(reports[0].at(0), '\0');
    // For the six-byte heartbeat the frame fills bytes 1 to 6, and the 58 bytes from 7 to 64 must
    // be zero.
    QCOMPARE(reports[0].mid(1, frame.size()), frame);
    QCOMPARE(reports[0].mid(1 + frame.size()), QByteArray(64 - frame.size(), '\0'));
}

void tst_UsbCommunication::frameThatFillsTheReportIsRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("64 bytes") << 64;
    QTest::newRow("100 bytes") << 100;
}

void tst_UsbCommunication::frameThatFillsTheReportIsRefused()
{
    QFETCH(int, length);
    usbcommunication link(DeviceVid, DevicePid);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    QVERIFY(link.Open());
    // The refusal logs the length of the frame, sends nothing, not even a shortened report, and
    // leaves the link open for the next frame.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("usbcommunication\\.cpp.*usbcommunication::Write Error: %1$").arg(length)));
    link.Write(bytesFrom(0x10, length));
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
    QVERIFY(link.IsOpen());
}

void tst_UsbCommunication::readGivesExactlyWhatTheLibraryDelivered()
{
    usbcommunication link(DeviceVid, DevicePid);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    QVERIFY(link.Open());
    QSignalSpy errors(&link, &usbcommunication::Error);

    QVERIFY(link.Read().isEmpty());
    QVERIFY(link.IsOpen());

    const QByteArray report = QByteArray::fromHex("55a803410102 47").leftJustified(64, '\0');
    HidApiDouble::queueInput(report);
    HidApiDouble::queueInput(QByteArray::fromHex("55a805"));
    // 80 bytes exceed one report: the read returns the first 64, and the one after it is empty, so
    // the other 16 do not arrive later.
    HidApiDouble::queueInput(bytesFrom(0, 80));
    QCOMPARE(link.Read(), report);
    QCOMPARE(link.Read(), QByteArray::fromHex("55a805"));
    QCOMPARE(link.Read(), bytesFrom(0, 64));
    QVERIFY(link.Read().isEmpty());
    // One library read for each Read: the empty one at the start plus the four after queueing.
    QCOMPARE(HidApiDouble::readCalls(), 5);
    QCOMPARE(errors.count(), 0);
}

void tst_UsbCommunication::failedReadClosesAndReportsOnce()
{
    usbcommunication link(DeviceVid, DevicePid);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    QVERIFY(link.Open());
    QSignalSpy errors(&link, &usbcommunication::Error);
    HidApiDouble::queueReadError();
    // Input queued behind the error must stay there, which proves that the link stops reading once
    // it has failed.
    HidApiDouble::queueInput(QByteArray::fromHex("55a8"));

    QVERIFY(link.Read().isEmpty());
    QCOMPARE(errors.count(), 1);
    QVERIFY(!link.IsOpen());
    QCOMPARE(HidApiDouble::closeCalls(), 1);
    QCOMPARE(HidApiDouble::openDevices(), 0);

    QVERIFY(link.Read().isEmpty());
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(HidApiDouble::readCalls(), 1);
    QCOMPARE(HidApiDouble::pendingInputs(), 1);
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
}

void tst_UsbCommunication::closedLinkTouchesNoDevice()
{
    usbcommunication link(DeviceVid, DevicePid);
    link.Close();
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QVERIFY(link.Read().isEmpty());

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    QVERIFY(link.Open());
    link.Close();
    link.Close();
    QVERIFY(!link.IsOpen());
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QVERIFY(link.Read().isEmpty());
    // Of the three Close calls just the one on the open link reaches the library.
    QCOMPARE(HidApiDouble::closeCalls(), 1);
    QVERIFY(HidApiDouble::writtenReports().isEmpty());
    QCOMPARE(HidApiDouble::readCalls(), 0);
}

void tst_UsbCommunication::reopeningReleasesTheFirstHandle()
{
    usbcommunication link(DeviceVid, DevicePid);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    // One announcement covers one message, and each Open logs its ids, so two are needed.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
    QVERIFY(link.Open());
    QVERIFY(link.Open());
    QCOMPARE(HidApiDouble::openDevices(), 1);
    QCOMPARE(HidApiDouble::closeCalls(), 1);
}

void tst_UsbCommunication::destroyingAnOpenLinkClosesTheDevice()
{
    {
        // The inner block ends the link's life before the count of open devices is checked.
        usbcommunication link(DeviceVid, DevicePid);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("HID 识别码")));
        QVERIFY(link.Open());
    }
    QCOMPARE(HidApiDouble::openDevices(), 0);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_UsbCommunication)
#include "tst_usbcommunication.moc"
