/*
 * Finds the device by probing: Open goes through the available serial ports in order, writes
 * ProbeFrame to each one it can open and keeps the first whose collected bytes hold a valid reply
 * frame. One QSerialPort object serves the whole scan and later reopenings. Until a port is open,
 * Write drops its data and Read returns an empty array.
 */
#include "comcommunication.h"

#include "serialportlist.h"
#include "share/debugpos.h"

#include <QElapsedTimer>

namespace communication {

const QByteArray ComCommunication::ProbeFrame = QByteArray::fromHex("aa8802400244");

ComCommunication::ComCommunication(const QString &portName, int baudRate)
    : baudRate(baudRate)
    , portName(portName)
{
}

ComCommunication::~ComCommunication()
{
    delete serialPort;
}

bool ComCommunication::Open()
{
    const QStringList names = availablePortNames();
    portAccepted = false;
    if (serialPort) {
        if (serialPort->isOpen())
            serialPort->close();
    } else {
        serialPort = new QSerialPort;
        connect(serialPort, &QSerialPort::errorOccurred, this, &ComCommunication::onPortError);
    }
    for (const QString &name : names) {
        if (!openPort(name))
            continue;
        // The write is buffered; the blocking waits in collectAnswer let it go out without an
        // event loop.
        serialPort->write(ProbeFrame);
        if (containsReplyFrame(collectAnswer())) {
            portAccepted = true;
            return true;
        }
        serialPort->close();
    }
    return false;
}

bool ComCommunication::IsOpen()
{
    return serialPort && serialPort->isOpen();
}

void ComCommunication::Close()
{
    if (!IsOpen())
        return;
    // Cleared before closing, so an error raised by the close itself is not reported as a lost
    // link.
    portAccepted = false;
    serialPort->close();
}

void ComCommunication::Write(const QByteArray &data)
{
    if (IsOpen())
        serialPort->write(data);
}

QByteArray ComCommunication::Read()
{
    return IsOpen() ? serialPort->readAll() : QByteArray();
}

QStringList ComCommunication::availablePortNames()
{
    return SerialPortList::portNames();
}

bool ComCommunication::openPort(const QString &name)
{
    serialPort->setPortName(name);
    if (!serialPort->open(QIODevice::ReadWrite))
        return false;
    serialPort->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    serialPort->setDataBits(QSerialPort::Data8);
    serialPort->setParity(QSerialPort::NoParity);
    serialPort->setStopBits(QSerialPort::OneStop);
    serialPort->setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

// The whole wait is collected: a port that only echoes or chatters must not pass.
QByteArray ComCommunication::collectAnswer()
{
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Each round waits only for what remains of ProbeWaitMs, so steady chatter cannot prolong the
    // probe. A timeout just ends the loop; another port error breaks it early.
    for (qint64 left = ProbeWaitMs; left > 0; left = ProbeWaitMs - clock.elapsed()) {
        if (!serialPort->waitForReadyRead(int(left)) && serialPort->error() != QSerialPort::TimeoutError)
            break;
        answer += serialPort->readAll();
    }
    return answer + serialPort->readAll();
}

// The sum covers the length byte and the payload, modulo 256: 55 A8 02 10 20 32 passes, as 02 + 10
// + 20 = 32 in hex. The length is read as signed, so 80 hex and above is rejected like zero. After
// a mismatch the search resumes one byte further on, so a false head cannot hide a real frame.
bool ComCommunication::containsReplyFrame(const QByteArray &bytes)
{
    static const QByteArray head = QByteArray::fromHex("55a8");
    for (int pos = bytes.indexOf(head); pos >= 0; pos = bytes.indexOf(head, pos + 1)) {
        if (pos + 3 > bytes.size())
            break;
        const int length = qint8(bytes.at(pos + 2));
        if (length < 1 || pos + length + 4 > bytes.size())
            continue;
        quint8 sum = quint8(length);
        for (int i = 0; i < length; ++i)
            sum += quint8(bytes.at(pos + 3 + i));
        if (sum == quint8(bytes.at(pos + 3 + length)))
            return true;
    }
    return false;
}

void ComCommunication::onPortError(QSerialPort::SerialPortError error)
{
    if (portAccepted && error != QSerialPort::NoError)
        emit Error();
}

} // namespace communication
