/*
 * Prints named figures to stdout, reads the CPU clocks of the process and of the calling thread,
 * and runs a callback after a main window's first paint. Each printed line is flushed at once, so
 * a reader on a pipe gets it without waiting for the buffer to fill or the process to end.
 */
#include "startreport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace StartReport {

void line(const char *name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

namespace {

qint64 clockNs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

qint64 processCpuNs()
{
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

qint64 threadCpuNs()
{
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

void memory()
{
    // The question mark stays as the figure when the file does not open or has no such entry.
    QByteArray rss = "?", peak = "?";
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &entry : status.readAll().split('\n')) {
            if (entry.startsWith("VmRSS:"))
                rss = entry.mid(6).trimmed().split(' ').first();
            else if (entry.startsWith("VmHWM:"))
                peak = entry.mid(6).trimmed().split(' ').first();
        }
    }
    std::printf("rss %s peak %s\n", rss.constData(), peak.constData());
    std::fflush(stdout);
}

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<void()> done) : m_done(std::move(done)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QMainWindow *>(watched)) {
            // Removed at the first match, so done is queued for one paint only; the object itself
            // lives on as a child of qApp.
            qApp->removeEventFilter(this);
            // Runs once the paint and the flush that follows it are done.
            QTimer::singleShot(0, qApp, m_done);
        }
        return false;
    }

private:
    std::function<void()> m_done;
};

} // namespace

void onFirstPaint(std::function<void()> done)
{
    auto *filter = new FirstPaint(std::move(done));
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace StartReport
