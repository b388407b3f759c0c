/*
 * Checks how the main window reacts to USB devices and serial ports that come and go, and to a
 * link that no longer answers. One window is built for the whole run and cut off from the link, so
 * the cases call its handlers through the probe or the watcher and read the result from emitted
 * signals, log lines and the window's own fields. The outcome also depends on the global
 * connection flag and, for the serial scan, on the port list, so a case sets what it needs before
 * the call. As the window is shared, cleanup takes back what a row has switched on.
 */
#include "linkthreaddriver.h"
#include "logcapture.h"
#include "mainwindowprobe.h"
#include "testenvironment.h"

#include "SHOW/tipdialog.h"
#include "communication/communicationthread.h"
#include "communication/serialportlist.h"
#include "communication/usbdevicewatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

using communication::CommunicationThread;
using communication::SerialPortList;
using communication::UsbDeviceWatcher;

namespace {

// The ids sit between the first and the second hash, joined by an ampersand. The malformed rows
// below break this shape one piece at a time.
const QString DevicePath = QStringLiteral("\\\\?\\USB#VID_28E9&PID_128A#6&1A2B3C4D&0&1#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
constexpr int Arrival = UsbDeviceWatcher::DeviceArrival;
constexpr int Removal = UsbDeviceWatcher::DeviceRemoveComplete;

// The ports the system lists while a test runs: name, then description.
QList<SerialPortList::PortInfo> listedPorts;

// Splits each key at its first hash: "ttyS0#Serial A" becomes the name ttyS0 and the description
// Serial A. Further hashes stay in the description, and a key without one gets an empty
// description.
QList<SerialPortList::PortInfo> portsOf(const QStringList &keys)
{
    QList<SerialPortList::PortInfo> ports;
    for (const QString &key : keys)
        ports.append({key.section(QLatin1Char('#'), 0, 0), key.section(QLatin1Char('#'), 1)});
    return ports;
}

} // namespace

class tst_MainWindowDetection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void deviceChangesConnectOnlyTheDeviceToAShownIdleWindow_data();
    void deviceChangesConnectOnlyTheDeviceToAShownIdleWindow();
    void theWatcherStartedByTheWindowBringsItsArrivalsAndRemovals();
    void serialScanRecordsPortsAsTheyComeAndGo_data();
    void serialScanRecordsPortsAsTheyComeAndGo();
    void statusTimeOutReportsNoAnswerThenClosesTheLinkLater();

private:
    // Puts the shared window into the state a row names; the connection flag is left to the
    // caller.
    void setShown(const QString &state);

    // Built once in initTestCase, so visibility, known ports and flags carry over from one row to
    // the next unless they are set again.
    std::unique_ptr<ProbedWindow> shared;
    LinkThreadDriver driver;
};

void tst_MainWindowDetection::initTestCase()
{
    // The list is filled and the provider installed before the window is built, so a scan during
    // its construction already sees these two ports and not those of the host.
    listedPorts = portsOf({QStringLiteral("ttyS0#Serial A"), QStringLiteral("ttyUSB0#Adapter B")});
    // The function reads listedPorts anew at each call, so a test changes what the next scan finds
    // by assigning the list.
    SerialPortList::setProvider(SerialPortList::Provider([] { return listedPorts; }));
    driver.reset();
    shared = std::make_unique<ProbedWindow>();
    // The window and the link do not meet here: its requests open nothing, and the link's
    // reports of the time-out test reach only the test.
    QObject::disconnect(&shared->window, nullptr, driver.link(), nullptr);
    // disconnect removes only connections from the first object to the second, so each direction
    // needs a call of its own. The null arguments stand for any signal and any slot.
    QObject::disconnect(driver.link(), nullptr, &shared->window, nullptr);
}

void tst_MainWindowDetection::cleanupTestCase()
{
    // The window goes first, so it cannot scan while the port provider is being changed.
    shared.reset();
    TestEnvironment::hideHostSerialPorts();
}

// Runs after failed rows too, where a check has left the test function early, so the next row does
// not start connected or with an open message.
void tst_MainWindowDetection::cleanup()
{
    CommunicationThread::isConnected = false;
    shared->probe.tipDialog()->hide();
    shared->probe.rebootTimer()->stop();
}

// Any other text shows the window normally. That covers "connected" and "connected during the
// wait" too, which say nothing about visibility.
void tst_MainWindowDetection::setShown(const QString &state)
{
    if (state == QLatin1String("hidden"))
        shared->window.hide();
    else if (state == QLatin1String("minimised"))
        shared->window.showMinimized();
    else
        shared->window.showNormal();
}

void tst_MainWindowDetection::deviceChangesConnectOnlyTheDeviceToAShownIdleWindow_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("logged");
    const QString lower = DevicePath.toLower();
    // The log texts are Chinese: this one announces an inserted device, the one for removals a
    // removed device, and the one of the row connected during the wait says already connected.
    const QString arrived = QStringLiteral("插入设备:");
    const QString refused = QStringLiteral("MainWindow::handleDeviceChange Error:");

    // The ids are matched without regard to case, and a minimised window counts as shown.
    QTest::newRow("device, shown") << Arrival << DevicePath << "shown" << true << arrived;
    QTest::newRow("lower case, shown") << Arrival << lower << "shown" << true << arrived;
    QTest::newRow("device, minimised") << Arrival << DevicePath << "minimised" << true << arrived;
    // A composite device has a third ampersand part, MI_00, after the product; it must not get in
    // the way of the two ids.
    QTest::newRow("interface of a composite device")
        << Arrival << QStringLiteral("\\\\?\\USB#VID_28E9&PID_128A&MI_00#7&2B&0&0000#{A5DCBF10-6530-11D2-901F-00C04FB951ED}")
        << "shown" << true << arrived;
    // The next three rows log the arrival like the others but stop there, because the window is
    // hidden or a link is already open.
    QTest::newRow("device, hidden") << Arrival << DevicePath << "hidden" << false << arrived;
    QTest::newRow("device, connected") << Arrival << DevicePath << "connected" << false << arrived;
    QTest::newRow("lower case, connected") << Arrival << lower << "connected" << false << arrived;
    QTest::newRow("device, connected during the wait")
        << Arrival << DevicePath << "connected during the wait" << false << QStringLiteral("已连接");
    // replace changes the string it is called on, so it works on a copy of the constant path.
    QTest::newRow("other vendor") << Arrival << QString(DevicePath).replace(QLatin1String("28E9"), QLatin1String("046D"))
                                  << "shown" << false << arrived;
    QTest::newRow("other product") << Arrival << QString(DevicePath).replace(QLatin1String("128A"), QLatin1String("C52B"))
                                   << "shown" << false << arrived;
    // From here to the empty path, arrivals lack a part or have an id part that is too short. They
    // are refused with an error line and must not be read past their end.
    QTest::newRow("no hash parts") << Arrival << QStringLiteral("\\\\?\\USB_VID_28E9&PID_128A") << "shown" << false
                                   << refused;
    QTest::newRow("one ampersand part") << Arrival << QStringLiteral("\\\\?\\USB#VID_28E9_PID_128A#1#{X}") << "shown"
                                        << false << refused;
    QTest::newRow("vendor part too short") << Arrival << QStringLiteral("\\\\?\\USB#VID_28&PID_128A#1#{X}") << "shown"
                                           << false << refused;
    QTest::newRow("product part too short") << Arrival << QStringLiteral("\\\\?\\USB#VID_28E9&PID#1#{X}") << "shown"
                                            << false << refused;
    QTest::newRow("empty") << Arrival << QString() << "shown" << false << refused;
    QTest::newRow("removal") << Removal << DevicePath << "shown" << false << QStringLiteral("移除设备:");
    QTest::newRow("removal, connected") << Removal << DevicePath << "connected" << false << QStringLiteral("移除设备:");
    // A removal needs only the two parts, not their full length: V&P is logged as a removal, while
    // an arrival with parts that short is refused.
    QTest::newRow("removal, short parts") << Removal << QStringLiteral("\\\\?\\USB#V&P#1#{X}") << "shown" << false
                                          << QStringLiteral("移除设备:");
    QTest::newRow("removal, no parts") << Removal << QStringLiteral("USB") << "shown" << false << refused;
}

void tst_MainWindowDetection::deviceChangesConnectOnlyTheDeviceToAShownIdleWindow()
{
    QFETCH(int, event);
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(bool, connects);
    QFETCH(QString, logged);
    MainWindowProbe &probe = shared->probe;
    setShown(state);
    CommunicationThread::isConnected = state == QLatin1String("connected");
    // Queued, the change runs only when events are handled, which is during the handler's own
    // wait. The first check of the flag thus still finds no link, and the one after the wait finds
    // it open.
    if (state == QLatin1String("connected during the wait"))
        QMetaObject::invokeMethod(this, [] { CommunicationThread::isConnected = true; }, Qt::QueuedConnection);
    // A second outlasts the handler's wait of half a second, so a timer found stopped below was
    // stopped by the handler and did not run out.
    probe.rebootTimer()->start(1000);
    probe.tipDialog()->show();
    // Starts as false, so a true afterwards can only come from the handler.
    probe.sendEnabled() = false;
    // qOverload names the signal with two ids; the checks read them back as vendor, then product.
    QSignalSpy starts(&shared->window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    LogCapture log;
    QElapsedTimer clock;
    clock.start();

    probe.handleDeviceChange(event, path);

    QCOMPARE(starts.count(), connects ? 1 : 0);
    QCOMPARE(log.linesWith(logged).count(), 1);
    if (connects) {
        QCOMPARE(starts.at(0).at(0).value<quint16>(), quint16(0x28E9));
        QCOMPARE(starts.at(0).at(1).value<quint16>(), quint16(0x128A));
        // The start signal comes only after a wait of at least half a second, inside the handler's
        // call.
        QVERIFY(clock.elapsed() >= 500);
        QVERIFY(probe.sendEnabled());
    }
    // Only an arrival that may connect ends the reboot wait and whatever message is open.
    const bool reachedTheWait = connects || state == QLatin1String("connected during the wait");
    // The row connected during the wait sends no start, yet its timer and message are already
    // gone, because they end before the wait. Rows refused earlier leave both as they were.
    QCOMPARE(probe.rebootTimer()->isActive(), !reachedTheWait);
    QCOMPARE(probe.tipDialog()->isVisible(), !reachedTheWait);
    if (!connects)
        QVERIFY(!probe.sendEnabled());
}

// Goes through the watcher instead of calling the handler, so it also checks that the window has
// connected the watcher to itself.
void tst_MainWindowDetection::theWatcherStartedByTheWindowBringsItsArrivalsAndRemovals()
{
    MainWindowProbe &probe = shared->probe;
    setShown(QStringLiteral("shown"));
    UsbDeviceWatcher *watcher = probe.deviceWatcher();
    QVERIFY(watcher);
    QSignalSpy starts(&shared->window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    LogCapture log;
    const QString node = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/0003:28E9:128A.0001/hidraw/hidraw0");

    // The ids come padded to eight digits here and still have to be recognised. The call returns
    // after the handler's wait, so the signal can be counted at once.
    watcher->nodeAdded(node, QStringLiteral("0003:000028E9:0000128A"), QStringLiteral("SN1"));
    QCOMPARE(starts.count(), 1);
    // A removal is given only the node's path, but its log line still has to name vendor and
    // product.
    watcher->nodeRemoved(node);

    QCOMPARE(starts.count(), 1);
    const QStringList removals = log.linesWith(QStringLiteral("移除设备:"));
    QCOMPARE(removals.count(), 1);
    // The quotes are part of the expected line, as QDebug puts them around each string.
    QVERIFY(removals.at(0).contains(QLatin1String("\"VID_28E9\" \"PID_128A\"")));
}

void tst_MainWindowDetection::serialScanRecordsPortsAsTheyComeAndGo_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QStringList>("logged");
    const QString a = QStringLiteral("ttyS0#Serial A");
    const QString b = QStringLiteral("ttyUSB0#Adapter B");
    const QString c = QStringLiteral("ttyACM0#Modem C");
    const QString d = QStringLiteral("ttyACM1#Modem D");
    QTest::newRow("nothing changed") << QStringList{a, b} << "shown" << QStringList{a, b} << QStringList{};
    // The new port stands between the two known ones in the system's list but is added at the end
    // of the record, so the order is that of discovery.
    QTest::newRow("port added") << QStringList{a, c, b} << "shown" << QStringList{a, b, c}
                                << QStringList{QStringLiteral("新增新串口:  \"%1\"").arg(c)};
    QTest::newRow("port removed") << QStringList{b} << "shown" << QStringList{b}
                                  << QStringList{QStringLiteral("移除的串口:  \"%1\"").arg(a)};
    // Name and description together make the key, so a changed description counts as one new port
    // and one removed, with the new one logged first.
    QTest::newRow("description changed")
        << QStringList{a, QStringLiteral("ttyUSB0#Adapter B2")} << "shown" << QStringList{a, QStringLiteral("ttyUSB0#Adapter B2")}
        << QStringList{QStringLiteral("新增新串口:  \"ttyUSB0#Adapter B2\""), QStringLiteral("移除的串口:  \"%1\"").arg(b)};
    // After the first new port the scan stops: the second is not recorded, and the two that are
    // gone stay in the record.
    QTest::newRow("hidden window ends the scan at the first new port")
        << QStringList{c, d} << "hidden" << QStringList{a, b, c} << QStringList{QStringLiteral("新增新串口:  \"%1\"").arg(c)};
    QTest::newRow("connected hidden window scans on") << QStringList{c, d} << "connected" << QStringList{c, d}
                                                      << QStringList{QStringLiteral("新增新串口:  \"%1\"").arg(c),
                                                                     QStringLiteral("新增新串口:  \"%1\"").arg(d),
                                                                     QStringLiteral("移除的串口:  \"%1\"").arg(a),
                                                                     QStringLiteral("移除的串口:  \"%1\"").arg(b)};
}

void tst_MainWindowDetection::serialScanRecordsPortsAsTheyComeAndGo()
{
    QFETCH(QStringList, present);
    QFETCH(QString, state);
    QFETCH(QStringList, known);
    QFETCH(QStringList, logged);
    MainWindowProbe &probe = shared->probe;
    // Sets the record back to the two base ports, as the row before may have left another one.
    probe.serialPorts() = QStringList{QStringLiteral("ttyS0#Serial A"), QStringLiteral("ttyUSB0#Adapter B")};
    listedPorts = portsOf(present);
    // The connected row hides the window as well, so it differs from the hidden row only in the
    // flag.
    setShown(state == QLatin1String("connected") ? QStringLiteral("hidden") : state);
    CommunicationThread::isConnected = state == QLatin1String("connected");
    LogCapture log;

    (shared->window.*MainWindowProbe::timeCheckSerialPorts)();

    QCOMPARE(QStringList(probe.serialPorts()), known);
    QStringList seen;
    for (const QString &line : log.lines()) {
        // indexOf gives -1 for a text that is not there, so the larger value is the place of the
        // one that is. With neither text the result is -1 and the line is skipped; otherwise mid
        // drops whatever the log puts in front.
        const int at = qMax(line.indexOf(QStringLiteral("新增新串口:")), line.indexOf(QStringLiteral("移除的串口:")));
        if (at >= 0)
            seen << line.mid(at);
    }
    QCOMPARE(seen, logged);
}

// The report comes within the call, while the link closes later from the event loop. The case
// checks both and the time between them.
void tst_MainWindowDetection::statusTimeOutReportsNoAnswerThenClosesTheLinkLater()
{
    driver.reset();
    driver.openUsb();
    QVERIFY(CommunicationThread::isConnected);
    // The failure of an automatic attempt is silent, so no message waits for an answer here.
    shared->probe.autoConnecting() = true;
    LogCapture log;
    QElapsedTimer clock;
    clock.start();

    (shared->window.*MainWindowProbe::timeDetectionConnStatus)();

    const QStringList lines = log.lines();
    // Searching a string list with an expression needs a match of the whole line, hence the .* at
    // both ends.
    const int timedOut = lines.indexOf(QRegularExpression(QStringLiteral(".*timeDetectionConnStatus：通信超时.*")));
    const int reported = lines.indexOf(QRegularExpression(QStringLiteral(".*CommunicationCheckout>>>> -3.*")));
    QVERIFY(timedOut >= 0);
    // An index of -1 for a missing report fails here too, since timedOut is at least 0.
    QVERIFY(reported > timedOut);
    // The flag was set to true above, so the handler must have ended the automatic attempt.
    QVERIFY(!shared->probe.autoConnecting());
    QTRY_VERIFY(!CommunicationThread::isConnected);
    // At least 300 ms have to pass before the link is seen closed; a close made straight away in
    // the handler would fail here.
    QVERIFY(clock.elapsed() >= 300);
    driver.reset();
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowDetection)
#include "tst_mainwindow_detection.moc"
