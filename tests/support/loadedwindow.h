#ifndef LOADEDWINDOW_H
#define LOADEDWINDOW_H

#include "devicesimulator.h"
#include "linkthreaddriver.h"
#include "logcapture.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"

#include <QObject>
#include <QStringList>
#include <memory>

// The window connected to the simulated device and loaded from it, as the program runs it: the
// real link thread behind the hidapi double, the start's automatic connection, the wait
// dialog's modal run. Message dialogs are read and answered by dialogs(); the log of the
// window's run is in log(). One at a time: the link thread is the process's.
class LoadedWindow
{
public:
    struct Options
    {
        quint32 seed = 1;      // the device's state
        bool plausible = false; // the state a person would set, in place of the seed's
        bool packed = true;    // several replies share one input report
        // The link reads every millisecond once open, as during transfers, whatever period the
        // window asks for; the write period stays the window's.
        bool fastReads = true;
        int language = 2;      // English
    };

    // Builds the window and the device; nothing connects before start().
    explicit LoadedWindow(const Options &options);
    LoadedWindow();
    ~LoadedWindow();

    LoadedWindow(const LoadedWindow &) = delete;
    LoadedWindow &operator=(const LoadedWindow &) = delete;

    MainWindow &window() { return m_window->window; }
    MainWindowProbe &probe() { return m_window->probe; }
    Ui::MainWindow &ui() { return m_window->probe.ui(); }
    DeviceSimulator &device() { return *m_device; }
    ModalDialogs &dialogs() { return *m_dialogs; }
    LogCapture &log() { return *m_log; }
    LinkThreadDriver &link() { return m_link; }

    // Shows the window and runs its start, as the program's main function does; returns once
    // the automatic connection has been handled, true when it loaded the device.
    bool start();
    // A click on the connect button; it returns when its wait has ended. True when loaded.
    bool clickConnect();
    // The window tells of a loss right after it queues the link thread's close; checks of the
    // closed link, and a click meant to connect again, wait for that close first.
    bool waitForClosedLink();
    // The next time the wait dialog shows, it runs the twelve periods of its stall rule at once
    // and closes as after 36 s without progress. Undone with `context`.
    void stallTheNextWait(QObject *context);
    // The link's timers held, the link runs this many write ticks, each with a read tick after it.
    void runLinkTicks(int ticks);
    // As runLinkTicks, past the first re-send of a request sent now and never answered.
    void runPastTheFirstResend();
    // The load is over: "Connected", no wait running, the heartbeat on, sending enabled.
    bool isLoaded();
    // Where the model differs from the device's state, one line per field; empty when equal.
    QStringList modelDifferences() const;
    // What the window shows of the link: ClosedLink or ConnectedLink, or what else it shows.
    QString linkShown();
    static const QString ClosedLink;
    static const QString ConnectedLink;
    // The message of a device that stopped answering.
    static const QString NotResponding;

private:
    void keepReadsFast();

    LinkThreadDriver m_link;
    std::unique_ptr<DeviceSimulator> m_device;
    std::unique_ptr<ProbedWindow> m_window;
    std::unique_ptr<ModalDialogs> m_dialogs;
    std::unique_ptr<LogCapture> m_log;
    QObject m_linkWatch;
    int m_linkReports = 0;
    Options m_options;
};

#endif // LOADEDWINDOW_H
