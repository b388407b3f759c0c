/*
 * Follows USB devices and serial ports as they come and go, and asks for a connection when the
 * expected USB device appears. On Windows, device messages reach handleDeviceChange through
 * nativeEvent; elsewhere a UsbDeviceWatcher signals it directly. An accepted arrival stops the
 * reboot timer, closes the dialog and, after a wait, emits CommunicationStart.
 * timeDetectionConnStatus reports a link that gave no answer and then closes it, while
 * timeCheckSerialPorts keeps serialPorts in step with the ports present.
 */
#include "mainwindow.h"

#include "SHOW/tipdialog.h"
#include "communication/communicationthread.h"
#include "communication/serialportlist.h"
#include "communication/usbdevicewatcher.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/protocol.h"

#include <QStringList>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dbt.h>
#endif

namespace {

using communication::UsbDeviceWatcher;

constexpr int ReconnectWaitMs = 500;
constexpr int NewPortWaitMs = 500;
constexpr int CloseDelayMs = 300;
// "VID_" or "PID_" and four hex digits.
constexpr int IdPartLength = 8;

// The description is part of the key, so a port that returns under its old name with another
// description counts as new.
QStringList serialPortKeys()
{
    QStringList keys;
    for (const communication::SerialPortList::PortInfo &port : communication::SerialPortList::ports())
        keys << QStringLiteral("%1#%2").arg(port.name, port.description);
    return keys;
}

} // namespace

void MainWindow::registerDeviceNotification()
{
#ifdef Q_OS_WIN
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    // Windows reads the structure by this size, so it has to be set before the call.
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    // The messages go to this window's handle, which is how nativeEvent gets them.
    RegisterDeviceNotificationW(reinterpret_cast<HANDLE>(winId()), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
#else
    auto *watcher = new UsbDeviceWatcher(this);
    connect(watcher, &UsbDeviceWatcher::deviceChanged, this, &MainWindow::handleDeviceChange);
    // A failed start is logged by the watcher; the window then hears of no arrival.
    watcher->start();
#endif
}

// Returns false whatever the message was, so Qt goes on to handle it as usual.
bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(result)
#ifdef Q_OS_WIN
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_DEVICECHANGE && msg->lParam
        && (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(msg->lParam);
        // The header is common to several kinds of broadcast, so its type decides whether the cast
        // to the larger structure with the name is valid.
        if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
            const auto *broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(header);
            // wParam is passed on as it is, so the watcher's two event codes must have the same
            // values as the DBT_ ones.
            handleDeviceChange(int(msg->wParam), QString::fromWCharArray(broadcast->dbcc_name));
        }
    }
#else
    Q_UNUSED(message)
#endif
    return false;
}

void MainWindow::handleDeviceChange(int event, const QString &path)
{
    if (event != UsbDeviceWatcher::DeviceArrival && event != UsbDeviceWatcher::DeviceRemoveComplete)
        return;
    // A path like USB#VID_28E9&PID_128A#1 splits at # and its second part at &, giving VID_28E9
    // and PID_128A. Upper case lets the text comparison below work for paths in either case.
    const QStringList parts = path.toUpper().split(QLatin1Char('#'));
    const QStringList ids = parts.size() >= 2 ? parts.at(1).split(QLatin1Char('&')) : QStringList();
    // A removal is just logged and needs the two parts at any length; an arrival reads four digits
    // from position 4, so its parts need eight characters.
    if (ids.size() < 2
        || (event == UsbDeviceWatcher::DeviceArrival && (ids.at(0).size() < IdPartLength || ids.at(1).size() < IdPartLength))) {
        DEBUG_POS << "MainWindow::handleDeviceChange Error:" << Qt::hex << event << path;
        return;
    }
    if (event == UsbDeviceWatcher::DeviceRemoveComplete) {
        // The link notices a lost device by itself.
        DEBUG_POS << "移除设备:" << ids.at(0) << ids.at(1);
        return;
    }

    const QString vendorText = ids.at(0).mid(4, 4);
    const QString productText = ids.at(1).mid(4, 4);
    const quint16 vendorId = quint16(vendorText.toUInt(nullptr, 16));
    const quint16 productId = productText.toUShort(nullptr, 16);
    DEBUG_POS << "插入设备:"
              << "VID=" << vendorText << vendorId << "PID" << productText << productId;
    if (communication::CommunicationThread::isConnected || vendorText != QLatin1String("28E9")
        || productText != QLatin1String("128A") || isHidden())
        return;

    // The device is back, also after the restart that ends a firmware upgrade.
    rebootTimer->stop();
    tipDialog->close();
    setFocus(Qt::OtherFocusReason);
    AllData::waitMs(ReconnectWaitMs);
    // Asked again, because a link may have come up during the wait.
    if (communication::CommunicationThread::isConnected) {
        DEBUG_POS << "MainWindow::handleDeviceChange: 已连接";
        return;
    }
    sendEnabled = true;
    emit CommunicationStart(vendorId, productId);
}

void MainWindow::timeDetectionConnStatus()
{
    DEBUG_POS << "MainWindow::timeDetectionConnStatus：通信超时";
    CommunicationCheckout(LinkStatus::NoAnswer);
    // The thread object is the timer's context, so Close runs in the thread that object belongs
    // to, and not at all if it is destroyed first.
    QTimer::singleShot(CloseDelayMs, communication::CommunicationThread::getInstance(),
                       &communication::CommunicationThread::Close);
}

void MainWindow::timeCheckSerialPorts()
{
    const QStringList present = serialPortKeys();
    for (const QString &key : present) {
        if (serialPorts.contains(key))
            continue;
        DEBUG_POS << "新增新串口: " << key;
        // Recorded before the wait, so a check that runs meanwhile does not take the port as new
        // again.
        serialPorts.append(key);
        if (!communication::CommunicationThread::isConnected) {
            // Ends the whole check: further new ports and the removals are left to a later call.
            if (isHidden())
                return;
            setFocus(Qt::OtherFocusReason);
            AllData::waitMs(NewPortWaitMs);
        }
    }
    for (auto entry = serialPorts.begin(); entry != serialPorts.end();) {
        if (present.contains(*entry)) {
            ++entry;
            continue;
        }
        DEBUG_POS << "移除的串口: " << *entry;
        // erase gives the entry after the removed one, so the loop must not advance as well.
        entry = serialPorts.erase(entry);
    }
}
