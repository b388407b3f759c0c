#include "logcapture.h"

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
    QMutexLocker locker(&activeLock);
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&activeLock);
    if (!active)
        return;
    QMutexLocker lines(&active->m_lock);
    active->m_lines << message;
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

void LogCapture::clear()
{
    QMutexLocker locker(&m_lock);
    m_lines.clear();
}
