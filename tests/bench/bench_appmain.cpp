// The program's start, its load and its event loop against a bare Qt window, side by side: starts
// bench_appmainhelper (the program against the simulated device) and bench_barewindow in turn,
// each in a fresh folder, the order swapped every round, and prints one row of a Markdown table
// per figure: the medians with their range, and the median of the ratios of each program run to
// the bare-window run of its round. Arguments: [runs] [--no-header].
// Run by hand (scripts/bench.sh start); CTest does not run it.
#include "monotonicclock.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int DefaultRuns = 11;
// Limit for one start, not for the whole benchmark.
constexpr int RunLimitMs = 90000;
constexpr double NsPerMs = 1e6;

// One start: every "<name> <value>" line of the helper, times made relative to the start.
using Sample = QMap<QByteArray, double>;

// Runs the program once and fills sample from its standard output. On failure it returns false and
// leaves sample untouched.
bool startOnce(const QString &program, Sample &sample)
{
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home and configuration folders point into the temporary folder, so settings saved by one run
    // cannot affect the next. The folder is removed when the function returns, after the process
    // has ended.
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/.config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    // Error output goes straight to the console, which keeps standard output for the figures
    // parsed below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Read just before the launch, so the cost of creating the process counts. The subtraction
    // below makes sense only if the started program reads the same system-wide clock.
    const qint64 start = monotonicNs();
    process.start(program, QStringList());
    // A failed launch, a timeout, a crash and a nonzero exit code all end up here. The kill and
    // second wait keep a timed-out process from outliving its QProcess object.
    if (!process.waitForFinished(RunLimitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    sample.clear();
    // The piece after the final newline is empty and splits into one word, so neither branch takes
    // it.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 4 && words[0] == "rss") {
            // Only the second of the four words is used: 81920 becomes 80, which the table prints
            // as MB.
            sample["rss"] = words[1].toDouble() / 1024;
        } else if (words.size() == 2) {
            const double value = words[1].toDouble();
            // These three are clock readings and need the start taken off: a start of 1000000000
            // and a main of 1030000000 give 30 ms. Other two-word lines are durations and are only
            // scaled, so 45000000 gives 45 ms.
            const bool moment = words[0] == "main" || words[0] == "visible" || words[0] == "loaded";
            sample[words[0]] = (moment ? value - start : value) / NsPerMs;
        }
    }
    return true;
}

// Gives the first number of the file, the one-minute average, or -1 if the file cannot be opened.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').first().toDouble() : -1;
}

// Takes its list by value because it sorts it. The list must not be empty. An even count averages
// the middle two: 1, 2, 4, 9 gives 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

using Figure = std::function<double(const Sample &)>;

// Makes a reader for one named figure. The name is captured by copy, so the reader can outlive the
// argument; a name absent from the sample reads as -1.
Figure value(const QByteArray &name)
{
    return [name](const Sample &sample) { return sample.value(name, -1); };
}

QList<double> collect(const QList<Sample> &samples, const Figure &figure)
{
    QList<double> values;
    for (const Sample &sample : samples)
        values << figure(sample);
    return values;
}

// Formats a non-empty list as median and range: 28, 30 and 35 with "ms" and no decimals give "30
// ms (28 to 35)".
QString spread(const QList<double> &values, const char *unit, int decimals)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 %2 (%3 to %4)")
        .arg(median(values), 0, 'f', decimals)
        .arg(QLatin1String(unit))
        .arg(*low, 0, 'f', decimals)
        .arg(*high, 0, 'f', decimals);
}

// A goal on the program's median or on the ratio; no text, no goal.
struct Goal
{
    QString text;
    // Called only when text is not empty, so NoGoal can leave it unset; calling an empty
    // std::function would throw.
    std::function<bool(double median, double ratio)> met;
};

const Goal NoGoal{};

Goal ratioAtMost(double most, const QString &text)
{
    return {text, [most](double, double ratio) { return ratio <= most; }};
}

Goal medianAtMost(double most, const QString &text)
{
    return {text, [most](double median, double) { return median <= most; }};
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

struct Rounds
{
    // Entry i of program and entry i of bare come from the same round, which the ratios depend on.
    QList<Sample> program;
    QList<Sample> bare;
    // One reading before each round and one after the last, so 11 rounds give 12.
    QList<double> loads;
};

bool runRounds(int count, Rounds &rounds)
{
    for (int round = 0; round < count; ++round) {
        rounds.loads << loadAverage();
        Sample ours, reference;
        // Even rounds start the program first and odd rounds the bare window. The && skips the
        // second start when the first fails.
        const bool done = round % 2 == 0 ? startOnce(QStringLiteral(APPMAIN_HELPER), ours)
                                               && startOnce(QStringLiteral(BARE_WINDOW), reference)
                                         : startOnce(QStringLiteral(BARE_WINDOW), reference)
                                               && startOnce(QStringLiteral(APPMAIN_HELPER), ours);
        if (!done) {
            std::fprintf(stderr, "round %d failed\n", round + 1);
            return false;
        }
        // Both samples are stored only after both starts succeed, which keeps the two lists
        // equally long.
        rounds.program << ours;
        rounds.bare << reference;
    }
    rounds.loads << loadAverage();
    return true;
}

class Table
{
public:
    Table(const Rounds &rounds, const QString &platform) : m_rounds(rounds), m_platform(platform) {}

    void header() const
    {
        std::printf("| figure | platform | program | bare window | ratio | goal | met |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
    }

    // The program against the bare window: the ratio is the median of the rounds' ratios.
    void compared(const QString &name, const Figure &figure, const char *unit, int decimals, const Goal &goal) const
    {
        // The median of ratios is not the ratio of medians: 100/100, 200/50 and 300/200 give 1, 4
        // and 1.5, so 1.5 is printed, while the medians 200 and 100 would give 2.
        QList<double> ratios;
        for (int i = 0; i < m_rounds.program.size(); ++i)
            ratios << figure(m_rounds.program.at(i)) / figure(m_rounds.bare.at(i));
        const QList<double> ours = collect(m_rounds.program, figure);
        row(name, spread(ours, unit, decimals), spread(collect(m_rounds.bare, figure), unit, decimals),
            number(median(ratios), 2), goal, median(ours), median(ratios));
    }

    void programOnly(const QString &name, const Figure &figure, const char *unit, const Goal &goal) const
    {
        const QList<double> ours = collect(m_rounds.program, figure);
        // The ratio passed on is 0, so a goal here has to be one on the median; a ratioAtMost goal
        // would be met whatever was measured.
        row(name, spread(ours, unit, 0), QString(), QString(), goal, median(ours), 0);
    }

    // The longest gap, and the median CPU time the window's thread spent in it.
    void stall(const QString &name, const char *key, const Goal &goal) const
    {
        const QList<double> gaps = collect(m_rounds.program, value(key));
        // Each key needs a partner with ".cpu" added, such as "stall.load.cpu". The two medians
        // are taken separately and may come from different rounds.
        const double cpu = median(collect(m_rounds.program, value(QByteArray(key) + ".cpu")));
        row(name, spread(gaps, "ms", 0) + QStringLiteral(", CPU %1 ms").arg(number(cpu, 0)), QString(), QString(),
            goal, median(gaps), 0);
    }

    // A share of CPU time in wall time, each round's share taken apart.
    void cpuShare(const QString &name, const Figure &cpu, const Figure &wall, const Goal &goal) const
    {
        // 250 ms of CPU time in 1000 ms gives a share of 0.25. The share goes to the goal as the
        // ratio and the median is passed as 0, so only ratio goals work here.
        QList<double> shares;
        for (const Sample &sample : m_rounds.program)
            shares << cpu(sample) / wall(sample);
        const QString times = QStringLiteral("CPU %1 ms of %2 ms")
                                  .arg(number(median(collect(m_rounds.program, cpu)), 0),
                                       number(median(collect(m_rounds.program, wall)), 0));
        row(name, times, QString(), number(median(shares), 2), goal, 0, median(shares));
    }

    void loadAverages() const
    {
        const auto [low, high] = std::minmax_element(m_rounds.loads.begin(), m_rounds.loads.end());
        row(QStringLiteral("load average (1 min) during the %1 rounds").arg(m_rounds.program.size()),
            QStringLiteral("%1 to %2").arg(number(*low, 1), number(*high, 1)), QString(), QString(), NoGoal, 0, 0);
    }

private:
    void row(const QString &figure, const QString &program, const QString &bare, const QString &ratio,
             const Goal &goal, double median, double ratioValue) const
    {
        const QString met = goal.text.isEmpty() ? QString()
                            : goal.met(median, ratioValue) ? QStringLiteral("yes")
                                                           : QStringLiteral("no");
        // The temporaries behind qUtf8Printable live until the end of the full statement, so they
        // have to be made inside the printf call.
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qUtf8Printable(figure), qUtf8Printable(m_platform),
                    qUtf8Printable(program), qUtf8Printable(bare), qUtf8Printable(ratio),
                    qUtf8Printable(goal.text), qUtf8Printable(met));
    }

    // A reference, not a copy: the rounds must outlive the table.
    const Rounds &m_rounds;
    QString m_platform;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    int count = DefaultRuns;
    for (const QString &argument : arguments) {
        // The last positive number wins. "--no-header", 0 and negative numbers leave the count
        // alone, so at least one round runs and the medians never get an empty list.
        if (argument.toInt() > 0)
            count = argument.toInt();
    }
    // An unset variable counts as xcb. The answer picks both the platform label and the goals for
    // first paint and memory.
    const bool x11 = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb")) == QLatin1String("xcb");

    Rounds rounds;
    if (!runRounds(count, rounds))
        return 1;

    const Table table(rounds, x11 ? QStringLiteral("X11 (xcb)") : qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!arguments.contains(QStringLiteral("--no-header")))
        table.header();
    table.compared(QStringLiteral("process start to main()"), value("main"), "ms", 0, NoGoal);
    table.compared(QStringLiteral("process start to first paint"), value("visible"), "ms", 0,
                   x11 ? ratioAtMost(2, QStringLiteral("≤ 2 x")) : ratioAtMost(3.5, QStringLiteral("≤ 3.5 x")));
    table.compared(QStringLiteral("CPU time to first paint"), value("cpu"), "ms", 0, NoGoal);
    table.compared(QStringLiteral("resident memory after the load (bare window: at its first paint)"), value("rss"),
                   "MB", 1, x11 ? medianAtMost(80, QStringLiteral("≤ 80 MB")) : ratioAtMost(2, QStringLiteral("≤ 2 x")));
    table.programOnly(QStringLiteral("process start to the end of the load"), value("loaded"), "ms", NoGoal);
    table.cpuShare(QStringLiteral("CPU time against wall time, process start to the end of the load"),
                   value("loadcpu"), value("loaded"), ratioAtMost(0.25, QStringLiteral("≤ 0.25")));
    // Both CPU figures count from the process start, so subtracting the one at first paint leaves
    // the CPU time of the load alone; the wall time is cut the same way.
    table.cpuShare(QStringLiteral("CPU time against wall time, first paint to the end of the load"),
                   [](const Sample &s) { return s.value("loadcpu") - s.value("cpu"); },
                   [](const Sample &s) { return s.value("loaded") - s.value("visible"); }, NoGoal);
    const Goal shortStall = medianAtMost(50, QStringLiteral("≤ 50 ms"));
    // The keys must match the names that the started program prints, since an unknown name reads
    // as -1 and would meet the 50 ms goal.
    const QList<QPair<const char *, QString>> stalls = {
        {"stall.load", QStringLiteral("the second after the end of the load")},
        {"stall.language", QStringLiteral("a language switch (to English)")},
        {"stall.maximise", QStringLiteral("a maximise")},
        {"stall.mixer", QStringLiteral("an opening of the mixer")},
    };
    for (const auto &[key, what] : stalls)
        table.stall(QStringLiteral("longest event-loop stall (1 ms timer), ") + what, key, shortStall);
    table.loadAverages();
    return 0;
}
