#ifndef USBDEVICEWATCHER_H
#define USBDEVICEWATCHER_H

#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_device;
struct udev_monitor;

namespace communication {

// Tells when a USB HID device comes or goes, as Windows tells a window: one arrival per
// device however many hidraw nodes it has, one removal when its last node is gone, each
// with a Windows-style device path, so one handler serves both. Reads udev on the thread
// it lives on.
class UsbDeviceWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int DeviceArrival = 0x8000;
    static constexpr int DeviceRemoveComplete = 0x8004;

    explicit UsbDeviceWatcher(QObject *parent = nullptr);
    ~UsbDeviceWatcher() override;

    // Opens the monitor and takes in the nodes present now without announcing them.
    // False, with a log line, when udev cannot be reached; nothing arrives then.
    bool start();

    // A hidraw node appeared: its sysfs path and its hid parent's HID_ID and HID_UNIQ.
    // Called by the udev reader, and by tests in its place.
    void nodeAdded(const QString &syspath, const QString &hidId, const QString &uniq);
    void nodeRemoved(const QString &syspath);

    // Switched off, start() opens no monitor and succeeds: tests feed the nodes themselves.
    static void setMonitorEnabled(bool enabled);
    // "udev" while udevd runs, since the node's permissions are set by the time it
    // reports; "kernel" otherwise.
    static QString monitorSource();
    static QString devicePath(quint16 vendorId, quint16 productId, const QString &serial);

signals:
    void deviceChanged(int event, const QString &path);

private:
    struct Device
    {
        quint16 vendorId;
        quint16 productId;
        QString serial;
        bool operator==(const Device &other) const;
    };

    bool openMonitor();
    void closeMonitor();
    void takeNodesPresent();
    void readMonitor();
    void addNode(udev_device *node);
    bool isPresent(const Device &device) const;

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    bool m_started = false;
    QHash<QString, Device> m_nodes;
};

} // namespace communication

#endif // USBDEVICEWATCHER_H
