#ifndef NETCOMMUNICATION_H
#define NETCOMMUNICATION_H

#include "communicationfactory.h"

#include <QString>

class QTcpSocket;

namespace communication {

// The device as a TCP server. Socket errors are not reported: a broken link
// shows up as unanswered requests.
class NetCommunication : public CommunicationFactory
{
    Q_OBJECT
public:
    NetCommunication();
    NetCommunication(const QString &host, int port);
    ~NetCommunication() override;

    // Nothing in the program calls these.
    void setHost(const QString &host);
    void setPort(int port);

    bool Open() override;
    bool IsOpen() override;
    void Close() override;
    void Write(const QByteArray &data) override;
    QByteArray Read() override;

    static constexpr char DefaultHostName[] = "192.168.4.1";
    static constexpr int DefaultHostPort = 8080;
    static constexpr int ConnectWaitMs = 2000;
    static constexpr int ReadWaitMs = 80;
    static constexpr int WriteWaitMs = 30000;

private:
    QTcpSocket *tcpSocket = nullptr;
    QString hostName;
    int hostPort = -1;
};

} // namespace communication

#endif // NETCOMMUNICATION_H
