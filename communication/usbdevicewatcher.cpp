/*
 * Turns the coming and going of hidraw nodes into one arrival and one removal signal per USB
 * device. Starting opens a udev monitor and records the nodes already there without announcing
 * them; after that a socket notifier hands over each event. Both routes end in a map from sysfs
 * path to ids and serial, and a signal goes out just for the first node of a device and for its
 * last. The notifier needs a running event loop on this object's thread.
 */
#include "usbdevicewatcher.h"

#include "share/debugpos.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <libudev.h>

namespace communication {

namespace {

std::atomic<bool> monitorEnabled{true};

constexpr char ControlSocket[] = "/run/udev/control";
constexpr char NodeSubsystem[] = "hidraw";
constexpr char ParentSubsystem[] = "hid";
constexpr uint UsbBus = 0x0003;
constexpr char InterfaceClass[] = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";

// HID_ID is "bus:vendor:product" in hex, as the kernel writes it and hidapi reads it.
bool readHidId(const QString &hidId, quint16 &vendorId, quint16 &productId)
{
    const QStringList parts = hidId.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool busOk = false, vendorOk = false, productOk = false;
    const uint bus = parts.at(0).toUInt(&busOk, 16);
    // "0003:00001A2B:0000002B" gives 0x1A2B and 0x002B. The outputs are written even when the
    // result is false, so callers must drop them then.
    vendorId = parts.at(1).toUShort(&vendorOk, 16);
    productId = parts.at(2).toUShort(&productOk, 16);
    return busOk && vendorOk && productOk && bus == UsbBus;
}

QString propertyOf(udev_device *device, const char *key)
{
    // A missing property comes back as null and becomes an empty string, which readHidId refuses
    // because it does not split into three parts.
    return QString::fromUtf8(udev_device_get_property_value(device, key));
}

QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool UsbDeviceWatcher::Device::operator==(const Device &other) const
{
    // The sysfs path takes no part, so two units with the same ids and no serial count as one
    // device.
    return vendorId == other.vendorId && productId == other.productId && serial == other.serial;
}

UsbDeviceWatcher::UsbDeviceWatcher(QObject *parent)
    : QObject(parent)
{
}

UsbDeviceWatcher::~UsbDeviceWatcher()
{
    closeMonitor();
}

bool UsbDeviceWatcher::start()
{
    if (m_started)
        return true;
    if (monitorEnabled) {
        if (!openMonitor()) {
            // Opening may have failed halfway; releasing what exists lets a later start begin
            // afresh.
            closeMonitor();
            return false;
        }
        takeNodesPresent();
    }
    // Set only after the nodes present are recorded, because nodeAdded and nodeRemoved stay silent
    // until then.
    m_started = true;
    return true;
}

void UsbDeviceWatcher::nodeAdded(const QString &syspath, const QString &hidId, const QString &uniq)
{
    Device device{0, 0, uniq};
    if (m_nodes.contains(syspath) || !readHidId(hidId, device.vendorId, device.productId))
        return;
    // A device with several HID interfaces has a node for each.
    const bool announce = m_started && !isPresent(device);
    // Presence was checked before this insert; afterwards the device would find its own node and
    // never be announced.
    m_nodes.insert(syspath, device);
    if (announce)
        emit deviceChanged(DeviceArrival, devicePath(device.vendorId, device.productId, device.serial));
}

void UsbDeviceWatcher::nodeRemoved(const QString &syspath)
{
    const auto node = m_nodes.constFind(syspath);
    if (node == m_nodes.constEnd())
        return;
    // The parent is gone from sysfs by now: the ids are those kept at arrival.
    const Device device = node.value();
    // Erased before the presence check for the same reason, and after the copy, since erasing
    // invalidates the iterator.
    m_nodes.erase(node);
    if (m_started && !isPresent(device))
        emit deviceChanged(DeviceRemoveComplete, devicePath(device.vendorId, device.productId, device.serial));
}

void UsbDeviceWatcher::setMonitorEnabled(bool enabled)
{
    // Read only in start, so a monitor already open keeps running. While disabled, start succeeds
    // without touching udev and nodes come solely through direct calls.
    monitorEnabled = enabled;
}

QString UsbDeviceWatcher::monitorSource()
{
    // Without a udev daemon nothing is sent on the "udev" source, so the kernel's own events are
    // used instead.
    return QFileInfo::exists(QString::fromLatin1(ControlSocket)) ? QStringLiteral("udev") : QStringLiteral("kernel");
}

QString UsbDeviceWatcher::devicePath(quint16 vendorId, quint16 productId, const QString &serial)
{
    // Ids 0x1A2B and 0x2B with serial "S1" give \\?\USB#VID_1A2B&PID_002B#S1# and then the class.
    // The single arg call fills all places at once, so a "%1" inside a serial stays as it is.
    return QStringLiteral("\\\\?\\USB#VID_%1&PID_%2#%3#%4")
        .arg(hex4(vendorId), hex4(productId), serial, QString::fromLatin1(InterfaceClass));
}

bool UsbDeviceWatcher::openMonitor()
{
    const QString source = monitorSource();
    const auto failed = [&source](const char *step) {
        DEBUG_POS << "UsbDeviceWatcher::start Error:" << source << step << std::strerror(errno);
        return false;
    };
    m_udev = udev_new();
    if (!m_udev)
        return failed("udev_new");
    m_monitor = udev_monitor_new_from_netlink(m_udev, source.toLatin1().constData());
    if (!m_monitor)
        return failed("udev_monitor_new_from_netlink");
    // The filter has to be in place before receiving is enabled, or events of other subsystems
    // could already be queued.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, NodeSubsystem, nullptr) < 0)
        return failed("udev_monitor_filter_add_match_subsystem_devtype");
    if (udev_monitor_enable_receiving(m_monitor) < 0)
        return failed("udev_monitor_enable_receiving");
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return failed("udev_monitor_get_fd");
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UsbDeviceWatcher::readMonitor);
    return true;
}

void UsbDeviceWatcher::closeMonitor()
{
    // The notifier goes first because it watches a descriptor the monitor owns. Clearing the
    // pointers makes a second call harmless, as when the destructor follows a failed start.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

// The monitor is open first, so a node that comes meanwhile is not missed; one seen
// twice is taken once.
void UsbDeviceWatcher::takeNodesPresent()
{
    udev_enumerate *enumerate = udev_enumerate_new(m_udev);
    if (!enumerate)
        return;
    if (udev_enumerate_add_match_subsystem(enumerate, NodeSubsystem) >= 0 && udev_enumerate_scan_devices(enumerate) >= 0) {
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device *node = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
            if (!node)
                continue;
            addNode(node);
            udev_device_unref(node);
        }
    }
    udev_enumerate_unref(enumerate);
}

void UsbDeviceWatcher::readMonitor()
{
    // Takes one event per activation; the notifier fires again while more are waiting.
    udev_device *node = udev_monitor_receive_device(m_monitor);
    if (!node)
        return;
    const char *action = udev_device_get_action(node);
    if (action && std::strcmp(action, "add") == 0)
        addNode(node);
    else if (action && std::strcmp(action, "remove") == 0)
        nodeRemoved(QString::fromUtf8(udev_device_get_syspath(node)));
    udev_device_unref(node);
}

// The ids are read from the node's hid parent, so a uhid device counts as well.
void UsbDeviceWatcher::addNode(udev_device *node)
{
    // The parent belongs to the node and goes with it, so it is not released here.
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(node, ParentSubsystem, nullptr);
    if (!hid)
        return;
    nodeAdded(QString::fromUtf8(udev_device_get_syspath(node)), propertyOf(hid, "HID_ID"), propertyOf(hid, "HID_UNIQ"));
}

bool UsbDeviceWatcher::isPresent(const Device &device) const
{
    for (const Device &present : m_nodes) {
        if (present == device)
            return true;
    }
    return false;
}

} // namespace communication
