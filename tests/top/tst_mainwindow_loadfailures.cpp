#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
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
    void aModelMismatchWhileConnectedShowsTheClosedLinkAndAClickLoadsAgain();
    void aReadErrorInTheEqualiserPhaseEndsTheLoadAndAClickLoadsAgain();
    void aClickWhileConnectedDisconnectsWithoutAMessage();
};

void tst_MainWindowLoadFailures::aChannelPhaseOneBlockShortIsAskedForOnceMore()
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
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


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
    QCOMPARE(w.probe().reRequestCount(), 0);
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
    connect(&w.window(), &MainWindow::CommunicationWrite, this, [&](const QByteArray &, const QByteArray &frame) {
        if (frame == ModelCheck) {
            textAtCheck = w.ui().toolButton_Connect->text();
            styleAtCheck = w.ui().toolButton_Connect->styleSheet();
            // What a transfer, a recall or a repeated phase would have left behind.
            w.window().setEnabled(false);
            w.probe().saveTransferRunning() = true;
            w.probe().loadTransferRunning() = true;
            w.probe().sceneFileBuffer() = "blocks";
            w.probe().reRequestCount() = 4;
            transferBlock = "left to send";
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
    QVERIFY(w.waitForClosedLink());
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(w.window().isEnabled());
    QVERIFY(!w.probe().saveTransferRunning());
    QVERIFY(!w.probe().loadTransferRunning());
    QVERIFY(w.probe().sceneFileBuffer().isEmpty());
    QVERIFY(transferBlock.isEmpty());
    QCOMPARE(w.probe().reRequestCount(), 0);
    QCOMPARE(w.ui().toolButton_Connect->text(), textAtCheck);
    QCOMPARE(w.ui().toolButton_Connect->styleSheet(), styleAtCheck);
    QCOMPARE(std::memcmp(&channelData[3], &before, sizeof before), 0);
}


void tst_MainWindowLoadFailures::aModelMismatchWhileConnectedShowsTheClosedLinkAndAClickLoadsAgain()
{
    LoadedWindow w;
    QVERIFY(w.start());
    QCOMPARE(w.linkShown(), LoadedWindow::ConnectedLink);
    QString linkInTheMessage;
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        linkInTheMessage = w.linkShown();
        tip->done(0);
    });

    w.device().answer({QByteArray::fromHex("7001000000") + "VK320"});

    QTRY_COMPARE(w.dialogs().messages().size(), 1);
    QCOMPARE(w.dialogs().messages().first().text, QStringLiteral("Model mismatch!"));
    QCOMPARE(linkInTheMessage, LoadedWindow::ClosedLink);
    QVERIFY(w.waitForClosedLink());
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);

    QVERIFY(w.clickConnect());
    QCOMPARE(w.linkShown(), LoadedWindow::ConnectedLink);
    QCOMPARE(w.device().loadRequests(0), 2);
    QCOMPARE(w.dialogs().messages().size(), 1);
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}


void tst_MainWindowLoadFailures::aReadErrorInTheEqualiserPhaseEndsTheLoadAndAClickLoadsAgain()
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
    QVERIFY(w.waitForClosedLink());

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
    QSignalSpy codes(w.link().link(), &CommunicationThread::CommunicationCheckout);
    QSignalSpy starts(&w.window(), qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
    QElapsedTimer clock;
    clock.start();

    QVERIFY(!w.clickConnect());
    QCOMPARE(w.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));
    QVERIFY(!w.probe().heartbeatTimer()->isActive());
    QVERIFY(!w.probe().actionLoadScene()->isEnabled());
    QVERIFY(w.waitForClosedLink());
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


MIROVA_TEST_MAIN(QApplication, tst_MainWindowLoadFailures)
#include "tst_mainwindow_loadfailures.moc"
