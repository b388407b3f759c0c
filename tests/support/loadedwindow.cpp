#include "loadedwindow.h"

#include "SHOW/waitdialog.h"
#include "share/alldata.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using communication::CommunicationThread;

namespace {

// A whole load at the product's pace takes some seconds; a stuck one ends by the wait dialog's own time-out.
constexpr int LoadTimeoutMs = 60000;
// As long as QTRY_VERIFY waits.
constexpr int CloseTimeoutMs = 5000;
constexpr int PollMs = 5;
constexpr char GreenButton[] = "QToolButton{background-color: rgb(66, 196, 35);}";

} // namespace

const QString LoadedWindow::ClosedLink = QStringLiteral("Not Connect, plain, 0 scene-file actions, heartbeat off");
const QString LoadedWindow::ConnectedLink = QStringLiteral("Connected, green, 4 scene-file actions, heartbeat on");
const QString LoadedWindow::NotResponding =
    QStringLiteral("The device is not responding,\nPlease check the corresponding interface!");

LoadedWindow::LoadedWindow()
    : LoadedWindow(Options())
{
}

LoadedWindow::LoadedWindow(const Options &options)
    : m_options(options)
{
    m_link.reset();
    m_device = std::make_unique<DeviceSimulator>();
    m_device->serve(options.plausible ? DeviceState::plausible() : DeviceState::seeded(options.seed));
    m_device->setPacked(options.packed);
    m_window = std::make_unique<ProbedWindow>();
    // The window installs the program's log handler: the capture goes in after it.
    m_log = std::make_unique<LogCapture>();
    m_dialogs = std::make_unique<ModalDialogs>();
    // Queued like the window's own connection and made after it: the window has handled each report first.
    QObject::connect(m_link.link(), &CommunicationThread::CommunicationCheckout, &m_linkWatch, [this] { ++m_linkReports; });
    if (options.fastReads)
        keepReadsFast();
}

void LoadedWindow::keepReadsFast()
{
    CommunicationThread *link = m_link.link();
    // On the link thread, right after the open started its timers.
    QObject::connect(
        link, &CommunicationThread::CommunicationCheckout, &m_linkWatch,
        [link](int code) {
            if (code == 1 || code == 3)
                QMetaObject::invokeMethod(link, "setTime", Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(int, 100));
        },
        Qt::DirectConnection);
    // Queued behind the window's own request, so it is the one that stays.
    QObject::connect(&window(), &MainWindow::sigsetTime, &m_linkWatch, [link](int, int writeMs) {
        QMetaObject::invokeMethod(link, "setTime", Qt::QueuedConnection, Q_ARG(int, 1), Q_ARG(int, writeMs));
    });
}

LoadedWindow::~LoadedWindow()
{
    m_link.close();
    QObject::disconnect(m_link.link(), nullptr, &m_linkWatch, nullptr);
    m_dialogs.reset();
    m_log.reset();
    m_window.reset();
    m_device.reset();
}

bool LoadedWindow::start()
{
    languageIndex = m_options.language;
    AllData::setLanguageTexts();
    AllData::initDelayTables();
    modelIndex = 2;
    const int reports = m_linkReports;
    window().show();
    window().startShow();
    // The window's handling of the open ends with the load, or with the failure it reports.
    const bool handled = QTest::qWaitFor([this, reports] { return m_linkReports > reports; }, LoadTimeoutMs);
    return handled && isLoaded();
}

bool LoadedWindow::clickConnect()
{
    QTest::mouseClick(ui().toolButton_Connect, Qt::LeftButton);
    return isLoaded();
}

bool LoadedWindow::waitForClosedLink()
{
    const bool closed = QTest::qWaitFor([] { return !CommunicationThread::isConnected; }, CloseTimeoutMs);
    // What the link reported before it closed reaches the window before anything is compared.
    QCoreApplication::sendPostedEvents();
    return closed;
}

void LoadedWindow::stallTheNextWait(QObject *context)
{
    MainWindowProbe *window = &probe();
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [window, poll] {
        if (!window->waitDialog()->isVisible())
            return;
        poll->stop();
        window->stallWait();
    });
    poll->start(PollMs);
}

void LoadedWindow::runLinkTicks(int ticks)
{
    m_link.holdTimers();
    for (int tick = 0; tick < ticks; ++tick) {
        m_link.writeTicks();
        m_link.readTicks();
    }
}

void LoadedWindow::runPastTheFirstResend()
{
    // It goes on the 406th write tick after the request.
    runLinkTicks(2 * 406);
}

bool LoadedWindow::isLoaded()
{
    return probe().heartbeatTimer()->isActive() && !probe().waitDialog()->isVisible() && probe().sendEnabled()
           && probe().actionLoadScene()->isEnabled() && window().isEnabled();
}

QStringList LoadedWindow::modelDifferences() const
{
    return m_device->state().differencesFromModel();
}

QString LoadedWindow::linkShown()
{
    int sceneFileActions = 0;
    for (QAction *action : {probe().actionLoadScene(), probe().actionSaveScene(), probe().actionLoadAllScenes(),
                            probe().actionSaveAllScenes()})
        sceneFileActions += action->isEnabled() ? 1 : 0;
    const QToolButton *button = ui().toolButton_Connect;
    QString look = button->styleSheet();
    if (look.isEmpty())
        look = QStringLiteral("plain");
    else if (look == QLatin1String(GreenButton))
        look = QStringLiteral("green");
    return QStringLiteral("%1, %2, %3 scene-file actions, heartbeat %4")
        .arg(button->text(), look)
        .arg(sceneFileActions)
        .arg(probe().heartbeatTimer()->isActive() ? QStringLiteral("on") : QStringLiteral("off"));
}
