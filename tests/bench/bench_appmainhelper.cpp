// One start of the program against the simulated device for bench_appmain (the lines are those
// of startreport.h): "main" on entering main(); "visible" and "cpu" at the main window's first
// paint; "loaded", "loadcpu" and "rss" once the load is over. Then the longest gap of a 1 ms
// timer, in nanoseconds, as "stall.<case>", and the CPU time of the window's thread in that gap
// as "stall.<case>.cpu": from the end of the load to a second later, and for a second from the
// start of a language switch, of a maximise and of an opening of the mixer. Then it ends the
// program.
// Argument "paint": the process ends at its first paint, for a profile of the start alone;
// "load": it ends at the end of the load, for a profile of the start and the load;
// "instructions": after the load, under callgrind, each interaction of interactions() below runs
// with the events it causes and callgrind writes its counts to a file of its own, named after it;
// "pictures <folder>": the main window grabbed at its first paint and 1.5 s later, and the mixer
// once the load is over, into PNG files of the folder, to compare the pictures of two builds.
#include "appmain.h"
#include "devicesimulator.h"
#include "mainwindowprobe.h"
#include "monotonicclock.h"
#include "startreport.h"
#include "SHOW/waitdialog.h"

#include "controls/cs_slider.h"
#include "SHOW/channelwindows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

namespace {

constexpr int LoadPollMs = 5;
constexpr int MeasureMs = 1000;
constexpr int SettleMs = 300;
constexpr int GiveUpMs = 60000;

// The longest time between two ticks of a 1 ms timer: how long the event loop did not run, and
// how much of that time the window's thread spent working rather than waiting for a core.
class StallMeter : public QObject
{
public:
    explicit StallMeter(QObject *parent) : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_last = monotonicNs();
        m_lastCpu = StartReport::threadCpuNs();
        m_timer.start();
    }

    bool running() const { return m_timer.isActive(); }

    void stop(const char *name)
    {
        tick();
        m_timer.stop();
        StartReport::line(name, m_longest);
        StartReport::line((QByteArray(name) + ".cpu").constData(), m_longestCpu);
    }

private:
    void tick()
    {
        const qint64 now = monotonicNs();
        const qint64 cpu = StartReport::threadCpuNs();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestCpu = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

StallMeter *meter;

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

struct Case
{
    const char *name;
    std::function<void(MainWindowProbe &)> action;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> list = {
        {"stall.language", [](MainWindowProbe &probe) { probe.actionEnglish()->trigger(); }},
        {"stall.maximise", [](MainWindowProbe &probe) { probe.ui().pushButton_Max->click(); }},
        // Modal: the read-out closes it.
        {"stall.mixer", [](MainWindowProbe &probe) { probe.actionMixer()->trigger(); }},
    };
    return list;
}

constexpr int LaterMs = 1500;

QString pictureFolder()
{
    const QStringList arguments = QCoreApplication::arguments();
    const int index = arguments.indexOf(QStringLiteral("pictures"));
    return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1) : QString();
}

void savePicture(QWidget *widget, const char *name)
{
    widget->grab().save(pictureFolder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

void grabMixer()
{
    QTimer::singleShot(0, qApp, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            savePicture(dialog, "mixer");
            dialog->reject();
        }
        QCoreApplication::exit(0);
    });
    MainWindowProbe(*mainWindow()).actionMixer()->trigger();
}

constexpr int FaderSteps = 60;
constexpr int QuietMs = 500;

// Until nothing is left to do now: the posted events, the paints and what they post.
void drainEvents()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A modal dialog gets its events and then the answer.
void answerModal(int answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        drainEvents();
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(answer);
    });
}

// Up and down by one step, the band 16 fader as the mouse wheel moves it.
void moveBandFader(MainWindowProbe &probe)
{
    CS_Slider *fader = probe.getQSliderObj(15);
    for (int step = 0; step < FaderSteps; ++step) {
        fader->setValue(fader->value() + (step < FaderSteps / 2 ? 1 : -1));
        drainEvents();
    }
}

// In this order: the maximise last, since the window is larger after it.
const std::vector<Case> &interactions()
{
    static const std::vector<Case> list = {
        {"band-fader-60-steps", moveBandFader},
        {"channel-selection", [](MainWindowProbe &probe) { emit probe.getCHnumWidObj(3)->SigSwitchWid(3); }},
        {"peq-geq-switch", [](MainWindowProbe &probe) {
             answerModal(1);
             probe.ui().toolButton_PEQ_GEQ->click();
         }},
        {"language-switch", [](MainWindowProbe &probe) { probe.actionEnglish()->trigger(); }},
        {"mixer-opening", [](MainWindowProbe &probe) {
             answerModal(QDialog::Rejected);
             probe.actionMixer()->trigger();
         }},
        {"maximise", [](MainWindowProbe &probe) { probe.ui().pushButton_Max->click(); }},
    };
    return list;
}

void countInteractions()
{
    MainWindowProbe probe(*mainWindow());
    for (const Case &next : interactions()) {
        QEventLoop quiet;
        QTimer::singleShot(QuietMs, &quiet, &QEventLoop::quit);
        quiet.exec();
        CALLGRIND_ZERO_STATS;
        next.action(probe);
        drainEvents();
        CALLGRIND_DUMP_STATS_AT(next.name);
    }
    QCoreApplication::exit(0);
}

void reportStall(const char *name)
{
    meter->stop(name);
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
}

void runCase(std::size_t index)
{
    if (index == cases().size()) {
        QCoreApplication::exit(0);
        return;
    }
    const Case &next = cases().at(index);
    QTimer::singleShot(MeasureMs, qApp, [&next, index] {
        reportStall(next.name);
        QTimer::singleShot(SettleMs, qApp, [index] { runCase(index + 1); });
    });
    meter->start();
    MainWindowProbe probe(*mainWindow());
    next.action(probe);
}

void watchLoad()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        MainWindow *window = mainWindow();
        if (!window || !loaded(window))
            return;
        poll->stop();
        StartReport::line("loaded", monotonicNs());
        StartReport::line("loadcpu", StartReport::processCpuNs());
        StartReport::memory();
        if (QCoreApplication::arguments().contains(QStringLiteral("load"))) {
            QCoreApplication::exit(0);
            return;
        }
        if (QCoreApplication::arguments().contains(QStringLiteral("instructions"))) {
            countInteractions();
            return;
        }
        if (!pictureFolder().isEmpty()) {
            grabMixer();
            return;
        }
        QTimer::singleShot(MeasureMs, qApp, [] {
            reportStall("stall.load");
            QTimer::singleShot(SettleMs, qApp, [] { runCase(0); });
        });
    });
    poll->start(LoadPollMs);
}

// The wait dialog closes at the very end of the load: the stall after the load is measured from there.
class LoadEnd : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !meter->running()) {
            watched->removeEventFilter(this);
            meter->start();
        }
        return false;
    }
};

void firstPaint()
{
    StartReport::line("visible", monotonicNs());
    StartReport::line("cpu", StartReport::processCpuNs());
    // The paint comes in the start routine's wait, before the main loop runs, and the main loop
    // forgets a quit that came before it: only ending the process ends the run here.
    if (QCoreApplication::arguments().contains(QStringLiteral("paint")))
        std::_Exit(0);
    if (!pictureFolder().isEmpty()) {
        savePicture(mainWindow(), "first-paint");
        QTimer::singleShot(LaterMs, qApp, [] { savePicture(mainWindow(), "later"); });
    }
    MainWindowProbe probe(*mainWindow());
    auto *loadEnd = new LoadEnd;
    loadEnd->setParent(qApp);
    probe.waitDialog()->installEventFilter(loadEnd);
    watchLoad();
}

void installProbe()
{
    meter = new StallMeter(qApp);
    StartReport::onFirstPaint(firstPaint);
    // Under callgrind the load alone takes longer than that.
    if (!QCoreApplication::arguments().contains(QStringLiteral("instructions")) && pictureFolder().isEmpty())
        QTimer::singleShot(GiveUpMs, qApp, [] { QCoreApplication::exit(4); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char *argv[])
{
    StartReport::line("main", monotonicNs());
    DeviceSimulator device;
    device.serve(DeviceState::seeded(3));
    device.setPacked(true);
    return appMain(argc, argv);
}
