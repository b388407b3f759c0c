// What a fader moved without pause costs the loaded window's thread: a band fader, whose every
// step the curve view shows, beside the master's and a strip's fader, which touch no view.
// Each run moves one fader a step every 10/3 ms (300 steps a second, as a quick hand does) for
// two seconds; the faders take turns, the order shifted every round. Per fader, the medians
// over the rounds: the CPU time of the window's thread against the wall time, the CPU time a
// step, the longest time the event loop did not run, and the frames sent a step.
// Argument "instructions", under callgrind: 60 steps of the band fader alone, each with the events
// and the paint it causes, and callgrind writes their count to a file of its own.
// Run by hand (see the README); CTest does not run it.
#include "appmain.h"
#include "controls/cs_slider.h"
#include "loadedwindow.h"
#include "monotonicclock.h"
#include "testenvironment.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

namespace {

constexpr qint64 StepNs = 10'000'000 / 3;
constexpr qint64 RunNs = 2'000'000'000;
constexpr int SettleMs = 1500;
constexpr int DefaultRounds = 7;

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Run
{
    double cpuShare = 0;
    double cpuPerStepUs = 0;
    double longestStallMs = 0;
    double framesPerStep = 0;
    double stepsPerSecond = 0;
};

// Steps from a 1 ms timer whenever one is due; a late tick takes one step and drops the ones it
// missed, as the mouse's moves are merged while the window is busy.
Run moveFader(LoadedWindow &window, CS_Slider *fader)
{
    int frames = 0;
    QObject watch;
    QObject::connect(&window.window(), &MainWindow::CommunicationWriteIO, &watch, [&frames] { ++frames; });
    QObject::connect(&window.window(), &MainWindow::CommunicationWrite, &watch, [&frames] { ++frames; });
    const int low = fader->minimum() + (fader->maximum() - fader->minimum()) / 4;
    const int high = fader->maximum() - (fader->maximum() - fader->minimum()) / 4;
    fader->setValue(low);
    int direction = 1;
    int steps = 0;
    qint64 longestGap = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    const qint64 start = monotonicNs();
    const qint64 startCpu = threadCpuNs();
    frames = 0;
    qint64 last = start;
    qint64 due = start;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = monotonicNs();
        longestGap = std::max(longestGap, now - last);
        last = now;
        if (now - start >= RunNs) {
            loop.quit();
            return;
        }
        if (now < due)
            return;
        due = std::max(due + StepNs, now);
        if (fader->value() >= high)
            direction = -1;
        else if (fader->value() <= low)
            direction = 1;
        fader->setValue(fader->value() + direction);
        ++steps;
    });
    tick.start();
    loop.exec();
    const qint64 wall = monotonicNs() - start;
    const qint64 cpu = threadCpuNs() - startCpu;
    Run run;
    run.cpuShare = double(cpu) / wall;
    run.cpuPerStepUs = steps > 0 ? cpu / 1e3 / steps : 0;
    run.longestStallMs = longestGap / 1e6;
    run.framesPerStep = steps > 0 ? double(frames) / steps : 0;
    run.stepsPerSecond = steps / (wall / 1e9);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(SettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

double loadAverage()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

constexpr int CountedSteps = 60;

// Up and down by one step, each step followed by what it causes until nothing is left to do.
void countSteps(CS_Slider *fader)
{
    const auto drain = [] {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    settle();
    CALLGRIND_ZERO_STATS;
    for (int step = 0; step < CountedSteps; ++step) {
        fader->setValue(fader->value() + (step < CountedSteps / 2 ? 1 : -1));
        drain();
    }
    CALLGRIND_DUMP_STATS_AT("band-fader-60-steps");
}

struct Fader
{
    const char *name;
    CS_Slider *slider;
    std::vector<Run> runs;
};

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    const std::unique_ptr<QApplication> app = createApplication(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultRounds;
    LoadedWindow::Options options;
    options.plausible = true;
    // The periods the program itself asks for.
    options.fastReads = false;
    LoadedWindow window(options);
    if (!window.start()) {
        std::printf("the window did not load from the simulated device\n");
        return 1;
    }
    if (QCoreApplication::arguments().contains(QStringLiteral("instructions"))) {
        countSteps(window.probe().getQSliderObj(15));
        return 0;
    }
    std::vector<Fader> faders = {
        {"band 16 fader", window.probe().getQSliderObj(15), {}},
        {"master fader", window.ui().verticalSlider_Vol, {}},
        {"strip 1 fader", window.probe().getCHnumWidObj(0)->findChild<CS_Slider *>(QStringLiteral("verticalSlider_CH_Vol")), {}},
    };
    double lowestLoad = 1e9;
    double highestLoad = 0;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t index = 0; index < faders.size(); ++index) {
            Fader &fader = faders[(index + std::size_t(round)) % faders.size()];
            settle();
            lowestLoad = std::min(lowestLoad, loadAverage());
            highestLoad = std::max(highestLoad, loadAverage());
            fader.runs.push_back(moveFader(window, fader.slider));
        }
    }
    std::printf("%d rounds of %.0f s a fader, load average (1 min) %.1f to %.1f\n", rounds, RunNs / 1e9, lowestLoad,
                highestLoad);
    std::printf("| fader | steps/s | CPU of the window's thread | CPU a step | longest stall | frames a step |\n");
    std::printf("|---|---|---|---|---|---|\n");
    double masterShare = 0;
    double bandShare = 0;
    for (const Fader &fader : faders) {
        const auto pick = [&fader](double Run::*field) {
            std::vector<double> values;
            for (const Run &run : fader.runs)
                values.push_back(run.*field);
            return median(values);
        };
        const double share = pick(&Run::cpuShare);
        if (fader.slider == faders.front().slider)
            bandShare = share;
        if (fader.slider == window.ui().verticalSlider_Vol)
            masterShare = share;
        std::printf("| %s | %.0f | %.2f of a core | %.0f µs | %.1f ms | %.2f |\n", fader.name,
                    pick(&Run::stepsPerSecond), share, pick(&Run::cpuPerStepUs), pick(&Run::longestStallMs),
                    pick(&Run::framesPerStep));
    }
    std::printf("band fader against the master's: %.2f\n", masterShare > 0 ? bandShare / masterShare : 0.0);
    return 0;
}
