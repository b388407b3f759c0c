#ifndef SERIALPORTLIST_H
#define SERIALPORTLIST_H

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace communication {

// The one place every serial link and the main window learn which ports exist. Tests put
// pseudo-terminals or made-up ports here, so nothing under test ever opens a port of the host.
class SerialPortList
{
public:
    struct PortInfo
    {
        QString name;
        QString description;
    };
    using Provider = std::function<QList<PortInfo>()>;
    using NameProvider = std::function<QStringList()>;

    SerialPortList() = delete;

    static QList<PortInfo> ports();
    static QStringList portNames();
    // An empty provider brings back the ports the system lists.
    static void setProvider(Provider provider);
    // For tests that need names only: the ports get empty descriptions.
    static void setProvider(NameProvider names);
};

} // namespace communication

#endif // SERIALPORTLIST_H
