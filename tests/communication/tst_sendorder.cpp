/*
 * Checks the two decisions of the send queue as plain function calls, with no device or thread:
 * next() picks the entry that may go out, and replaced() names the waiting entry that a newer one
 * may overwrite. Small builders make the frames; queueOf() and pendingOf() turn short labels into
 * a queue and a pending request, and described() turns the choice back into text, so a table row
 * reads as a sentence. The tables carry the rules, the test bodies just run them.
 */
#include "commandframes.h"
#include "testenvironment.h"

#include "communication/sendorder.h"

using communication::PendingRequest;
using communication::QueuedEntry;
using namespace communication::SendOrder;
using namespace CommandFrames;

namespace {

using Frames = QList<QByteArray>;

// The value is split into tens and a rest: 300 becomes 30 and 0, 310 becomes 31 and 0. Both fields
// together are one setting.
QByteArray level(int channel, int value)
{
    return channelSetting(channel, {{2, value / 10}, {3, value % 10}});
}

// The state sits in bit 6 and the six bits below it are set: on gives 127 (0x7F), off gives 63
// (0x3F).
QByteArray mute(int channel, int on)
{
    return channelSetting(channel, {{15, on * 64 + 63}});
}

// Uses the same field 15 as mute(), with the two top bits set: code 5 becomes 0xC5. The field
// number alone therefore does not tell the two settings apart.
QByteArray speakerPosition(int channel, int code)
{
    return channelSetting(channel, {{15, code | 0xC0}});
}

// Split by 256, unlike level(): 1000 becomes 3 and 232, 1010 becomes 3 and 242.
QByteArray delay(int channel, int value)
{
    return channelSetting(channel, {{4, value / 256}, {5, value % 256}});
}

// Command 0x42: eleven fields, one of them set.
QByteArray deviceSetting(int index, int value)
{
    // The ten other fields stay at FF. The index runs from 0 to 10: deviceSetting(4, 60) writes 3C
    // to body[5].
    QByteArray body = QByteArray::fromHex("42") + QByteArray(11, char(0xFF));
    body[1 + index] = char(value);
    return frame(body);
}

QByteArray linkMode(int mode)
{
    // The tables below use 0 as link-off and 1 or 2 as a copy; all of them share field 3, yet the
    // copies follow stricter rules.
    return deviceSetting(3, mode);
}

QByteArray outputPreset(int preset)
{
    return deviceSetting(8, preset);
}

// Command 0x10 group 0: the level of one of inputs 1 to 10 into an output.
QByteArray mixLevel(int channel, int input, int value)
{
    // Here the input counts from 0 to 9: input 3 lands in body[6], and 10 would lie behind the
    // last field.
    QByteArray body = QByteArray::fromHex("1000") + QByteArray(1, char(channel)) + QByteArray(10, char(0xFF));
    body[3 + input] = char(value);
    return frame(body);
}

// A queue by labels: F a frame, R a request, H a heartbeat, M a mark.
QList<QueuedEntry> queueOf(const QString &labels)
{
    // Labels are separated by blanks, and their positions are the indexes that the expected texts
    // name. A label other than F, R or H becomes a mark, and an empty text gives an empty queue.
    QList<QueuedEntry> queue;
    for (const QString &label : labels.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (label == QLatin1String("F"))
            queue << QueuedEntry{QueuedEntry::Frame, {}, level(2, 300)};
        else if (label == QLatin1String("R"))
            queue << QueuedEntry{QueuedEntry::Request, QByteArray::fromHex("55a870"), Load::ModelCheck};
        else if (label == QLatin1String("H"))
            queue << QueuedEntry{QueuedEntry::Request, HeartbeatKey, Heartbeat};
        else
            queue << QueuedEntry{QueuedEntry::Mark, {}, {}, 1};
    }
    return queue;
}

PendingRequest pendingOf(const QString &pending)
{
    PendingRequest out;
    // The words are matched from both ends: "heartbeat overdue" sets all three flags, "request"
    // sets just out, and "none" leaves all of them false.
    out.out = pending != QLatin1String("none");
    out.heartbeat = pending.startsWith(QLatin1String("heartbeat"));
    out.overdue = pending.endsWith(QLatin1String("overdue"));
    return out;
}

QString described(const Choice &choice)
{
    switch (choice.action) {
    case Choice::Wait:
        return QStringLiteral("wait");
    case Choice::SendRequest: {
        const QString request = QStringLiteral("request %1").arg(choice.index);
        return choice.givesUpHeartbeat ? request + QStringLiteral(" giving up the heartbeat") : request;
    }
    case Choice::SendFrame:
        return QStringLiteral("frame %1").arg(choice.index);
    case Choice::ReportMark:
        return QStringLiteral("mark %1").arg(choice.index);
    }
    // Reached when an action is none of the four above; the text matches no expected row, so the
    // test fails.
    return QStringLiteral("?");
}

} // namespace

class tst_SendOrder : public QObject
{
    Q_OBJECT

private slots:
    void nextIsTheFirstEntryTheRulesLetGo_data();
    void nextIsTheFirstEntryTheRulesLetGo();
    void queuedFrameIsReplacedOnlyBySameSetting_data();
    void queuedFrameIsReplacedOnlyBySameSetting();
    void aRequestReplacesOnlyTheLastEntry();
};

void tst_SendOrder::nextIsTheFirstEntryTheRulesLetGo_data()
{
    // The queue by labels, the request out ("none", "request", "heartbeat", either "overdue"),
    // whether a write tick lets one frame go, and what goes.
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("next");
    QTest::newRow("nothing queued") << "" << "none" << true << "wait";
    QTest::newRow("a frame on a tick") << "F R" << "none" << true << "frame 0";
    // The request could go at once, since nothing is pending, but it keeps its place behind the
    // frame, and the frame needs a tick.
    QTest::newRow("a request waits for the frame before it") << "F R" << "none" << false << "wait";
    QTest::newRow("a request with nothing out") << "R F" << "none" << false << "request 0";
    QTest::newRow("frames behind a waiting request wait") << "R F" << "request" << true << "wait";
    // Once the pending request is overdue, a frame may overtake the queued one, so lost answers do
    // not stall the settings. Compare the row above, where the answer may still come in time.
    QTest::newRow("frames pass a request waiting for a re-send") << "R F" << "request overdue" << true << "frame 1";
    QTest::newRow("a mark behind a waiting request waits") << "R M F" << "request overdue" << false << "wait";
    // The frame passes the waiting request and the mark as well. Without the tick, as in the row
    // above, nothing is left to send.
    QTest::newRow("a mark behind a waiting request, on a tick") << "R M F" << "request overdue" << true << "frame 2";
    // A mark at the front needs neither a tick nor a free line, because reporting it puts nothing
    // on the wire.
    QTest::newRow("a mark while a request is out") << "M F" << "request" << false << "mark 0";
    QTest::newRow("marks in a row") << "M M R" << "none" << false << "mark 0";
    // With R in place of H this queue has to wait; a queued heartbeat is stepped over even while a
    // request is out in time.
    QTest::newRow("a heartbeat holds back no frame") << "H F" << "request" << true << "frame 1";
    QTest::newRow("a heartbeat holds back no mark") << "H M" << "request" << false << "mark 1";
    QTest::newRow("a request behind a heartbeat waits for the one out") << "H R" << "request" << false << "wait";
    QTest::newRow("a heartbeat with nothing out") << "H" << "none" << false << "request 0";
    QTest::newRow("a heartbeat waits for the frame before it") << "F H" << "none" << false << "wait";
    // A lost request is not given up for a heartbeat; that exception exists for lost heartbeats
    // alone.
    QTest::newRow("a heartbeat waits while a request is out") << "H" << "request overdue" << false << "wait";
    // It waits for the re-send: a device that answers no heartbeat is still given up on.
    QTest::newRow("a heartbeat after one whose answer is lost") << "H" << "heartbeat overdue" << false << "wait";
    // The queued heartbeat is passed over and the request behind it takes the place of the one
    // whose answer is lost, hence index 1 and the remark in the text.
    QTest::newRow("a request passes a heartbeat behind a lost one")
        << "H R" << "heartbeat overdue" << false << "request 1 giving up the heartbeat";
    QTest::newRow("a heartbeat while one is answered in time") << "H" << "heartbeat" << false << "wait";
    QTest::newRow("a request after a heartbeat whose answer is lost")
        << "R" << "heartbeat overdue" << false << "request 0 giving up the heartbeat";
    // Without "overdue" the heartbeat's answer may still come, so the request may not push it
    // aside yet.
    QTest::newRow("a request while a heartbeat is answered in time") << "R" << "heartbeat" << false << "wait";
}

void tst_SendOrder::nextIsTheFirstEntryTheRulesLetGo()
{
    QFETCH(QString, queue);
    QFETCH(QString, pending);
    QFETCH(bool, tick);
    QFETCH(QString, next);
    // The full name is needed because QFETCH has declared a local variable called next, which
    // hides the function.
    QCOMPARE(described(communication::SendOrder::next(queueOf(queue), pendingOf(pending), tick)), next);
}

void tst_SendOrder::queuedFrameIsReplacedOnlyBySameSetting_data()
{
    QTest::addColumn<Frames>("queued");
    QTest::addColumn<QByteArray>("incoming");
    // Where the frame it replaces stands in the queue, or -1.
    QTest::addColumn<int>("replacedAt");
    // A frame that matches none of the settings. It stands in front in many rows because a queue
    // of one entry gives no replacement.
    const QByteArray other = fromHex("9001");
    // Channel 3, band 4, four bytes of FF, and the gain 78 at the end; the rows below vary one of
    // these parts at a time.
    const QByteArray band = fromHex("200304ffffffff78");

    QTest::newRow("dragged fader") << Frames{other, level(2, 300)} << level(2, 310) << 1;
    // The same setting as in the row above, but it is the sole entry and therefore stays. In a
    // longer queue the front entry can be replaced, as the rows that expect 0 show.
    QTest::newRow("only one frame queued") << Frames{level(2, 300)} << level(2, 310) << -1;
    QTest::newRow("level of another channel") << Frames{other, level(2, 300)} << level(3, 300) << -1;
    QTest::newRow("level, then mute of the channel") << Frames{other, level(2, 300)} << mute(2, 1) << -1;
    QTest::newRow("mute, then mute") << Frames{other, mute(2, 1)} << mute(2, 0) << 1;
    // Both frames write field 15 of channel 2, but 0x7F and 0xC5 differ in the top bits, so they
    // count as two settings and both have to be sent.
    QTest::newRow("mute, then speaker position") << Frames{other, mute(2, 1)} << speakerPosition(2, 5) << -1;
    QTest::newRow("speaker position, then mute") << Frames{other, speakerPosition(2, 5)} << mute(2, 0) << -1;
    QTest::newRow("speaker position, then speaker position") << Frames{other, speakerPosition(2, 5)} << speakerPosition(2, 0) << 1;
    QTest::newRow("master mute, then master mute")
        << Frames{other, channelSetting(0xF0, {{15, 0x40}})} << channelSetting(0xF0, {{15, 0x00}}) << 1;
    QTest::newRow("delay, then delay") << Frames{other, delay(1, 1000)} << delay(1, 1010) << 1;
    QTest::newRow("level, then delay") << Frames{other, level(1, 300)} << delay(1, 1000) << -1;
    QTest::newRow("command 0x02 of another channel")
        << Frames{other, fromHex("0201ff0000ffffffffffffffffffffff")} << fromHex("0202ff0000ffffffffffffffffffffff") << -1;
    QTest::newRow("gain of a band, then its gain") << Frames{other, band} << fromHex("200304ffffffff80") << 1;
    QTest::newRow("gain of another band") << Frames{other, band} << fromHex("200305ffffffff78") << -1;
    QTest::newRow("gain of the band of another channel") << Frames{other, band} << fromHex("200404ffffffff78") << -1;
    // The queued frame also carries the band's other values. Replacing it by a frame that holds
    // just the gain would lose them.
    QTest::newRow("whole band, then its gain") << Frames{other, fromHex("20030403e8089878")} << fromHex("200304ffffffff80") << -1;
    // The state is in the third byte and the mode in the fourth, with FF in the place that a frame
    // does not set. The two frames set different bytes, so neither covers the other.
    QTest::newRow("equaliser state, then mode") << Frames{other, fromHex("440300ff")} << fromHex("4403ff01") << -1;
    QTest::newRow("equaliser mode, then mode") << Frames{other, fromHex("4403ff01")} << fromHex("4403ff00") << 1;
    QTest::newRow("noise gate, then work mode") << Frames{other, deviceSetting(4, 60)} << deviceSetting(6, 1) << -1;
    QTest::newRow("noise gate, then noise gate") << Frames{other, deviceSetting(4, 60)} << deviceSetting(4, 61) << 1;
    // The value names the scene, so overwriting 80 with 85 would leave one scene undeleted.
    // Deletes merge only when they are equal, as the next row shows.
    QTest::newRow("deletes of two scenes") << Frames{other, deviceSetting(0, 80)} << deviceSetting(0, 85) << -1;
    QTest::newRow("the same delete twice") << Frames{other, deviceSetting(0, 82)} << deviceSetting(0, 82) << 1;
    // An equal delete is found only as the last entry; with a frame behind it, the new one is
    // queued separately.
    QTest::newRow("the same delete past a frame") << Frames{deviceSetting(0, 82), other} << deviceSetting(0, 82) << -1;
    QTest::newRow("delete, then noise gate") << Frames{other, deviceSetting(0, 82)} << deviceSetting(4, 60) << -1;
    QTest::newRow("mix of an input, then of that input") << Frames{other, mixLevel(2, 3, 100)} << mixLevel(2, 3, 50) << 1;
    QTest::newRow("mix of another output") << Frames{other, mixLevel(2, 3, 100)} << mixLevel(4, 3, 100) << -1;
    QTest::newRow("mix of another input") << Frames{other, mixLevel(2, 3, 100)} << mixLevel(2, 4, 100) << -1;
    QTest::newRow("main source, then mix source") << Frames{other, fromHex("10f104ff")} << fromHex("10f1ff05") << -1;
    QTest::newRow("main source, then main source") << Frames{other, fromHex("10f104ff")} << fromHex("10f105ff") << 1;
    QTest::newRow("sync of a channel, then of it") << Frames{other, fromHex("1602ff01")} << fromHex("1602ff00") << 1;
    QTest::newRow("scene recall of another scene") << Frames{other, fromHex("5a00")} << fromHex("5a01") << -1;
    QTest::newRow("the same scene recall") << Frames{other, fromHex("5a00")} << fromHex("5a00") << 1;
    // From here on the frames are steps of a sequence or carry data of their own. Equal length and
    // command are not enough to merge them, since a later one does not make an earlier one
    // needless.
    QTest::newRow("load phases") << Frames{other, fromHex("f001f1ff")} << fromHex("f002ffff") << -1;
    QTest::newRow("block requests") << Frames{other, fromHex("5101000400 00")} << fromHex("5101000401 01") << -1;
    QTest::newRow("scene blocks") << Frames{other, fromHex("50010004000011")} << fromHex("50010004010122") << -1;
    QTest::newRow("scene names") << Frames{other, fromHex("4500414200")} << fromHex("4500414300") << -1;
    QTest::newRow("factory reset") << Frames{other, fromHex("460000")} << fromHex("460001") << -1;
    QTest::newRow("transfer control") << Frames{other, fromHex("9001")} << fromHex("9002") << -1;
    QTest::newRow("firmware transfer") << Frames{other, fromHex("230001")} << fromHex("230002") << -1;
    QTest::newRow("frames of other lengths") << Frames{other, fromHex("4403ff01")} << fromHex("4403ff0100") << -1;
    // Frames too short to hold a command are compared as a whole: equal ones merge, while the two
    // rows below differ in their last byte and do not.
    QTest::newRow("two-byte frames alike") << Frames{other, QByteArray::fromHex("aaa8")} << QByteArray::fromHex("aaa8") << 1;
    QTest::newRow("one-byte frames") << Frames{other, QByteArray::fromHex("aa")} << QByteArray::fromHex("ab") << -1;
    QTest::newRow("three-byte frames") << Frames{other, QByteArray::fromHex("aaa801")} << QByteArray::fromHex("aaa802") << -1;
    // The search runs backwards past settings of other channels, so two faders moved in turn still
    // keep one waiting frame each.
    QTest::newRow("alternating faders") << Frames{other, level(2, 300), level(3, 200)} << level(2, 310) << 1;
    QTest::newRow("alternating level and mute")
        << Frames{other, mute(2, 1), level(2, 300), level(3, 200)} << mute(2, 0) << 1;
    QTest::newRow("alternating band gains") << Frames{band, fromHex("200305ffffffff78")} << fromHex("200304ffffffff80") << 0;
    // Indexes 0 and 1 both match; the one nearer to the end is taken, so the newest value does not
    // move ahead of an older one.
    QTest::newRow("the nearest of two alike") << Frames{level(2, 300), level(2, 310), level(3, 200)} << level(2, 320) << 1;
    // Equal frames at the end of the queue merge, but a recall is not searched for past another
    // frame, unlike a level.
    QTest::newRow("the same scene recall past a frame") << Frames{other, fromHex("5a00"), level(3, 200)} << fromHex("5a00") << -1;
    QTest::newRow("the same firmware slice past a frame")
        << Frames{other, fromHex("230001"), fromHex("230002")} << fromHex("230001") << -1;
    // Linking copies the pairs, a preset resets the outputs, a reset flattens the bands: what the
    // device did in between would be lost with them.
    QTest::newRow("copy, band, link-off") << Frames{linkMode(1), band} << linkMode(0) << -1;
    QTest::newRow("copy, link-off") << Frames{other, linkMode(2)} << linkMode(0) << -1;
    QTest::newRow("link-off, copy") << Frames{other, linkMode(0)} << linkMode(1) << -1;
    // A link-off may be replaced past a band, so it behaves like a setting here, although a copy
    // in the same field does not.
    QTest::newRow("link-off, then link-off") << Frames{other, linkMode(0), band} << linkMode(0) << 1;
    QTest::newRow("the same copy twice") << Frames{other, linkMode(1)} << linkMode(1) << 1;
    QTest::newRow("the same copy past a frame") << Frames{linkMode(1), other} << linkMode(1) << -1;
    QTest::newRow("preset default, level, preset clear") << Frames{outputPreset(1), level(2, 300)} << outputPreset(2) << -1;
    QTest::newRow("preset default, then clear") << Frames{other, outputPreset(1)} << outputPreset(2) << -1;
    QTest::newRow("equaliser reset, band, bypass") << Frames{fromHex("440300ff"), band} << fromHex("440302ff") << -1;
    QTest::newRow("equaliser reset, then bypass") << Frames{other, fromHex("440300ff")} << fromHex("440302ff") << -1;
    // The mode is an ordinary setting and is found past the band at index 0, whereas the reset and
    // the bypass of the same command are not.
    QTest::newRow("equaliser mode past a band") << Frames{fromHex("4403ff01"), band} << fromHex("4403ff00") << 0;
    // No setting passes an action: the device acts on the value it holds when the action comes.
    QTest::newRow("a level, a copy, the level again") << Frames{level(0, 150), linkMode(1)} << level(0, 480) << -1;
    // The link-off could be passed, but the copy before it ends the search, so the level at index
    // 1 is not reached.
    QTest::newRow("a level, a copy, a link-off, the level again")
        << Frames{other, level(0, 150), linkMode(1), linkMode(0)} << level(0, 480) << -1;
    // Replacing the first link-off would leave the copy as the last word on field 3 and the link
    // would stay on.
    QTest::newRow("a link-off, a copy, a link-off") << Frames{linkMode(0), linkMode(1), level(0, 150)} << linkMode(0) << -1;
    QTest::newRow("a band gain, an equaliser reset, the gain again")
        << Frames{band, fromHex("440300ff")} << fromHex("200304ffffffff80") << -1;
    QTest::newRow("a band gain, a bypass, the gain again")
        << Frames{band, fromHex("440302ff"), level(3, 200)} << fromHex("200304ffffffff80") << -1;
    QTest::newRow("a level, a preset, the level again") << Frames{level(2, 300), outputPreset(1)} << level(2, 310) << -1;
    QTest::newRow("a level, a scene delete, the level again")
        << Frames{level(2, 300), deviceSetting(0, 82), level(3, 200)} << level(2, 310) << -1;
    QTest::newRow("a level, a recall, the level again") << Frames{level(2, 300), fromHex("5a00")} << level(2, 310) << -1;
    // An action blocks only what lies before it. The level at index 1 came after the copy, so the
    // search finds it before reaching index 0.
    QTest::newRow("a level past the settings after an action")
        << Frames{linkMode(1), level(2, 300), level(3, 200)} << level(2, 310) << 1;
}

void tst_SendOrder::queuedFrameIsReplacedOnlyBySameSetting()
{
    QFETCH(Frames, queued);
    QFETCH(QByteArray, incoming);
    QFETCH(int, replacedAt);
    QList<QueuedEntry> queue;
    for (const QByteArray &frame : queued)
        queue << QueuedEntry{QueuedEntry::Frame, {}, frame};

    // The incoming frame is not in the queue yet, and its key stays empty because a plain frame
    // waits for no answer.
    QCOMPARE(replaced(queue, QueuedEntry{QueuedEntry::Frame, {}, incoming}), replacedAt);
}

void tst_SendOrder::aRequestReplacesOnlyTheLastEntry()
{
    // The three requests share one key, so the results below depend on the frames and their
    // places, not on the key.
    const QByteArray key = QByteArray::fromHex("55a801");
    const QList<QueuedEntry> queue{{QueuedEntry::Request, key, level(2, 300)},
                                   {QueuedEntry::Request, key, level(2, 310)},
                                   {QueuedEntry::Request, key, level(3, 200)}};
    // The last entry sets the level of channel 3 too, so index 2 is replaced. The next call
    // matches index 1, which a plain frame could replace past the entry behind it, but a request
    // may not.
    QCOMPARE(replaced(queue, {QueuedEntry::Request, key, level(3, 210)}), 2);
    QCOMPARE(replaced(queue, {QueuedEntry::Request, key, level(2, 320)}), -1);
    // Nor past a frame or a mark.
    QCOMPARE(replaced(queue + queueOf(QStringLiteral("M")), {QueuedEntry::Request, key, level(3, 210)}), -1);
    QCOMPARE(replaced(queue + queueOf(QStringLiteral("F")), {QueuedEntry::Request, key, level(3, 210)}), -1);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_SendOrder)
#include "tst_sendorder.moc"
