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
    void aFrameTheLinkHasNotTakenIsAnsweredByNothing();
    void aSliceFrameIsReadBack_data();
    void aSliceFrameIsReadBack();
    void aNewTransferForgetsTheOldOne();
};

void tst_FirmwareTransfer::eachFrameEarnsOneRequestAndEchoesStartNoSecondStream_data()
{
    // What the device says, in order (ready, a request I.S, written, or the link re-sending a
    // frame: "resent I.S", "resent count"), and what the transfer does with each of the first
    // three ("-" nothing). The link takes each frame before the device's next report; requests
    // joined by "+" come in one report, read before the link takes the frames they bring.
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("steps");
    QTest::newRow("in order") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written"
                              << "count 0.0 0.1 0.2 1.0 1.1 1.2 end final";
    QTest::newRow("a request repeated later") << "ready 0.0 0.1 0.2 0.1 1.0 0.2 1.1" << "count 0.0 0.1 0.2 echo 1.0 echo 1.1";
    // Asked again at once, after the slice went: it goes again.
    QTest::newRow("a slice the device could not take") << "ready 0.0 0.0 0.1" << "count 0.0 0.0 0.1";
    QTest::newRow("could not take it twice") << "ready 0.0 0.1 0.1 0.1 0.2" << "count 0.0 0.1 0.1 0.1 0.2";
    QTest::newRow("could not take the last slice") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 1.2 2.0 written"
                                                   << "count 0.0 0.1 0.2 1.0 1.1 1.2 1.2 end final";
    // Repeated before the slice went: no frame owes it.
    QTest::newRow("every request twice in one report")
        << "ready 0.0+0.0 0.1+0.1 0.2+0.2 1.0+1.0 1.1+1.1 1.2+1.2 2.0+2.0 written"
        << "count 0.0 echo 0.1 echo 0.2 echo 1.0 echo 1.1 echo 1.2 echo end echo final";
    // Slice 0.2 came out of turn and the device asks for 0.1 rather than it; 0.1 has gone since.
    QTest::newRow("two requests out of order in one report")
        << "ready 0.0 0.2+0.1 0.1 0.2 1.0" << "count 0.0 0.2 0.1 echo 0.2 1.0";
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
    int mark = 0;
    const auto carriedOut = [&](const Step &step) {
        if (step.action == Step::SendCount || step.action == Step::SendSlice)
            transfer.queuedAfter(++mark);
        done << described(step);
    };
    const QStringList words = messages.split(QLatin1Char(' '));
    for (int at = 0; at < words.size(); ++at) {
        const QString &word = words[at];
        if (word == QLatin1String("resent")) {
            transfer.frameResent(resentFrame(words[++at]));
        } else if (word == QLatin1String("ready")) {
            carriedOut(transfer.ready());
        } else if (word == QLatin1String("written")) {
            carriedOut(transfer.written());
        } else {
            for (const QString &request : word.split(QLatin1Char('+'))) {
                const QStringList numbers = request.split(QLatin1Char('.'));
                carriedOut(transfer.request(numbers[0].toInt(), numbers[1].toInt()));
            }
        }
        transfer.markReached(mark);
    }
    QCOMPARE(done.join(QLatin1Char(' ')), steps);
}

void tst_FirmwareTransfer::aFrameTheLinkHasNotTakenIsAnsweredByNothing()
{
    FirmwareTransfer transfer;
    transfer.begin(Chunks);
    transfer.ready();
    transfer.queuedAfter(1);
    transfer.markReached(1);
    QCOMPARE(described(transfer.request(0, 0)), QStringLiteral("0.0"));
    transfer.queuedAfter(2);
    // The same request again, read before the link took slice 0.0, and once more after it.
    QCOMPARE(described(transfer.request(0, 0)), QStringLiteral("echo"));
    transfer.markReached(2);
    QCOMPARE(described(transfer.request(0, 0)), QStringLiteral("0.0"));
}

void tst_FirmwareTransfer::aSliceFrameIsReadBack_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("slice");
    QTest::addColumn<int>("size");
    QTest::newRow("slice 0") << 1 << 0 << 59;
    QTest::newRow("slice 2") << 0 << 2 << 37;
    QTest::newRow("slice 3, no data") << 1 << 3 << 9;
    QTest::newRow("past the image, no data") << 0x0102 << 1 << 9;
}

void tst_FirmwareTransfer::aSliceFrameIsReadBack()
{
    QFETCH(int, index);
    QFETCH(int, slice);
    QFETCH(int, size);
    const QList<QByteArray> chunks{QByteArray(128, '\x11'), QByteArray(128, '\x22')};
    const QByteArray frame = FirmwareTransfer::sliceFrame(chunks, index, slice);
    QCOMPARE(frame.size(), size);
    int readIndex = -1;
    int readSlice = -1;
    QVERIFY(FirmwareTransfer::readSliceFrame(frame, readIndex, readSlice));
    QCOMPARE(readIndex, index);
    QCOMPARE(readSlice, slice);
    QVERIFY(!FirmwareTransfer::readSliceFrame(commandFrame(QByteArray::fromHex("23020002")), readIndex, readSlice));
    QVERIFY(!FirmwareTransfer::readSliceFrame(frame.left(6), readIndex, readSlice));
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
