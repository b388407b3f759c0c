#include "serialportlist.h"

#include <QMutex>
#include <QSerialPortInfo>

namespace communication {

namespace {

// Set on the test's thread, read on the link thread.
QMutex providerLock;
SerialPortList::Provider currentProvider;

QStringList systemPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

} // namespace

QStringList SerialPortList::portNames()
{
    Provider provider;
    {
        QMutexLocker locker(&providerLock);
        provider = currentProvider;
    }
    return provider ? provider() : systemPortNames();
}

void SerialPortList::setProvider(Provider provider)
{
    QMutexLocker locker(&providerLock);
    currentProvider = std::move(provider);
}

} // namespace communication
