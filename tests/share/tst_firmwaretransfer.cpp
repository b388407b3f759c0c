#include "commandframes.h"
#include "testenvironment.h"

#include "share/firmwaretransfer.h"
#include "share/protocol.h"

#include <algorithm>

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
        return QStringLiteral("wait %1").arg(step.delayMs);
    case Step::SendCount:
        return QStringLiteral("count");
    case Step::SendSlice:
        return slice;
    case Step::SendEnd:
        return step.delayMs > 0 ? QStringLiteral("end after %1").arg(step.delayMs) : QStringLiteral("end");
    case Step::SendFinal:
        return QStringLiteral("final");
    case Step::Unfinished:
        return QStringLiteral("unfinished ") + slice;
    }
    return QStringLiteral("?");
}

// The frame the link sends again: the count, the end, or slice index.slice.
QByteArray resentFrame(const QString &what)
{
    if (what == QLatin1String("count"))
        return commandFrame(QByteArray::fromHex("23020002"));
    if (what == QLatin1String("end"))
        return commandFrame(QByteArray::fromHex("230101bb"));
    const QStringList numbers = what.split(QLatin1Char('.'));
    QByteArray body = QByteArray::fromHex("2303");
    body.append(char(numbers[0].toInt() / 256)).append(char(numbers[0].toInt())).append(char(numbers[1].toInt()));
    return commandFrame(body + QByteArray(50, '\x5A'));
}

// Four chunks whose bytes count up, so that every slice differs from every other.
QList<QByteArray> countingChunks()
{
    QList<QByteArray> chunks;
    for (int index = 0; index < 4; ++index) {
        QByteArray chunk;
        for (int at = 0; at < 128; ++at)
            chunk.append(char(index * 128 + at + 1));
        chunks << chunk;
    }
    return chunks;
}

} // namespace

class tst_FirmwareTransfer : public QObject
{
    Q_OBJECT

private slots:
    void everyItemGoesWhenFirstAskedAndAgainOnlyAfterTheQuiet_data();
    void everyItemGoesWhenFirstAskedAndAgainOnlyAfterTheQuiet();
    void theCountFrameCarriesTheChunkCountHighByteFirst_data();
    void theCountFrameCarriesTheChunkCountHighByteFirst();
    void aSliceFrameCarriesItsPartOfTheChunk_data();
    void aSliceFrameCarriesItsPartOfTheChunk();
    void aSliceFrameIsReadBack_data();
    void aSliceFrameIsReadBack();
    void aNewTransferForgetsTheOldOne();
};

void tst_FirmwareTransfer::everyItemGoesWhenFirstAskedAndAgainOnlyAfterTheQuiet_data()
{
    // What the window hands on, in order: ready, a request I.S, written, "quiet" (the quiet
    // timer runs out when the last wait said), the link re-sending a frame ("resent I.S",
    // "resent end", "resent count"), and "+N", N ms passing; the clock stands still otherwise.
    // And what the transfer does with each but the re-sends and the time ("-" nothing, "wait N"
    // start the quiet timer with N ms). The device keeps every slice it lacks and answers a slice
    // frame with a request for the next slice it lacks.
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("steps");
    QTest::newRow("requests in order") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written"
                                       << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 final";
    QTest::newRow("a re-ask at once in the middle") << "ready 0.0 0.1 0.1 quiet 0.2 1.0 1.1 1.2 2.0 written"
                                                    << "count 0.0 0.1 wait 50 0.1 0.2 1.0 1.1 1.2 end after 200 final";
    QTest::newRow("a re-ask at once at the last slice")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 1.2 quiet 2.0 written"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 wait 50 1.2 end after 200 final";
    QTest::newRow("re-asked twice") << "ready 0.0 0.1 0.1 quiet 0.1 quiet 0.2"
                                    << "count 0.0 0.1 wait 50 0.1 wait 50 0.1 0.2";
    // Repeats of a request do not put its quiet off: a device asking for it every 30 ms gets it.
    QTest::newRow("re-asked every 30 ms") << "ready 0.0 0.1 +10 0.1 +30 0.1 quiet"
                                          << "count 0.0 0.1 wait 50 wait 20 0.1";
    // Slice 0.1 did not write, which the device finds once 0.2 has come.
    QTest::newRow("the slice before asked for back after the next one")
        << "ready 0.0 0.1 0.2 0.1 quiet 1.0 1.1 1.2 2.0 written"
        << "count 0.0 0.1 0.2 wait 50 0.1 1.0 1.1 1.2 end after 200 final";
    // After 0.0 the device asks for 0.2, then 0.1; it answers both slices with a request for 1.0.
    QTest::newRow("two requests out of order in one report")
        << "ready 0.0 0.2 0.1 1.0 1.0 1.1 1.2 2.0 written" << "count 0.0 0.2 0.1 1.0 wait 50 1.1 1.2 end after 200 final";
    // Slice 0.1 goes while 1.0 is on its way, and the device answers both with a request for 1.1.
    QTest::newRow("two requests out of order, the second after the device moved on")
        << "ready 0.0 0.2 1.0 0.1 1.1 1.1 1.2 2.0 written" << "count 0.0 0.2 1.0 0.1 1.1 wait 50 1.2 end after 200 final";
    QTest::newRow("two requests out of order, the second before the request past the end")
        << "ready 0.0 0.2 1.0 1.1 1.2 0.1 2.0 0.1 written"
        << "count 0.0 0.2 1.0 1.1 1.2 0.1 end after 200 refused final";
    // The device asks past the end before it asks for the slice it skipped, which it answers by
    // asking past the end again; the end frame went 200 ms after the first such request.
    QTest::newRow("two requests out of order, the second after the request past the end")
        << "ready 0.0 0.2 1.0 1.1 1.2 2.0 +20 0.1 2.0 +185 written"
        << "count 0.0 0.2 1.0 1.1 1.2 end after 200 0.1 wait 230 final";
    QTest::newRow("written while a slice never went changes nothing")
        << "ready 0.0 0.2 1.0 1.1 1.2 2.0 written 0.1 written"
        << "count 0.0 0.2 1.0 1.1 1.2 end after 200 unfinished 0.1 0.1 final";
    QTest::newRow("an end asked for out of turn") << "ready 0.0 5.0 0.1 written"
                                                  << "count 0.0 end after 200 0.1 unfinished 0.2";
    QTest::newRow("a slice number past the last is no part of the image")
        << "ready 0.3 0.0 0.1 0.2 1.0 1.1 2.0 written" << "count 0.3 0.0 0.1 0.2 1.0 1.1 end after 200 unfinished 1.2";
    QTest::newRow("every request twice in one report")
        << "ready 0.0 0.0 0.1 0.1 0.2 0.2 1.0 1.0 1.1 1.1 1.2 1.2 2.0 2.0 written"
        << "count 0.0 wait 50 0.1 wait 50 0.2 wait 50 1.0 wait 50 1.1 wait 50 1.2 wait 50 end after 200 wait 250 final";
    QTest::newRow("every request twice, the copy after the next request")
        << "ready 0.0 0.1 0.0 0.2 0.1 1.0 0.2 1.1 1.0 1.2 1.1 2.0 1.2 2.0 written"
        << "count 0.0 0.1 wait 50 0.2 wait 50 1.0 wait 50 1.1 wait 50 1.2 wait 50 end after 200 refused wait 250 final";
    QTest::newRow("every request twice, the copy two requests later")
        << "ready 0.0 0.1 0.2 0.0 1.0 0.1 1.1 0.2 1.2 1.0 2.0 1.1 1.2 2.0 written"
        << "count 0.0 0.1 0.2 wait 50 1.0 wait 50 1.1 wait 50 1.2 wait 50 end after 200 refused refused wait 250 final";
    QTest::newRow("every request twice, the copies after the end")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 refused refused refused refused refused refused wait 250 final";
    // The quiet comes when the device's next request is late: the slice goes again, and the
    // device answers it with the request it has sent already.
    QTest::newRow("a copy the device's next request follows late") << "ready 0.0 0.0 quiet 0.1 0.1 0.2"
                                                                   << "count 0.0 wait 50 0.0 0.1 wait 50 0.2";
    QTest::newRow("a wait dropped by the next request sends nothing at the quiet")
        << "ready 0.0 0.0 0.1 quiet 0.2" << "count 0.0 wait 50 0.1 - 0.2";
    QTest::newRow("a slice asked for again more often than the bound allows")
        << "ready 0.0 0.1 0.1 quiet 0.1 quiet 0.1 quiet 0.1 quiet"
        << "count 0.0 0.1 wait 50 0.1 wait 50 0.1 wait 50 0.1 refused -";
    QTest::newRow("the bound counts from the last request for something new")
        << "ready 0.0 0.0 quiet 0.0 quiet 0.0 quiet 0.0 0.1 0.0 quiet"
        << "count 0.0 wait 50 0.0 wait 50 0.0 wait 50 0.0 refused 0.1 wait 50 0.0";
    // The link sent slice 0.0 again before its answer came, and the device answers both frames.
    QTest::newRow("the link re-sending a slice whose answer was late")
        << "ready 0.0 resent 0.0 0.1 0.1 0.2 1.0" << "count 0.0 0.1 wait 50 0.2 1.0";
    QTest::newRow("the link's re-sends do not count toward the bound")
        << "ready 0.0 resent 0.0 resent 0.0 0.0 quiet 0.0 quiet 0.0 quiet 0.0"
        << "count 0.0 wait 50 0.0 wait 50 0.0 wait 50 0.0 refused";
    QTest::newRow("a re-send by the link while a slice waits puts it off") << "ready 0.0 0.0 +30 resent 0.0 quiet quiet"
                                                                           << "count 0.0 wait 50 wait 30 0.0";
    QTest::newRow("the count answered twice after its re-send") << "ready resent count 0.0 0.0 0.1"
                                                                << "count 0.0 wait 50 0.1";
    QTest::newRow("a slice asked for ahead of its turn") << "ready 0.1 0.0 0.1 0.2" << "count 0.1 0.0 wait 50 0.2";
    QTest::newRow("ready repeated") << "ready ready 0.0" << "count - 0.0";
    QTest::newRow("the end asked for twice") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 2.0 written written"
                                             << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 wait 250 final -";
    QTest::newRow("a repeat past the end while the end frame waits makes no second one")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 +100 2.0 +105 written quiet"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 wait 150 final -";
    // The device lost the end frame and asks past the end again 300 ms after it went.
    QTest::newRow("the end frame lost") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 +500 2.0 quiet written"
                                        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 wait 50 end final";
    QTest::newRow("a re-send of the end frame by the link puts it off")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 +230 2.0 +20 resent end quiet quiet"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 wait 50 wait 20 end";
    QTest::newRow("the end drops a waiting slice") << "ready 0.0 0.1 0.2 1.0 1.1 1.2 1.2 2.0 quiet written"
                                                   << "count 0.0 0.1 0.2 1.0 1.1 1.2 wait 50 end after 200 - final";
    // Each request for something new comes 900 ms after the frame it answers, 80 ms, 160 ms.
    QTest::newRow("the quiet is twice the time the device takes to ask for something new")
        << "ready +900 0.0 +900 0.1 +400 0.1 quiet" << "count 0.0 0.1 wait 1800 0.1";
    QTest::newRow("that time is smoothed: an eighth of each new one counts") << "ready +80 0.0 +160 0.1 0.1"
                                                                             << "count 0.0 0.1 wait 180";
    QTest::newRow("the quiet of a device that takes long is bounded") << "ready +5000 0.0 0.0"
                                                                      << "count 0.0 wait 3000";
    // A slow device answers the link's re-send of slice 0.0 with a second request for 0.1.
    QTest::newRow("a slow device's stale request waits, its request for the next slice drops it")
        << "ready +900 0.0 +900 0.1 +406 0.1 +494 0.2 quiet" << "count 0.0 0.1 wait 1800 0.2 -";
    QTest::newRow("nothing before ready") << "0.0 quiet written ready 0.0" << "- - - count 0.0";
    QTest::newRow("written before the end") << "ready written 0.0" << "count - 0.0";
    QTest::newRow("requests after the final acknowledgement")
        << "ready 0.0 0.1 0.2 1.0 1.1 1.2 2.0 written 1.2 2.0"
        << "count 0.0 0.1 0.2 1.0 1.1 1.2 end after 200 final refused refused";
}

void tst_FirmwareTransfer::everyItemGoesWhenFirstAskedAndAgainOnlyAfterTheQuiet()
{
    QFETCH(QString, messages);
    QFETCH(QString, steps);
    FirmwareTransfer transfer;
    transfer.begin(Chunks);
    QVERIFY(transfer.isRunning());
    QStringList done;
    qint64 now = 0;
    // When the quiet timer the last wait started runs out.
    qint64 quietAt = 0;
    const auto note = [&](const Step &step) {
        if (step.action == Step::AwaitQuiet)
            quietAt = now + step.delayMs;
        done << described(step);
    };
    const QStringList words = messages.split(QLatin1Char(' '));
    for (int at = 0; at < words.size(); ++at) {
        const QString &word = words[at];
        if (word.startsWith(QLatin1Char('+'))) {
            now += word.mid(1).toInt();
        } else if (word == QLatin1String("resent")) {
            transfer.frameResent(resentFrame(words[++at]), now);
        } else if (word == QLatin1String("ready")) {
            note(transfer.ready(now));
        } else if (word == QLatin1String("written")) {
            note(transfer.written());
        } else if (word == QLatin1String("quiet")) {
            now = std::max(now, quietAt);
            note(transfer.quiet(now));
        } else {
            const QStringList numbers = word.split(QLatin1Char('.'));
            note(transfer.request(numbers[0].toInt(), numbers[1].toInt(), now));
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

void tst_FirmwareTransfer::aSliceFrameCarriesItsPartOfTheChunk_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("slice");
    QTest::addColumn<QByteArray>("expected");
    const QList<QByteArray> chunks = countingChunks();
    const auto frame = [](const char *head, const QByteArray &data = QByteArray()) {
        return CommandFrames::frame(QByteArray::fromHex(head) + data);
    };
    QTest::newRow("slice 0") << 1 << 0 << frame("2303000100", chunks[1].left(50));
    QTest::newRow("slice 1") << 1 << 1 << frame("2303000101", chunks[1].mid(50, 50));
    QTest::newRow("slice 2") << 3 << 2 << frame("2303000302", chunks[3].mid(100));
    QTest::newRow("slice 3") << 0 << 3 << frame("2303000003");
    QTest::newRow("slice 200") << 2 << 200 << frame("23030002c8");
    QTest::newRow("index at the chunk count") << 4 << 0 << frame("2303000400");
    QTest::newRow("index past the chunk count") << 9 << 1 << frame("2303000901");
    QTest::newRow("high index byte") << 0x012C << 2 << frame("2303012c02");
}

void tst_FirmwareTransfer::aSliceFrameCarriesItsPartOfTheChunk()
{
    QFETCH(int, index);
    QFETCH(int, slice);
    QFETCH(QByteArray, expected);

    const QByteArray frame = FirmwareTransfer::sliceFrame(countingChunks(), index, slice);

    QCOMPARE(frame.toHex(), expected.toHex());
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
    transfer.ready(0);
    transfer.request(0, 0, 900);
    transfer.request(0, 1, 1800);
    QCOMPARE(described(transfer.request(0, 1, 1800)), QStringLiteral("wait 1800"));
    transfer.begin(Chunks + 1);
    QCOMPARE(transfer.chunkCount(), Chunks + 1);
    QCOMPARE(transfer.request(0, 0, 1800).action, Step::Ignore);
    QCOMPARE(transfer.ready(1800).action, Step::SendCount);
    // Slice 0.1 went in the old transfer only, nothing waits from it, and the old pace is gone.
    QCOMPARE(described(transfer.request(0, 0, 1800)), QStringLiteral("0.0"));
    QCOMPARE(described(transfer.quiet(3600)), QStringLiteral("-"));
    QCOMPARE(described(transfer.request(0, 1, 1800)), QStringLiteral("0.1"));
    QCOMPARE(described(transfer.request(0, 1, 1800)), QStringLiteral("wait 50"));
    transfer.abandon();
    QVERIFY(!transfer.isRunning());
    QCOMPARE(transfer.request(0, 2, 1800).action, Step::Ignore);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_FirmwareTransfer)
#include "tst_firmwaretransfer.moc"
