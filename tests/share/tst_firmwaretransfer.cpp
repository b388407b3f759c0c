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
    case Step::Refuse:
        return QStringLiteral("refused");
    case Step::AwaitQuiet:
        return QStringLiteral("wait");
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
    void everyRequestedSliceGoesAfterItsLastRequestAndAtMostThreeTimes_data();
    void everyRequestedSliceGoesAfterItsLastRequestAndAtMostThreeTimes();
    void theCountFrameCarriesTheChunkCountHighByteFirst_data();
    void theCountFrameCarriesTheChunkCountHighByteFirst();
    void aSliceFrameIsReadBack_data();
    void aSliceFrameIsReadBack();
    void aNewTransferForgetsTheOldOne();
};

void tst_FirmwareTransfer::everyRequestedSliceGoesAfterItsLastRequestAndAtMostThreeTimes_data()
{
    // What the window hands on, in order: ready, a request I.S, written, "quiet" (the device has
    // asked for nothing else for the quiet time) or the link re-sending a frame ("resent I.S",
    // "resent count"); and what the transfer does with each but the re-sends ("-" nothing,
    // "wait" start the quiet timer). The device keeps every slice it lacks and answers a slice
    // frame with a request for the next slice it lacks.
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("steps");
    QTest::newRow("requests in order") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written"
                                       << "count 0.0 0.1 0.2 1.0 1.1 1.2 end final";
    QTest::newRow("a re-ask at once in the middle") << "ready 0.0 0.1 0.1 quiet 0.2 1.0 1.1 1.2 2.0 written"
                                                    << "count 0.0 0.1 wait 0.1 0.2 1.0 1.1 1.2 end final";
    QTest::newRow("a re-ask at once at the last slice") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 1.2 quiet 2.0 written"
                                                        << "count 0.0 0.1 0.2 1.0 1.1 1.2 wait 1.2 end final";
    QTest::newRow("re-asked twice") << "ready 0.0 0.1 0.1 quiet 0.1 quiet 0.2" << "count 0.0 0.1 wait 0.1 wait 0.1 0.2";
    // Slice 0.1 did not write, which the device finds once 0.2 has come.
    QTest::newRow("the slice before asked for back after the next one")
        << "ready 0.0 0.1 0.2 0.1 quiet 1.0 1.1 1.2 2.0 written" << "count 0.0 0.1 0.2 wait 0.1 1.0 1.1 1.2 end final";
    // After 0.0 the device asks for 0.2, then 0.1; it answers both slices with a request for 1.0.
    QTest::newRow("two requests out of order in one report") << "ready 0.0 0.2 0.1 1.0 1.0 1.1 1.2 2.0 written"
                                                             << "count 0.0 0.2 0.1 1.0 wait 1.1 1.2 end final";
    QTest::newRow("two requests out of order, 1 ms apart: the second before the answer to the first")
        << "ready 0.0 0.2 0.1 1.0 1.0 1.1 1.2 2.0 written" << "count 0.0 0.2 0.1 1.0 wait 1.1 1.2 end final";
    // Slice 0.1 goes while 1.0 is on its way, and the device answers both with a request for 1.1.
    QTest::newRow("two requests out of order, 4 ms apart: the second after the device moved on")
        << "ready 0.0 0.2 1.0 0.1 1.1 1.1 1.2 2.0 written" << "count 0.0 0.2 1.0 0.1 1.1 wait 1.2 end final";
    // At the end of the stream the device asks for the slice it still lacks.
    QTest::newRow("two requests out of order, 20 ms apart: the second after the end")
        << "ready 0.0 0.2 1.0 1.1 1.2 0.1 2.0 0.1 written" << "count 0.0 0.2 1.0 1.1 1.2 0.1 end refused final";
    QTest::newRow("every request twice in one report")
        << "ready 0.0 0.0 0.1 0.1 0.2 0.2 1.0 1.0 1.1 1.1 1.2 1.2 2.0 2.0 written"
        << "count 0.0 wait 0.1 wait 0.2 wait 1.0 wait 1.1 wait 1.2 wait end refused final";
    QTest::newRow("every request twice, the copy after the next request")
        << "ready 0.0 0.1 0.0 0.2 0.1 1.0 0.2 1.1 1.0 1.2 1.1 2.0 1.2 2.0 written"
        << "count 0.0 0.1 wait 0.2 wait 1.0 wait 1.1 wait 1.2 wait end refused refused final";
    QTest::newRow("every request twice, the copy two requests later")
        << "ready 0.0 0.1 0.2 0.0 1.0 0.1 1.1 0.2 1.2 1.0 2.0 1.1 1.2 2.0 written"
        << "count 0.0 0.1 0.2 wait 1.0 wait 1.1 wait 1.2 wait end refused refused refused final";
    QTest::newRow("every request twice, the copies after the end")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end refused refused refused refused refused refused refused final";
    // The quiet comes when the device's next request is late: the slice goes again, and the
    // device answers it with the request it has sent already.
    QTest::newRow("a copy the device's next request follows late") << "ready 0.0 0.0 quiet 0.1 0.1 0.2"
                                                                   << "count 0.0 wait 0.0 0.1 wait 0.2";
    QTest::newRow("a wait dropped by the next request sends nothing at the quiet")
        << "ready 0.0 0.0 0.1 quiet 0.2" << "count 0.0 wait 0.1 - 0.2";
    QTest::newRow("a slice asked for more often than the cap") << "ready 0.0 0.1 0.1 quiet 0.1 quiet 0.1 quiet"
                                                               << "count 0.0 0.1 wait 0.1 wait 0.1 refused -";
    QTest::newRow("a request past the cap leaves the waiting slice alone")
        << "ready 0.0 0.0 quiet 0.0 quiet 0.1 0.1 0.0 quiet" << "count 0.0 wait 0.0 wait 0.0 0.1 wait refused 0.1";
    // The link sent slice 0.0 again before its answer came, and the device answers both frames.
    QTest::newRow("the link re-sending a slice whose answer was late")
        << "ready 0.0 resent 0.0 0.1 0.1 0.2 1.0" << "count 0.0 0.1 wait 0.2 1.0";
    QTest::newRow("the link's re-sends count toward the cap") << "ready 0.0 resent 0.0 0.0 quiet 0.0 quiet"
                                                              << "count 0.0 wait 0.0 refused -";
    QTest::newRow("a re-send by the link while a slice waits for the quiet")
        << "ready 0.0 0.0 quiet 0.0 resent 0.0 quiet 0.1" << "count 0.0 wait 0.0 wait refused 0.1";
    QTest::newRow("the count answered twice after its re-send") << "ready resent count 0.0 0.0 0.1"
                                                                << "count 0.0 wait 0.1";
    QTest::newRow("a slice asked for ahead of its turn") << "ready 0.1 0.0 0.1 0.2" << "count 0.1 0.0 wait 0.2";
    QTest::newRow("ready repeated") << "ready ready 0.0" << "count - 0.0";
    QTest::newRow("the end asked for twice") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 2.0 written written"
                                             << "count 0.0 0.1 0.2 1.0 1.1 1.2 end refused final -";
    QTest::newRow("the end drops a waiting slice") << "ready 0.0 0.0 2.0 quiet written" << "count 0.0 wait end - final";
    QTest::newRow("an end asked for out of turn") << "ready 0.0 5.0 0.1 written" << "count 0.0 end refused final";
    QTest::newRow("nothing before ready") << "0.0 quiet written ready 0.0" << "- - - count 0.0";
    QTest::newRow("written before the end") << "ready written 0.0" << "count - 0.0";
    QTest::newRow("requests after the final acknowledgement")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written 1.2 2.0"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end final refused refused";
}

void tst_FirmwareTransfer::everyRequestedSliceGoesAfterItsLastRequestAndAtMostThreeTimes()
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
        } else if (word == QLatin1String("quiet")) {
            done << described(transfer.quiet());
        } else {
            const QStringList numbers = word.split(QLatin1Char('.'));
            done << described(transfer.request(numbers[0].toInt(), numbers[1].toInt()));
        }
    }
    QCOMPARE(done.join(QLatin1Char(' ')), steps);
}

void tst_FirmwareTransfer::theCountFrameCarriesTheChunkCountHighByteFirst_data()
{
    QTest::addColumn<int>("chunks");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("a 300-byte image, filled to 4 chunks") << 4 << QByteArray::fromHex("aaa804230200042d");
    QTest::newRow("a high byte") << 0x012C << QByteArray::fromHex("aaa8042302012c56");
    QTest::newRow("the largest count") << FirmwareTransfer::MaxChunkCount - 2
                                       << QByteArray::fromHex("aaa8042302fefe25");
}

void tst_FirmwareTransfer::theCountFrameCarriesTheChunkCountHighByteFirst()
{
    QFETCH(int, chunks);
    QFETCH(QByteArray, frame);
    QCOMPARE(FirmwareTransfer::countFrame(chunks).toHex(), frame.toHex());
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
    QCOMPARE(described(transfer.request(0, 1)), QStringLiteral("wait"));
    transfer.begin(Chunks + 1);
    QCOMPARE(transfer.chunkCount(), Chunks + 1);
    QCOMPARE(transfer.request(0, 0).action, Step::Ignore);
    QCOMPARE(transfer.ready().action, Step::SendCount);
    // Slice 0.1 went in the old transfer only, and nothing waits from it.
    QCOMPARE(described(transfer.request(0, 0)), QStringLiteral("0.0"));
    QCOMPARE(described(transfer.quiet()), QStringLiteral("-"));
    QCOMPARE(described(transfer.request(0, 1)), QStringLiteral("0.1"));
    transfer.abandon();
    QVERIFY(!transfer.isRunning());
    QCOMPARE(transfer.request(0, 2).action, Step::Ignore);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_FirmwareTransfer)
#include "tst_firmwaretransfer.moc"
