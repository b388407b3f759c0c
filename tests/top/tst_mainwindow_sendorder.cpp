#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "controls/cs_slider.h"
#include "controls/dlineedit.h"
#include "share/alldata.h"
#include "share/protocol.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>

using communication::CommunicationThread;

namespace {

constexpr int QuietTimeoutMs = 10000;
constexpr int ReloadTimeoutMs = 20000;
// The window sends a heartbeat every two seconds.
constexpr int HeartbeatWaitMs = 3000;
// 0 dB on a band.
constexpr quint8 FlatGain = 120;

// The device's global settings reply with a scene event in its byte 1.
QByteArray sceneEvent(int event)
{
    QByteArray reply = QByteArray::fromHex("42") + QByteArray(11, char(0xFF));
    reply[1] = char(event);
    return reply;
}

bool gainsFlat(const DeviceChannel &channel)
{
    return std::all_of(std::begin(channel.bandGain), std::end(channel.bandGain),
                       [](quint8 gain) { return gain == FlatGain; });
}

} // namespace

// Changes queued one after another reach the device in that order, whatever waits for a reply:
// the device ends with what the window shows.
class tst_MainWindowSendOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recallRightAfterABypassShowsTheRecalledScene();
    void storeRightAfterABypassStoresWhatTheWindowShows();
    void factoryResetRightAfterARestoreLeavesTheDefaults();
    void changesJustBeforeTheLinkGoesReachTheDeviceBeforeTheReload_data();
    void changesJustBeforeTheLinkGoesReachTheDeviceBeforeTheReload();
    void storedSceneReportedDuringALoadNeverLeavesClicksUnsent();
    void recallAfterALostHeartbeatAnswerLeavesTheDeviceAsShown();
    void closeRightAfterHeldChangesLeavesTheDeviceWithTheWindowsValues();
    void closeWithALongQueueSendsEveryChangeAndLeavesNothingOpen();
    void aLinkFailingDuringTheCloseShowsNoMessage();

private:
    MainWindowProbe &probe() { return m_loaded->probe(); }
    Ui::MainWindow &ui() { return m_loaded->ui(); }
    DLineEdit *stripLevelEdit(int ch);
    QToolButton *stripMuteButton(int ch);
    // Where a strip, the master or the current channel's bands show other values than the model.
    QStringList shownDifferences();
    // The device holds what the model holds, and the window shows it.
    void checkDeviceIsShown();
    void typeLevel(int ch, const QString &dB);
    // The device has taken everything queued: nothing came for three write ticks.
    bool waitUntilQuiet();
    // The answer to the next heartbeat the window sends is lost; returns once it went.
    bool loseTheNextHeartbeatAnswer();
    // Strips outside any sync group, whose members are the device's to move; the last first.
    QList<int> unsyncedStrips() const;

    std::unique_ptr<LoadedWindow> m_loaded;
};

void tst_MainWindowSendOrder::init()
{
    m_loaded = std::make_unique<LoadedWindow>();
    QVERIFY(m_loaded->start());
    // Typed keys go to the focused edit of the active window.
    QApplication::setActiveWindow(&m_loaded->window());
    QVERIFY(QTest::qWaitForWindowActive(&m_loaded->window()));
    QVERIFY(!probe().isDefaultEQ(probe().currentCH()));
}

void tst_MainWindowSendOrder::cleanup()
{
    m_loaded.reset();
    HidApiDouble::setOpenSucceeds(true);
    currentScene = NoScene;
}

DLineEdit *tst_MainWindowSendOrder::stripLevelEdit(int ch)
{
    return probe().getCHnumWidObj(ch)->findChild<DLineEdit *>(QStringLiteral("lineEdit_Vol"));
}

QToolButton *tst_MainWindowSendOrder::stripMuteButton(int ch)
{
    return probe().getCHnumWidObj(ch)->findChild<QToolButton *>(QStringLiteral("toolButton_Mute"));
}

QStringList tst_MainWindowSendOrder::shownDifferences()
{
    QStringList differences;
    for (int ch = 0; ch < channelCount; ++ch) {
        const ChannelRecord &record = channelData[ch];
        if (stripLevelEdit(ch)->text() != AllData::gainText600(record.level))
            differences << QStringLiteral("CH%1 level shows %2").arg(ch + 1).arg(stripLevelEdit(ch)->text());
        if (stripMuteButton(ch)->styleSheet().isEmpty() == (record.mute != 0))
            differences << QStringLiteral("CH%1 mute shows the other state").arg(ch + 1);
    }
    if (ui().verticalSlider_Vol->value() != channelData[MasterChannel].level)
        differences << QStringLiteral("master shows %1").arg(ui().verticalSlider_Vol->value());
    const CurveBlock &curve = channelData[probe().currentCH()].curve;
    for (int band = 0; band < BandCount; ++band) {
        if (probe().getQSliderObj(band)->value() != curve.gain[band])
            differences << QStringLiteral("band %1 shows %2").arg(band + 1).arg(probe().getQSliderObj(band)->value());
    }
    return differences;
}

void tst_MainWindowSendOrder::checkDeviceIsShown()
{
    // Saved gains live on the PC only.
    const QStringList differences =
        m_loaded->device().state().differencesFromModel(DeviceState::Compared::DeviceData);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    QVERIFY2(shownDifferences().isEmpty(), qPrintable(shownDifferences().join(QLatin1Char('\n'))));
}

void tst_MainWindowSendOrder::typeLevel(int ch, const QString &dB)
{
    DLineEdit *edit = stripLevelEdit(ch);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, dB);
    QTest::keyClick(edit, Qt::Key_Return);
}

bool tst_MainWindowSendOrder::waitUntilQuiet()
{
    return QTest::qWaitFor([this] { return m_loaded->device().msSinceLastFrame() > 300; }, QuietTimeoutMs);
}

bool tst_MainWindowSendOrder::loseTheNextHeartbeatAnswer()
{
    DeviceSimulator &device = m_loaded->device();
    const int heartbeats = device.heartbeats();
    device.loseAnswers(Command::Heartbeat);
    return QTest::qWaitFor([&device, heartbeats] { return device.heartbeats() > heartbeats; }, HeartbeatWaitMs);
}

QList<int> tst_MainWindowSendOrder::unsyncedStrips() const
{
    QList<int> strips;
    for (int ch = channelCount - 1; ch >= 0; --ch) {
        if (channelData[ch].sync == 0)
            strips << ch;
    }
    return strips;
}

void tst_MainWindowSendOrder::recallRightAfterABypassShowsTheRecalledScene()
{
    LoadedWindow &w = *m_loaded;
    w.device().scenes().setStored(2, DeviceState::seeded(7));
    sceneNames[2] = QStringLiteral("Road");

    // 31 gains queued, and the recall behind them, as the scene dialog asks for it at once.
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
    w.window().onLoadMode(2);

    QVERIFY(w.isLoaded());
    checkDeviceIsShown();
    for (int phase : {2, 3})
        QVERIFY(w.device().state().phaseReplies(phase) == DeviceState::seeded(7).phaseReplies(phase));
}

void tst_MainWindowSendOrder::storeRightAfterABypassStoresWhatTheWindowShows()
{
    LoadedWindow &w = *m_loaded;
    const int ch = probe().currentCH();
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
    w.window().onSaveMode(0, QString());

    QVERIFY(w.isLoaded());
    QVERIFY(waitUntilQuiet());
    checkDeviceIsShown();
    const DeviceState stored = w.device().scenes().stored(0);
    QVERIFY(gainsFlat(stored.channels[ch]));
    for (int phase : {1, 2, 3})
        QVERIFY(stored.phaseReplies(phase) == w.device().state().phaseReplies(phase));
}

void tst_MainWindowSendOrder::factoryResetRightAfterARestoreLeavesTheDefaults()
{
    LoadedWindow &w = *m_loaded;
    DeviceSimulator &device = w.device();
    device.setHandler(0x46, [&device](const QByteArray &) {
        device.serve(DeviceState());
        device.answer({QByteArray::fromHex("4600")});
        return QList<QByteArray>();
    });
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
    QVERIFY(waitUntilQuiet());
    probe().passClickGuard();

    // The restore's 31 gains are queued; the reset, confirmed at once, comes after them.
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
    w.dialogs().setMessageAnswer(1);
    probe().actionFactoryReset()->trigger();

    QVERIFY(QTest::qWaitFor([&w] { return w.isLoaded(); }, ReloadTimeoutMs));
    QVERIFY(waitUntilQuiet());
    for (int phase : {1, 2, 3})
        QVERIFY(device.state().phaseReplies(phase) == DeviceState().phaseReplies(phase));
    checkDeviceIsShown();
}

void tst_MainWindowSendOrder::changesJustBeforeTheLinkGoesReachTheDeviceBeforeTheReload_data()
{
    QTest::addColumn<QString>("loss");
    QTest::newRow("disconnect click") << "click";
    QTest::newRow("link error") << "error";
    QTest::newRow("device leaves the bus") << "unplug";
}

void tst_MainWindowSendOrder::changesJustBeforeTheLinkGoesReachTheDeviceBeforeTheReload()
{
    QFETCH(QString, loss);
    LoadedWindow &w = *m_loaded;
    // Frames without reply go one per 100 ms: most of these are still queued when the link goes.
    const auto levelsAndMutes = [] {
        QList<int> values;
        for (int ch = 0; ch < channelCount; ++ch)
            values << channelData[ch].level << channelData[ch].mute;
        return values;
    };
    const QList<int> loaded = levelsAndMutes();
    const QList<int> strips = unsyncedStrips();
    const QStringList levels{"-25", "-31.5", "-7", "-12.2", "-40"};
    QVERIFY(strips.size() >= levels.size() + 3);
    for (int index = 0; index < levels.size(); ++index)
        typeLevel(strips[index], levels[index]);
    for (int index = levels.size(); index < levels.size() + 3; ++index)
        QTest::mouseClick(stripMuteButton(strips[index]), Qt::LeftButton);
    const QList<int> set = levelsAndMutes();
    QVERIFY(set != loaded);

    if (loss == QLatin1String("click")) {
        QTest::mouseClick(ui().toolButton_Connect, Qt::LeftButton);
    } else {
        w.device().setMode(DeviceSimulator::Mode::FailingReads);
        if (loss == QLatin1String("unplug"))
            DeviceSimulator::unplug(*probe().deviceWatcher());
        // The next read with something to deliver fails.
        w.device().answer({QByteArray::fromHex("41000000")});
    }
    QVERIFY(w.waitForClosedLink());
    w.device().setMode(DeviceSimulator::Mode::Normal);
    if (loss == QLatin1String("unplug")) {
        DeviceSimulator::plugIn(*probe().deviceWatcher());
        QVERIFY(QTest::qWaitFor([&w] { return w.isLoaded(); }, ReloadTimeoutMs));
    } else {
        probe().passClickGuard();
        QVERIFY(w.clickConnect());
    }

    checkDeviceIsShown();
    // What the reload read is what the user set.
    QCOMPARE(levelsAndMutes(), set);
}

void tst_MainWindowSendOrder::storedSceneReportedDuringALoadNeverLeavesClicksUnsent()
{
    LoadedWindow &w = *m_loaded;
    QTest::mouseClick(ui().toolButton_Connect, Qt::LeftButton);
    QVERIFY(w.waitForClosedLink());
    probe().passClickGuard();
    bool reported = false;
    int clicksWhileSendingPaused = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // The end of the load: the window refills itself with sending paused, the wait still open.
        if (!reported && !probe().sendEnabled() && probe().waitDialog()->isVisible()
            && probe().progressTimer()->interval() == 10) {
            reported = true;
            // The device stored scene 2 from its own keys and reports it done.
            w.device().answer({sceneEvent(40 + 1), QByteArray::fromHex("480064")});
        }
        // Clicks reach the window: it is enabled and no modal wait covers it.
        if (w.window().isEnabled() && !QApplication::activeModalWidget() && !probe().sendEnabled()) {
            ++clicksWhileSendingPaused;
            QTest::mouseClick(stripMuteButton(2), Qt::LeftButton);
        }
    });
    poll.start(2);
    QVERIFY(w.clickConnect());
    QVERIFY(reported);
    poll.stop();

    QCOMPARE(clicksWhileSendingPaused, 0);
    QVERIFY(waitUntilQuiet());
    checkDeviceIsShown();
    QCOMPARE(currentScene, 1);
}

void tst_MainWindowSendOrder::recallAfterALostHeartbeatAnswerLeavesTheDeviceAsShown()
{
    LoadedWindow &w = *m_loaded;
    w.device().scenes().setStored(2, DeviceState::seeded(7));
    sceneNames[2] = QStringLiteral("Road");
    QVERIFY(loseTheNextHeartbeatAnswer());

    w.window().onLoadMode(2);
    QVERIFY(w.isLoaded());
    for (int phase : {2, 3})
        QVERIFY(w.device().state().phaseReplies(phase) == DeviceState::seeded(7).phaseReplies(phase));
    // A click once the window takes them again reaches the device after the reload.
    const QList<int> strips = unsyncedStrips();
    QVERIFY(!strips.isEmpty());
    const int ch = strips.first();
    const int muted = channelData[ch].mute;
    QTest::mouseClick(stripMuteButton(ch), Qt::LeftButton);
    QVERIFY(channelData[ch].mute != muted);
    QVERIFY(QTest::qWaitFor([&w, ch] { return w.device().state().channels[ch].mute == channelData[ch].mute; },
                            QuietTimeoutMs));
    checkDeviceIsShown();
}

void tst_MainWindowSendOrder::closeRightAfterHeldChangesLeavesTheDeviceWithTheWindowsValues()
{
    LoadedWindow &w = *m_loaded;
    QVERIFY(loseTheNextHeartbeatAnswer());
    // The bypass queues 31 gains and a request for the device's answer; levels and mutes follow.
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
    const QList<int> strips = unsyncedStrips();
    const QStringList levels{"-25", "-31.5", "-7"};
    QVERIFY(strips.size() >= levels.size() + 2);
    for (int index = 0; index < levels.size(); ++index)
        typeLevel(strips[index], levels[index]);
    for (int index = levels.size(); index < levels.size() + 2; ++index)
        QTest::mouseClick(stripMuteButton(strips[index]), Qt::LeftButton);

    // The gains alone take the link 1.5 s at the bypass's pace: most of it is still queued.
    w.window().close();
    QVERIFY(w.waitForClosedLink());
    checkDeviceIsShown();
}

void tst_MainWindowSendOrder::closeWithALongQueueSendsEveryChangeAndLeavesNothingOpen()
{
    LoadedWindow &w = *m_loaded;
    // Linked partners take changes the device does not.
    QCOMPARE(linkMode, 0);
    // Fourteen bands moved on each channel: none replaces another.
    int changes = 0;
    for (int ch = 0; ch < channelCount; ++ch) {
        auto *select = probe().getCHnumWidObj(ch)->findChild<QToolButton *>(QStringLiteral("toolButton_CH"));
        if (!select->isEnabled())
            continue;
        QTest::mouseClick(select, Qt::LeftButton);
        QCOMPARE(probe().currentCH(), ch);
        for (int band = 0; band < 14; ++band) {
            CS_Slider *fader = probe().getQSliderObj(band);
            QTest::keyClick(fader, fader->value() == fader->maximum() ? Qt::Key_Down : Qt::Key_Up);
            ++changes;
        }
    }
    QVERIFY(changes >= 200);

    QTest::mouseClick(ui().pushButton_Close, Qt::LeftButton);

    QVERIFY(QTest::qWaitFor([&w] { return !w.window().isVisible(); }, 5000));
    QVERIFY(w.waitForClosedLink());
    checkDeviceIsShown();
    // Nothing keeps the program running.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(w.dialogs().messages().isEmpty());
}

void tst_MainWindowSendOrder::aLinkFailingDuringTheCloseShowsNoMessage()
{
    LoadedWindow &w = *m_loaded;
    const QList<int> strips = unsyncedStrips();
    typeLevel(strips[0], QStringLiteral("-12"));
    QObject context;
    // The device leaves the bus a tenth of a second after the click.
    QTimer::singleShot(100, &context, [] { HidApiDouble::setReadsFail(true); });

    QTest::mouseClick(ui().pushButton_Close, Qt::LeftButton);

    QVERIFY(QTest::qWaitFor([&w] { return !w.window().isVisible(); }, 5000));
    QVERIFY(w.waitForClosedLink());
    QCOMPARE(w.log().linesWith(QStringLiteral("MainWindow::CommunicationCheckout>>>> -2")).size(), 1);
    QCOMPARE(w.log().linesWith(QStringLiteral("MainWindow::showFailure closing:")).size(), 1);
    QVERIFY(w.dialogs().messages().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    HidApiDouble::setReadsFail(false);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowSendOrder)
#include "tst_mainwindow_sendorder.moc"
