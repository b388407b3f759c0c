/*
 * Installs itself as Qt's message handler and keeps messages and their arrival times in two
 * parallel lists, where one index serves both. The static handler finds the capture through a
 * global pointer, so the code expects one live capture at a time.
 */
#include "logcapture.h"

#include <QElapsedTimer>

namespace {

LogCapture *active = nullptr;
QMutex activeLock;

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&activeLock);
    active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    // Waits for a handler call in progress, so the object is not destroyed under it.
    QMutexLocker locker(&activeLock);
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&activeLock);
    if (!active)
        return;
    QElapsedTimer now;
    // Needed because msecsSinceReference() gives the moment the timer was started.
    now.start();
    QMutexLocker lines(&active->m_lock);
    active->m_lines << message;
    active->m_times << now.msecsSinceReference();
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&m_lock);
    return m_lines;
}

QStringList LogCapture::linesWith(const QString &text) const
{
    return lines().filter(text);
}

qint64 LogCapture::timeOf(const QString &text) const
{
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).contains(text))
            return m_times.at(i);
    }
    return -1;
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_lock);
    m_lines.clear();
    m_times.clear();
}
