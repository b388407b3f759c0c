#ifndef COMMUNICATIONMANAGE_H
#define COMMUNICATIONMANAGE_H

#include "communicationfactory.h"

#include <QString>

namespace communication {

class ComCommunication;
class NetCommunication;
class usbcommunication;

// Creates the one link of an open request, forwards to it and keeps the link state:
// 0 closed, 1 serial, 2 TCP, 3 USB open, -1 opening failed, -2 link error.
class CommunicationManage : public CommunicationFactory
{
    Q_OBJECT
public:
    CommunicationManage();
    ~CommunicationManage() override;

    bool OpenSerial(const QString &portName, int baudRate);
    bool OpenNet(const QString &host, int port);
    bool OpenUsb(quint16 vid, quint16 pid);

    // Opens nothing: no link kind is behind it.
    bool Open() override;
    bool IsOpen() override;
    void Close() override;
    void Write(const QByteArray &data) override;
    QByteArray Read() override;

    int getState() const;
    // Nothing in the program calls it.
    void setState(int value);

signals:
    void Exception(int code);

private slots:
    void EX_Disconnect();

private:
    bool openCurrentLink(int openState);
    bool isWorking();

    CommunicationFactory *currentLink = nullptr;
    NetCommunication *netLink = nullptr;
    ComCommunication *comLink = nullptr;
    usbcommunication *usbLink = nullptr;
    QString hostName;
    int hostPort = -1;
    int state = 0;
};

} // namespace communication

#endif // COMMUNICATIONMANAGE_H
