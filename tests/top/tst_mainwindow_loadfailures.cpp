/*
 * Breaks the load in different ways and checks what the window is left with: short or lost
 * answers, a wrong model, a read error, a disconnect by click. The simulator or the HID double is
 * told what to do wrong before the step that meets it, and slots on CommunicationWrite act at the
 * moment a certain frame goes out. Afterwards the tests look at the messages, the link, the button
 * and the model. Where a load failed, several of them connect again to show that nothing left over
 * gets in the way.
 */
#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTime>
#include <cstring>

using communication::CommunicationThread;
using namespace CommandFrames;
using namespace CommandFrames::Load;

class tst_MainWindowLoadFailures : public QObject
{
    Q_OBJECT

private slots:
    void aChannelPhaseOneBlockShortIsAskedForOnceMore();
    void anEqualiserPhaseNeverCompleteIsAskedFourTimesThenTheLoadEnds();
    void aModelMismatchClosesTheLinkAndSaysSo();
    void aModelCheckAnswerDuringASaveIsOnlyLogged();
    void aReadErrorInTheEqualiserPhaseEndsTheLoadAndAClickLoadsAgain();
    void aClickWhileConnectedDisconnectsWithoutAMessage();
    void aLoadWhoseWaitGaveUpClosesTheLinkAndItsLateAnswerIsNotRead();
    void aLinkLostWhileTheLoadEndsLeavesTheWindowNotConnected();
};

// The short answer comes once, so the channel phase is asked for twice and the load goes on as
// usual. The log gives the count before the repeat, hence the 0 at the end of its line.
void tst_MainWindowLoadFailures::aChannelPhaseOneBlockShortIsAskedForOnceMore()
{
    LoadedWindow w;
    w.device().shortenPhase(1, 1);
    int repeatsAtMixPhase = -1;
    // Reads the repeat count just as the next phase is asked for: it must be back at 0 by then, so
    // that one phase's repeats do not use up those of the next. The starting -1 shows whether the
    // mix phase was reached.
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (frame == MixPhase)
            repeatsAtMixPhase = w.probe().loadPhases().reRequestCount();
    });

    QVERIFY(w.start());

    QCOMPARE(w.device().loadRequests(1), 2);
    QCOMPARE(w.device().loadRequests(2), 1);
    const QStringList repeats = w.log().linesWith(QStringLiteral("接收 通道 数据不完整，重新获取"));
    QCOMPARE(repeats.size(), 1);
    QVERIFY2(repeats.first().endsWith(QStringLiteral("接收 通道 数据不完整，重新获取 0")), qPrintable(repeats.first()));
    QCOMPARE(repeatsAtMixPhase, 0);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


// With -1 the phase stays short however often it is asked for. One request and three repeats,
// logged as 0, 1 and 2, make four; then the load ends as a success without a message, and the
// count returns to 0 for the next load.
void tst_MainWindowLoadFailures::anEqualiserPhaseNeverCompleteIsAskedFourTimesThenTheLoadEnds()
{
    LoadedWindow w;
    w.device().shortenPhase(3, 1, -1);

    QVERIFY(w.start());

    QCOMPARE(w.device().loadRequests(3), 4);
    const QStringList repeats = w.log().linesWith(QStringLiteral("接收 均衡 数据不完整，重新获取"));
    QCOMPARE(repeats.size(), 3);
    for (int count = 0; count < 3; ++count)
        QVERIFY(repeats.at(count).endsWith(QStringLiteral("重新获取 %1").arg(count)));
    QCOMPARE(w.probe().loadPhases().reRequestCount(), 0);
    QVERIFY(w.dialogs().messages().isEmpty());
    // Only the band that never came keeps what it had.
    for (const QString &difference : w.modelDifferences())
        QVERIFY2(difference.startsWith(QStringLiteral("record 15 band 30 ")), qPrintable(difference));
}


void tst_MainWindowLoadFailures::aModelMismatchClosesTheLinkAndSaysSo()
{
    LoadedWindow w;
    DeviceState state = DeviceState::seeded(1);
    state.modelIndex = 1;
    w.device().serve(state);
    QString textAtCheck;
    QString styleAtCheck;
    // Runs while the model check is being sent, before its answer can be handled. It notes how the
    // button looks and puts the window in a state that closing the link has to clear: disabled,
    // with data still in transferBlock.
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (frame == ModelCheck) {
            textAtCheck = w.ui().toolButton_Connect->text();
            styleAtCheck = w.ui().toolButton_Connect->styleSheet();
            // What a recall would have left behind.
            w.window().setEnabled(false);
            transferBlock = "left to send";
        }
    });
    // Copied before the load, so the comparison at the end shows that the mismatch stopped it
    // before channel 3 was written.
    const ChannelRecord before = channelData[3];

    QVERIFY(!w.start());

    QCOMPARE(w.device().loadRequests(0), 1);
    QCOMPARE(w.device().loadRequests(1), 0);
    QCOMPARE(w.dialogs().messages().size(), 1);
    const ModalDialogs::Message message = w.dialogs().messages().first();
    QCOMPARE(message.text, QStringLiteral("Model mismatch!"));
    QCOMPARE(message.title, QStringLiteral("Error"));
    QCOMPARE(message.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(message.icon, ModalDialogs::messageIcon(QStringLiteral(":/prefix/image/error.png")));
    QVERIFY(w.waitForClosedLink());
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(w.window().isEnabled());
    QVERIFY(transferBlock.isEmpty());
    QCOMPARE(w.ui().toolButton_Connect->text(), textAtCheck);
    QCOMPARE(w.ui().toolButton_Connect->styleSheet(), styleAtCheck);
    QCOMPARE(std::memcmp(&channelData[3], &before, sizeof before), 0);
}


// During a load such an answer closes the link. In a save no model check is pending, so the same
// reply may neither end the save nor bring up the mismatch message.
void tst_MainWindowLoadFailures::aModelCheckAnswerDuringASaveIsOnlyLogged()
{
    LoadedWindow w;
    QVERIFY(w.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    w.dialogs().setAnswer("QFileDialog", [&dir](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(dir.filePath(QStringLiteral("car.ktss")));
        dialog->done(QDialog::Accepted);
    });
    // Nothing asked for the model: the device answers the read of block 2 with another model's check first.
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (quint8(frame.at(3)) == 0x51 && DeviceScenes::blockAt(frame) == 2)
            w.device().answer({QByteArray::fromHex("7001000000") + "VK320"});
    });

    // trigger() returns only when the save is through, so the log and the folder can be checked
    // right after it. The model's name is added to the chosen file name: car.ktss becomes
    // car_KV-40M.ktss.
    w.probe().actionSaveScene()->trigger();

    QObject::disconnect(&w.window(), &MainWindow::CommunicationWrite, this, nullptr);
    const QStringList late = w.log().linesWith(QStringLiteral("MainWindow::CommunicationData late:"));
    QCOMPARE(late.size(), 1);
    QVERIFY2(late.first().contains(QStringLiteral("70 01")), qPrintable(late.first()));
    QCOMPARE(w.dialogs().messages().size(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("car_KV-40M.ktss")});
    QTRY_VERIFY(w.isLoaded());
    QCOMPARE(w.linkShown(), LoadedWindow::ConnectedLink);
}


void tst_MainWindowLoadFailures::aReadErrorInTheEqualiserPhaseEndsTheLoadAndAClickLoadsAgain()
{
    LoadedWindow w;
    w.device().failPhase(3);
    // What a recall would have left when the link breaks.
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        // Leaves the earlier phases alone; the window is disabled just before the read error
        // comes, so only the handling of that error can enable it again.
        if (frame != EqPhase)
            return;
        w.window().setEnabled(false);
        transferBlock = "left to send";
    });

    QVERIFY(!w.start());

    QCOMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().first().text, QStringLiteral("The device is disconnected!"));
    QVERIFY(w.window().isEnabled());
    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(!w.probe().heartbeatTimer()->isActive());
    QVERIFY(transferBlock.isEmpty());
    QCOMPARE(w.probe().loadPhases().reRequestCount(), 0);
    QVERIFY(w.waitForClosedLink());

    // Without this the next load would run the slot at its own equaliser phase, disabling the
    // window and filling transferBlock again.
    QObject::disconnect(&w.window(), &MainWindow::CommunicationWrite, this, nullptr);
    QVERIFY(w.clickConnect());
    QCOMPARE(w.dialogs().messages().size(), 1);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


void tst_MainWindowLoadFailures::aClickWhileConnectedDisconnectsWithoutAMessage()
{
    LoadedWindow w;
    QVERIFY(w.start());
    // Both spies start after the load, so they must stay empty: a disconnect the user asked for
    // reports no code, and the ignored click starts no connection.
    QSignalSpy codes(w.link().link(), &CommunicationThread::CommunicationCheckout);
    QSignalSpy starts(&w.window(), qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    QElapsedTimer clock;
    clock.start();

    QVERIFY(!w.clickConnect());
    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));
    QVERIFY(!w.probe().heartbeatTimer()->isActive());
    QVERIFY(!w.probe().actionLoadScene()->isEnabled());
    QVERIFY(w.waitForClosedLink());
    // Measured from before the click, so the closing of the link is held to at least 300 ms in
    // all.
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(HidApiDouble::openDevices(), 0);

    // Too soon after the last click: nothing happens. The last click is set half a second back,
    // as the close may have taken longer than the guard on a busy machine.
    w.probe().lastConnectClickTime() = QTime::currentTime().addMSecs(-500);
    w.ui().toolButton_Connect->click();
    QCoreApplication::processEvents();
    QVERIFY(starts.isEmpty());
    QVERIFY(codes.isEmpty());
    QVERIFY(w.dialogs().messages().isEmpty());
    QCOMPARE(w.dialogs().opened("WaitDialog"), 1);
}


// The recall itself reaches the device, but the reload after it gets no answer. Once the wait has
// given up, the model is older than the device, so the link is closed and only a new load may
// bring the recalled values in.
void tst_MainWindowLoadFailures::aLoadWhoseWaitGaveUpClosesTheLinkAndItsLateAnswerIsNotRead()
{
    LoadedWindow w;
    QVERIFY(w.start());
    const DeviceState recalled = DeviceState::seeded(7);
    w.device().scenes().setStored(2, recalled);
    // The recall's reload asks for the channel blocks: that answer is lost.
    w.device().loseAnswers(0xF0);
    QObject context;
    w.stallTheNextWait(&context);

    w.window().onLoadMode(2);

    QCOMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().at(0).text, LoadedWindow::NotResponding);
    QVERIFY(w.waitForClosedLink());
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);
    QVERIFY(w.window().isEnabled());
    // The answer comes after all: nothing reads it into the window.
    const int level = channelData[0].level;
    // Makes sure the old and the recalled level differ; if they were equal, the check after the
    // late answer would pass even if that answer had been read.
    QVERIFY(level != recalled.channels[0].level);
    w.device().answer(recalled.phaseReplies(1) << DeviceState::phaseEnd(1));
    QTest::qWait(100);
    QCOMPARE(channelData[0].level, level);

    w.probe().passClickGuard();
    QVERIFY(w.clickConnect());
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    // The device kept the recalled scene throughout, so the new load ends with its level, the very
    // value refused when it came late.
    QCOMPARE(channelData[0].level, recalled.channels[0].level);
}

// The answers are complete here and the link breaks only afterwards, so the end of the fill must
// not mark the window as connected over the loss.
void tst_MainWindowLoadFailures::aLinkLostWhileTheLoadEndsLeavesTheWindowNotConnected()
{
    LoadedWindow w;
    DeviceSimulator &device = w.device();
    const DeviceState state = device.state();
    // The device leaves the bus right after the load's last answer, while the window fills itself.
    device.setHandler(0xF0, [&device, state](const QByteArray &frame) {
        const int phase = quint8(frame.at(4));
        if (phase == 0)
            return QList<QByteArray>{state.modelReply()};
        // The answers are queued before the read error, so the load gets its last phase in full
        // first. The other way round this would be a failure in the middle of the load. The empty
        // list returned below adds no second answer.
        device.answer(state.phaseReplies(phase) << DeviceState::phaseEnd(phase));
        if (phase == 3)
            HidApiDouble::queueReadError();
        return QList<QByteArray>();
    });

    QVERIFY(!w.start());

    QTRY_COMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().at(0).text, QStringLiteral("The device is disconnected!"));
    QVERIFY(w.waitForClosedLink());
    // The window's fill ends 700 ms after the last answer, before this wait does.
    QTest::qWait(1000);
    // Looked at again after the fill's end, because a late step of the load could still change the
    // button or the window once the message has been shown.
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);
    QVERIFY(w.window().isEnabled());
    QVERIFY(!w.probe().waitDialog()->isVisible());
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowLoadFailures)
#include "tst_mainwindow_loadfailures.moc"
