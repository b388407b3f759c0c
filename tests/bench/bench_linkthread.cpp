// The link thread's cost per input report: the replies of whole device loads, as the simulated
// device sends them, read and parsed on the link thread up to ReadyRead, which reaches a
// receiver on the main thread as it reaches the window. Run by hand (see the README).
#include "commandframes.h"
#include "devicesimulator.h"
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "testenvironment.h"

#include "share/alldata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <algorithm>
#include <cstdio>

using communication::CommunicationThread;

namespace {

constexpr qint64 GoalNsPerReport = 10000;
constexpr int DefaultReports = 200000;

struct Figures
{
    qint64 reports = 0;
    qint64 frames = 0;
    qint64 nanoseconds = 0;
};

// One request answered: its replies are queued as input reports, then read one a tick.
void readAnswer(LinkThreadDriver &driver, const QByteArray &key, const QByteArray &frame, Figures &figures)
{
    driver.request(key, frame);
    CommunicationThread *link = driver.link();
    const QMetaMethod tick = link->metaObject()->method(link->metaObject()->indexOfSlot("timerRead()"));
    driver.onLinkThread([&] {
        const int reports = HidApiDouble::pendingInputs();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < reports; ++i)
            tick.invoke(link, Qt::DirectConnection);
        figures.nanoseconds += clock.nsecsElapsed();
        figures.reports += reports;
    });
}

Figures measure(bool packed, qint64 wantedReports)
{
    LinkThreadDriver driver;
    driver.reset();
    DeviceSimulator device;
    device.serve(DeviceState::seeded(7));
    device.setPacked(packed);
    driver.openUsb();
    Figures figures;
    QObject receiver;
    QObject::connect(driver.link(), &CommunicationThread::ReadyRead, &receiver, [&figures] { ++figures.frames; });
    const QByteArray loadKey = AllData::replyKey(0xF0);
    while (figures.reports < wantedReports) {
        const qint64 before = figures.reports;
        readAnswer(driver, AllData::replyKey(0x70), CommandFrames::Load::ModelCheck, figures);
        readAnswer(driver, loadKey, CommandFrames::Load::ChannelPhase, figures);
        readAnswer(driver, loadKey, CommandFrames::Load::MixPhase, figures);
        readAnswer(driver, AllData::replyKey(0x20), CommandFrames::Load::EqPhase, figures);
        QCoreApplication::processEvents();
        if (figures.reports == before)
            qFatal("the simulated device does not answer the load");
    }
    QCoreApplication::processEvents();
    driver.close();
    HidApiDouble::reset();
    return figures;
}

void print(const char *name, const Figures &figures)
{
    const double perReport = double(figures.nanoseconds) / double(figures.reports);
    const double perFrame = double(figures.nanoseconds) / double(figures.frames);
    std::printf("%-34s %8lld reports %8lld frames  %7.0f ns/report (%.3f of the goal)  %6.0f ns/frame\n", name,
                figures.reports, figures.frames, perReport, perReport / double(GoalNsPerReport), perFrame);
}

// The link's log lines of every request would only fill the terminal.
void dropDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropDebugLines);
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    // Arguments: the reports per case, then "single" or "packed" for one case alone.
    const qint64 reports = argc > 1 ? std::max(1LL, QByteArray(argv[1]).toLongLong()) : DefaultReports;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    std::printf("link thread, goal %lld ns per report (1 %% of a core at 1000 reports/s)\n", GoalNsPerReport);
    if (only != "packed")
        print("one reply frame per report", measure(false, reports));
    if (only != "single")
        print("reply frames packed in reports", measure(true, reports));
    return 0;
}
