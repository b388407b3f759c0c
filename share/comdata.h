#ifndef COMDATA_H
#define COMDATA_H

#include <QByteArray>
#include <QMetaType>

// A queued packet: its reply key, its frame and whether it awaits a reply.
struct ComData
{
    QByteArray key;
    QByteArray frame;
    quint8 needsReply = 0;

    // Registers the type under the four names the program has always used.
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(ComData)

#endif // COMDATA_H
