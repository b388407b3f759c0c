/*
 * Feeds raw reads to a ReplyFrameReader and checks the key and payload reports it gives, their
 * order, and the lines it logs for broken frames. A frame is 55 A8, a length, the payload and a
 * sum byte. A key is reported when a header and its reply id are seen, a payload only once the
 * frame is complete and its sum is right. The reader keeps incomplete bytes and the last frame
 * between reads, so each test function starts with a fresh one and the order of the reads is part
 * of the test.
 */
#include "devicesimulator.h"
#include "logcapture.h"
#include "testenvironment.h"

#include "share/replyframereader.h"

#include <QRegularExpression>

namespace {

using Reads = QList<QByteArray>;

// The sum covers the length and the payload but not 55 A8: 03 + 41 + 01 + 02 = 47 hex.
const QByteArray Reply41 = QByteArray::fromHex("55a803410102 47");
const QByteArray Reply42 = DeviceSimulator::replyFrame(QByteArray::fromHex("4205"));
// A key is 55 A8 followed by the reply id; the length byte between them is left out.
const QString Key41 = QStringLiteral("key 55a841");
const QString Key42 = QStringLiteral("key 55a842");
const QString Payload41 = QStringLiteral("payload 410102");
const QString Payload42 = QStringLiteral("payload 4205");
const QByteArray Prefix = QByteArrayLiteral("[ share/replyframereader.cpp ]");

// Fills a read up to a 64-byte report with zeros, which the reader has to skip. Longer input is
// not cut.
QByteArray padded(const QByteArray &bytes)
{
    return bytes.leftJustified(64, '\0');
}

QString payloadOf(const QByteArray &frame)
{
    // Drops the three header bytes and the sum byte, so a frame of 7 bytes leaves 3.
    return QStringLiteral("payload ") + QString::fromLatin1(frame.mid(3, frame.size() - 4).toHex());
}

// Both kinds of report, in the order the reader gave them.
QStringList reportsOf(ReplyFrameReader &reader, const Reads &reads)
{
    QStringList reports;
    // Both callbacks append to the same list, which is how the order between keys and payloads is
    // kept. They hold a reference to the local list and are valid only until this function
    // returns; kind is copied because it is a parameter of the outer lambda.
    const auto note = [&reports](const char *kind) {
        return [&reports, kind](const QByteArray &bytes) { reports << QString::fromLatin1(kind) + bytes.toHex(); };
    };
    for (const QByteArray &read : reads)
        reader.feed(read, note("key "), note("payload "));
    return reports;
}

} // namespace

class tst_ReplyFrameReader : public QObject
{
    Q_OBJECT
private slots:
    void readsBecomeKeysAndPayloads_data();
    void readsBecomeKeysAndPayloads();
    void brokenFramesAreLoggedByBranch_data();
    void brokenFramesAreLoggedByBranch();
    void clearForgetsTheWaitingBytesAndTheLastFrame();
};

void tst_ReplyFrameReader::readsBecomeKeysAndPayloads_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QStringList>("reports");

    const QByteArray lastOne = DeviceSimulator::replyFrame(QByteArray::fromHex("4101"));
    const QByteArray holdingIt = DeviceSimulator::replyFrame(QByteArray::fromHex("20") + lastOne + QByteArray::fromHex("00"));
    // 127 payload bytes make a frame of 131, which needs two full reports and three bytes of a
    // third.
    const QByteArray longest = DeviceSimulator::replyFrame(QByteArray(1, 0x42) + QByteArray(126, 0x11));

    QTest::newRow("one good frame in a report") << Reads{padded(Reply41)} << QStringList{Key41, Payload41};
    QTest::newRow("bad sum gives its key only") << Reads{padded(QByteArray::fromHex("55a803410102 48"))} << QStringList{Key41};
    // The second copy is dropped as a repeat, and dropping it also forgets the frame, so the third
    // copy counts as new.
    QTest::newRow("repeat gives its key, third copy its payload")
        << Reads{padded(Reply41), padded(Reply41), padded(Reply41)} << QStringList{Key41, Payload41, Key41, Key41, Payload41};
    QTest::newRow("waiting header gives its key at every read")
        << Reads{QByteArray::fromHex("55a8054101"), QByteArray::fromHex("02030450")}
        << QStringList{Key41, Key41, QStringLiteral("payload 4101020304")};
    QTest::newRow("empty read gives nothing")
        << Reads{QByteArray::fromHex("55a8054101"), QByteArray(), QByteArray::fromHex("02030450")}
        << QStringList{Key41, Key41, QStringLiteral("payload 4101020304")};
    // Three bytes of the header are kept without a report, since the id is still missing. The key
    // then comes once, with the second read.
    QTest::newRow("header without its reply id gives no key yet")
        << Reads{QByteArray::fromHex("000055a803"), Reply41.mid(3)} << QStringList{Key41, Payload41};
    // The key is built before the length is judged, from the byte where the id would be. That is
    // the 55 of the next frame, hence 55a855.
    QTest::newRow("length 0 header gives the key of the bytes after it")
        << Reads{QByteArray::fromHex("55a800") + Reply41} << QStringList{QStringLiteral("key 55a855"), Key41, Payload41};
    // The header claims 16 payload bytes, but another header comes first, so the reader gives the
    // cut frame up and goes on with the next.
    QTest::newRow("cut frame before a later header") << Reads{QByteArray::fromHex("55a8104101") + Reply42}
                                                     << QStringList{Key41, Key42, Payload42};
    QTest::newRow("length 0x80 waits for a later header") << Reads{QByteArray::fromHex("55a88041010203"), Reply42}
                                                          << QStringList{Key41, Key41, Key42, Payload42};
    QTest::newRow("two frames in one read, each key before its payload")
        << Reads{padded(Reply41 + Reply42)} << QStringList{Key41, Payload41, Key42, Payload42};
    // The second read gives key 42, drops the old frame 41 from behind it and then starts over, so
    // key 42 appears twice and key 41 not at all.
    QTest::newRow("repeat after another frame is dropped before that frame is taken")
        << Reads{padded(Reply41), padded(Reply42 + Reply41)} << QStringList{Key41, Payload41, Key42, Key42, Payload42};
    // The repeat search must not touch the copy inside the longer frame, or that frame's length
    // and sum would no longer fit. Only the copy after it is removed, which again gives the longer
    // frame's key twice.
    QTest::newRow("copy inside another frame is data, the one after it a repeat")
        << Reads{padded(lastOne), padded(holdingIt + lastOne)}
        << QStringList{Key41, payloadOf(lastOne), QStringLiteral("key 55a820"), QStringLiteral("key 55a820"), payloadOf(holdingIt)};
    // Unlike three bytes, two are not kept for the next read, so the rest of the frame arrives
    // without a header.
    QTest::newRow("two bytes left are thrown away") << Reads{QByteArray::fromHex("55a8"), Reply41.mid(2)} << QStringList{};
    QTest::newRow("lone 55 at the end is lost") << Reads{Reply41 + QByteArray::fromHex("55"), Reply42.mid(1)}
                                                << QStringList{Key41, Payload41};
    const QByteArray request = DeviceSimulator::replyFrame(QByteArray::fromHex("2303000102"));
    const QString requestKey = QStringLiteral("key 55a823");
    const QString requestPayload = payloadOf(request);
    QTest::newRow("firmware request repeated is delivered every time")
        << Reads{padded(request), padded(request), padded(request)}
        << QStringList{requestKey, requestPayload, requestKey, requestPayload, requestKey, requestPayload};
    QTest::newRow("firmware request twice in one report is delivered twice")
        << Reads{padded(request + request)} << QStringList{requestKey, requestPayload, requestKey, requestPayload};
    // The request between them replaces or clears the remembered frame, so the second frame 41 is
    // not taken for a repeat.
    QTest::newRow("firmware message between two equal frames lets the second through")
        << Reads{padded(Reply41), padded(request), padded(Reply41)}
        << QStringList{Key41, Payload41, requestKey, requestPayload, Key41, Payload41};
    QTest::newRow("frame of 127 payload bytes over three reports")
        << Reads{longest.left(64), longest.mid(64, 64), padded(longest.mid(128))}
        << QStringList{Key42, Key42, Key42, payloadOf(longest)};
}

void tst_ReplyFrameReader::readsBecomeKeysAndPayloads()
{
    QFETCH(Reads, reads);
    QFETCH(QStringList, reports);
    // A new reader for each row, so no remembered frame or waiting byte carries over.
    ReplyFrameReader reader;
    QCOMPARE(reportsOf(reader, reads), reports);
}

void tst_ReplyFrameReader::brokenFramesAreLoggedByBranch_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QStringList>("lines");
    // Each after bytes that are no frame's, so that the logged position is not 0.
    const QByteArray before = QByteArray::fromHex("000000");
    // The sum of 03, 80, FF and 01 is 183 hex, whose low byte 83 does not match the 00 at the end.
    const QByteArray badSum = QByteArray::fromHex("55a80380ff01 00");
    const QByteArray cut = QByteArray::fromHex("55a81041");
    const QByteArray after = QByteArray::fromHex("0102");
    QTest::newRow("bad sum, no header after it")
        << before + badSum + after
        << QStringList{"======================error 1 " + (before + badSum + after).toHex(), "======================error 2 " + after.toHex()};
    // The logged 3 is where the broken frame starts, and 387 is its sum in decimal, not reduced to
    // one byte: 3 + 128 + 255 + 1. The bytes logged start after 55 A8.
    QTest::newRow("bad sum before another header")
        << before + badSum + Reply42
        << QStringList{Prefix + " [ * ] =========== data error 1 ===========",
                       Prefix + " [ * ] 3 387 data error 1: " + (badSum.mid(2) + Reply42).toHex()};
    QTest::newRow("cut frame before another header")
        << before + cut + Reply42
        << QStringList{Prefix + " [ * ] =========== data error 2 ===========",
                       "3 [1]data error 2: " + (before + cut + Reply42).toHex(),
                       "3 [2]data error 2: " + (cut.mid(2) + Reply42).toHex()};
    // The second frame 42 is a repeat, so dropping a repeat has to be silent too.
    QTest::newRow("good frames and thrown-away bytes log nothing")
        << QByteArray::fromHex("0000") + Reply41 + QByteArray::fromHex("00") + Reply42 + Reply42 << QStringList{};
}

void tst_ReplyFrameReader::brokenFramesAreLoggedByBranch()
{
    QFETCH(QByteArray, read);
    QFETCH(QStringList, lines);
    // The capture has to exist before the reader is fed. Its lines are compared unfiltered, so any
    // additional line fails the row.
    LogCapture log;
    ReplyFrameReader reader;
    reportsOf(reader, {read});

    QStringList logged = log.lines();
    // The line numbers are the source's business.
    logged.replaceInStrings(QRegularExpression(QStringLiteral("^(\\[ [^]]+ \\]) \\[ \\d+ \\]")), QStringLiteral("\\1 [ * ]"));
    // Compares the whole list, so the order of the lines counts as well as their text.
    QCOMPARE(logged, lines);
}

void tst_ReplyFrameReader::clearForgetsTheWaitingBytesAndTheLastFrame()
{
    ReplyFrameReader reader;
    // The second read leaves five of seven bytes waiting, enough for a key. The expected list
    // stands in its own parentheses because the macro would otherwise split it at its commas.
    QCOMPARE(reportsOf(reader, {Reply41, Reply41.left(5)}), (QStringList{Key41, Payload41, Key41}));
    reader.clear();
    // The rest of the cut frame alone holds no header; the first frame is new again.
    QCOMPARE(reportsOf(reader, {Reply41.mid(5), Reply41}), (QStringList{Key41, Payload41}));
}

MIROVA_TEST_MAIN(QCoreApplication, tst_ReplyFrameReader)
#include "tst_replyframereader.moc"
