/*
 * Feeds device-node events straight into UsbDeviceWatcher and compares the signals it sends with
 * the expected ones. Each data row is a small script of steps; the test plays it in order, turns
 * each signal into a line of hex event number and path, and compares the lists. Several nodes can
 * belong to one device, so the rows probe when the first or last node of a device counts. A second
 * test starts the real monitor and accepts both outcomes, as long as the log agrees.
 */
#include "logcapture.h"
#include "testenvironment.h"

#include "communication/usbdevicewatcher.h"

#include <QCoreApplication>
#include <QFileInfo>

using communication::UsbDeviceWatcher;

namespace {

// Bus, vendor and product in hex. The path below must be built from the last four digits of both
// ids and the serial number SN1.
const QString Device = QStringLiteral("0003:000028E9:0000128A");
const QString DevicePath = QStringLiteral("\\\\?\\USB#VID_28E9&PID_128A#SN1#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
// Node1 and Node2 are two interfaces of the unit at port 1-1, Node3 belongs to another unit at
// 1-2.
const QString Node1 = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/0003:28E9:128A.0001/hidraw/hidraw0");
const QString Node2 = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.1/0003:28E9:128A.0002/hidraw/hidraw1");
const QString Node3 = QStringLiteral("/sys/devices/usb1/1-2/1-2:1.0/0003:046D:C52B.0003/hidraw/hidraw2");

// One step of a script: "start", "add <node> <HID_ID> <HID_UNIQ>" or "remove <node>".
struct Step
{
    QString action;
    QString node;
    QString hidId;
    QString uniq;
};
using Script = QVector<Step>;

Step start()
{
    return {QStringLiteral("start"), {}, {}, {}};
}
Step add(const QString &node, const QString &hidId, const QString &uniq = QStringLiteral("SN1"))
{
    return {QStringLiteral("add"), node, hidId, uniq};
}
Step remove(const QString &node)
{
    // A removal carries no ids, so the watcher has to remember which device the node belonged to.
    return {QStringLiteral("remove"), node, {}, {}};
}

QString arrival(const QString &path)
{
    return QStringLiteral("8000 ") + path;
}
QString removal(const QString &path)
{
    return QStringLiteral("8004 ") + path;
}

} // namespace

// Lets a script be a test data column. The macro specialises a Qt template and so has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Script)

class tst_UsbDeviceWatcher : public QObject
{
    Q_OBJECT

private slots:
    void nodeEventsBecomeOneArrivalAndOneRemovalPerDevice_data();
    void nodeEventsBecomeOneArrivalAndOneRemovalPerDevice();
    void withoutUdevdTheMonitorStartsOrFailsWithItsLogLine();
};

void tst_UsbDeviceWatcher::nodeEventsBecomeOneArrivalAndOneRemovalPerDevice_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("events");
    // Without a serial number its field stays empty, which leaves two # signs side by side.
    const QString other = QStringLiteral("\\\\?\\USB#VID_046D&PID_C52B##{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
    const QString secondUnit = QStringLiteral("\\\\?\\USB#VID_28E9&PID_128A#SN2#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");

    QTest::newRow("arrival") << Script{start(), add(Node1, Device)} << QStringList{arrival(DevicePath)};
    QTest::newRow("lower-case ids") << Script{start(), add(Node1, QStringLiteral("0003:000028e9:0000128a"))}
                                    << QStringList{arrival(DevicePath)};
    QTest::newRow("no serial") << Script{start(), add(Node3, QStringLiteral("0003:0000046D:0000C52B"), QString())}
                               << QStringList{arrival(other)};
    QTest::newRow("second interface of one device")
        << Script{start(), add(Node1, Device), add(Node2, Device)} << QStringList{arrival(DevicePath)};
    // Nodes are not counted twice: after two adds a single remove is enough to end the device.
    QTest::newRow("one node reported twice")
        << Script{start(), add(Node1, Device), add(Node1, Device), remove(Node1)}
        << QStringList{arrival(DevicePath), removal(DevicePath)};
    QTest::newRow("two units told apart by serial")
        << Script{start(), add(Node1, Device), add(Node2, Device, QStringLiteral("SN2"))}
        << QStringList{arrival(DevicePath), arrival(secondUnit)};
    QTest::newRow("removal with the last node")
        << Script{start(), add(Node1, Device), add(Node2, Device), remove(Node1), remove(Node2)}
        << QStringList{arrival(DevicePath), removal(DevicePath)};
    QTest::newRow("removal keeps the ids of the arrival")
        << Script{start(), add(Node3, QStringLiteral("0003:0000046D:0000C52B"), QString()), remove(Node3)}
        << QStringList{arrival(other), removal(other)};
    QTest::newRow("unknown node removed") << Script{start(), remove(Node1)} << QStringList{};
    QTest::newRow("bluetooth") << Script{start(), add(Node1, QStringLiteral("0005:000028E9:0000128A")), remove(Node1)}
                               << QStringList{};
    QTest::newRow("no ids") << Script{start(), add(Node1, QString()), remove(Node1)} << QStringList{};
    QTest::newRow("two fields") << Script{start(), add(Node1, QStringLiteral("0003:000028E9"))} << QStringList{};
    QTest::newRow("not hex") << Script{start(), add(Node1, QStringLiteral("0003:0000ZZE9:0000128A"))} << QStringList{};
    // 0x128E9 is 76009, above 65535; the node has to be ignored, not cut down to vendor 28E9.
    QTest::newRow("vendor past 16 bits") << Script{start(), add(Node1, QStringLiteral("0003:000128E9:0000128A"))}
                                         << QStringList{};
    // Nodes added before start give no arrival. Node2 joins the known device and keeps it present
    // when Node1 goes, so no removal comes either.
    QTest::newRow("present at start is kept quietly")
        << Script{add(Node1, Device), start(), add(Node2, Device), remove(Node1)} << QStringList{};
    // A device found at start has no arrival, yet losing its last node is reported.
    QTest::newRow("present at start goes")
        << Script{add(Node1, Device), add(Node2, Device), start(), remove(Node2), remove(Node1)}
        << QStringList{removal(DevicePath)};
    QTest::newRow("gone before start") << Script{add(Node1, Device), remove(Node1), start()} << QStringList{};
}

void tst_UsbDeviceWatcher::nodeEventsBecomeOneArrivalAndOneRemovalPerDevice()
{
    QFETCH(Script, script);
    QFETCH(QStringList, events);
    UsbDeviceWatcher watcher;
    QStringList seen;
    connect(&watcher, &UsbDeviceWatcher::deviceChanged, this,
            [&seen](int event, const QString &path) { seen << QString::number(event, 16) + QLatin1Char(' ') + path; });

    for (const Step &step : script) {
        if (step.action == QLatin1String("start"))
            QVERIFY(watcher.start());
        else if (step.action == QLatin1String("add"))
            watcher.nodeAdded(step.node, step.hidId, step.uniq);
        else
            watcher.nodeRemoved(step.node);
    }

    QCOMPARE(seen, events);
}

void tst_UsbDeviceWatcher::withoutUdevdTheMonitorStartsOrFailsWithItsLogLine()
{
    // The choice of source hangs on this path: present means udev, absent means kernel.
    const bool udevdRuns = QFileInfo::exists(QStringLiteral("/run/udev/control"));
    QCOMPARE(UsbDeviceWatcher::monitorSource(), udevdRuns ? QStringLiteral("udev") : QStringLiteral("kernel"));

    UsbDeviceWatcher::setMonitorEnabled(true);
    LogCapture log;
    UsbDeviceWatcher watcher;
    const bool started = watcher.start();
    // The switch is static, so it is put back before the checks, because a failing check leaves
    // the function at once.
    UsbDeviceWatcher::setMonitorEnabled(false);

    const QStringList errors = log.linesWith(QStringLiteral("UsbDeviceWatcher::start Error:"));
    // Either outcome is fine, but the log must match: no error line after a start, exactly one
    // naming the source after a failure.
    if (started) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The host's own nodes were taken in quietly; a new one is announced.
        QSignalSpy changes(&watcher, &UsbDeviceWatcher::deviceChanged);
        watcher.nodeAdded(QStringLiteral("/sys/devices/virtual/misc/uhid/0003:28E9:128A.00FF/hidraw/hidraw99"),
                          Device, QStringLiteral("SN1"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(1).toString(), DevicePath);
    } else {
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.at(0).contains(UsbDeviceWatcher::monitorSource()));
    }
}

MIROVA_TEST_MAIN(QCoreApplication, tst_UsbDeviceWatcher)
#include "tst_usbdevicewatcher.moc"
