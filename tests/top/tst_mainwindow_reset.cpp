/*
 * Triggers the factory-reset action of a main window that talks to a simulated device, then checks
 * the frames the device received, the dialogs shown, and the model and widgets left behind. A test
 * first sets the simulator's handler for command 0x46 and the answer to the message dialog, then
 * triggers the action, which comes back only after its modal dialogs are done. What has to be seen
 * while the wait dialog is up is therefore taken by timers started beforehand. The reload is
 * expected about three seconds after the device reports success, and several tests act before that
 * moment.
 */
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/tipdialog.h"
#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>

using communication::CommunicationThread;

namespace {

constexpr int ReloadMs = 3000;
// Less a few milliseconds between the window's handling of the reply and the test's.
constexpr int EarliestReloadMs = 2950;

// Byte 3 of a frame is its command: 0x46 here, the number answerResets registers its handler for,
// and 0xf0 in the reload frame. The tests compare whole frames, so a change in any byte shows.
const QByteArray ResetFrame = QByteArray::fromHex("aaa80346000049");
const QByteArray ReloadFrame = QByteArray::fromHex("aaa804f001f1ffe5");

// The device's answer to the factory reset: it takes its defaults when the status is 0, then
// reports the status; the link may break right after the report.
void answerResets(LoadedWindow &w, int status, bool thenReadError = false)
{
    // The handler keeps a reference to the simulator that belongs to the window, so it must not
    // outlive the LoadedWindow of the test.
    DeviceSimulator &device = w.device();
    device.setHandler(0x46, [&device, status, thenReadError](const QByteArray &) {
        if (status == 0)
            device.serve(DeviceState());
        // The defaults are in place before the answer goes out, so a reload prompted by the answer
        // reads the new state. With status 0 the payload is 46 00, which the first test waits for
        // to start its measurement.
        device.answer({QByteArray::fromHex("46") + char(status)});
        if (thenReadError)
            HidApiDouble::queueReadError();
        // The answer has already gone out through answer(), so the handler hands back no further
        // replies.
        return QList<QByteArray>();
    });
}

// The frames the device took from `from` on, without the heartbeats.
QList<QByteArray> framesSince(const DeviceSimulator &device, int from)
{
    // The caller passes the number of frames received before its action, so mid() leaves just the
    // newer ones. Heartbeats, command 0x40, run on a timer and would make exact comparisons depend
    // on timing. The list is a copy; the simulator's own record stays whole.
    QList<QByteArray> frames = device.receivedFrames().mid(from);
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const QByteArray &frame) { return quint8(frame.at(3)) == 0x40; }),
                 frames.end());
    return frames;
}

// Runs the step once, `ms` from now, inside whatever modal run is going on then.
void after(int ms, QObject *context, const std::function<void()> &step)
{
    // The context bounds the step's life: if it is destroyed before the time is up, the step does
    // not run and cannot touch locals of a finished test.
    QTimer::singleShot(ms, context, step);
}

// Answers the next message dialog with a key, as a user at the keyboard would.
void answerNextMessageWithKey(QObject *context, int key)
{
    // The key cannot be sent before the action, as the dialog does not exist yet, nor after it, as
    // the action blocks while the dialog is open. The timer keeps firing inside the dialog's own
    // event loop and looks for it there.
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key] {
        auto *tip = qobject_cast<TipDialog *>(QApplication::activeModalWidget());
        if (!tip)
            return;
        // deleteLater is needed because the timer's own slot is still running. The key goes to the
        // focused widget, as real input would, or to the dialog when nothing has the focus.
        poll->deleteLater();
        QTest::keyClick(tip->focusWidget() ? tip->focusWidget() : tip, Qt::Key(key));
    });
    poll->start(10);
}

} // namespace

// Each test builds its own LoadedWindow, so a reset, a closed link or a changed handler does not
// reach the next test.
class tst_MainWindowReset : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void confirmedResetReloadsTheDeviceDefaults();
    void resetNotConfirmedSendsNothing();
    void resetWithoutDeviceShowsWhyAndSendsNothing();
    void waitEndedWithoutALoadLeavesTheWindowEnabled_data();
    void waitEndedWithoutALoadLeavesTheWindowEnabled();
    void linkLostBeforeTheReloadCancelsIt_data();
    void linkLostBeforeTheReloadCancelsIt();
    void aResetWhoseWaitGaveUpClosesTheLinkAndAReconnectShowsTheDevice();
};

// The HID double is set through static calls rather than through a window, so its state has to be
// put back between tests.
void tst_MainWindowReset::cleanup()
{
    HidApiDouble::setOpenSucceeds(true);
}

void tst_MainWindowReset::confirmedResetReloadsTheDeviceDefaults()
{
    LoadedWindow w;
    QVERIFY(w.start());
    // The loaded model has to differ from the factory defaults at the start. Otherwise the
    // comparison at the end would pass even if nothing had been reloaded.
    QVERIFY(!DeviceState().differencesFromModel().isEmpty());
    answerResets(w, 0);
    w.dialogs().setMessageAnswer(1);
    const int sent = w.device().receivedFrames().size();
    QSignalSpy requests(&w.window(), &MainWindow::CommunicationWrite);
    QSignalSpy texts(&w.window(), &MainWindow::sigSetText);

    QObject watch;
    QElapsedTimer clock;
    qint64 resetDoneAt = -1;
    qint64 reloadAt = -1;
    // The -1 in both times means not seen yet, so only the first matching event is recorded and
    // later ones do not move it.
    connect(w.link().link(), &CommunicationThread::ReadyRead, &watch, [&](const QByteArray &payload) {
        if (payload == QByteArray::fromHex("4600") && resetDoneAt < 0)
            resetDoneAt = clock.elapsed();
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &watch, [&] {
        if (reloadAt < 0 && framesSince(w.device(), sent).contains(ReloadFrame))
            reloadAt = clock.elapsed();
    });
    poll.start(5);
    // These starting values are all wrong for the checks below. If the step at 2000 ms did not
    // run, because the wait ended too soon, the test fails instead of passing unnoticed.
    int progress = -1;
    int limit = -1;
    bool heartbeat = true;
    QString waitText;
    // Two seconds falls after the device's quick answer and before the reload is due, so this
    // samples the wait dialog in the pause between the two.
    after(2000, &watch, [&] {
        progress = w.probe().progressValue();
        limit = w.probe().progressLimit();
        heartbeat = w.probe().heartbeatTimer()->isActive();
        waitText = w.probe().waitDialog()->findChild<QLabel *>(QStringLiteral("label"))->text();
    });

    clock.start();
    w.probe().actionFactoryReset()->trigger();

    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, QStringLiteral("Warning"));
    QCOMPARE(messages.at(0).text, QStringLiteral("Do you want to restore factory settings?"));
    QCOMPARE(messages.at(0).buttons, QStringList({"Cancel", "OK"}));
    QCOMPARE(messages.at(0).icon, ModalDialogs::messageIcon(QStringLiteral(":/prefix/image/warn.png")));

    const QList<QByteArray> frames = framesSince(w.device(), sent);
    QCOMPARE(frames.value(0), ResetFrame);
    QCOMPARE(frames.count(ResetFrame), 1);
    // The request is looked up by its frame, the signal's second argument, because the window
    // emits the same signal for the reload's requests too.
    const auto resetRequest = std::find_if(requests.begin(), requests.end(), [](const QList<QVariant> &request) {
        return request.value(1).toByteArray() == ResetFrame;
    });
    QVERIFY(resetRequest != requests.end());
    QCOMPARE(resetRequest->value(0).toByteArray(), QByteArray::fromHex("55a846"));
    QCOMPARE(progress, 5);
    QCOMPARE(limit, 5);
    QVERIFY(!heartbeat);
    QCOMPARE(waitText, QStringLiteral("Restoring factory settings"));
    QVERIFY(resetDoneAt >= 0);
    // With the answer at 40 ms and the reload at 3045 ms the gap is 3005, which passes. A reload
    // that was not seen leaves reloadAt at -1, so the gap is negative and fails.
    QVERIFY2(reloadAt - resetDoneAt >= EarliestReloadMs, qPrintable(QString::number(reloadAt - resetDoneAt)));
    QCOMPARE(frames.count(ReloadFrame), 1);
    QCOMPARE(texts.value(0).value(0).toString(), QStringLiteral("Please wait while loading the device data."));

    QVERIFY(w.isLoaded());
    // The simulator has served the defaults since the reset, so an empty list means the model now
    // holds them. The widget texts are checked as well, since a right model does not prove a
    // refreshed display.
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join('\n')));
    QCOMPARE(w.ui().lineEdit_Main_Vol->text(), QStringLiteral("OFF"));
    QCOMPARE(w.ui().toolButton_Bridge->text(), QStringLiteral("Stereo"));
    QCOMPARE(w.ui().toolButton_Mode->text(), QStringLiteral("Processor"));
    QVERIFY(w.window().isEnabled());
    QVERIFY(w.probe().heartbeatTimer()->isActive());
    QCOMPARE(w.probe().heartbeatTimer()->interval(), 2000);
}

// Tries the ways of not confirming: two answers given through the dialog helper and four real key
// presses. In the key rows the answer is not used, because the helper is taken out of the way; key
// 0 means no key is pressed.
void tst_MainWindowReset::resetNotConfirmedSendsNothing()
{
    struct Refusal
    {
        const char *name;
        int answer;
        int key;
    };
    const Refusal refusals[] = {
        {"cancel button", 0, 0},
        {"closed", -1, 0},
        {"return key", 0, Qt::Key_Return},
        {"enter key", 0, Qt::Key_Enter},
        {"space key", 0, Qt::Key_Space},
        {"escape key", 0, Qt::Key_Escape},
    };
    // One loaded window for all: a refusal leaves it as loaded as it was.
    LoadedWindow w;
    QVERIFY(w.start());
    answerResets(w, 0);
    for (const Refusal &refusal : refusals) {
        const int sent = w.device().receivedFrames().size();
        w.dialogs().setMessageAnswer(refusal.answer);
        QObject keyboard;
        if (refusal.key != 0) {
            // The keys must reach the message dialog itself.
            qApp->removeEventFilter(&w.dialogs());
            answerNextMessageWithKey(&keyboard, refusal.key);
        }

        w.probe().actionFactoryReset()->trigger();
        // In the rows without a key the filter is still installed. Qt moves a filter that is
        // installed again instead of adding it twice, so the call suits both kinds of row.
        qApp->installEventFilter(&w.dialogs());

        QVERIFY2(!QApplication::activeModalWidget(), refusal.name);
        // Gives a frame sent by mistake the time to reach the simulator before the list is
        // checked.
        QTest::qWait(300);
        QVERIFY2(framesSince(w.device(), sent).isEmpty(), refusal.name);
        QVERIFY2(w.isLoaded(), refusal.name);
    }
    // The one wait dialog is that of the initial load; a refusal opens no other.
    QCOMPARE(w.dialogs().opened("WaitDialog"), 1);
}

// The window is not started here, so there is no connected device. The user confirms, and the
// reason comes as a second message.
void tst_MainWindowReset::resetWithoutDeviceShowsWhyAndSendsNothing()
{
    LoadedWindow w;
    languageIndex = 2;
    AllData::setLanguageTexts();
    w.dialogs().setMessageAnswer(1);
    // With a period of a minute the heartbeat is active but does not fire during the test, so the
    // check below shows whether the refused reset left it running.
    w.probe().heartbeatTimer()->start(60000);

    w.probe().actionFactoryReset()->trigger();

    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).title, QStringLiteral("Prompted"));
    QCOMPARE(messages.at(1).text, QStringLiteral("Device not connected!"));
    QCOMPARE(messages.at(1).buttons, QStringList({"OK"}));
    QCOMPARE(messages.at(1).icon, ModalDialogs::messageIcon(QStringLiteral(":/prefix/image/error.png")));
    QCOMPARE(w.device().receivedFrames(), QList<QByteArray>());
    QVERIFY(w.probe().heartbeatTimer()->isActive());
    QCOMPARE(w.dialogs().opened("WaitDialog"), 0);
}

void tst_MainWindowReset::waitEndedWithoutALoadLeavesTheWindowEnabled_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("the device refused the reset") << 1;
    QTest::newRow("the reload is still to come") << 0;
}

void tst_MainWindowReset::waitEndedWithoutALoadLeavesTheWindowEnabled()
{
    QFETCH(int, status);
    LoadedWindow w;
    QVERIFY(w.start());
    answerResets(w, status);
    w.dialogs().setMessageAnswer(1);
    const int sent = w.device().receivedFrames().size();
    // A refused reset is watched until 3500 ms, past the moment a reload would have come, so the
    // lone reset frame proves that none was planned. With status 0 the wait ends at 1000 ms, while
    // the reload is still ahead.
    QObject watch;
    // Something disabled the window, and the wait ends as by its own time-out.
    after(status == 0 ? 1000 : ReloadMs + 500, &watch, [&w] {
        w.window().setEnabled(false);
        w.probe().waitDialog()->dialogHide();
    });

    w.probe().actionFactoryReset()->trigger();

    if (status != 0) {
        QVERIFY(w.window().isEnabled());
        QCOMPARE(framesSince(w.device(), sent), QList<QByteArray>({ResetFrame}));
        QVERIFY(!w.probe().heartbeatTimer()->isActive());
        return;
    }
    // The reload's own end enables the window.
    QVERIFY(!w.window().isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.isLoaded(), 20000);
    QVERIFY(w.modelDifferences().isEmpty());
}

void tst_MainWindowReset::linkLostBeforeTheReloadCancelsIt_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("left disconnected") << false;
    QTest::newRow("connected again before the reload was due") << true;
}

// The read error queued behind the answer breaks the link between a successful reset and its
// reload. The pending reload must then be dropped, also when a new link is up by the time it would
// have been due.
void tst_MainWindowReset::linkLostBeforeTheReloadCancelsIt()
{
    QFETCH(bool, reconnect);
    LoadedWindow w;
    QVERIFY(w.start());
    answerResets(w, 0, true);
    w.dialogs().setMessageAnswer(1);
    const int reloads = w.device().loadRequests(1);
    QElapsedTimer clock;
    clock.start();

    w.probe().actionFactoryReset()->trigger();

    QCOMPARE(w.dialogs().messages().value(1).text, QStringLiteral("The device is disconnected!"));
    QVERIFY(w.window().isEnabled());
    // The action has to return before the reload was due; only then does the wait below cover the
    // moment it would have gone.
    QVERIFY(clock.elapsed() < EarliestReloadMs);
    QVERIFY(w.waitForClosedLink());
    if (reconnect) {
        w.device().setHandler(0x46, nullptr);
        QVERIFY(w.clickConnect());
        // Waits until 3500 ms after the start. If 1200 ms have passed, 2300 remain; if connecting
        // took longer than 3500, qMax turns the negative rest into 0.
        QTest::qWait(qMax<qint64>(0, ReloadMs + 500 - clock.elapsed()));
        // The reconnect's own load, and no other.
        QCOMPARE(w.device().loadRequests(1), reloads + 1);
        QVERIFY(w.isLoaded());
        return;
    }
    // A reload that started anyway would move the progress display, so its values are kept for
    // comparison after the due time.
    const int progress = w.probe().progressValue();
    const int limit = w.probe().progressLimit();
    QTest::qWait(qMax<qint64>(0, ReloadMs + 500 - clock.elapsed()));
    QCOMPARE(w.device().loadRequests(1), reloads);
    QVERIFY(!w.probe().heartbeatTimer()->isActive());
    QCOMPARE(w.probe().progressValue(), progress);
    QCOMPARE(w.probe().progressLimit(), limit);
}

void tst_MainWindowReset::aResetWhoseWaitGaveUpClosesTheLinkAndAReconnectShowsTheDevice()
{
    LoadedWindow w;
    QVERIFY(w.start());
    // The device takes its defaults; its answer is lost on the way.
    DeviceSimulator &device = w.device();
    // Serving the defaults while returning no reply leaves the device reset and the window unaware
    // of it, which is why only a new load can bring the two together again.
    device.setHandler(0x46, [&device](const QByteArray &) {
        device.serve(DeviceState());
        return QList<QByteArray>();
    });
    w.dialogs().setMessageAnswer(1);
    QSignalSpy resent(w.link().link(), &CommunicationThread::RequestResent);
    const int sent = device.receivedFrames().size();
    QObject context;
    w.stallTheNextWait(&context);

    w.probe().actionFactoryReset()->trigger();

    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).text, LoadedWindow::NotResponding);
    QVERIFY(w.waitForClosedLink());
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);
    QVERIFY(w.window().isEnabled());
    // Nothing of the reset goes again, whatever the window does next.
    QTest::mouseClick(w.ui().toolButton_Mute, Qt::LeftButton);
    w.runPastTheFirstResend();
    QCOMPARE(framesSince(device, sent), QList<QByteArray>{ResetFrame});
    QCOMPARE(resent.count(), 0);

    w.probe().passClickGuard();
    QVERIFY(w.clickConnect());
    // The device has served its defaults since the lost answer, so the reconnect's load must bring
    // exactly those into the model.
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowReset)
#include "tst_mainwindow_reset.moc"
