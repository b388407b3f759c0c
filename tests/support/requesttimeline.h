#ifndef REQUESTTIMELINE_H
#define REQUESTTIMELINE_H

#include <QByteArray>
#include <QList>
#include <QObject>

class MainWindow;

// Every request the window hands to the link thread, with the time it did, in ms of the
// monotonic clock that LogCapture::timeOf uses: the order of a road and the least time
// between its steps.
class RequestTimeline
{
public:
    struct Request
    {
        QByteArray key;
        QByteArray frame;
        qint64 at;
    };

    explicit RequestTimeline(MainWindow &window);

    QList<Request> requests() const { return m_requests; }
    // When the frame left the window for the occurrence-th time; -1 when it did not.
    qint64 requestAt(const QByteArray &frame, int occurrence = 0) const;

private:
    QObject m_context;
    QList<Request> m_requests;
};

#endif // REQUESTTIMELINE_H
