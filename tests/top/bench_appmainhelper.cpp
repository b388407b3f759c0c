// One start of the program against the simulated device for bench_appmain. It reports on
// stdout, one line each, in nanoseconds of the monotonic clock: "main <t>" on entering main(),
// "visible <t>" once the main window's first paint is done, then "cpu <t>" with the process's
// CPU time, "loaded <t>" once the load is over; then "rss <kB> peak <kB>", and ends the program.
// Argument "paint": the program ends after its first paint.
#include "appmain.h"
#include "devicesimulator.h"
#include "mainwindowprobe.h"
#include "monotonicclock.h"
#include "SHOW/waitdialog.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr int LoadPollMs = 5;

// The CPU time of every thread of this process so far, which the machine's load changes little.
qint64 processCpu()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
}

void report(const char *what, qint64 value)
{
    std::printf("%s %lld\n", what, value);
    std::fflush(stdout);
}

// VmRSS and VmHWM of this process, in kB.
QByteArray memoryLine()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "rss ? peak ?";
    QByteArray rss = "?", peak = "?";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').first();
        else if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').first();
    }
    return "rss " + rss + " peak " + peak;
}

MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

bool loaded(MainWindow *window)
{
    MainWindowProbe probe(*window);
    return probe.heartbeatTimer()->isActive() && !probe.waitDialog()->isVisible() && probe.sendEnabled();
}

void watchLoad()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        MainWindow *window = mainWindow();
        if (!window || !loaded(window))
            return;
        poll->stop();
        report("loaded", monotonicNs());
        std::printf("%s\n", memoryLine().constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll->start(LoadPollMs);
}

// Sees the main window's first paint; the time is taken once that paint has returned.
class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<MainWindow *>(watched)) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                report("visible", monotonicNs());
                report("cpu", processCpu());
                // For a profile of the start alone.
                if (QCoreApplication::arguments().contains(QStringLiteral("paint")))
                    QCoreApplication::exit(0);
            });
            watchLoad();
        }
        return false;
    }
};

void installProbe()
{
    auto *filter = new FirstPaint;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(4); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char *argv[])
{
    report("main", monotonicNs());
    DeviceSimulator device;
    device.serve(DeviceState::seeded(3));
    device.setPacked(true);
    return appMain(argc, argv);
}
