/*
 * Carries the device link over a blocking TCP socket. Open makes a fresh socket for the stored
 * host and port and waits for the connection; Write and Read then wait for the socket themselves
 * and do nothing on a closed link.
 */
#include "netcommunication.h"

#include "share/debugpos.h"

#include <QTcpSocket>

namespace communication {

NetCommunication::NetCommunication() = default;

NetCommunication::NetCommunication(const QString &host, int port)
    : hostName(host)
    , hostPort(port)
{
}

NetCommunication::~NetCommunication()
{
    delete tcpSocket;
}

void NetCommunication::setHost(const QString &host)
{
    hostName = host;
}

void NetCommunication::setPort(int port)
{
    hostPort = port;
}

bool NetCommunication::Open()
{
    if (hostName.isEmpty() || hostPort == -1)
        return false;
    Close();
    delete tcpSocket;
    tcpSocket = new QTcpSocket;
    tcpSocket->connectToHost(hostName, quint16(hostPort), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (tcpSocket->waitForConnected(ConnectWaitMs)) {
        DEBUG_POS << " connect to network ";
        return true;
    }
    // A socket still connecting is no link: nothing could be sent on it yet.
    Close();
    return false;
}

bool NetCommunication::IsOpen()
{
    // Close leaves the pointer set, so the state decides. A socket still connecting counts as open
    // here, which lets Close abort it after a failed Open.
    return tcpSocket && tcpSocket->state() != QAbstractSocket::UnconnectedState;
}

void NetCommunication::Close()
{
    if (IsOpen())
        tcpSocket->abort();
}

void NetCommunication::Write(const QByteArray &data)
{
    if (!IsOpen())
        return;
    DEBUG_POS << "data" << data.toHex().constData();
    tcpSocket->write(data);
    tcpSocket->waitForBytesWritten(WriteWaitMs);
}

QByteArray NetCommunication::Read()
{
    if (!IsOpen())
        return QByteArray();
    // A timeout is not told apart: with nothing received within 80 ms, readAll returns an empty
    // array.
    tcpSocket->waitForReadyRead(ReadWaitMs);
    return tcpSocket->readAll();
}

} // namespace communication
