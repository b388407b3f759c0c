/*
 * Lists serial ports from one replaceable source: the provider set last, or the system's own list
 * when that provider is empty.
 */
#include "serialportlist.h"

#include <QMutex>
#include <QSerialPortInfo>

namespace communication {

namespace {

// Set on the test's thread, read on the link thread.
QMutex providerLock;
SerialPortList::Provider currentProvider;

QList<SerialPortList::PortInfo> systemPorts()
{
    QList<SerialPortList::PortInfo> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description()});
    return ports;
}

} // namespace

QList<SerialPortList::PortInfo> SerialPortList::ports()
{
    Provider provider;
    {
        // The lock covers only the copy. The provider runs after it is released, so a slow one
        // blocks nobody and one that calls setProvider cannot deadlock.
        QMutexLocker locker(&providerLock);
        provider = currentProvider;
    }
    return provider ? provider() : systemPorts();
}

QStringList SerialPortList::portNames()
{
    QStringList names;
    for (const PortInfo &port : ports())
        names << port.name;
    return names;
}

void SerialPortList::setProvider(Provider provider)
{
    QMutexLocker locker(&providerLock);
    currentProvider = std::move(provider);
}

void SerialPortList::setProvider(NameProvider names)
{
    if (!names) {
        // Wrapping an empty function would give a provider that counts as set and throws when
        // called.
        setProvider(Provider());
        return;
    }
    setProvider(Provider([names] {
        QList<PortInfo> ports;
        for (const QString &name : names())
            ports.append({name, QString()});
        return ports;
    }));
}

} // namespace communication
