#ifndef USBCOMMUNICATION_H
#define USBCOMMUNICATION_H

#include "communicationfactory.h"

#include <hidapi.h>

namespace communication {

// The device as a USB HID device: 64-byte output reports, non-blocking reads.
class usbcommunication : public CommunicationFactory
{
    Q_OBJECT
public:
    usbcommunication(quint16 vid, quint16 pid);
    ~usbcommunication() override;

    bool Open() override;
    bool IsOpen() override;
    void Close() override;
    void Write(const QByteArray &data) override;
    QByteArray Read() override;

    static constexpr int ReportSize = 64;

signals:
    // The device failed while reading; the link is closed by then.
    void Error();

private:
    hid_device *hidDevice = nullptr;
    quint16 vid;
    quint16 pid;
};

} // namespace communication

#endif // USBCOMMUNICATION_H
