// The program's start to its visible window and its resident memory after a load, against the
// simulated device: starts bench_appmainhelper again and again, each time in a fresh folder.
// Run by hand (see the README); CTest does not run it.
#include "monotonicclock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The goals only scale the printed ratio. Missing one changes neither the run nor the exit code.
constexpr double GoalVisibleMs = 250;
constexpr double GoalRssMb = 80;
constexpr int DefaultRuns = 15;

// Times are in milliseconds and memory is in units of 1024 kB. A field stays at -1 until the
// helper's line for it has been read, which is how a failed start is told from a measured one.
struct Run
{
    double mainMs = -1;
    double visibleMs = -1;
    double cpuMs = -1;
    double loadedMs = -1;
    double rssMb = -1;
    double peakMb = -1;
};

// Starts the helper once and turns its output into a Run. HOME and the configuration folder both
// point into the temporary folder, so settings stored there by one start cannot speed up or slow
// down the next. On failure the Run comes back with -1 in each field.
Run startOnce()
{
    Run run;
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/.config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Read before the process is created, so that creating it counts too. The helper prints
    // readings of the same clock, hence the subtraction below; its cpu value is already a duration
    // and is only scaled.
    const qint64 start = monotonicNs();
    process.start(QStringLiteral(APPMAIN_HELPER), QStringList());
    // The helper gives up by itself after 30 s with exit code 4, so the 60 s here matter only when
    // it hangs. A helper that cannot be started ends up here as well.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "main")
            run.mainMs = double(words[1].toLongLong() - start) / 1e6;
        else if (words.size() == 2 && words[0] == "visible")
            run.visibleMs = double(words[1].toLongLong() - start) / 1e6;
        else if (words.size() == 2 && words[0] == "cpu")
            run.cpuMs = double(words[1].toLongLong()) / 1e6;
        else if (words.size() == 2 && words[0] == "loaded")
            run.loadedMs = double(words[1].toLongLong() - start) / 1e6;
        else if (words.size() == 4 && words[0] == "rss") {
            // The helper reports kB: "rss 81920 peak 102400" gives 80 and 100.
            run.rssMb = words[1].toDouble() / 1024;
            run.peakMb = words[3].toDouble() / 1024;
        }
    }
    return run;
}

struct Spread
{
    double median;
    double low;
    double high;
};

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty. For an
// even count the median is the upper of the two middle values: of 4 values it is the one at index
// 2.
Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.at(values.size() / 2), values.first(), values.last()};
}

// A goal of 0 means there is none, and the ratio is left out. A median of 200 against a goal of
// 250 prints 0.80.
void print(const char *name, const Spread &spread, const char *unit, double goal)
{
    std::printf("%-36s %7.1f %s (%.1f to %.1f)", name, spread.median, unit, spread.low, spread.high);
    if (goal > 0)
        std::printf("  %.2f of the goal %.0f %s", spread.median / goal, goal, unit);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // An argument that is no number converts to 0 and so gives one run, which keeps the lists
    // below from being empty.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultRuns;
    QList<double> entered, visible, cpu, loaded, rss, peak;
    for (int i = 0; i < runs; ++i) {
        const Run run = startOnce();
        // One failed start ends the benchmark without any medians, as a shorter list would pass
        // for a full one.
        if (run.visibleMs < 0 || run.rssMb < 0) {
            std::printf("run %d failed\n", i + 1);
            return 1;
        }
        entered << run.mainMs;
        visible << run.visibleMs;
        cpu << run.cpuMs;
        loaded << run.loadedMs;
        rss << run.rssMb;
        peak << run.peakMb;
    }
    std::printf("appMain against the simulated device, %d starts, platform %s; median (range)\n", runs,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))));
    print("start to main()", spreadOf(entered), "ms", 0);
    print("start to the window's first paint", spreadOf(visible), "ms", GoalVisibleMs);
    print("CPU time up to the first paint", spreadOf(cpu), "ms", 0);
    print("start to the end of the load", spreadOf(loaded), "ms", 0);
    print("resident memory after the load", spreadOf(rss), "MB", GoalRssMb);
    print("peak resident memory", spreadOf(peak), "MB", 0);
    return 0;
}
