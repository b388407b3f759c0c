#include "testenvironment.h"

#include "share/firmwaretransfer.h"
#include "share/protocol.h"

namespace {

using Step = FirmwareTransfer::Step;

// Two chunks: slices 0.0 to 1.2, then the end at chunk 2.
constexpr int Chunks = 2;

QString described(const Step &step)
{
    const QString slice = QStringLiteral("%1.%2").arg(step.index).arg(step.slice);
    switch (step.action) {
    case Step::Ignore:
        return QStringLiteral("-");
    case Step::Echo:
        return QStringLiteral("echo");
    case Step::SendCount:
        return QStringLiteral("count");
    case Step::SendSlice:
        return slice;
    case Step::SendEnd:
        return QStringLiteral("end");
    case Step::SendFinal:
        return QStringLiteral("final");
    }
    return QStringLiteral("?");
}

// The frame the link sends again: the count, or slice index.slice.
QByteArray resentFrame(const QString &what)
{
    if (what == QLatin1String("count"))
        return commandFrame(QByteArray::fromHex("23020002"));
    const QStringList numbers = what.split(QLatin1Char('.'));
    QByteArray body = QByteArray::fromHex("2303");
    body.append(char(numbers[0].toInt() / 256)).append(char(numbers[0].toInt())).append(char(numbers[1].toInt()));
    return commandFrame(body + QByteArray(50, '\x5A'));
}

} // namespace

class tst_FirmwareTransfer : public QObject
{
    Q_OBJECT

private slots:
    void eachFrameEarnsOneRequestAndEchoesStartNoSecondStream_data();
    void eachFrameEarnsOneRequestAndEchoesStartNoSecondStream();
    void aNewTransferForgetsTheOldOne();
};

void tst_FirmwareTransfer::eachFrameEarnsOneRequestAndEchoesStartNoSecondStream_data()
{
    // What the device says, in order (ready, a request I.S, written, or the link re-sending a
    // frame: "resent I.S", "resent count"), and what the transfer does with each of the first
    // three ("-" nothing).
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("steps");
    QTest::newRow("in order") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written"
                              << "count 0.0 0.1 0.2 1.0 1.1 1.2 end final";
    QTest::newRow("a request repeated later") << "ready 0.0 0.1 0.2 0.1 1.0 0.2 1.1" << "count 0.0 0.1 0.2 echo 1.0 echo 1.1";
    // A request repeated at once looks the same; the link drops a reply that repeats the last one.
    QTest::newRow("a slice the device could not take") << "ready 0.0 0.0 0.1" << "count 0.0 0.0 0.1";
    QTest::newRow("could not take it twice") << "ready 0.0 0.1 0.1 0.1 0.2" << "count 0.0 0.1 0.1 0.1 0.2";
    // The link sent slice 0.0 again before its answer came: both frames are answered.
    QTest::newRow("an answer held back past the link's re-send")
        << "ready 0.0 resent 0.0 0.1 0.2 0.1 1.0" << "count 0.0 0.1 0.2 echo 1.0";
    QTest::newRow("the link's re-send serves a slice not taken") << "ready 0.0 resent 0.0 0.0 0.1" << "count 0.0 echo 0.1";
    QTest::newRow("the count answered twice after its re-send") << "ready resent count 0.0 0.0 0.1" << "count 0.0 echo 0.1";
    // Owed by no frame, but not sent yet: it goes once.
    QTest::newRow("a slice asked for ahead of its turn") << "ready 0.1 0.0 0.1 0.2" << "count 0.1 0.0 0.1 0.2";
    QTest::newRow("a slice asked for ahead and again") << "ready 0.0 0.2 0.1 0.2 1.0" << "count 0.0 0.2 0.1 0.2 1.0";
    QTest::newRow("ready repeated") << "ready ready 0.0" << "count - 0.0";
    QTest::newRow("the end asked for twice") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 2.0 written written"
                                             << "count 0.0 0.1 0.2 1.0 1.1 1.2 end echo final -";
    QTest::newRow("an end asked for out of turn") << "ready 0.0 5.0 0.1 written" << "count 0.0 end echo final";
    QTest::newRow("nothing before ready") << "0.0 written ready 0.0" << "- - count 0.0";
    QTest::newRow("written before the end") << "ready written 0.0" << "count - 0.0";
    QTest::newRow("requests after the final acknowledgement")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written 1.2 2.0" << "count 0.0 0.1 0.2 1.0 1.1 1.2 end final echo echo";
}

void tst_FirmwareTransfer::eachFrameEarnsOneRequestAndEchoesStartNoSecondStream()
{
    QFETCH(QString, messages);
    QFETCH(QString, steps);
    FirmwareTransfer transfer;
    transfer.begin(Chunks);
    QVERIFY(transfer.isRunning());
    QStringList done;
    const QStringList words = messages.split(QLatin1Char(' '));
    for (int at = 0; at < words.size(); ++at) {
        const QString &word = words[at];
        if (word == QLatin1String("resent")) {
            transfer.frameResent(resentFrame(words[++at]));
        } else if (word == QLatin1String("ready")) {
            done << described(transfer.ready());
        } else if (word == QLatin1String("written")) {
            done << described(transfer.written());
        } else {
            const QStringList numbers = word.split(QLatin1Char('.'));
            done << described(transfer.request(numbers[0].toInt(), numbers[1].toInt()));
        }
    }
    QCOMPARE(done.join(QLatin1Char(' ')), steps);
}

void tst_FirmwareTransfer::aNewTransferForgetsTheOldOne()
{
    FirmwareTransfer transfer;
    QVERIFY(!transfer.isRunning());
    transfer.begin(Chunks);
    transfer.ready();
    transfer.request(0, 0);
    transfer.request(0, 1);
    transfer.begin(Chunks + 1);
    QCOMPARE(transfer.chunkCount(), Chunks + 1);
    QCOMPARE(transfer.request(0, 0).action, Step::Ignore);
    QCOMPARE(transfer.ready().action, Step::SendCount);
    // Slice 0.1 went in the old transfer only.
    QCOMPARE(described(transfer.request(0, 0)), QStringLiteral("0.0"));
    QCOMPARE(described(transfer.request(0, 1)), QStringLiteral("0.1"));
    transfer.abandon();
    QVERIFY(!transfer.isRunning());
    QCOMPARE(transfer.request(0, 2).action, Step::Ignore);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_FirmwareTransfer)
#include "tst_firmwaretransfer.moc"
