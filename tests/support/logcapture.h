#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects every message of every thread while it lives, instead of printing it.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines that contain text.
    QStringList linesWith(const QString &text) const;
    // When the first line that contains text came, in ms of the monotonic clock
    // (QElapsedTimer::msecsSinceReference); -1 when none did.
    qint64 timeOf(const QString &text) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_lock;
    QStringList m_lines;
    QList<qint64> m_times;
    QtMessageHandler m_previous;
};

#endif // LOGCAPTURE_H
