// One start of the program for tst_appmain, against the hidapi stand-in. It reports
// on stdout, one line each: "gl <QT_XCB_GL_INTEGRATION as the platform plugin saw it>",
// "open <vid> <pid> visible <0|1> language <n> ok <text>",
// "texts <the preset label's text>", "checkout <code>", "modal <0|1>", and after the event loop
// "closed <n> open <n> thread <0|1>".
// Argument "nodevice": no device answers the USB open; "english": the English menu entry is
// chosen once the open has been answered; "demo": the demo program's body runs in place of the
// product's, reports "demo <connect button text> differences <fields unlike the device's>" once
// the load is over and clicks the window's close button; "fading" with it: during the fade
// a person presses a key on the master fader, opens the option menu and, if it opens, chooses the
// factory reset in it, and presses the scene save's shortcut; after the event loop it reports
// "fading menu <0|1> sent <frames the device got since then, heartbeats left out>".
#include "appmain.h"
#include "communication/communicationthread.h"
#include "communication/serialportlist.h"
#include "demomain.h"
#include "devicestate.h"
#include "hidapidouble.h"
#include "mainwindow.h"
#include "share/alldata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Well within the fade of 1.2 s.
constexpr int FadingInputMs = 200;
constexpr int OptionMenuAt = 1;
constexpr int FactoryResetAt = 3;
constexpr char HeartbeatCommand = 0x40;
// A report: its id, then the frame: AA A8, the length, the command.
constexpr int ReportCommandAt = 4;

int reportsBeforeFadingInput = -1;
bool menuOpenedWhileFading = false;

void report(const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

bool argumentGiven(const char *argument)
{
    return QCoreApplication::arguments().contains(QString::fromLatin1(argument));
}

void watchLinkStatus(MainWindow *window)
{
    QObject::connect(communication::CommunicationThread::getInstance(),
                     &communication::CommunicationThread::CommunicationCheckout, qApp, [window](int code) {
                         report(QStringLiteral("checkout %1").arg(code));
                         if (argumentGiven("english"))
                             QMetaObject::invokeMethod(window, "onEnglish");
                         // Long enough for a message box to come up if one were shown.
                         QTimer::singleShot(300, qApp, [] {
                             report(QStringLiteral("modal %1").arg(QApplication::activeModalWidget() != nullptr));
                             QCoreApplication::exit(7);
                         });
                     });
}

void useWhileFading(MainWindow *window)
{
    reportsBeforeFadingInput = HidApiDouble::writtenReports().size();
    QTest::keyClick(window->findChild<QSlider *>(QStringLiteral("verticalSlider_Vol")), Qt::Key_Up);
    auto *bar = window->findChild<QMenuBar *>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(OptionMenuAt)).center());
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        menuOpenedWhileFading = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(FactoryResetAt)).center());
    }
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
}

void reportFadingInput()
{
    int sent = 0;
    for (const QByteArray &written : HidApiDouble::writtenReports().mid(reportsBeforeFadingInput))
        sent += written.size() > ReportCommandAt && written.at(ReportCommandAt) != HeartbeatCommand;
    report(QStringLiteral("fading menu %1 sent %2").arg(int(menuOpenedWhileFading)).arg(sent));
}

// The load ends with "Connected" on the connect button and its wait dialog closed.
void closeWhenLoaded(MainWindow *window)
{
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll] {
        const QString connection = window->findChild<QAbstractButton *>(QStringLiteral("toolButton_Connect"))->text();
        if (connection != QLatin1String("Connected") || QApplication::activeModalWidget())
            return;
        poll->stop();
        report(QStringLiteral("demo %1 differences %2").arg(connection).arg(DeviceState::plausible().differencesFromModel().size()));
        window->findChild<QAbstractButton *>(QStringLiteral("pushButton_Close"))->click();
        if (argumentGiven("fading"))
            QTimer::singleShot(FadingInputMs, window, [window] { useWhileFading(window); });
    });
    poll->start(50);
}

// Runs inside the application's constructor; the window exists once events flow.
void installProbe()
{
    report(QStringLiteral("gl %1").arg(qEnvironmentVariable("QT_XCB_GL_INTEGRATION", QStringLiteral("<unset>"))));
    QTimer::singleShot(0, qApp, [] {
        MainWindow *window = mainWindow();
        if (!window) {
            report(QStringLiteral("no window"));
            QCoreApplication::exit(3);
            return;
        }
        QObject::connect(window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart), window,
                         [window](quint16 vid, quint16 pid) {
                             report(QStringLiteral("open %1 %2 visible %3 language %4 ok %5")
                                        .arg(vid, 4, 16, QLatin1Char('0'))
                                        .arg(pid, 4, 16, QLatin1Char('0'))
                                        .arg(int(window->isVisible()))
                                        .arg(languageIndex)
                                        .arg(textOK));
                             report(QStringLiteral("texts %1").arg(window->findChild<QLabel *>(QStringLiteral("label_scene"))->text()));
                         });
        if (argumentGiven("demo"))
            closeWhenLoaded(window);
        else
            watchLinkStatus(window);
    });
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(4); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char *argv[])
{
    // The window lists no port of the host.
    communication::SerialPortList::setProvider(communication::SerialPortList::Provider(
        [] { return QList<communication::SerialPortList::PortInfo>(); }));
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "nodevice") == 0)
            HidApiDouble::setOpenSucceeds(false);
        demo |= std::strcmp(argv[i], "demo") == 0;
    }
    const int exitCode = demo ? demoMain(argc, argv) : appMain(argc, argv);
    if (reportsBeforeFadingInput >= 0)
        reportFadingInput();
    report(QStringLiteral("closed %1 open %2 thread %3")
               .arg(HidApiDouble::closeCalls())
               .arg(HidApiDouble::openDevices())
               .arg(int(communication::CommunicationThread::getInstance()->thread()->isFinished())));
    return exitCode;
}
