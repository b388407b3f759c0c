#ifndef SERIALPORTLIST_H
#define SERIALPORTLIST_H

#include <QStringList>
#include <functional>

namespace communication {

// The one place every serial link learns which ports exist. Tests put pseudo-terminals
// here, so nothing under test ever opens a port of the host.
class SerialPortList
{
public:
    using Provider = std::function<QStringList()>;

    SerialPortList() = delete;

    static QStringList portNames();
    // An empty provider brings back the ports the system lists.
    static void setProvider(Provider provider);
};

} // namespace communication

#endif // SERIALPORTLIST_H
