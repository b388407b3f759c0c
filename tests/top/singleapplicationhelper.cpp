// One instance of QSingleApplication for tst_qsingleapplication. It answers the
// notices the constructor shows by itself and reports on stdout, one line each:
// "box<TAB>title<TAB>text", "running 0|1", "listening <path>" and "activated".
#include "qsingleapplication.h"

#include <QLocalServer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

void report(const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void closeModalBox()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        report(QStringLiteral("box\t%1\t%2").arg(box->windowTitle(), box->text()));
        box->done(QMessageBox::Ok);
    } else {
        report(QStringLiteral("box\t%1\t").arg(modal->windowTitle()));
        modal->close();
    }
}

// Runs inside the application's constructor, before its notices are shown.
void startModalCloser()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, closeModalBox);
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startModalCloser)

int main(int argc, char *argv[])
{
    QSingleApplication app(argc, argv);
    report(QStringLiteral("running %1").arg(int(app.isRunning())));
    if (app.isRunning())
        return 0;

    const QLocalServer *server = app.findChild<QLocalServer *>();
    if (!server || !server->isListening())
        return 1;
    report(QStringLiteral("listening ") + server->fullServerName());
    QObject::connect(&app, &QSingleApplication::activateWindow, &app, [] {
        report(QStringLiteral("activated"));
        QCoreApplication::quit();
    });
    // Never outlive a test that gave up on us.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(2); });
    return app.exec();
}
