#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <cstring>

using communication::CommunicationThread;

namespace {

const QByteArray ModelCheck = QByteArray::fromHex("aaa804f000fffff2");
const QByteArray ChannelPhase = QByteArray::fromHex("aaa804f001f1ffe5");
const QByteArray MixPhase = QByteArray::fromHex("aaa804f002fffff4");
const QByteArray EqPhase = QByteArray::fromHex("aaa804f003f1a088");
const QByteArray Heartbeat = QByteArray::fromHex("aaa8024002 44");

// Coarse timers of two seconds and more may fire up to 5 % early.
constexpr int HeartbeatMs = 1900;

// When each request left the window and each reply left the link thread, on one clock. It
// outlives the window it watches, whose link thread reports to it.
class Timeline
{
public:
    void watch(LoadedWindow &w)
    {
        m_clock.start();
        QObject::connect(&w.window(), &MainWindow::CommunicationWrite, &m_context,
                         [this](const QByteArray &key, const QByteArray &frame) {
                             QMutexLocker locker(&m_lock);
                             m_requests << Request{key, frame, m_clock.elapsed()};
                         });
        // On the link thread, before the window has seen the reply.
        QObject::connect(
            w.link().link(), &CommunicationThread::ReadyRead, &m_context,
            [this](const QByteArray &payload) {
                QMutexLocker locker(&m_lock);
                m_replies << Reply{payload, m_clock.elapsed()};
            },
            Qt::DirectConnection);
    }

    struct Request
    {
        QByteArray key;
        QByteArray frame;
        qint64 at;
    };
    struct Reply
    {
        QByteArray payload;
        qint64 at;
    };

    QList<Request> requests() const
    {
        QMutexLocker locker(&m_lock);
        return m_requests;
    }
    qint64 requestAt(const QByteArray &frame, int occurrence = 0) const
    {
        int seen = 0;
        for (const Request &request : requests()) {
            if (request.frame == frame && seen++ == occurrence)
                return request.at;
        }
        return -1;
    }
    qint64 replyAt(const QByteArray &payloadStart) const
    {
        QMutexLocker locker(&m_lock);
        for (const Reply &reply : m_replies) {
            if (reply.payload.startsWith(payloadStart))
                return reply.at;
        }
        return -1;
    }

private:
    QElapsedTimer m_clock;
    QObject m_context;
    mutable QMutex m_lock;
    QList<Request> m_requests;
    QList<Reply> m_replies;
};

QString differencesText(const QStringList &differences)
{
    return differences.mid(0, 10).join(QLatin1Char('\n'));
}

} // namespace

class tst_MainWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void theStartLoadsInPhasesWithItsWaitsAndProgress();
    void theStartLoadsTheWholeDeviceIntoTheModel_data();
    void theStartLoadsTheWholeDeviceIntoTheModel();
    void aClickLoadsAfterAFailedStartAndAFailedClick();
    void aChannelPhaseOneBlockShortIsAskedForOnceMore();
    void anEqualiserPhaseNeverCompleteIsAskedFourTimesThenTheLoadEnds();
    void aModelMismatchClosesTheLinkAndSaysSo();
    void aReadErrorInTheEqualiserPhaseEndsTheLoadAndAClickLoadsAgain();
    void aClickWhileConnectedDisconnectsWithoutAMessage();
    void settingCommandsReachTheDeviceAsTheModelHasThem();
};

void tst_MainWindowLoad::theStartLoadsInPhasesWithItsWaitsAndProgress()
{
    Timeline timeline;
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

    const QList<Timeline::Request> requests = timeline.requests();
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
    QTest::newRow("seed 4, packed") << 4u << true << true;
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
    QVERIFY2(differences.isEmpty(), qPrintable(differencesText(differences)));
    QVERIFY(w.dialogs().messages().isEmpty());
}

void tst_MainWindowLoad::aClickLoadsAfterAFailedStartAndAFailedClick()
{
    Timeline timeline;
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
    QVERIFY2(differences.isEmpty(), qPrintable(differencesText(differences)));
}

void tst_MainWindowLoad::aChannelPhaseOneBlockShortIsAskedForOnceMore()
{
    LoadedWindow w;
    w.device().shortenPhase(1, 1);
    int repeatsAtMixPhase = -1;
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (frame == MixPhase)
            repeatsAtMixPhase = w.probe().reRequestCount();
    });

    QVERIFY(w.start());

    QCOMPARE(w.device().loadRequests(1), 2);
    QCOMPARE(w.device().loadRequests(2), 1);
    const QStringList repeats = w.log().linesWith(QStringLiteral("接收 通道 数据不完整，重新获取"));
    QCOMPARE(repeats.size(), 1);
    QVERIFY2(repeats.first().endsWith(QStringLiteral("接收 通道 数据不完整，重新获取 0")), qPrintable(repeats.first()));
    QCOMPARE(repeatsAtMixPhase, 0);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differencesText(differences)));
}

void tst_MainWindowLoad::anEqualiserPhaseNeverCompleteIsAskedFourTimesThenTheLoadEnds()
{
    LoadedWindow w;
    w.device().shortenPhase(3, 1, -1);

    QVERIFY(w.start());

    QCOMPARE(w.device().loadRequests(3), 4);
    const QStringList repeats = w.log().linesWith(QStringLiteral("接收 均衡 数据不完整，重新获取"));
    QCOMPARE(repeats.size(), 3);
    for (int count = 0; count < 3; ++count)
        QVERIFY(repeats.at(count).endsWith(QStringLiteral("重新获取 %1").arg(count)));
    QCOMPARE(w.probe().reRequestCount(), 0);
    QVERIFY(w.dialogs().messages().isEmpty());
    // Only the band that never came keeps what it had.
    for (const QString &difference : w.modelDifferences())
        QVERIFY2(difference.startsWith(QStringLiteral("record 15 band 30 ")), qPrintable(difference));
}

void tst_MainWindowLoad::aModelMismatchClosesTheLinkAndSaysSo()
{
    LoadedWindow w;
    DeviceState state = DeviceState::seeded(1);
    state.modelIndex = 1;
    w.device().serve(state);
    QString textAtCheck;
    QString styleAtCheck;
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (frame == ModelCheck) {
            textAtCheck = w.ui().toolButton_Connect->text();
            styleAtCheck = w.ui().toolButton_Connect->styleSheet();
        }
    });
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
    QTRY_VERIFY(!CommunicationThread::isConnected);
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(w.window().isEnabled());
    QCOMPARE(w.ui().toolButton_Connect->text(), textAtCheck);
    QCOMPARE(w.ui().toolButton_Connect->styleSheet(), styleAtCheck);
    QCOMPARE(std::memcmp(&channelData[3], &before, sizeof before), 0);
}

void tst_MainWindowLoad::aReadErrorInTheEqualiserPhaseEndsTheLoadAndAClickLoadsAgain()
{
    LoadedWindow w;
    w.device().failPhase(3);
    // What a transfer or a recall would have left running when the link breaks.
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (frame != EqPhase)
            return;
        w.window().setEnabled(false);
        w.probe().saveTransferRunning() = true;
        w.probe().loadTransferRunning() = true;
        w.probe().sceneFileBuffer() = "blocks";
        transferBlock = "left to send";
    });

    QVERIFY(!w.start());

    QCOMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().first().text, QStringLiteral("The device is disconnected!"));
    QVERIFY(w.window().isEnabled());
    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(!w.probe().heartbeatTimer()->isActive());
    QVERIFY(!w.probe().saveTransferRunning());
    QVERIFY(!w.probe().loadTransferRunning());
    QVERIFY(w.probe().sceneFileBuffer().isEmpty());
    QVERIFY(transferBlock.isEmpty());
    QCOMPARE(w.probe().reRequestCount(), 0);
    QTRY_VERIFY(!CommunicationThread::isConnected);

    QObject::disconnect(&w.window(), &MainWindow::CommunicationWrite, this, nullptr);
    QVERIFY(w.clickConnect());
    QCOMPARE(w.dialogs().messages().size(), 1);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differencesText(differences)));
}

void tst_MainWindowLoad::aClickWhileConnectedDisconnectsWithoutAMessage()
{
    LoadedWindow w;
    QVERIFY(w.start());
    QSignalSpy codes(w.link().link(), &CommunicationThread::CommunicationCheckout);
    QSignalSpy starts(&w.window(), qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    QElapsedTimer clock;
    clock.start();

    QVERIFY(!w.clickConnect());
    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));
    QVERIFY(!w.probe().heartbeatTimer()->isActive());
    QVERIFY(!w.probe().actionLoadScene()->isEnabled());
    QTRY_VERIFY(!CommunicationThread::isConnected);
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(HidApiDouble::openDevices(), 0);

    // Too soon after the last click: nothing happens.
    w.ui().toolButton_Connect->click();
    QCoreApplication::processEvents();
    QVERIFY(starts.isEmpty());
    QVERIFY(codes.isEmpty());
    QVERIFY(w.dialogs().messages().isEmpty());
    QCOMPARE(w.dialogs().opened("WaitDialog"), 1);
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
    QVERIFY2(differences.isEmpty(), qPrintable(differencesText(differences)));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowLoad)
#include "tst_mainwindow_load.moc"
