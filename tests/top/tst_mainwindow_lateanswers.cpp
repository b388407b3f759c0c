#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <atomic>

using communication::CommunicationThread;

namespace {

constexpr int Scene = 2;
constexpr int StoreCommand = 0x5A;
constexpr int DeleteCommand = 0x42;
// The reload's first answer comes this late: the late progress is read meanwhile.
constexpr int SlowReloadMs = 800;
// A progress of 100 % ends its wait half a second later.
constexpr int ProgressEndMs = 700;
constexpr int PollMs = 2;

const QString Late = QStringLiteral("MainWindow::CommunicationData late:");

QByteArray progress(bool store, int percent)
{
    return QByteArray::fromHex("48") + char(store ? 0 : 1) + char(percent);
}

// The first output no sync group moves along with others.
int unsyncedChannel()
{
    int ch = 0;
    while (channelData[ch].sync != 0)
        ++ch;
    return ch;
}

QToolButton *muteButton(LoadedWindow &w, int ch)
{
    return w.probe().getCHnumWidObj(ch)->findChild<QToolButton *>(QStringLiteral("toolButton_Mute"));
}

// A store or a delete whose progress never comes: its wait gives up on it.
void giveUpOn(LoadedWindow &w, bool store)
{
    w.device().loseAnswers(store ? StoreCommand : DeleteCommand);
    QObject context;
    w.stallTheNextWait(&context);
    if (store)
        w.window().onSaveMode(Scene);
    else
        w.window().onDeleteMode(80 + Scene);
}

} // namespace

class tst_MainWindowLateAnswers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn_data();
    void aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn();
    void aLateStoreProgressDuringADeletesWaitLeavesItToTheDelete();
};

void tst_MainWindowLateAnswers::init()
{
    currentScene = NoScene;
    sceneFileName.clear();
}

void tst_MainWindowLateAnswers::aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("a store given up on") << true;
    QTest::newRow("a delete given up on") << false;
}

void tst_MainWindowLateAnswers::aLateProgressDuringARecallsReloadNeitherEndsItsWaitNorLetsAClickIn()
{
    QFETCH(bool, store);
    LoadedWindow w;
    QVERIFY(w.start());
    giveUpOn(w, store);
    QCOMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().first().text, LoadedWindow::NotResponding);
    QVERIFY(w.isLoaded());

    // The recalled scene holds other values; the device sends what it owed right as the reload
    // starts, and the reload's answers come slowly.
    const DeviceState recalled = DeviceState::seeded(7);
    w.device().scenes().setStored(Scene, recalled);
    sceneNames[Scene] = QStringLiteral("Road");
    DeviceSimulator &device = w.device();
    std::atomic<bool> owedSent{false};
    device.setHandler(0xF0, [&device, &owedSent, store](const QByteArray &frame) {
        const int phase = quint8(frame.at(4));
        if (!owedSent.exchange(true))
            device.answer({progress(store, 100)});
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
        if (channelData[ch].mute != shown || (w.window().isEnabled() && !QApplication::activeModalWidget()))
            ++clicksTaken;
    });
    poll.start(PollMs);

    w.window().onLoadMode(Scene);
    poll.stop();

    QVERIFY(clicksTried > 0);
    QCOMPARE(clicksTaken, 0);
    QCOMPARE(w.log().linesWith(Late).size(), 1);
    QVERIFY(w.isLoaded());
    QCOMPARE(w.dialogs().messages().size(), 1);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    QCOMPARE(channelData[ch].mute, recalled.channels[ch].mute);
}

void tst_MainWindowLateAnswers::aLateStoreProgressDuringADeletesWaitLeavesItToTheDelete()
{
    LoadedWindow w;
    QVERIFY(w.start());
    giveUpOn(w, true);
    QCOMPARE(w.dialogs().messages().size(), 1);
    // The device never reports the delete; the store's progress comes during its wait.
    w.device().loseAnswers(DeleteCommand);
    bool keptByTheStoreProgress = false;
    QTimer::singleShot(0, &w.window(), [&w, &keptByTheStoreProgress] {
        QTRY_VERIFY(w.probe().waitDialog()->isVisible());
        w.device().answer({progress(true, 100)});
        QTest::qWait(ProgressEndMs);
        keptByTheStoreProgress = w.probe().waitDialog()->isVisible() && !w.window().isEnabled();
        w.probe().stallWait();
    });

    w.window().onDeleteMode(80 + Scene);

    QVERIFY(keptByTheStoreProgress);
    QCOMPARE(w.log().linesWith(Late).size(), 1);
    // The delete's own wait gave up on it and says so.
    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).text, LoadedWindow::NotResponding);
    QVERIFY(w.window().isEnabled());
    QVERIFY(CommunicationThread::isConnected);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowLateAnswers)
#include "tst_mainwindow_lateanswers.moc"
