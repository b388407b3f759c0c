#ifndef REQUESTTIMELINE_H
#define REQUESTTIMELINE_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>

class LoadedWindow;

// When each request left the window and each reply left the link thread, on one clock, to
// check the order of a road and the least time between its steps. Made before the loaded
// window it watches and gone after it: the link thread reports to it.
class RequestTimeline
{
public:
    struct Request
    {
        QByteArray key;
        QByteArray frame;
        qint64 at;
    };

    void watch(LoadedWindow &w);

    QList<Request> requests() const;
    // When the frame left the window for the occurrence-th time; -1 when it did not.
    qint64 requestAt(const QByteArray &frame, int occurrence = 0) const;
    // When the first reply starting with these bytes left the link thread; -1 when none did.
    qint64 replyAt(const QByteArray &payloadStart) const;

private:
    struct Reply
    {
        QByteArray payload;
        qint64 at;
    };

    QElapsedTimer m_clock;
    QObject m_context;
    mutable QMutex m_lock;
    QList<Request> m_requests;
    QList<Reply> m_replies;
};

#endif // REQUESTTIMELINE_H
