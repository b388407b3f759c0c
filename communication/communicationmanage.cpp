/*
 * Creates a link on the first open request and passes later calls to it through the common
 * interface. The state decides whether data flows: Write and Read reach the link only while it is
 * open and the state names a link kind. A failed open keeps the link object, so another open
 * request tries it again.
 */
#include "communicationmanage.h"

#include "comcommunication.h"
#include "netcommunication.h"
#include "share/debugpos.h"
#include "share/protocol.h"
#include "usbcommunication.h"

namespace communication {

CommunicationManage::CommunicationManage() = default;

CommunicationManage::~CommunicationManage()
{
    // The typed link pointers only alias currentLink, so this one delete frees the link.
    delete currentLink;
}

bool CommunicationManage::OpenSerial(const QString &portName, int baudRate)
{
    DEBUG_POS << "串口连接" << currentLink;
    if (!currentLink) {
        comLink = new ComCommunication(portName, baudRate);
        currentLink = comLink;
        connect(comLink, &ComCommunication::Error, this, &CommunicationManage::EX_Disconnect);
    }
    return openCurrentLink(LinkKind::Serial);
}

bool CommunicationManage::OpenNet(const QString &host, int port)
{
    hostName = host;
    hostPort = port;
    if (!currentLink) {
        netLink = new NetCommunication(hostName, hostPort);
        currentLink = netLink;
    }
    return openCurrentLink(LinkKind::Network);
}

bool CommunicationManage::OpenUsb(quint16 vid, quint16 pid)
{
    if (!currentLink) {
        usbLink = new usbcommunication(vid, pid);
        currentLink = usbLink;
        connect(usbLink, &usbcommunication::Error, this, &CommunicationManage::EX_Disconnect);
    }
    return openCurrentLink(LinkKind::Usb);
}

bool CommunicationManage::openCurrentLink(int openState)
{
    const bool opened = currentLink->Open();
    state = opened ? openState : -1;
    return opened;
}

bool CommunicationManage::Open()
{
    return false;
}

bool CommunicationManage::IsOpen()
{
    return currentLink && currentLink->IsOpen();
}

void CommunicationManage::Close()
{
    // Only an open state becomes 0; -1 and -2 stay, so the failure can still be read after
    // closing.
    if (state > 0)
        state = 0;
    if (currentLink)
        currentLink->Close();
}

bool CommunicationManage::isWorking()
{
    return IsOpen() && state >= LinkKind::Serial && state <= LinkKind::Usb;
}

void CommunicationManage::Write(const QByteArray &data)
{
    if (isWorking())
        currentLink->Write(data);
}

QByteArray CommunicationManage::Read()
{
    return isWorking() ? currentLink->Read() : QByteArray();
}

int CommunicationManage::getState() const
{
    return state;
}

void CommunicationManage::setState(int value)
{
    state = value;
}

void CommunicationManage::EX_Disconnect()
{
    // Set before the signal, so a directly connected receiver already finds the error in getState,
    // and isWorking stops traffic even if the port still counts as open.
    state = LinkStatus::LinkError;
    emit Exception(LinkStatus::LinkError);
}

} // namespace communication
