/*
 * Loads a simulated device into the main window and checks that the global model ends up the same
 * as the device. LoadedWindow supplies the window, the device, the log and the dialogs; start()
 * and clickConnect() run a load and return whether it succeeded. The results are then read from
 * the frames the device received, the times in the log and the request timeline, and
 * modelDifferences(), where an empty list means a match. Two tests go on after the load, with
 * setting commands to the device and a settings report from it.
 */
#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "requesttimeline.h"
#include "testenvironment.h"

#include "SHOW/channelwindows.h"
#include "SHOW/waitdialog.h"
#include "controls/dlineedit.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>

using namespace CommandFrames;
using namespace CommandFrames::Load;

namespace {

// Coarse timers of two seconds and more may fire up to 5 % early.
constexpr int HeartbeatMs = 1900;

// When the window began to handle the first reply that starts with these bytes: it logs each one first.
qint64 handled(LoadedWindow &w, const QByteArray &payloadStart)
{
    // The closing quote is left out on purpose, so the bytes need only be the start of the
    // payload: 70 finds the model reply whatever follows it. The spaces in the hex text are needed
    // to match the log's form.
    return w.log().timeOf(QStringLiteral("MUC 上传的数据(已解析): \"%1").arg(QString::fromLatin1(payloadStart.toHex(' '))));
}

// Both happened, the second at least ms after the first.
bool apart(qint64 first, qint64 second, int ms)
{
    // A negative time stands for something that did not happen and has to fail: with first at -1
    // and second at 5000, the difference of 5001 alone would pass.
    return first >= 0 && second >= 0 && second - first >= ms;
}

} // namespace

class tst_MainWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void theStartLoadsInPhasesWithItsWaitsAndProgress();
    void theStartLoadsTheWholeDeviceIntoTheModel_data();
    void theStartLoadsTheWholeDeviceIntoTheModel();
    void aDeviceValueWithOneFFByteIsLoadedAndShown();
    void aClickLoadsAfterAFailedStartAndAFailedClick();
    void settingCommandsReachTheDeviceAsTheModelHasThem();
    void aSceneEventOfTheDeviceRunsBeforeTheRestOfItsSettings_data();
    void aSceneEventOfTheDeviceRunsBeforeTheRestOfItsSettings();
};

// The load runs inside start(), so the recorders are connected before that call; later they would
// find it already over.
void tst_MainWindowLoad::theStartLoadsInPhasesWithItsWaitsAndProgress()
{
    LoadedWindow w;
    RequestTimeline timeline(w.window());
    QSignalSpy frames(&w.window(), &MainWindow::CommunicationWriteIO);
    QList<QPair<int, int>> progress; // value shown, limit at that moment
    connect(&w.window(), &MainWindow::sigSetLoad, this,
            [&](int value) { progress << qMakePair(value, w.probe().progressLimit()); });

    QVERIFY(w.start());

    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Connected"));
    QCOMPARE(w.ui().toolButton_Connect->styleSheet(), QStringLiteral("QToolButton{background-color: rgb(66, 196, 35);}"));
    for (QAction *action : {w.probe().actionLoadScene(), w.probe().actionSaveScene(), w.probe().actionLoadAllScenes(),
                            w.probe().actionSaveAllScenes()})
        QVERIFY(action->isEnabled());
    QCOMPARE(w.dialogs().opened("WaitDialog"), 1);
    QVERIFY(w.dialogs().messages().isEmpty());

    const QList<RequestTimeline::Request> requests = timeline.requests();
    QCOMPARE(requests.size(), 4);
    // The channel and mix phases share the key 55a8f0. Only the whole frame tells them apart,
    // which is why it is compared too and why requestAt() takes a frame.
    const QList<QPair<QByteArray, QByteArray>> expected{{QByteArray::fromHex("55a870"), ModelCheck},
                                                        {QByteArray::fromHex("55a8f0"), ChannelPhase},
                                                        {QByteArray::fromHex("55a8f0"), MixPhase},
                                                        {QByteArray::fromHex("55a820"), EqPhase}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(requests.at(i).key, expected.at(i).first);
        QCOMPARE(requests.at(i).frame, expected.at(i).second);
    }
    QCOMPARE(w.device().receivedFrames(), (QList<QByteArray>{ModelCheck, ChannelPhase, MixPhase, EqPhase}));

    // Each step waits at least as long as the load's order says after the reply it answers.
    QVERIFY(apart(handled(w, QByteArray::fromHex("70")), timeline.requestAt(ChannelPhase), 200));
    QVERIFY(apart(handled(w, DeviceState::phaseEnd(1)), timeline.requestAt(MixPhase), 100));
    QVERIFY(apart(handled(w, DeviceState::phaseEnd(2)), timeline.requestAt(EqPhase), 100));

    QVERIFY(!progress.isEmpty());
    // A value above its limit of that moment, or below the value before it, fails: 40, 60, 50
    // would stop at index 2. Equal neighbours pass.
    for (int i = 0; i < progress.size(); ++i) {
        QVERIFY2(progress.at(i).first <= progress.at(i).second, qPrintable(QString::number(i)));
        if (i > 0)
            QVERIFY(progress.at(i).first >= progress.at(i - 1).first);
    }
    QCOMPARE(progress.last().first, 100);

    // The refill sent nothing back; the heartbeat is the next request.
    QTRY_COMPARE_WITH_TIMEOUT(w.device().heartbeats(), 1, 5000);
    // The window's fill takes 700 ms before the heartbeat's interval counts, so at least 700 +
    // 1900 = 2600 ms lie between the last reply and the heartbeat.
    QVERIFY(apart(handled(w, DeviceState::phaseEnd(3)), timeline.requestAt(Heartbeat), 700 + HeartbeatMs));
    QCOMPARE(timeline.requests().last().key, QByteArray::fromHex("55a841"));
    QTRY_COMPARE(deviceVersion, QStringLiteral("V1.2.33"));
    QVERIFY(frames.isEmpty());
    QCOMPARE(w.device().receivedFrames().mid(4), QList<QByteArray>{Heartbeat});
}


// Packing and read speed change how replies arrive, not what they hold, so the rows must end
// alike. The seeds differ, so values left in the global model by an earlier row cannot pass for
// loaded ones.
void tst_MainWindowLoad::theStartLoadsTheWholeDeviceIntoTheModel_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("packed");
    QTest::addColumn<bool>("fastReads");
    QTest::newRow("seed 1, packed") << 1u << true << true;
    QTest::newRow("seed 2, a report per reply") << 2u << false << true;
    QTest::newRow("seed 3, packed, the link's own pace") << 3u << true << false;
}


void tst_MainWindowLoad::theStartLoadsTheWholeDeviceIntoTheModel()
{
    QFETCH(quint32, seed);
    QFETCH(bool, packed);
    QFETCH(bool, fastReads);
    LoadedWindow::Options options;
    options.seed = seed;
    options.packed = packed;
    options.fastReads = fastReads;
    LoadedWindow w(options);
    QVERIFY(w.start());
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    QVERIFY(w.dialogs().messages().isEmpty());
}


// A two-byte value with FF in one half is an ordinary value, not a missing one. Here FF is the low
// byte: 0x03FF is 1023, 0x3FFF is 16383 and 0x04FF is 1279, as the fields show further down.
void tst_MainWindowLoad::aDeviceValueWithOneFFByteIsLoadedAndShown()
{
    LoadedWindow w;
    DeviceState state = DeviceState::seeded(1);
    DeviceChannel &ch1 = state.channels[0];
    ch1.delay = 0x2AFF;
    ch1.hpFreq = 0x03FF;
    ch1.lpFreq = 0x3FFF;
    ch1.eqMode = 0;
    ch1.bandFreq[4] = 0x04FF;
    ch1.bandQ[4] = 0x03FF;
    state.channels[1].hpFreq = 0x00FF;
    state.channels[MasterChannel].delay = 0x13FF;
    w.device().serve(state);

    QVERIFY(w.start());

    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    // The frequency and band fields show the current channel, so they can be compared with channel
    // 0 only while that one is selected.
    QCOMPARE(w.probe().currentCH(), 0);
    QCOMPARE(w.ui().lineEdit_H_Vol->text(), QStringLiteral("1023Hz"));
    QCOMPARE(w.ui().lineEdit_L_Vol->text(), QStringLiteral("16383Hz"));
    QCOMPARE(w.probe().getCHnumWidObj(0)->findChild<DLineEdit *>("lineEdit_Delay")->text(), QStringLiteral("11.021"));
    QCOMPARE(w.probe().getEdit_F_Obj(4)->text(), QStringLiteral("1279"));
    QCOMPARE(w.probe().getEdit_Q_Obj(4)->text(), QStringLiteral("1.023"));
}


void tst_MainWindowLoad::aClickLoadsAfterAFailedStartAndAFailedClick()
{
    LoadedWindow w;
    HidApiDouble::setOpenSucceeds(false);
    QVERIFY(!w.start());
    QVERIFY(w.dialogs().messages().isEmpty());
    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));

    QVERIFY(!w.clickConnect());
    QCOMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().first().text,
             QStringLiteral("USB Connection timeout,\nPlease check your USB connection!"));
    QVERIFY(!w.probe().waitDialog()->isVisible());

    HidApiDouble::setOpenSucceeds(true);
    // A click too soon after the last one is ignored, and then no load would run.
    w.probe().passClickGuard();
    RequestTimeline timeline(w.window());
    QVERIFY(w.clickConnect());
    QCOMPARE(w.dialogs().messages().size(), 1);
    // The open's own wait ran inside the click's.
    QCOMPARE(w.dialogs().opened("WaitDialog"), 2);
    QCOMPARE(w.device().receivedFrames(), (QList<QByteArray>{ModelCheck, ChannelPhase, MixPhase, EqPhase}));
    QVERIFY(apart(handled(w, QByteArray::fromHex("70")), timeline.requestAt(ChannelPhase), 200));
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


// The model is changed before SenderData() is called, as several calls pass only a place: the
// curve call names channel 2 and band 4, so 1234, 17 and 200 can come only from the model.
void tst_MainWindowLoad::settingCommandsReachTheDeviceAsTheModelHasThem()
{
    LoadedWindow w;
    QVERIFY(w.start());
    MainWindow &window = w.window();
    channelData[3].level = 125;
    window.SenderData(0, 255, 0x01, 0, 3, 125);
    channelData[MasterChannel].level = 50;
    window.SenderData(0, 255, 0x01, 0, MasterChannel, 500);
    CurveBlock &curve = channelData[2].curve;
    curve.freq[4] = 1234;
    curve.qIndex[4] = 17;
    curve.gain[4] = 200;
    window.SenderData(0, 255, 0x20, 6, 2, 4);
    channelData[5].mix[13] = 77;
    window.SenderData(0, 255, 0x10, 21, 5, 13);
    sceneNames[1] = QStringLiteral("新名字");
    window.SenderData(0, 255, 0x45, -1, -1, 1);
    mainSource = 6;
    window.SenderData(0, 255, 0x10, 19, -1, 0);
    channelData[7].sync = 1;
    window.SenderData(0, 255, 0x16, 3, 7, 1);

    // The sync command went out last, so its arrival is taken as the sign that the earlier ones
    // are in too.
    QTRY_VERIFY_WITH_TIMEOUT(w.device().state().channels[7].sync == 1, 5000);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


// The start accounts for one channel load. A recall loads the scene's values again and makes it
// two; a store changes nothing in the window's values and leaves it at one.
void tst_MainWindowLoad::aSceneEventOfTheDeviceRunsBeforeTheRestOfItsSettings_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("scene");
    QTest::addColumn<int>("channelLoads");
    QTest::newRow("recall of scene 2") << 2 << fromHex("5a02") << 2 << 2;
    QTest::newRow("store of scene 3") << 0x2B << fromHex("5a14") << 3 << 1;
}

void tst_MainWindowLoad::aSceneEventOfTheDeviceRunsBeforeTheRestOfItsSettings()
{
    QFETCH(int, event);
    QFETCH(QByteArray, command);
    QFETCH(int, scene);
    QFETCH(int, channelLoads);
    LoadedWindow w;
    const QByteArray store = fromHex("5a14");
    // The device reports a store's end with its progress at 100 %.
    w.device().setHandler(0x5A, [store](const QByteArray &frame) {
        return frame == store ? QList<QByteArray>{QByteArray::fromHex("480064")} : QList<QByteArray>();
    });
    QVERIFY(w.start());
    const int loadedLinkMode = linkMode;
    // Flipping the lowest bit gives a mode that differs from the loaded one whatever it is, so the
    // change can be seen.
    const int reportedLinkMode = loadedLinkMode ^ 1;
    int linkModeInTheWait = -1;
    // Connected after start(), so only the event's own wait is caught. The last signal wins, and a
    // value still at -1 would mean that no progress came.
    connect(&w.window(), &MainWindow::sigSetLoad, this, [&] { linkModeInTheWait = linkMode; });
    QByteArray settings = QByteArray::fromHex("42ffffffffffffffffffffff");
    settings[1] = char(event);
    settings[4] = char(reportedLinkMode);

    w.device().answer({settings});

    QTRY_COMPARE_WITH_TIMEOUT(linkMode, reportedLinkMode, 20000);
    QCOMPARE(linkModeInTheWait, loadedLinkMode);
    QVERIFY(w.device().receivedFrames().contains(command));
    QCOMPARE(w.device().loadRequests(1), channelLoads);
    QCOMPARE(currentScene, scene);
    // An unnamed scene is shown with its number counted from one: scene 2 reads Preset3.
    QCOMPARE(w.ui().label_Sound_V->text(), sceneNames[scene].isEmpty() ? QStringLiteral("Preset%1").arg(scene + 1)
                                                                          : sceneNames[scene]);
    QVERIFY(w.isLoaded());
    QVERIFY(w.dialogs().messages().isEmpty());
    // The report was built by hand and left the simulator's own state alone, so the link mode has
    // to differ. A further difference would show that something besides the link mode had changed.
    QCOMPARE(w.device().state().differencesFromModel(),
             QStringList{QStringLiteral("linkMode: model %1, device %2").arg(reportedLinkMode).arg(loadedLinkMode)});
}


MIROVA_TEST_MAIN(QApplication, tst_MainWindowLoad)
#include "tst_mainwindow_load.moc"
