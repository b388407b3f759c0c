#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "requesttimeline.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>

using namespace CommandFrames;
using namespace CommandFrames::Load;

namespace {

// Coarse timers of two seconds and more may fire up to 5 % early.
constexpr int HeartbeatMs = 1900;

} // namespace

class tst_MainWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void theStartLoadsInPhasesWithItsWaitsAndProgress();
    void theStartLoadsTheWholeDeviceIntoTheModel_data();
    void theStartLoadsTheWholeDeviceIntoTheModel();
    void aClickLoadsAfterAFailedStartAndAFailedClick();
    void settingCommandsReachTheDeviceAsTheModelHasThem();
};

void tst_MainWindowLoad::theStartLoadsInPhasesWithItsWaitsAndProgress()
{
    RequestTimeline timeline;
    LoadedWindow w;
    timeline.watch(w);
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
    const QList<QPair<QByteArray, QByteArray>> expected{{QByteArray::fromHex("55a870"), ModelCheck},
                                                        {QByteArray::fromHex("55a8f0"), ChannelPhase},
                                                        {QByteArray::fromHex("55a8f0"), MixPhase},
                                                        {QByteArray::fromHex("55a820"), EqPhase}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(requests.at(i).key, expected.at(i).first);
        QCOMPARE(requests.at(i).frame, expected.at(i).second);
    }
    QCOMPARE(w.device().receivedFrames(), (QList<QByteArray>{ModelCheck, ChannelPhase, MixPhase, EqPhase}));

    // Each step waits at least as long as the load's order says after what it answers.
    QVERIFY(timeline.requestAt(ChannelPhase) - timeline.replyAt(QByteArray::fromHex("70")) >= 200);
    QVERIFY(timeline.requestAt(MixPhase) - timeline.replyAt(DeviceState::phaseEnd(1)) >= 100);
    QVERIFY(timeline.requestAt(EqPhase) - timeline.replyAt(DeviceState::phaseEnd(2)) >= 100);

    QVERIFY(!progress.isEmpty());
    for (int i = 0; i < progress.size(); ++i) {
        QVERIFY2(progress.at(i).first <= progress.at(i).second, qPrintable(QString::number(i)));
        if (i > 0)
            QVERIFY(progress.at(i).first >= progress.at(i - 1).first);
    }
    QCOMPARE(progress.last().first, 100);

    // The refill sent nothing back; the heartbeat is the next request.
    QTRY_COMPARE_WITH_TIMEOUT(w.device().heartbeats(), 1, 5000);
    QVERIFY(timeline.requestAt(Heartbeat) - timeline.replyAt(DeviceState::phaseEnd(3)) >= 700 + HeartbeatMs);
    QCOMPARE(timeline.requests().last().key, QByteArray::fromHex("55a841"));
    QTRY_COMPARE(deviceVersion, QStringLiteral("V1.2.33"));
    QVERIFY(frames.isEmpty());
    QCOMPARE(w.device().receivedFrames().mid(4), QList<QByteArray>{Heartbeat});
}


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


void tst_MainWindowLoad::aClickLoadsAfterAFailedStartAndAFailedClick()
{
    RequestTimeline timeline;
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
    // The guard would hold a click this soon after the last one.
    w.probe().lastConnectClickTime() = QTime();
    timeline.watch(w);
    QVERIFY(w.clickConnect());
    QCOMPARE(w.dialogs().messages().size(), 1);
    // The open's own wait ran inside the click's.
    QCOMPARE(w.dialogs().opened("WaitDialog"), 2);
    QCOMPARE(w.device().receivedFrames(), (QList<QByteArray>{ModelCheck, ChannelPhase, MixPhase, EqPhase}));
    QVERIFY(timeline.requestAt(ChannelPhase) - timeline.replyAt(QByteArray::fromHex("70")) >= 200);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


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

    QTRY_VERIFY_WITH_TIMEOUT(w.device().state().channels[7].sync == 1, 5000);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


MIROVA_TEST_MAIN(QApplication, tst_MainWindowLoad)
#include "tst_mainwindow_load.moc"
