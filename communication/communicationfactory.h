#ifndef COMMUNICATIONFACTORY_H
#define COMMUNICATIONFACTORY_H

#include <QByteArray>
#include <QObject>

namespace communication {

// What every link to the device can do; the link thread sees nothing else.
class CommunicationFactory : public QObject
{
    Q_OBJECT
public:
    explicit CommunicationFactory(QObject *parent = nullptr);

    virtual bool Open() = 0;
    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    virtual void Write(const QByteArray &data) = 0;
    // The bytes received since the last read; empty when there are none.
    virtual QByteArray Read() = 0;
};

} // namespace communication

#endif // COMMUNICATIONFACTORY_H
