/*
 * Records requests and replies with the milliseconds since watch() started the clock. Replies are
 * added on the link thread while a test may be reading, so m_lock guards both lists. Lookups go
 * through them in the order of recording.
 */
#include "requesttimeline.h"

#include "loadedwindow.h"

using communication::CommunicationThread;

void RequestTimeline::watch(LoadedWindow &w)
{
    m_clock.start();
    QObject::connect(&w.window(), &MainWindow::CommunicationWrite, &m_context,
                     [this](const QByteArray &key, const QByteArray &frame) {
                         QMutexLocker locker(&m_lock);
                         m_requests << Request{key, frame, m_clock.elapsed()};
                     });
    // On the link thread, before the window has seen the reply.
    QObject::connect(
        w.link().link(), &CommunicationThread::ReadyRead, &m_context,
        [this](const QByteArray &payload) {
            QMutexLocker locker(&m_lock);
            m_replies << Reply{payload, m_clock.elapsed()};
        },
        Qt::DirectConnection);
}

QList<RequestTimeline::Request> RequestTimeline::requests() const
{
    QMutexLocker locker(&m_lock);
    return m_requests;
}

// Searches the copy from requests(), so the lock is not held meanwhile. seen counts matching
// frames only: for occurrence 1 the first match compares 0 and moves on, the second compares 1 and
// gives its time.
qint64 RequestTimeline::requestAt(const QByteArray &frame, int occurrence) const
{
    int seen = 0;
    for (const Request &request : requests()) {
        if (request.frame == frame && seen++ == occurrence)
            return request.at;
    }
    return -1;
}

qint64 RequestTimeline::replyAt(const QByteArray &payloadStart) const
{
    QMutexLocker locker(&m_lock);
    for (const Reply &reply : m_replies) {
        if (reply.payload.startsWith(payloadStart))
            return reply.at;
    }
    return -1;
}
