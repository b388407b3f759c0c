/*
 * Drives one shared main window through a probe and checks what it sends, shows and clears when
 * requests go out, link codes arrive, the connect button is clicked or a wait runs. Signal spies
 * catch the outgoing frames, a log capture holds the log lines, and scripted answers run code
 * inside modal dialogs that would otherwise block the test. Because the window and several globals
 * outlive each case, helpers first put them in a known state: one counts a reply of each load
 * phase, one fills the fields a failure must clear, and one runs an action in the middle of a
 * scene save. Cases that leave the window disabled or the heartbeat timer running undo that before
 * they end.
 */
#include "logcapture.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "testenvironment.h"

#include "SHOW/tipdialog.h"
#include "SHOW/waitdialog.h"
#include "share/alldata.h"
#include "share/protocol.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// Failures that take the link down are expected with the first icon, and those that leave it up
// with the second.
constexpr char ErrorIcon[] = ":/prefix/image/error.png";
constexpr char UpgradeIcon[] = ":/prefix/image/updata_failed.png";
// Compared as a whole string with the button's style sheet, so even a change of spacing there must
// be repeated here.
constexpr char ConnectedStyle[] = "QToolButton{background-color: rgb(66, 196, 35);}";

// The replies the three load phases still wait for.
QVector<int> counts(const MainWindowProbe &p)
{
    // The order channel, mix, equaliser matches the expected columns of the tests, which compare
    // the whole vector at once.
    const LoadPhases &phases = p.loadPhases();
    return {phases.expectedChannelReplies(), phases.expectedMixReplies(), phases.expectedEqReplies()};
}

// Finds the text by the object name of the label. findChild gives null when no child has that
// name, so renaming the label in the dialog would crash here.
QString waitText(WaitDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
}

// Leaves every flag and text of the window a failure must clear, as a recall, a store or a
// transfer would.
void busyState(MainWindowProbe &p)
{
    // Each value differs from its cleared state, so a reset that is skipped shows up in a later
    // comparison.
    p.window().setEnabled(false);
    transferBlock = "left to send";
    // A full minute, so the timer counts as active but does not fire while a case runs.
    p.heartbeatTimer()->start(60000);
    p.progressValue() = 50;
    p.progressLimit() = 60;
    deviceVersion = QStringLiteral("V1");
    deviceModelText = QStringLiteral("KV40M");
    sceneFileName = QStringLiteral("Car");
    currentScene = 2;
    // Neither the text nor the style is one the window sets for a connection state, so a test can
    // tell a button left alone from one that was rewritten.
    p.ui().toolButton_Connect->setText(QStringLiteral("before"));
    p.ui().toolButton_Connect->setStyleSheet(QStringLiteral("color: red;"));
    for (QAction *action : {p.actionLoadScene(), p.actionSaveScene(), p.actionLoadAllScenes(), p.actionSaveAllScenes()})
        action->setEnabled(true);
    p.autoConnecting() = false;
}

// The three load phases asked for, then one reply of each counted: every count one below its whole.
QVector<int> countOneReplyOfEachPhase(MainWindowProbe &p)
{
    // Requests are dropped while sending is disabled, and then the phases would not be counted
    // afresh.
    p.sendEnabled() = true;
    for (int phase : {LoadPhase::ChannelBlocks, LoadPhase::MixBlocks, LoadPhase::Bands})
        p.window().SenderData(phase, Reply::PhaseEnd, Command::DataRequest, -1, -1, phase);
    // A channel block, a mixer group and a band that change nothing.
    p.communicationData(QByteArray::fromHex("0103") + QByteArray(14, char(0xFF)));
    // Once all three replies are taken in, the counts stand at 16, 32 and 495, one below the 17,
    // 33 and 496 that a new request of each phase sets.
    p.communicationData(QByteArray::fromHex("1107"));
    p.communicationData(QByteArray::fromHex("20ff0500100898 01"));
    return counts(p);
}

} // namespace

// Calls one meta-object form of SenderData by name.
using Invocation = std::function<bool(MainWindow &)>;
// Lets the type be stored in a QVariant, which addColumn and QFETCH need for the column of
// invocations.
Q_DECLARE_METATYPE(Invocation)

class tst_MainWindowRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void senderDataSendsByReplyIdAndCountsLoadReplies_data();
    void senderDataSendsByReplyIdAndCountsLoadReplies();
    void shorterSenderDataFormsFillInTheDefaults_data();
    void shorterSenderDataFormsFillInTheDefaults();
    void senderUpDataSendsTheShortFrameAsARequest_data();
    void senderUpDataSendsTheShortFrameAsARequest();
    void linkFailuresShowTheirMessageAndClearTheWindow_data();
    void linkFailuresShowTheirMessageAndClearTheWindow();
    void linkFailuresOfTheAutomaticConnectionAreSilent_data();
    void linkFailuresOfTheAutomaticConnectionAreSilent();
    void otherLinkCodesAreOnlyLogged_data();
    void otherLinkCodesAreOnlyLogged();
    void anOpenedLinkAsksForTheModelInsideTheWait_data();
    void anOpenedLinkAsksForTheModelInsideTheWait();
    void anUpgradeLinkSendsTheFirmwareStartFrame_data();
    void anUpgradeLinkSendsTheFirmwareStartFrame();
    void theClickGuardLetsThroughByTheTimeSinceTheLastClick_data();
    void theClickGuardLetsThroughByTheTimeSinceTheLastClick();
    void aClickIsIgnoredWhileTheStartConnects();
    void progressCreepsUpToItsLimitAndShowsOnlyInTheWait();
    void aWaitInsideARunningWaitOnlyChangesTextAndTimer();
    void theConnectionStateShowsInEveryLanguage_data();
    void theConnectionStateShowsInEveryLanguage();

private:
    // Runs `act` inside a single-scene save that has its first block, the window busy; with a load
    // phase asked for once more before, where `repeatedPhase`. False when it could not.
    bool insideASave(bool repeatedPhase, const std::function<void()> &act);

    // Every case sets the state it needs: one window serves them all.
    std::unique_ptr<ProbedWindow> shared;
    // Emptied before each row by init, so the line counts in the tests cover one row.
    std::unique_ptr<LogCapture> log;
    // Answers are looked up by dialog class name. An answer that captures locals by reference has
    // to be removed before those locals go out of scope.
    std::unique_ptr<ModalDialogs> dialogs;
    // Holds the scene file written by the saves, and is deleted with its contents when the test
    // object goes.
    QTemporaryDir files;
};

// The action triggers the save, the file dialog is answered with a path, and the wait dialog's
// answer feeds in the first block, fills the busy state and calls `act`. All of it happens in
// nested calls, so the result is known when trigger() returns.
bool tst_MainWindowRequests::insideASave(bool repeatedPhase, const std::function<void()> &act)
{
    MainWindowProbe &p = shared->probe;
    p.sendEnabled() = true;
    if (repeatedPhase) {
        shared->window.SenderData(LoadPhase::ChannelBlocks, Reply::PhaseEnd, Command::DataRequest, -1, -1,
                                  LoadPhase::ChannelBlocks);
        // The phase ends with none of its replies, inside the wait of its load.
        p.insideWait(MainWindowProbe::LoadWait, [&p] { p.communicationData(QByteArray::fromHex("f001f100")); });
        // One repeated request must be on record here, otherwise a later check that a failure sets
        // the count back to 0 would prove nothing.
        if (p.loadPhases().reRequestCount() != 1)
            return false;
    }
    const QString path = files.filePath(QStringLiteral("busy.ktss"));
    // The path is captured by value, while the wait answer below captures by reference and relies
    // on this function still being on the stack.
    dialogs->setAnswer("QFileDialog", [path](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(path);
        dialog->done(QDialog::Accepted);
    });
    bool acted = false;
    dialogs->setAnswer("WaitDialog", [&](QDialog *) {
        // Four header bytes followed by one full block. A buffer of exactly SceneBlockBytes
        // afterwards shows that the save is running and accepted it; if not, the wait is closed
        // and `acted` stays false.
        p.communicationData(QByteArray::fromHex("50000000") + QByteArray(SceneBlockBytes, 'b'));
        if (p.sceneTransfer().sceneFileBuffer().size() != SceneBlockBytes) {
            p.hideWaitAndTip();
            return;
        }
        // Comes after the block, so that handling the block cannot overwrite the values set here.
        busyState(p);
        // Drops the lines the save has logged so far, so that the callers count just what `act`
        // logs.
        log->clear();
        act();
        acted = true;
        // A failure that leaves the link up leaves the wait too.
        if (p.waitDialog()->isVisible())
            p.hideWaitAndTip();
    });
    // Only a connected window saves.
    p.actionSaveScene()->setEnabled(true);
    // Blocks until both dialogs have been answered and closed.
    p.actionSaveScene()->trigger();
    // Both answers go before the return, since the wait answer refers to `acted`, `act` and `p`,
    // which end with this call.
    dialogs->setAnswer("WaitDialog", nullptr);
    dialogs->setAnswer("QFileDialog", nullptr);
    return acted;
}

void tst_MainWindowRequests::initTestCase()
{
    shared = std::make_unique<ProbedWindow>();
    // After the window, which installs the program's log handler.
    log = std::make_unique<LogCapture>();
    dialogs = std::make_unique<ModalDialogs>();
}

void tst_MainWindowRequests::init()
{
    // Index 2 is English in the text lists of this test. The texts are rebuilt from the index, so
    // the two lines belong together, and the reset undoes what a language row left behind.
    languageIndex = 2;
    AllData::setLanguageTexts();
    log->clear();
    dialogs->clear();
}

void tst_MainWindowRequests::cleanupTestCase()
{
    // Torn down in the reverse order of creation, so that the dialog answers and the log capture
    // are gone before the window they were set up around.
    dialogs.reset();
    log.reset();
    shared.reset();
}

void tst_MainWindowRequests::senderDataSendsByReplyIdAndCountsLoadReplies_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("replyId");
    QTest::addColumn<QVector<int>>("command"); // command, sub-command, channel, value, extra
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QVector<int>>("expected"); // channel, mix and equaliser replies expected after
    // The counts left by countOneReplyOfEachPhase. A row that expects them unchanged says that the
    // request started no load phase.
    const QVector<int> untouched{16, 32, 495};
    const QVector<int> master{0x01, 0, 16, 600, 255};
    // The load rows differ from this in the fourth number, which repeats the data type: 1, 2 or 3.
    const QVector<int> load{0xF0, -1, -1, 1, 255};
    QTest::newRow("no reply") << 0 << 255 << master << true << untouched;
    QTest::newRow("heartbeat awaits its reply") << 0 << 0x41 << QVector<int>{0x40, -1, -1, 255, 255} << true << untouched;
    QTest::newRow("channel load") << 1 << 0xF0 << load << true << QVector<int>{17, 32, 495};
    QTest::newRow("mix load") << 2 << 0xF0 << QVector<int>{0xF0, -1, -1, 2, 255} << true << QVector<int>{16, 33, 495};
    // A phase goes back to its whole by data type, whatever the reply id: here 0x20 is awaited
    // instead of 0xF0, and the equaliser count still rises from 495 to 496.
    QTest::newRow("equaliser load") << 3 << 0x20 << QVector<int>{0xF0, -1, -1, 3, 255} << true << QVector<int>{16, 32, 496};
    QTest::newRow("other data type") << 4 << 0xF0 << load << true << untouched;
    // Even a load sent without waiting for a reply sets its count anew, from 16 to 17.
    QTest::newRow("load without reply id") << 1 << 255 << load << true << QVector<int>{17, 32, 495};
    QTest::newRow("disabled") << 0 << 255 << master << false << untouched;
    // A dropped load must not touch the count either, or the window would wait for replies nobody
    // was asked for.
    QTest::newRow("disabled load") << 1 << 0xF0 << load << false << untouched;
    QTest::newRow("disabled request") << 3 << 0x20 << load << false << untouched;
}

// Reply id 255 means that no reply is awaited, and the frame goes out through
// CommunicationWriteIO. Any other id goes through CommunicationWrite together with the key its
// reply will carry. With sending disabled neither signal is emitted.
void tst_MainWindowRequests::senderDataSendsByReplyIdAndCountsLoadReplies()
{
    QFETCH(int, dataType);
    QFETCH(int, replyId);
    QFETCH(QVector<int>, command);
    QFETCH(bool, enabled);
    QFETCH(QVector<int>, expected);
    // The inner parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    QCOMPARE(countOneReplyOfEachPhase(shared->probe), (QVector<int>{16, 32, 495}));
    // Has to follow the counting, which switches sending on for its own requests.
    shared->probe.sendEnabled() = enabled;
    // The spies start after the setup, so its three load requests are not among the recorded
    // signals.
    QSignalSpy io(&shared->window, &MainWindow::CommunicationWriteIO);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);

    shared->window.SenderData(dataType, replyId, command[0], command[1], command[2], command[3], command[4], 255);

    // The expected frame comes from the program's own builder, so this checks the route and the
    // arguments, not the byte layout.
    const QByteArray frame = AllData::buildFrame(command[0], command[1], command[2], command[3], command[4], 255);
    QCOMPARE(io.count(), enabled && replyId == 255 ? 1 : 0);
    QCOMPARE(requests.count(), enabled && replyId != 255 ? 1 : 0);
    if (!io.isEmpty())
        QCOMPARE(io.at(0).at(0).toByteArray(), frame);
    if (!requests.isEmpty()) {
        QCOMPARE(requests.at(0).at(0).toByteArray(), AllData::replyKey(replyId));
        QCOMPARE(requests.at(0).at(1).toByteArray(), frame);
    }
    QCOMPARE(counts(shared->probe), expected);
}

void tst_MainWindowRequests::shorterSenderDataFormsFillInTheDefaults_data()
{
    QTest::addColumn<Invocation>("shorter");
    QTest::addColumn<QVector<int>>("full");
    // Arguments left out stay default QGenericArguments, which have no type name. invokeMethod
    // stops at the first of these, so the number given decides which overload is called.
    const auto call = [](QGenericArgument a, QGenericArgument b, QGenericArgument c, QGenericArgument d = {},
                         QGenericArgument e = {}, QGenericArgument f = {}, QGenericArgument g = {}) {
        return [=](MainWindow &window) { return QMetaObject::invokeMethod(&window, "SenderData", a, b, c, d, e, f, g); };
    };
    // The arguments live as long as the rows: the invocations only point at them.
    static const int dataType = 0, replyId = 65, command = 64, heartbeatReply = 0x41, settings = 0x42, sub = 31,
                     channel = 3, value = 81, extra = 7;
    // The last five numbers are the defaults: -1 for sub-command and channel, 255 for the rest.
    // Each following row replaces one more of them with a given argument.
    QTest::newRow("3 arguments") << Invocation(call(Q_ARG(int, dataType), Q_ARG(int, replyId), Q_ARG(int, command)))
                                 << QVector<int>{0, 65, 64, -1, -1, 255, 255, 255};
    QTest::newRow("4 arguments") << Invocation(call(Q_ARG(int, dataType), Q_ARG(int, heartbeatReply), Q_ARG(int, settings),
                                                    Q_ARG(int, sub)))
                                 << QVector<int>{0, 0x41, 0x42, 31, -1, 255, 255, 255};
    QTest::newRow("5 arguments") << Invocation(call(Q_ARG(int, dataType), Q_ARG(int, heartbeatReply), Q_ARG(int, settings),
                                                    Q_ARG(int, sub), Q_ARG(int, channel)))
                                 << QVector<int>{0, 0x41, 0x42, 31, 3, 255, 255, 255};
    QTest::newRow("6 arguments") << Invocation(call(Q_ARG(int, dataType), Q_ARG(int, heartbeatReply), Q_ARG(int, settings),
                                                    Q_ARG(int, sub), Q_ARG(int, channel), Q_ARG(int, value)))
                                 << QVector<int>{0, 0x41, 0x42, 31, 3, 81, 255, 255};
    QTest::newRow("7 arguments") << Invocation(call(Q_ARG(int, dataType), Q_ARG(int, heartbeatReply), Q_ARG(int, settings),
                                                    Q_ARG(int, sub), Q_ARG(int, channel), Q_ARG(int, value),
                                                    Q_ARG(int, extra)))
                                 << QVector<int>{0, 0x41, 0x42, 31, 3, 81, 7, 255};
}

// Sends the same request twice, first through the short form and then with all eight arguments
// written out, and expects two equal signals.
void tst_MainWindowRequests::shorterSenderDataFormsFillInTheDefaults()
{
    QFETCH(Invocation, shorter);
    QFETCH(QVector<int>, full);
    shared->probe.sendEnabled() = true;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);

    // False when no overload with these argument types can be invoked by name, so a removed short
    // form fails here.
    QVERIFY(shorter(shared->window));
    shared->window.SenderData(full[0], full[1], full[2], full[3], full[4], full[5], full[6], full[7]);

    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(0), requests.at(1));
    QCOMPARE(requests.at(0).at(0).toByteArray(), AllData::replyKey(full[1]));
}

void tst_MainWindowRequests::senderUpDataSendsTheShortFrameAsARequest_data()
{
    QTest::addColumn<QVector<int>>("arguments"); // reply id, command, up to three bytes
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("frame");
    // The frame is aa a8, the number of bytes that follow before the checksum, those bytes, and
    // the low byte of the sum from the length on. Here 04 + 23 + 01 + 00 + 01 gives 29 in hex.
    QTest::newRow("firmware start") << QVector<int>{0x23, 0x23, 1, 0, 1} << QByteArray::fromHex("55a823")
                                    << QByteArray::fromHex("aaa804230100 0129");
    // Unlike in SenderData, 255 is an ordinary reply id here. The sum 04 + 23 + 01 + 02 + aa gives
    // d4.
    QTest::newRow("reply id 255 still awaits its key") << QVector<int>{0xFF, 0x23, 1, 2, 0xAA} << QByteArray::fromHex("55a8ff")
                                                       << QByteArray::fromHex("aaa804230102aad4");
    // An argument of 255 takes no place in the frame: the length drops to 3, 07 moves up behind
    // 02, and the checksum becomes 03 + 23 + 02 + 07 = 2f.
    QTest::newRow("a 255 in the middle is left out") << QVector<int>{0x23, 0x23, 2, 255, 7} << QByteArray::fromHex("55a823")
                                                     << QByteArray::fromHex("aaa80323 02072f");
    QTest::newRow("command alone") << QVector<int>{0x23, 0x23, 255, 255, 255} << QByteArray::fromHex("55a823")
                                   << QByteArray::fromHex("aaa8012324");
}

void tst_MainWindowRequests::senderUpDataSendsTheShortFrameAsARequest()
{
    QFETCH(QVector<int>, arguments);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, frame);
    MainWindowProbe &p = shared->probe;
    // Sending is not held back for it, and it counts nothing.
    const QVector<int> before = countOneReplyOfEachPhase(p);
    // Switched off after the counting, to show that this path ignores the flag that stops
    // SenderData.
    p.sendEnabled() = false;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy io(&shared->window, &MainWindow::CommunicationWriteIO);

    shared->window.SenderUpData(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), key);
    QCOMPARE(requests.at(0).at(1).toByteArray(), frame);
    QVERIFY(io.isEmpty());
    QCOMPARE(counts(p), before);
}

void tst_MainWindowRequests::linkFailuresShowTheirMessageAndClearTheWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("linkDown"); // the connection state shows no link
    // Every list is indexed by language: simplified Chinese, traditional Chinese, English. A
    // further language needs another entry in each of them, as the loop below runs up to
    // LanguageCount.
    const QStringList disconnected{"设备已断开!", "設備已斷開!", "The device is disconnected!"};
    const QStringList notResponding{"设备未响应,请检查相应的接口!", "設備未響應,請檢查相應的接口!",
                                    "The device is not responding,\nPlease check the corresponding interface!"};
    const QStringList usb{"USB连接超时,请检查你的USB连接!", "USB連接超時,請檢查你的USB連接!",
                          "USB Connection timeout,\nPlease check your USB connection!"};
    const QStringList network{"网络连接超时,请检查你的网络连接!", "網絡連接超時,請檢查你的網絡連接!",
                              "Network Connection timeout,\nPlease check your network connection!"};
    const QStringList port{"串口连接超时,请检查你的串口连接!", "串口連接超時,請檢查你的串口連接!",
                           "Port Connection timeout,\nPlease check your Port connection!"};
    const QStringList dataError{"数据错误!", "數據錯誤!", "Data error!"};
    // The codes -7, -8 and -9 share their texts with -4, -5 and -6. They differ in leaving the
    // connection up, and so in the icon and in what is cleared.
    const struct
    {
        int code;
        const QStringList &texts;
        bool linkDown;
    } codes[] = {{-2, disconnected, true}, {-3, notResponding, true}, {-4, usb, true},      {-5, network, true},
                 {-6, port, true},         {-10, dataError, true},    {-7, usb, false},     {-8, network, false},
                 {-9, port, false}};
    for (int language = 0; language < LanguageCount; ++language) {
        for (const auto &code : codes) {
            QTest::addRow("code %d, language %d", code.code, language)
                << language << code.code << code.texts.at(language) << code.linkDown;
        }
    }
}

// Raises the failure in the middle of a save with a repeated load phase on record, then checks
// three things: the message, what every failure ends, and what is cleared just when the link is
// down.
void tst_MainWindowRequests::linkFailuresShowTheirMessageAndClearTheWindow()
{
    QFETCH(int, language);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, linkDown);
    languageIndex = language;
    // The message text, the title and the button text follow the language, so they are rebuilt
    // before the failure is raised.
    AllData::setLanguageTexts();
    MainWindowProbe &p = shared->probe;
    QSignalSpy closes(&shared->window, &MainWindow::ThreadClose);

    QVERIFY(insideASave(true, [&] { p.communicationCheckout(code); }));

    QCOMPARE(dialogs->messages().size(), 1);
    const ModalDialogs::Message message = dialogs->messages().first();
    QCOMPARE(message.text, text);
    QCOMPARE(message.title, textError);
    QCOMPARE(message.buttons, QStringList{textOK});
    QCOMPARE(message.icon, ModalDialogs::messageIcon(QString::fromLatin1(linkDown ? ErrorIcon : UpgradeIcon)));
    // Of these codes, -2 alone asks for the thread to be closed.
    QCOMPARE(closes.size(), code == -2 ? 1 : 0);
    // Whatever was running is over.
    QVERIFY(shared->window.isEnabled());
    QVERIFY(!p.sceneTransfer().saveTransferRunning());
    QVERIFY(!p.sceneTransfer().loadTransferRunning());
    QCOMPARE(p.sceneTransfer().requestedBlock(), -1);
    QVERIFY(p.sceneTransfer().sceneFileBuffer().isEmpty());
    QVERIFY(transferBlock.isEmpty());
    QCOMPARE(p.loadPhases().reRequestCount(), 0);
    QVERIFY(!p.autoConnecting());
    // A failure that keeps the link also keeps the heartbeat that busyState started.
    QCOMPARE(p.heartbeatTimer()->isActive(), !linkDown);
    if (linkDown) {
        const QStringList notConnected{"未连接", "未連接", "Not Connect"};
        QCOMPARE(p.ui().toolButton_Connect->text(), notConnected.at(language));
        QCOMPARE(p.ui().toolButton_Connect->styleSheet(), QString());
        QVERIFY(deviceVersion.isEmpty() && deviceModelText.isEmpty() && sceneFileName.isEmpty());
        QCOMPARE(currentScene, NoScene);
        QCOMPARE(p.progressValue(), 0);
        QCOMPARE(p.progressLimit(), 0);
        QVERIFY(!p.actionLoadScene()->isEnabled());
        QVERIFY(!p.progressTimer()->isActive());
    } else {
        // With the link still up, the button keeps the text from busyState, and the device texts
        // and scene actions stay as they were.
        QCOMPARE(p.ui().toolButton_Connect->text(), QStringLiteral("before"));
        QCOMPARE(deviceVersion, QStringLiteral("V1"));
        QVERIFY(p.actionLoadScene()->isEnabled());
    }
    QCOMPARE(log->linesWith(QStringLiteral("MainWindow::CommunicationCheckout>>>> %1").arg(code)).size(), 1);
    // Still running after the codes that keep the link, and the next case uses the same window.
    p.heartbeatTimer()->stop();
}

void tst_MainWindowRequests::linkFailuresOfTheAutomaticConnectionAreSilent_data()
{
    QTest::addColumn<int>("code");
    for (int code : {-2, -3, -4, -5, -6, -10, -7, -8, -9})
        QTest::addRow("code %d", code) << code;
}

void tst_MainWindowRequests::linkFailuresOfTheAutomaticConnectionAreSilent()
{
    QFETCH(int, code);
    MainWindowProbe &p = shared->probe;
    QSignalSpy closes(&shared->window, &MainWindow::ThreadClose);

    QVERIFY(insideASave(false, [&] {
        // Set inside the save, because busyState has just cleared the flag.
        p.autoConnecting() = true;
        p.communicationCheckout(code);
    }));

    // The same codes that show a message otherwise must show none here, yet they still end the
    // automatic connection and enable the window again.
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(dialogs->opened("TipDialog"), 0);
    QVERIFY(!p.autoConnecting());
    QVERIFY(shared->window.isEnabled());
    QCOMPARE(closes.size(), code == -2 ? 1 : 0);
}

void tst_MainWindowRequests::otherLinkCodesAreOnlyLogged_data()
{
    QTest::addColumn<int>("code");
    // These lie next to the handled codes: 0, 2 and 6 around 1, 3, 4 and 5, and -1 and -11 on
    // either side of -2 to -10.
    for (int code : {0, 2, 6, -1, -11})
        QTest::addRow("code %d", code) << code;
}

void tst_MainWindowRequests::otherLinkCodesAreOnlyLogged()
{
    QFETCH(int, code);
    MainWindowProbe &p = shared->probe;
    QString text;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);

    QVERIFY(insideASave(false, [&] {
        p.autoConnecting() = true;
        text = p.ui().toolButton_Connect->text();
        // The save has already sent requests of its own. Without this they would be taken for an
        // answer to the code.
        requests.clear();
        p.communicationCheckout(code);
    }));

    QCOMPARE(log->lines().size(), 1);
    QVERIFY(log->lines().first().endsWith(QStringLiteral("MainWindow::CommunicationCheckout>>>> %1").arg(code)));
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(requests.isEmpty());
    QVERIFY(p.autoConnecting());
    // The window is still disabled, the save still runs and its block is still buffered, so the
    // code disturbed nothing that was under way.
    QVERIFY(!shared->window.isEnabled());
    QVERIFY(p.sceneTransfer().saveTransferRunning());
    QCOMPARE(p.sceneTransfer().sceneFileBuffer().size(), SceneBlockBytes);
    QVERIFY(p.heartbeatTimer()->isActive());
    QCOMPARE(p.ui().toolButton_Connect->text(), text);
    shared->window.setEnabled(true);
    p.heartbeatTimer()->stop();
}

void tst_MainWindowRequests::anOpenedLinkAsksForTheModelInsideTheWait_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("serial") << 1;
    QTest::newRow("usb") << 3;
}

void tst_MainWindowRequests::anOpenedLinkAsksForTheModelInsideTheWait()
{
    QFETCH(int, code);
    MainWindowProbe &p = shared->probe;
    p.sendEnabled() = true;
    // These three values are the opposite of what the wait must set, so each check in the answer
    // proves a change.
    p.autoConnecting() = true;
    p.heartbeatTimer()->start(60000);
    p.progressValue() = 40;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    bool waited = false;
    dialogs->setAnswer("WaitDialog", [&](QDialog *dialog) {
        // Closes the dialog before the checks. A failing QCOMPARE returns from the lambda at once,
        // and the dialog would otherwise stay open and block the test.
        static_cast<WaitDialog *>(dialog)->dialogHide();
        waited = true;
        QCOMPARE(waitText(p.waitDialog()), MainWindowProbe::loadingText());
        QVERIFY(!p.autoConnecting());
        QVERIFY(!p.heartbeatTimer()->isActive());
        QCOMPARE(p.progressValue(), 0);
        QCOMPARE(p.progressLimit(), 10);
        QCOMPARE(p.progressTimer()->interval(), 100);
        QVERIFY(p.progressTimer()->isActive());
    });

    p.communicationCheckout(code);
    dialogs->setAnswer("WaitDialog", nullptr);

    // The checks inside the lambda count for something only if the wait was opened at all.
    QVERIFY(waited);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), QByteArray::fromHex("55a870"));
    // The 255 bytes are part of this frame, unlike in the short frames of SenderUpData: 04 + f0 +
    // 00 + ff + ff is 2f2 in hex, and its low byte f2 is the checksum.
    QCOMPARE(requests.at(0).at(1).toByteArray(), QByteArray::fromHex("aaa804f000fffff2"));
    // Also stops the progress timer, which closing the dialog alone leaves running.
    p.hideWaitAndTip();
}

void tst_MainWindowRequests::anUpgradeLinkSendsTheFirmwareStartFrame_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("serial") << 4;
    QTest::newRow("usb") << 5;
}

// The frame equals the "firmware start" row of the SenderUpData test, and it goes out without a
// wait being opened.
void tst_MainWindowRequests::anUpgradeLinkSendsTheFirmwareStartFrame()
{
    QFETCH(int, code);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    shared->probe.communicationCheckout(code);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), QByteArray::fromHex("55a823"));
    QCOMPARE(requests.at(0).at(1).toByteArray(), QByteArray::fromHex("aaa80423010001 29"));
    QCOMPARE(dialogs->opened("WaitDialog"), 0);
}

void tst_MainWindowRequests::theClickGuardLetsThroughByTheTimeSinceTheLastClick_data()
{
    QTest::addColumn<bool>("earlier"); // a click was accepted before
    QTest::addColumn<int>("since");    // ms since it
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("newReference");
    QTest::newRow("first click") << false << 0 << true << true;
    QTest::newRow("1 ms") << true << 1 << false << false;
    QTest::newRow("1000 ms") << true << 1000 << false << false;
    QTest::newRow("1498 ms") << true << 1498 << false << false;
    // At 1499 and 1500 ms the click passes but the old reference time stays, so the next click is
    // still measured from the earlier one. From 1501 ms on, the accepted click becomes the new
    // reference.
    QTest::newRow("1499 ms") << true << 1499 << true << false;
    QTest::newRow("1500 ms") << true << 1500 << true << false;
    QTest::newRow("1501 ms") << true << 1501 << true << true;
    QTest::newRow("1600 ms") << true << 1600 << true << true;
    QTest::newRow("same millisecond") << true << 0 << true << true;
    // QTime holds no date, so a click after midnight appears to lie before the last one. A
    // negative difference must pass, or the button would stay blocked.
    QTest::newRow("past midnight") << true << -5000 << true << true;
}

void tst_MainWindowRequests::theClickGuardLetsThroughByTheTimeSinceTheLastClick()
{
    QFETCH(bool, earlier);
    QFETCH(int, since);
    QFETCH(bool, accepted);
    QFETCH(bool, newReference);
    MainWindowProbe &p = shared->probe;
    const QTime last(12, 0);
    p.lastConnectClickTime() = earlier ? last : QTime();
    // With 1499 this is 12:00:01.499, accepted while the reference remains 12:00:00; with -5000 it
    // is 11:59:55.
    const QTime now = last.addMSecs(since);

    QCOMPARE(p.acceptConnectClick(now), accepted);
    QCOMPARE(p.lastConnectClickTime(), newReference ? now : last);
}

void tst_MainWindowRequests::aClickIsIgnoredWhileTheStartConnects()
{
    MainWindowProbe &p = shared->probe;
    p.autoConnecting() = true;
    p.passClickGuard();
    // The signal is overloaded, so the argument types have to name the form to spy on.
    QSignalSpy starts(&shared->window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    p.ui().toolButton_Connect->click();
    QVERIFY(starts.isEmpty());
    // An accepted first click would have stored its time. A null time shows that this click was
    // turned away before that.
    QVERIFY(p.lastConnectClickTime().isNull());
    QCOMPARE(dialogs->opened("WaitDialog"), 0);
    p.autoConnecting() = false;
}

void tst_MainWindowRequests::progressCreepsUpToItsLimitAndShowsOnlyInTheWait()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy loads(&shared->window, &MainWindow::sigSetLoad);
    p.progressValue() = 8;
    p.progressLimit() = 10;
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(QMetaObject::invokeMethod(&shared->window, "timeProgress"));
    // From 8 the three ticks give 9, 10 and 10: the value stops at the limit. No wait is open, so
    // nothing is reported.
    QCOMPARE(p.progressValue(), 10);
    QVERIFY(loads.isEmpty());

    p.progressLimit() = 12;
    dialogs->setAnswer("WaitDialog", [&](QDialog *dialog) {
        p.progressTimer()->stop();
        // Ticks by hand, so no timer tick slips in between.
        for (int tick = 0; tick < 3; ++tick)
            QMetaObject::invokeMethod(&shared->window, "timeProgress");
        static_cast<WaitDialog *>(dialog)->dialogHide();
    });
    p.showWait(QStringLiteral("loading"));
    dialogs->setAnswer("WaitDialog", nullptr);
    QCOMPARE(loads.size(), 3);
    // The third tick no longer raises the value but still reports it, so 12 appears twice.
    QCOMPARE((QList<int>{loads.at(0).at(0).toInt(), loads.at(1).at(0).toInt(), loads.at(2).at(0).toInt()}),
             (QList<int>{11, 12, 12}));
    QCOMPARE(p.progressValue(), 12);
}

// Calls showWait from within the answer to a first showWait. The inner call must return at once
// instead of opening a second nested dialog, and the outer dialog must stay visible.
void tst_MainWindowRequests::aWaitInsideARunningWaitOnlyChangesTextAndTimer()
{
    MainWindowProbe &p = shared->probe;
    bool returned = false;
    bool stillShown = false;
    QString text;
    dialogs->setAnswer("WaitDialog", [&](QDialog *dialog) {
        p.autoConnecting() = true;
        // An interval other than the usual 100 ms, so that the comparison below shows the inner
        // call started the timer again.
        p.progressTimer()->start(10);
        p.showWait(QStringLiteral("second"));
        returned = true;
        stillShown = dialog->isVisible();
        text = waitText(p.waitDialog());
        static_cast<WaitDialog *>(dialog)->dialogHide();
    });
    p.showWait(QStringLiteral("first"));
    dialogs->setAnswer("WaitDialog", nullptr);
    QVERIFY(returned);
    QVERIFY(stillShown);
    QCOMPARE(text, QStringLiteral("second"));
    QCOMPARE(p.progressTimer()->interval(), 100);
    QVERIFY(!p.autoConnecting());
    QCOMPARE(dialogs->opened("WaitDialog"), 1);
    // Closing the dialog did not stop the timer; this call does, as the next check confirms.
    p.hideWaitAndTip();
    QVERIFY(!p.progressTimer()->isActive());
}

void tst_MainWindowRequests::theConnectionStateShowsInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("text");
    const char *const connected[] = {"已连接", "已連接", "Connected"};
    const char *const notConnected[] = {"未连接", "未連接", "Not Connect"};
    for (int language = 0; language < LanguageCount; ++language) {
        QTest::addRow("connected, language %d", language) << language << true << QString::fromUtf8(connected[language]);
        QTest::addRow("not connected, language %d", language) << language << false << QString::fromUtf8(notConnected[language]);
    }
}

void tst_MainWindowRequests::theConnectionStateShowsInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(bool, connected);
    QFETCH(QString, text);
    MainWindowProbe &p = shared->probe;
    // Just the index is set, without rebuilding the texts, so the button text has to follow the
    // index itself.
    languageIndex = language;
    // Gives the disconnected rows something to clear and the connected rows values that must
    // survive; the progress is set back to 0 in both.
    busyState(p);

    p.showConnectionState(connected);

    QCOMPARE(p.ui().toolButton_Connect->text(), text);
    QCOMPARE(p.ui().toolButton_Connect->styleSheet(), connected ? QString::fromLatin1(ConnectedStyle) : QString());
    for (QAction *action : {p.actionLoadScene(), p.actionSaveScene(), p.actionLoadAllScenes(), p.actionSaveAllScenes()})
        QCOMPARE(action->isEnabled(), connected);
    QCOMPARE(p.progressValue(), 0);
    QCOMPARE(p.progressLimit(), 0);
    QCOMPARE(deviceVersion.isEmpty(), !connected);
    QCOMPARE(deviceModelText.isEmpty(), !connected);
    QCOMPARE(sceneFileName.isEmpty(), !connected);
    QCOMPARE(currentScene, connected ? 2 : NoScene);
    // Undoes the disabled window and the running heartbeat of busyState, which showing a
    // connection state is not expected to do.
    shared->window.setEnabled(true);
    p.heartbeatTimer()->stop();
}

// The test class has Q_OBJECT and is declared in a source file, so the moc output has to be
// included after it, as below.
MIROVA_TEST_MAIN(QApplication, tst_MainWindowRequests)
#include "tst_mainwindow_requests.moc"
