#include "mainwindowprobe.h"
#include "testenvironment.h"

#include "share/alldata.h"

#include <QApplication>
#include <functional>
#include <memory>

// Calls one meta-object form of SenderData by name.
using Invocation = std::function<bool(MainWindow &)>;
Q_DECLARE_METATYPE(Invocation)

class tst_MainWindowRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void senderDataSendsByReplyIdAndCountsLoadReplies_data();
    void senderDataSendsByReplyIdAndCountsLoadReplies();
    void shorterSenderDataFormsFillInTheDefaults_data();
    void shorterSenderDataFormsFillInTheDefaults();

private:
    // Every case sets the state it needs: one window serves them all.
    std::unique_ptr<ProbedWindow> shared;
};

void tst_MainWindowRequests::initTestCase()
{
    shared = std::make_unique<ProbedWindow>();
}

void tst_MainWindowRequests::cleanupTestCase()
{
    shared.reset();
}

void tst_MainWindowRequests::senderDataSendsByReplyIdAndCountsLoadReplies_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("replyId");
    QTest::addColumn<QVector<int>>("command"); // command, sub-command, channel, value, extra
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QVector<int>>("expected"); // channel, mix and equaliser replies expected after
    const QVector<int> untouched{5, 6, 7};
    const QVector<int> master{0x01, 0, 16, 600, 255};
    const QVector<int> load{0xF0, -1, -1, 1, 255};
    QTest::newRow("no reply") << 0 << 255 << master << true << untouched;
    QTest::newRow("heartbeat awaits its reply") << 0 << 0x41 << QVector<int>{0x40, -1, -1, 255, 255} << true << untouched;
    QTest::newRow("channel load") << 1 << 0xF0 << load << true << QVector<int>{17, 6, 7};
    QTest::newRow("mix load") << 2 << 0xF0 << QVector<int>{0xF0, -1, -1, 2, 255} << true << QVector<int>{5, 33, 7};
    QTest::newRow("equaliser load") << 3 << 0x20 << QVector<int>{0xF0, -1, -1, 3, 255} << true << QVector<int>{5, 6, 496};
    QTest::newRow("other data type") << 4 << 0xF0 << load << true << untouched;
    QTest::newRow("load without reply id") << 1 << 255 << load << true << QVector<int>{17, 6, 7};
    QTest::newRow("disabled") << 0 << 255 << master << false << untouched;
    QTest::newRow("disabled load") << 1 << 0xF0 << load << false << untouched;
    QTest::newRow("disabled request") << 3 << 0x20 << load << false << untouched;
}

void tst_MainWindowRequests::senderDataSendsByReplyIdAndCountsLoadReplies()
{
    QFETCH(int, dataType);
    QFETCH(int, replyId);
    QFETCH(QVector<int>, command);
    QFETCH(bool, enabled);
    QFETCH(QVector<int>, expected);
    shared->probe.sendEnabled() = enabled;
    shared->probe.expectedChannelReplies() = 5;
    shared->probe.expectedMixReplies() = 6;
    shared->probe.expectedEqReplies() = 7;
    QSignalSpy io(&shared->window, &MainWindow::CommunicationWriteIO);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);

    shared->window.SenderData(dataType, replyId, command[0], command[1], command[2], command[3], command[4], 255);

    const QByteArray frame = AllData::buildFrame(command[0], command[1], command[2], command[3], command[4], 255);
    QCOMPARE(io.count(), enabled && replyId == 255 ? 1 : 0);
    QCOMPARE(requests.count(), enabled && replyId != 255 ? 1 : 0);
    if (!io.isEmpty())
        QCOMPARE(io.at(0).at(0).toByteArray(), frame);
    if (!requests.isEmpty()) {
        QCOMPARE(requests.at(0).at(0).toByteArray(), AllData::replyKey(replyId));
        QCOMPARE(requests.at(0).at(1).toByteArray(), frame);
    }
    QCOMPARE((QVector<int>{shared->probe.expectedChannelReplies(), shared->probe.expectedMixReplies(), shared->probe.expectedEqReplies()}),
             expected);
}

void tst_MainWindowRequests::shorterSenderDataFormsFillInTheDefaults_data()
{
    QTest::addColumn<Invocation>("shorter");
    QTest::addColumn<QVector<int>>("full");
    const auto call = [](QGenericArgument a, QGenericArgument b, QGenericArgument c, QGenericArgument d = {},
                         QGenericArgument e = {}, QGenericArgument f = {}, QGenericArgument g = {}) {
        return [=](MainWindow &window) { return QMetaObject::invokeMethod(&window, "SenderData", a, b, c, d, e, f, g); };
    };
    // The arguments live as long as the rows: the invocations only point at them.
    static const int dataType = 0, replyId = 65, command = 64, heartbeatReply = 0x41, settings = 0x42, sub = 31,
                     channel = 3, value = 81, extra = 7;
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

void tst_MainWindowRequests::shorterSenderDataFormsFillInTheDefaults()
{
    QFETCH(Invocation, shorter);
    QFETCH(QVector<int>, full);
    shared->probe.sendEnabled() = true;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);

    QVERIFY(shorter(shared->window));
    shared->window.SenderData(full[0], full[1], full[2], full[3], full[4], full[5], full[6], full[7]);

    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(0), requests.at(1));
    QCOMPARE(requests.at(0).at(0).toByteArray(), AllData::replyKey(full[1]));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowRequests)
#include "tst_mainwindow_requests.moc"
