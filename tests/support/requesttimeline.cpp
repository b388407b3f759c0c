#include "requesttimeline.h"

#include "mainwindow.h"

#include <QElapsedTimer>

RequestTimeline::RequestTimeline(MainWindow &window)
{
    QObject::connect(&window, &MainWindow::CommunicationWrite, &m_context,
                     [this](const QByteArray &key, const QByteArray &frame) {
                         QElapsedTimer now;
                         now.start();
                         m_requests << Request{key, frame, now.msecsSinceReference()};
                     });
}

qint64 RequestTimeline::requestAt(const QByteArray &frame, int occurrence) const
{
    int seen = 0;
    for (const Request &request : m_requests) {
        if (request.frame == frame && seen++ == occurrence)
            return request.at;
    }
    return -1;
}
