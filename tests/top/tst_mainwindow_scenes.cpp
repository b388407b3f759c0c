/*
 * Drives the main window's recall, store and delete of scenes against a simulated device, then
 * compares the frames sent, the look of the window during the wait, and the values left in model
 * and device. The window calls return only once their wait is over, so whatever must happen during
 * a wait is armed beforehand as a timer, a device handler or a lost answer. The cases share one
 * loaded window and the global model: loaded() gives each case its device state, scene names and
 * an empty message list, and cleanup() puts the other globals back. Frames are counted from an
 * index taken just before the action, since the device keeps the earlier ones too.
 */
#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <functional>

using CommandFrames::frame;
using communication::CommunicationThread;

namespace {

// Polls the window often enough to find every wait open, the shortest lasting 500 ms.
constexpr int PollMs = 5;
// When a wait without its last progress is ended from outside.
constexpr int EndWaitMs = 100;
// The same command byte also recalls: its argument is the scene for a recall and the scene plus 17
// for a store, so 5a 02 recalls scene 2 and 5a 14 stores scene 3.
constexpr int StoreCommand = 0x5A;
// Sent to the device it is followed by 80 plus the scene. The device's settings reply, which
// carries the scene events, starts with the same byte.
constexpr int DeleteCommand = 0x42;
// A reload's first answer comes this late: a late progress is read meanwhile.
constexpr int SlowReloadMs = 800;
// A progress of 100 % ends its wait half a second later.
constexpr int ProgressEndMs = 700;

// An unchanged window could also mean that the progress has not been read yet. Counting this log
// line proves that it arrived and was turned away.
const QString Late = QStringLiteral("MainWindow::CommunicationData late:");

// The frames the device took from `from` on, without the heartbeats.
QList<QByteArray> framesSince(const DeviceSimulator &device, int from)
{
    // An index equal to the number of frames gives an empty list, which is the case when nothing
    // was sent since.
    QList<QByteArray> frames = device.receivedFrames().mid(from);
    // Heartbeats go by a timer and could land anywhere between the expected frames. The command is
    // the byte at index 3, so a frame needs at least four bytes here.
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const QByteArray &each) { return quint8(each.at(3)) == 0x40; }),
                 frames.end());
    return frames;
}

// What the window shows while the wait of an operation runs.
struct DuringWait
{
    // Has to be checked before the other fields: they keep their defaults when no wait was seen,
    // and the default of `heartbeat` is the very value the store case expects.
    bool seen = false;
    bool enabled = true;
    bool heartbeat = true;
    QString text;
    // The scene label as it stands during the wait, to tell whether it changes before the device
    // is done.
    QString label;
};

// Looks at the window once, the first time its wait dialog shows.
void lookInside(LoadedWindow &w, DuringWait &seen, QObject *context)
{
    // The timer belongs to `context`, so it dies with it and cannot write to `seen` afterwards.
    // Callers declare the context after the DuringWait, which makes it go first.
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [&w, &seen, poll] {
        if (!w.probe().waitDialog()->isVisible())
            return;
        // Stopped before anything is read, so later ticks cannot overwrite the first look with a
        // state from the end of the wait.
        poll->stop();
        seen.seen = true;
        seen.enabled = w.window().isEnabled();
        seen.heartbeat = w.probe().heartbeatTimer()->isActive();
        seen.text = w.probe().waitDialog()->findChild<QLabel *>(QStringLiteral("label"))->text();
        seen.label = w.ui().label_Sound_V->text();
    });
    poll->start(PollMs);
}

// The device's global settings reply with a scene event in its byte 1.
QByteArray sceneEvent(int event)
{
    // Twelve bytes, with all but the first two left at FF. Event 43 gives 42 2b ff ff and so on.
    QByteArray reply = QByteArray::fromHex("42") + QByteArray(11, char(0xFF));
    reply[1] = char(event);
    return reply;
}

// The state of seed 1 with one slot renamed. `scene` is an index from 0 and is not checked against
// the size of the array.
DeviceState withName(int scene, const QString &name)
{
    DeviceState state = DeviceState::seeded(1);
    state.sceneNames[scene] = name;
    return state;
}

// Builds 48, then 00 for a store or 01 for a delete, then the percentage: a finished store is 48
// 00 64.
QByteArray progress(bool store, int percent)
{
    return QByteArray::fromHex("48") + char(store ? 0 : 1) + char(percent);
}

// The first output no sync group moves along with others.
int unsyncedChannel()
{
    // The search has no upper bound, so the model must hold at least one channel whose sync is 0.
    int ch = 0;
    while (channelData[ch].sync != 0)
        ++ch;
    return ch;
}

// Every strip has a button of this name, so the search starts at the strip's own widget and not at
// the window.
QToolButton *muteButton(LoadedWindow &w, int ch)
{
    return w.probe().getCHnumWidObj(ch)->findChild<QToolButton *>(QStringLiteral("toolButton_Mute"));
}

// A store or a delete of `scene` whose progress never comes: its wait gives up on it.
void giveUpOn(LoadedWindow &w, bool store, int scene)
{
    // The loss and the stall are both set up before the window is called, because the call does
    // not return until the wait has given up.
    w.device().loseAnswers(store ? StoreCommand : DeleteCommand);
    QObject context;
    w.stallTheNextWait(&context);
    // A store takes the bare scene index, a delete takes it plus 80: scene 3 is passed as 83.
    if (store)
        w.window().onSaveMode(scene);
    else
        w.window().onDeleteMode(80 + scene);
}

} // namespace

class tst_MainWindowScenes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void recallSendsTheSceneThenReloadsAndShowsItsValues_data();
    void recallSendsTheSceneThenReloadsAndShowsItsValues();
    void storeSendsTheNameOnlyWhenGivenAndKeepsTheWindowDisabledUntilDone_data();
    void storeSendsTheNameOnlyWhenGivenAndKeepsTheWindowDisabledUntilDone();
    void deleteSendsTheSceneWithTenUnsetBytesAndEndsOnTheDeviceProgress();
    void sceneEventsOfTheDeviceRunTheRecallAndStoreRoads_data();
    void sceneEventsOfTheDeviceRunTheRecallAndStoreRoads();
    void sceneLabelFollowsTheCurrentSceneOnly_data();
    void sceneLabelFollowsTheCurrentSceneOnly();
    void waitEndedWithoutTheLastProgressLeavesTheWindowEnabled_data();
    void waitEndedWithoutTheLastProgressLeavesTheWindowEnabled();
    void aStoreOrDeleteWhoseWaitGaveUpIsNotSentAgainNorReadLate_data();
    void aStoreOrDeleteWhoseWaitGaveUpIsNotSentAgainNorReadLate();
    void aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn_data();
    void aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn();
    void aLateStoreProgressDuringADeletesWaitLeavesItToTheDelete();
    void cleanupTestCase();

private:
    // One loaded window for all cases, its device serving `state` and the window knowing its
    // scene names as a load would; a case that leaves it unloaded has it built again.
    LoadedWindow &loaded(const DeviceState &state = DeviceState::seeded(1));

    // Built by the first call of loaded() and handed on from case to case, as long as it stays
    // loaded.
    std::unique_ptr<LoadedWindow> m_window;
};

// Cannot use QVERIFY, which returns without a value, so a failed start is not reported here.
// Callers check isLoaded() themselves.
LoadedWindow &tst_MainWindowScenes::loaded(const DeviceState &state)
{
    if (!m_window || !m_window->isLoaded()) {
        // Destroys the old window before the new one is built. The assignment alone would
        // construct the second while the first still lives.
        m_window.reset();
        m_window = std::make_unique<LoadedWindow>();
        m_window->start();
    }
    LoadedWindow &w = *m_window;
    w.device().serve(state);
    // Only the names are copied into the window's model. Its channel values stay as the case
    // before left them until a reload reads the device.
    std::copy(std::begin(state.sceneNames), std::end(state.sceneNames), std::begin(sceneNames));
    // The cases count messages from zero.
    w.dialogs().clear();
    return w;
}

void tst_MainWindowScenes::aStoreOrDeleteWhoseWaitGaveUpIsNotSentAgainNorReadLate_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("store") << true;
    QTest::newRow("delete") << false;
}

void tst_MainWindowScenes::aStoreOrDeleteWhoseWaitGaveUpIsNotSentAgainNorReadLate()
{
    QFETCH(bool, store);
    constexpr int Scene = 3;
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const quint8 command = store ? StoreCommand : DeleteCommand;
    // Set up before the store goes out, so that it records each re-send from the start. The first
    // argument of the signal is the frame.
    QSignalSpy resent(w.link().link(), &CommunicationThread::RequestResent);
    const int sent = w.device().receivedFrames().size();

    // The device takes the frame; its progress never comes.
    giveUpOn(w, store, Scene);

    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, LoadedWindow::NotResponding);
    // The link stays, and the window takes clicks and sends them.
    QVERIFY(CommunicationThread::isConnected);
    QCOMPARE(w.linkShown(), LoadedWindow::ConnectedLink);
    QVERIFY(w.window().isEnabled());
    QVERIFY(w.probe().heartbeatTimer()->isActive());
    const int ch = unsyncedChannel();
    // The device's own value is kept apart from the shown one: the stored scene is compared with
    // what the device held before the click.
    const quint8 muteBefore = w.device().state().channels[ch].mute;
    const quint8 shownBefore = channelData[ch].mute;
    QTest::mouseClick(muteButton(w, ch), Qt::LeftButton);
    // The model changes with the click itself, while the device gets the change later through the
    // send queue.
    QVERIFY(channelData[ch].mute != shownBefore);
    if (store) {
        // Withdrawn: once the time of its re-send has passed, the store has gone only once, so the
        // scene does not take the mute clicked after the wait.
        w.runPastTheFirstResend();
        const QList<QByteArray> frames = framesSince(w.device(), sent);
        QCOMPARE(std::count_if(frames.cbegin(), frames.cend(), [command](const QByteArray &each) { return quint8(each.at(3)) == command; }), 1);
        for (const QList<QVariant> &each : resent)
            QVERIFY(quint8(each.at(0).toByteArray().at(3)) != command);
        // A second store, sent after the click, would have put the new mute into the scene. The
        // old value shows that only the first one was carried out.
        QCOMPARE(w.device().scenes().stored(Scene).channels[ch].mute, muteBefore);
    }
    QTRY_COMPARE(w.device().state().channels[ch].mute, channelData[ch].mute);
    // The progress the device owed, come late, is logged and changes nothing.
    w.log().clear();
    // Reports 100 %, the value that would end a store or delete still waiting for it.
    w.device().answer({progress(store, 100)});
    w.runLinkTicks(1);
    QTRY_COMPARE(w.log().linesWith(Late).size(), 1);
    QVERIFY(w.window().isEnabled());
    // Still the one message from giving up: the late progress adds none.
    QCOMPARE(w.dialogs().messages().size(), 1);
    w.link().setTime(1, 100);
}

void tst_MainWindowScenes::aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("a store given up on") << true;
    QTest::newRow("a delete given up on") << false;
}

void tst_MainWindowScenes::aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn()
{
    QFETCH(bool, store);
    constexpr int Scene = 2;
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    // Cleared before giving up, so the count of late lines further down covers this case only.
    w.log().clear();
    giveUpOn(w, store, Scene);
    QCOMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().first().text, LoadedWindow::NotResponding);
    QVERIFY(w.isLoaded());

    // The recalled scene holds other values; the device sends what it owed right as the reload
    // starts, and the reload's answers come slowly.
    const DeviceState recalled = DeviceState::seeded(7);
    w.device().scenes().setStored(Scene, recalled);
    sceneNames[Scene] = QStringLiteral("Road");
    DeviceSimulator &device = w.device();
    // Atomic because the device's handler writes it and the window's poll reads it, which need not
    // happen on one thread.
    std::atomic<bool> owedSent{false};
    // Takes over the answers to the load requests, whose phase is in byte 4. It sends them itself
    // through answer(), so that they can be delayed, and returns an empty list to add nothing
    // more.
    device.setHandler(0xF0, [&device, &owedSent, store](const QByteArray &frame) {
        const int phase = quint8(frame.at(4));
        // exchange() gives back the old value, so the owed progress goes out with the first
        // request only, ahead of that request's own answers.
        if (!owedSent.exchange(true))
            device.answer({progress(store, 100)});
        // Only phase 1 is slow. Its 800 ms outlast the half second after which a progress of 100 %
        // closes a wait, so a wait that wrongly took it would close while the load is still
        // running.
        device.answer(device.state().phaseReplies(phase) << DeviceState::phaseEnd(phase),
                      phase == 1 ? SlowReloadMs : 0);
        return QList<QByteArray>();
    });
    const int ch = unsyncedChannel();
    int clicksTaken = 0;
    int clicksTried = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // From the late progress on, until the window is loaded again.
        if (!owedSent || w.isLoaded())
            return;
        // The user clicks a mute while the scene loads.
        const quint8 shown = channelData[ch].mute;
        ++clicksTried;
        QTest::mouseClick(muteButton(w, ch), Qt::LeftButton);
        // A click counts as taken when it changed the model, and also when the window was enabled
        // with no modal widget over it, since a user's click would then have got through.
        if (channelData[ch].mute != shown || (w.window().isEnabled() && !QApplication::activeModalWidget()))
            ++clicksTaken;
    });
    poll.start(PollMs);

    // Runs its wait in an event loop, which is what lets the poll above click meanwhile.
    w.window().onLoadMode(Scene);
    poll.stop();

    // Without a single attempt, the zero below would prove nothing.
    QVERIFY(clicksTried > 0);
    QCOMPARE(clicksTaken, 0);
    QCOMPARE(w.log().linesWith(Late).size(), 1);
    QVERIFY(w.isLoaded());
    QCOMPARE(w.dialogs().messages().size(), 1);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    // The value comes from seed 7, so the reload went through to the end in spite of the late
    // progress and the clicks.
    QCOMPARE(channelData[ch].mute, recalled.channels[ch].mute);
}

void tst_MainWindowScenes::aLateStoreProgressDuringADeletesWaitLeavesItToTheDelete()
{
    constexpr int Scene = 2;
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    w.log().clear();
    // Leaves the device owing a store progress while the window no longer waits for one.
    giveUpOn(w, true, Scene);
    QCOMPARE(w.dialogs().messages().size(), 1);
    // The device never reports the delete; the store's progress comes during its wait.
    w.device().loseAnswers(DeleteCommand);
    bool keptByTheStoreProgress = false;
    // A delay of 0 still waits for an event loop, so this runs inside the wait that onDeleteMode
    // opens below.
    QTimer::singleShot(0, &w.window(), [&w, &keptByTheStoreProgress] {
        // On failure this leaves the lambda only. The flag then stays false and fails the case
        // afterwards.
        QTRY_VERIFY(w.probe().waitDialog()->isVisible());
        w.device().answer({progress(true, 100)});
        // Longer than the half second a finished progress needs to close its wait, so a delete
        // that took the store's progress as its own would be closed by now.
        QTest::qWait(ProgressEndMs);
        keptByTheStoreProgress = w.probe().waitDialog()->isVisible() && !w.window().isEnabled();
        // No progress of the delete will come, so the wait is brought to its end from here.
        w.probe().stallWait();
    });

    w.window().onDeleteMode(80 + Scene);

    QVERIFY(keptByTheStoreProgress);
    QCOMPARE(w.log().linesWith(Late).size(), 1);
    // The delete's own wait gave up on it and says so.
    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    // The first message belongs to the store given up on, the second to the delete.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).text, LoadedWindow::NotResponding);
    QVERIFY(w.window().isEnabled());
    QVERIFY(CommunicationThread::isConnected);
}

void tst_MainWindowScenes::cleanupTestCase()
{
    m_window.reset();
}

// Runs after each data row, also a failed one, so that no scene, file name or language leaks into
// the next. Language 2 is the one whose labels are English.
void tst_MainWindowScenes::cleanup()
{
    HidApiDouble::setOpenSucceeds(true);
    currentScene = NoScene;
    sceneFileName.clear();
    languageIndex = 2;
}

void tst_MainWindowScenes::recallSendsTheSceneThenReloadsAndShowsItsValues_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");

    QTest::newRow("named scene") << 2 << QStringLiteral("Road") << QStringLiteral("Road");
    // Without a name the label counts from 1 while the index counts from 0, so scene 2 shows as
    // Preset3.
    QTest::newRow("scene without a name") << 2 << QString() << QStringLiteral("Preset3");
    QTest::newRow("last scene") << 5 << QStringLiteral("夜") << QStringLiteral("夜");
}

void tst_MainWindowScenes::recallSendsTheSceneThenReloadsAndShowsItsValues()
{
    QFETCH(int, scene);
    QFETCH(QString, name);
    QFETCH(QString, label);
    LoadedWindow &w = loaded(withName(scene, name));
    QVERIFY(w.isLoaded());
    // The stored scene holds other values than the live state; its names are the device's.
    w.device().scenes().setStored(scene, DeviceState::seeded(7));
    const int sent = w.device().receivedFrames().size();

    DuringWait during;
    QObject context;
    // Has to be armed before the recall, which returns only after its wait has closed.
    lookInside(w, during, &context);
    w.window().onLoadMode(scene);

    const QList<QByteArray> frames = framesSince(w.device(), sent);
    QVERIFY(frames.size() > 2);
    // The recall must go first: a reload sent ahead of it would read the old values. The load's
    // first request follows as the next frame.
    QCOMPARE(frames.at(0), frame(QByteArray::fromHex("5a") + char(scene)));
    QCOMPARE(frames.at(1), CommandFrames::Load::ChannelPhase);
    QVERIFY(during.seen);
    QVERIFY(!during.enabled);
    // The heartbeat pauses during a recall, whereas a store leaves it running.
    QVERIFY(!during.heartbeat);
    QCOMPARE(during.text, QStringLiteral("Loading scene"));
    QVERIFY(w.isLoaded());
    QCOMPARE(currentScene, scene);
    QCOMPARE(w.ui().label_Sound_V->text(), label);
    for (int phase : {2, 3})
        QVERIFY(w.device().state().phaseReplies(phase) == DeviceState::seeded(7).phaseReplies(phase));
    QCOMPARE(w.modelDifferences(), QStringList());
    // Guards the checks above: the model must now differ from the state served at the start,
    // otherwise they could pass without any reload.
    QVERIFY(!DeviceState::seeded(1).differencesFromModel().isEmpty());
}

void tst_MainWindowScenes::storeSendsTheNameOnlyWhenGivenAndKeepsTheWindowDisabledUntilDone_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("name");
    // The name command: 45, the scene, then the name padded with zeros to 14 bytes, so Hello gets
    // nine and Bass ten. Empty means that no name frame is expected.
    QTest::addColumn<QByteArray>("nameBody");
    QTest::addColumn<QString>("label");

    QTest::newRow("unchanged name") << 0 << QString() << QByteArray() << QStringLiteral("Old");
    QTest::newRow("new name of five letters")
        << 0 << QStringLiteral("Hello") << QByteArray::fromHex("450048656c6c6f") + QByteArray(9, '\0') << QStringLiteral("Hello");
    QTest::newRow("new name of the last scene")
        << 5 << QStringLiteral("Bass") << QByteArray::fromHex("450542617373") + QByteArray(10, '\0')
        << QStringLiteral("Bass");
}

void tst_MainWindowScenes::storeSendsTheNameOnlyWhenGivenAndKeepsTheWindowDisabledUntilDone()
{
    QFETCH(int, scene);
    QFETCH(QString, name);
    QFETCH(QByteArray, nameBody);
    QFETCH(QString, label);
    LoadedWindow &w = loaded(withName(scene, QStringLiteral("Old")));
    QVERIFY(w.isLoaded());
    // Fills the slot with other values first, so that a store which did nothing would show at the
    // end.
    w.device().scenes().setStored(scene, DeviceState::seeded(7));
    const int sent = w.device().receivedFrames().size();
    // The scene dialog has written a new name into the slot before it asks for the store.
    if (!name.isEmpty())
        sceneNames[scene] = name;

    DuringWait during;
    QObject context;
    lookInside(w, during, &context);
    w.window().onSaveMode(scene, name);

    QList<QByteArray> expected;
    if (!nameBody.isEmpty())
        expected << frame(nameBody);
    // Scene 0 is stored with 5a 11 and scene 5 with 5a 16.
    expected << frame(QByteArray::fromHex("5a") + char(scene + 17));
    // The name goes without a reply, the store with one, and in that order.
    QCOMPARE(framesSince(w.device(), sent), expected);
    QVERIFY(during.seen);
    QVERIFY(!during.enabled);
    QVERIFY(during.heartbeat);
    QCOMPARE(during.text, QStringLiteral("Save progress"));
    // The label already shows the new name while the store is still running.
    QCOMPARE(during.label, label);
    QVERIFY(w.isLoaded());
    QCOMPARE(currentScene, scene);
    QCOMPARE(w.ui().label_Sound_V->text(), label);
    QCOMPARE(w.device().state().sceneNames[scene], name.isEmpty() ? QStringLiteral("Old") : name);
    const DeviceState stored = w.device().scenes().stored(scene);
    QCOMPARE(stored.gateValue, w.device().state().gateValue);
    for (int phase : {2, 3})
        QVERIFY(stored.phaseReplies(phase) == w.device().state().phaseReplies(phase));
    // The earlier content of seed 7 is gone, so the slot was really overwritten.
    QVERIFY(stored.phaseReplies(3) != DeviceState::seeded(7).phaseReplies(3));
}

void tst_MainWindowScenes::deleteSendsTheSceneWithTenUnsetBytesAndEndsOnTheDeviceProgress()
{
    LoadedWindow &w = loaded(withName(5, QStringLiteral("Gone")));
    QVERIFY(w.isLoaded());
    // The deleted scene is 5 and the current one 1, so neither the label nor the current scene may
    // change.
    currentScene = 1;
    w.probe().setScene(1);
    const QString label = w.ui().label_Sound_V->text();
    const int sent = w.device().receivedFrames().size();

    DuringWait during;
    QObject context;
    lookInside(w, during, &context);
    // 85 stands for scene 5 and goes out as byte 55 in hex.
    w.window().onDeleteMode(85);

    QCOMPARE(framesSince(w.device(), sent), QList<QByteArray>{frame(QByteArray::fromHex("4255ffffffffffffffffffff"))});
    QVERIFY(during.seen);
    QVERIFY(!during.enabled);
    QCOMPARE(during.text, QStringLiteral("Deletion progress"));
    QVERIFY(w.isLoaded());
    QCOMPARE(w.device().state().sceneNames[5], QString());
    QCOMPARE(w.ui().label_Sound_V->text(), label);
    QCOMPARE(currentScene, 1);
}

void tst_MainWindowScenes::sceneEventsOfTheDeviceRunTheRecallAndStoreRoads_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("scene");

    QTest::newRow("scene 2 recalled") << 2 << QByteArray::fromHex("5a02") << 2;
    // The device reports a store as 40 plus the scene. The window answers with its own store
    // command, 3 + 17 = 20, which is 14 in hex.
    QTest::newRow("scene 3 stored") << 43 << QByteArray::fromHex("5a14") << 3;
    QTest::newRow("scene 0 stored") << 40 << QByteArray::fromHex("5a11") << 0;
}

void tst_MainWindowScenes::sceneEventsOfTheDeviceRunTheRecallAndStoreRoads()
{
    QFETCH(int, event);
    QFETCH(QByteArray, command);
    QFETCH(int, scene);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const int sent = w.device().receivedFrames().size();
    DuringWait during;
    QObject context;
    lookInside(w, during, &context);

    w.device().answer({sceneEvent(event)});
    // The window still counts as loaded until the event is read, so isLoaded() alone would be true
    // at once. The wait must have been seen first.
    QVERIFY(QTest::qWaitFor([&] { return during.seen && w.isLoaded(); }, 30000));

    const QList<QByteArray> frames = framesSince(w.device(), sent);
    QVERIFY(!frames.isEmpty());
    // Only the first frame is compared, because a recall goes on with its reload.
    QCOMPARE(frames.at(0), frame(command));
    QVERIFY(!during.enabled);
    QCOMPARE(currentScene, scene);
}

void tst_MainWindowScenes::sceneLabelFollowsTheCurrentSceneOnly_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("fileNameAfter");

    const QString file = QStringLiteral("Car_KV-40M");
    QTest::newRow("none, no file") << 2 << NoScene << QString() << QString() << QStringLiteral("user-defined") << QString();
    QTest::newRow("none, no file, simplified") << 0 << NoScene << QString() << QString() << QStringLiteral("自定义") << QString();
    QTest::newRow("none, no file, traditional") << 1 << NoScene << QString() << QString() << QStringLiteral("自定義") << QString();
    // The file name is shown and kept only while no scene is current. In the rows with a scene it
    // is cleared, even if that scene has no name.
    QTest::newRow("none, a file loaded") << 2 << NoScene << QString() << file << file << file;
    QTest::newRow("named scene clears the file") << 2 << 3 << QStringLiteral("Club") << file << QStringLiteral("Club") << QString();
    QTest::newRow("unnamed scene") << 2 << 3 << QString() << file << QStringLiteral("Preset4") << QString();
    QTest::newRow("unnamed scene, simplified") << 0 << 0 << QString() << QString() << QStringLiteral("预置1") << QString();
    QTest::newRow("unnamed scene, traditional") << 1 << 5 << QString() << QString() << QStringLiteral("預置6") << QString();
}

void tst_MainWindowScenes::sceneLabelFollowsTheCurrentSceneOnly()
{
    QFETCH(int, language);
    QFETCH(int, scene);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QFETCH(QString, label);
    QFETCH(QString, fileNameAfter);
    // Has to come before the names are set below, because loaded() overwrites all of them.
    MainWindowProbe &probe = loaded().probe();
    languageIndex = language;
    // The other slots get a name of their own, so a label taken from the wrong slot shows up.
    for (QString &each : sceneNames)
        each = QStringLiteral("other");
    // NoScene stands for no slot and must not be used as an index.
    if (scene != NoScene)
        sceneNames[scene] = name;
    currentScene = scene;
    sceneFileName = fileName;

    // The argument names another scene: it changes nothing.
    probe.setScene(scene == 0 ? 1 : 0);

    QCOMPARE(probe.ui().label_Sound_V->text(), label);
    QCOMPARE(sceneFileName, fileNameAfter);
}

void tst_MainWindowScenes::waitEndedWithoutTheLastProgressLeavesTheWindowEnabled_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<bool>("linkLost");

    QTest::newRow("store, wait closed") << true << false;
    QTest::newRow("delete, wait closed") << false << false;
    QTest::newRow("store, link lost") << true << true;
    QTest::newRow("delete, link lost") << false << true;
}

void tst_MainWindowScenes::waitEndedWithoutTheLastProgressLeavesTheWindowEnabled()
{
    QFETCH(bool, store);
    QFETCH(bool, linkLost);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    // The device reports a first step and then nothing more.
    const quint8 command = store ? 0x5A : 0x42;
    const char kind = store ? 0 : 1;
    // Answers with 30 %: 48 00 1e for a store, 48 01 1e for a delete. The wait has begun to report
    // but never reaches its end.
    w.device().setHandler(command, [kind](const QByteArray &) { return QList<QByteArray>{QByteArray::fromHex("48") + kind + char(30)}; });
    DuringWait during;
    QObject context;
    lookInside(w, during, &context);
    // 100 ms leave the poll of 5 ms time to look at the window before the wait is ended, by a read
    // error or by hiding the dialog.
    QTimer::singleShot(EndWaitMs, &context, [&w, linkLost] {
        if (linkLost)
            HidApiDouble::queueReadError();
        else
            w.probe().waitDialog()->dialogHide();
    });

    if (store)
        w.window().onSaveMode(2);
    else
        w.window().onDeleteMode(82);

    QVERIFY(during.seen);
    QVERIFY(!during.enabled);
    // The message about the lost link may come after the call has returned, so it is waited for.
    if (linkLost)
        QVERIFY(QTest::qWaitFor([&] { return !w.dialogs().messages().isEmpty(); }, 10000));
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(w.window().isEnabled());
    // Closing the wait is silent, while a lost link is reported exactly once.
    QCOMPARE(w.dialogs().messages().size(), linkLost ? 1 : 0);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowScenes)
#include "tst_mainwindow_scenes.moc"
