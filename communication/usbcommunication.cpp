#include "usbcommunication.h"

#include "share/debugpos.h"

namespace communication {

usbcommunication::usbcommunication(quint16 vid, quint16 pid)
    : vid(vid)
    , pid(pid)
{
}

usbcommunication::~usbcommunication()
{
    Close();
}

bool usbcommunication::Open()
{
    // Reopening must not leak the handle of the first open.
    Close();
    DEBUG_POS << "HID 识别码" << Qt::hex << vid << pid;
    hidDevice = hid_open(vid, pid, nullptr);
    if (!hidDevice)
        return false;
    hid_set_nonblocking(hidDevice, 1);
    return true;
}

bool usbcommunication::IsOpen()
{
    return hidDevice != nullptr;
}

void usbcommunication::Close()
{
    if (!hidDevice)
        return;
    hid_close(hidDevice);
    hidDevice = nullptr;
}

void usbcommunication::Write(const QByteArray &data)
{
    if (!hidDevice)
        return;
    if (data.size() >= ReportSize) {
        DEBUG_POS << "usbcommunication::Write Error:" << data.size();
        return;
    }
    // hidraw passes the buffer on as it is and the kernel strips the report id 0,
    // so the id and all 64 report bytes go out: the device gets a whole report.
    QByteArray report(1 + ReportSize, '\0');
    report.replace(1, data.size(), data);
    hid_write(hidDevice, reinterpret_cast<const unsigned char *>(report.constData()), size_t(report.size()));
}

QByteArray usbcommunication::Read()
{
    if (!hidDevice)
        return QByteArray();
    unsigned char buffer[ReportSize];
    const int count = hid_read(hidDevice, buffer, sizeof buffer);
    if (count < 0) {
        Close();
        emit Error();
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char *>(buffer), count);
}

} // namespace communication
