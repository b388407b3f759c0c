#ifndef COMCOMMUNICATION_H
#define COMCOMMUNICATION_H

#include "communicationfactory.h"

#include <QSerialPort>
#include <QStringList>

namespace communication {

// The device behind a serial port. Opening ignores the given port name and tries
// every port with a probe; the first that answers with a reply frame is kept.
class ComCommunication : public CommunicationFactory
{
    Q_OBJECT
public:
    ComCommunication(const QString &portName, int baudRate);
    ~ComCommunication() override;

    bool Open() override;
    bool IsOpen() override;
    void Close() override;
    void Write(const QByteArray &data) override;
    QByteArray Read() override;

    QStringList availablePortNames();
    bool openPort(const QString &name);

    static const QByteArray ProbeFrame;
    static constexpr int ProbeWaitMs = 100;

    // Whether a whole reply frame (55 A8, length, payload, sum) lies anywhere in bytes.
    static bool containsReplyFrame(const QByteArray &bytes);

signals:
    // An error notification of the port that was kept.
    void Error();

private:
    void onPortError(QSerialPort::SerialPortError error);
    QByteArray collectAnswer();

    QSerialPort *serialPort = nullptr;
    int baudRate;
    QString portName;
    // Errors of the ports tried during the scan are not the link's.
    bool portAccepted = false;
};

} // namespace communication

#endif // COMCOMMUNICATION_H
