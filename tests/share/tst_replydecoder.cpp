/*
 * Feeds reply payloads to ReplyDecoder::decode and checks three results: the returned
 * DecodedReply, the global model and the error lines in the log. A data row gives the payload, the
 * expected outcome and a function that edits a snapshot taken before decoding; the model
 * afterwards has to match the edited snapshot, so a stray write fails like a missing one. init()
 * sets the globals to known values before each row, so rows do not depend on their order. The
 * second test covers scene events, whose settings decode() leaves alone until storeSettings() gets
 * the same bytes. In many payload fields FF means that the reply carries no value.
 */
#include "logcapture.h"
#include "modelsnapshot.h"
#include "testenvironment.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/replydecoder.h"

#include <QTextCodec>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// Picks the decoder's lines out of the log and is then cut off them, so it has to match the logged
// text exactly.
constexpr char DecoderError[] = "MainWindow::CommunicationData Error:";

// Spaces in the text only group the bytes: fromHex skips characters that are no hex digits.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Fills payload bytes that are to carry no value; ff(13) covers bytes 2 to 14 of a channel block
// and leaves byte 15 to the caller.
QByteArray ff(int count)
{
    return QByteArray(count, char(0xFF));
}

// A channel block: id, channel, the given bytes from byte 2 on, FF up to its sixteen bytes.
QByteArray channelBlock(int id, int channel, const QByteArray &from2 = QByteArray())
{
    // leftJustified pads but does not cut, so from2 may hold at most fourteen bytes if the block
    // is to keep its exact length.
    return (QByteArray(1, char(id)) + char(channel) + from2).leftJustified(ReplyLength::ChannelBlock, char(0xFF));
}

// Takes off the last byte for the "one short" rows, which pin the smallest length a layout
// accepts. The payload must not be empty.
QByteArray shortOf(const QByteArray &payload)
{
    return payload.left(payload.size() - 1);
}

// Expected result of a reply that is counted and may ask for something to be shown. shown is a set
// of flags, and channel stays -1 unless the reply names a channel to show.
DecodedReply outcome(DecodedReply::Counted counted, unsigned shown = DecodedReply::NothingShown, int channel = -1)
{
    DecodedReply decoded;
    decoded.counted = counted;
    decoded.shown = shown;
    decoded.channel = channel;
    return decoded;
}

// Expected result of a reply that calls for a further step; value and extra carry its numbers,
// such as kind 0 and percentage 50 for store progress.
DecodedReply followUp(DecodedReply::FollowUp followUp, int value = 0, int extra = 0)
{
    return DecodedReply::withFollowUp(followUp, value, extra);
}

// What decode() returns for a reply that is neither counted nor shown and has no follow-up.
// Rejected replies give it, but so do accepted ones such as the heartbeat, so a row needs the log
// column to tell them apart.
const DecodedReply Nothing;

using Change = std::function<void(ModelSnapshot &)>;
// Leaves the snapshot as taken, so the row demands that decoding writes nothing the snapshot would
// show as different.
const Change NoChange = [](ModelSnapshot &) {};

} // namespace

// The test library keeps table columns as QVariant, so addColumn and QFETCH need both types
// registered. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DecodedReply)
Q_DECLARE_METATYPE(Change)

namespace QTest {
// Lets a failed QCOMPARE print both outcomes as text. The test library frees the result with
// delete[], hence the qstrdup copy. The specialisation has to come before the first QCOMPARE of
// this type.
template <>
char *toString(const DecodedReply &decoded)
{
    return qstrdup(qPrintable(decoded.toString()));
}
} // namespace QTest

class tst_ReplyDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void eachReplyLayoutWritesWhatItSays_data();
    void eachReplyLayoutWritesWhatItSays();
    void aSceneEventLeavesTheSettingsForLater_data();
    void aSceneEventLeavesTheSettingsForLater();

private:
    // Made once the test runs: the test library installs its own message handler before that.
    std::unique_ptr<LogCapture> m_log;
};

// Runs once before the first init(), which already uses m_log.
void tst_ReplyDecoder::initTestCase()
{
    m_log = std::make_unique<LogCapture>();
}

// Records with their defaults and positions, settings off their load values: any write shows.
void tst_ReplyDecoder::init()
{
    // The order matters: the defaults go into the records after the reset, and the position after
    // the defaults, so that a default cannot replace it.
    AllData::resetModel();
    for (int ch = 0; ch < ChannelRecordCount; ++ch) {
        AllData::setRecordDefaults(channelData[ch]);
        // Gives each record its own position, none of them 0. Switching all positions off
        // therefore shows in every record, and position 3 for channel 3 shows because it starts at
        // 4.
        channelData[ch].position = uint8_t(ch + 1);
    }
    // The model check rows depend on this value: the reply starting 70 02 is expected to match and
    // the one starting 70 01 is not.
    modelIndex = 2;
    channelCount = 16;
    linkMode = gateValue = dynamicBass = workMode = mainSrcDec = bridgeMode = 1;
    for (QString &name : sceneNames)
        name = QStringLiteral("old");
    // A non-empty text tells a field that was cleared from one that was left alone: a heartbeat
    // without a version has to empty deviceVersion, one that is too short has to leave "old".
    deviceVersion = deviceModelText = QStringLiteral("old");
    // Comes last, so that lines logged while the model was being reset are not counted against the
    // row.
    m_log->clear();
}

// Ends the capture while the test library is still running instead of leaving it to the destructor
// of the test object.
void tst_ReplyDecoder::cleanupTestCase()
{
    m_log.reset();
}

void tst_ReplyDecoder::eachReplyLayoutWritesWhatItSays_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<DecodedReply>("expected"); // of each reply
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("logged"); // what follows the error text; empty: no error line

    // Adds a row with one reply. Without the last argument the row demands that no decoder error
    // is logged.
    const auto row = [](const char *name, const QByteArray &reply, const DecodedReply &expected, const Change &change,
                        const QString &logged = QString()) {
        QTest::newRow(name) << QList<QByteArray>{reply} << expected << change << logged;
    };
    // Decodes the same reply twice against a change applied once, so the second pass has to return
    // the same outcome and must not alter the model further.
    const auto repeated = [](const char *name, const QByteArray &reply, const DecodedReply &expected,
                             const Change &change) {
        QTest::newRow(name) << QList<QByteArray>{reply, reply} << expected << change << QString();
    };
    // Builds the text logged for a payload of insufficient length: its bytes in hex, separated by
    // spaces and in quotes, for example "41 00 00". For an empty payload it is a pair of quotes,
    // which is not an empty string, so an error line is still required.
    const auto tooShort = [](const QByteArray &payload) {
        return QStringLiteral("\"%1\"").arg(QString::fromLatin1(payload.toHex(' ')));
    };

    // The version starts at byte 4 and ends at the first zero byte, so "junk" must not appear in
    // it. The zero is added as a QByteArray because appending a C string would stop at its
    // terminator.
    const QByteArray heartbeat = hex("41000000") + "V2.0.1" + QByteArray(1, '\0') + "junk";
    row("heartbeat", heartbeat, Nothing, [](ModelSnapshot &m) { m.deviceVersion = QStringLiteral("V2.0.1"); });
    row("heartbeat without version", hex("41000000"), Nothing, [](ModelSnapshot &m) { m.deviceVersion.clear(); });
    row("heartbeat one short", hex("410000"), Nothing, NoChange, tooShort(hex("410000")));
    row("empty payload", QByteArray(), Nothing, NoChange, tooShort(QByteArray()));

    // Fills each field once. Level 0C 05 joins the decimal digits 12 and 5 to 125; words have
    // their high byte first, so 07D0 is 2000. In the last byte, 43, the top two bits give mute 1
    // and the low six give position 3.
    const QByteArray level = channelBlock(Reply::ChannelBlock, 3, hex("0c05 0102 07d0 0302 4e20 0504 01 43"));
    const Change levelChange = [](ModelSnapshot &m) {
        ChannelRecord &r = m.records[3];
        r.level = 125;
        r.delay = 0x0102;
        r.curve.hpFreq = 2000;
        r.curve.hpSlope = 3;
        r.curve.hpType = 2;
        r.curve.lpFreq = 20000;
        r.curve.lpSlope = 5;
        r.curve.lpType = 4;
        r.phase = 1;
        r.mute = 1;
        r.position = 3;
    };
    row("channel block", level, outcome(DecodedReply::ChannelBlock, DecodedReply::Mute, 3), levelChange);
    repeated("channel block repeated", level, outcome(DecodedReply::ChannelBlock, DecodedReply::Mute, 3), levelChange);
    row("channel block one short", shortOf(level), Nothing, NoChange, tooShort(shortOf(level)));
    row("channel block for channel 17", channelBlock(Reply::ChannelBlock, 17, hex("0c05")), Nothing, NoChange,
        QStringLiteral("17"));
    row("channel block for channel F1", channelBlock(Reply::ChannelReport, 0xF1, hex("0c05")), Nothing, NoChange,
        QStringLiteral("241"));
    // With byte 15 at FF neither mute nor position is written, and the outcome names no channel to
    // show.
    row("channel block without a mute byte", channelBlock(Reply::ChannelBlock, 3, hex("0c05")),
        outcome(DecodedReply::ChannelBlock), [](ModelSnapshot &m) { m.records[3].level = 125; });
    // Shows that the level is joined digits and not 10 times the first byte plus the second: 01 17
    // is 1 followed by 23, so 123, where the sum would give 33.
    row("level of a two-digit last byte", channelBlock(Reply::ChannelBlock, 3, hex("0117")),
        outcome(DecodedReply::ChannelBlock), [](ModelSnapshot &m) { m.records[3].level = 123; });
    // 0C FF leaves the level alone because its second byte has no value, while 03 FF is a valid
    // delay of 1023. FF 02 is no high-pass frequency, since its high byte is FF.
    row("a level needs both bytes, a pair its high byte",
        channelBlock(Reply::ChannelBlock, 5, hex("0cff 03ff ff02 ff ff ffff")), outcome(DecodedReply::ChannelBlock),
        [](ModelSnapshot &m) { m.records[5].delay = 0x03FF; });
    // BF splits into mute bits 2 and position 63. Neither is stored, yet the byte is not FF, so
    // the mute display of channel 4 is still asked for.
    row("mute bits 2 and position 63 change nothing", channelBlock(Reply::ChannelBlock, 4, ff(13) + char(0xBF)),
        outcome(DecodedReply::ChannelBlock, DecodedReply::Mute, 4), NoChange);
    row("channel FF is record 0", channelBlock(Reply::ChannelBlock, 0xFF, hex("0305")),
        outcome(DecodedReply::ChannelBlock), [](ModelSnapshot &m) { m.records[0].level = 35; });
    // For the master the first level byte is the whole level: 0C 00 gives 12, not 120. Only this
    // combination of report id and AllChannels also asks for the master level to be shown; the
    // next two rows change one half each.
    row("master report moves the fader", channelBlock(Reply::ChannelReport, Protocol::AllChannels, hex("0c00")),
        outcome(DecodedReply::ChannelBlock, DecodedReply::MasterLevel),
        [](ModelSnapshot &m) { m.records[MasterChannel].level = 12; });
    row("master block leaves the fader", channelBlock(Reply::ChannelBlock, Protocol::AllChannels, hex("0c00")),
        outcome(DecodedReply::ChannelBlock), [](ModelSnapshot &m) { m.records[MasterChannel].level = 12; });
    row("master as channel 16, one digit", channelBlock(Reply::ChannelReport, MasterChannel, hex("2dff")),
        outcome(DecodedReply::ChannelBlock), [](ModelSnapshot &m) { m.records[MasterChannel].level = 45; });
    row("master mute", channelBlock(Reply::ChannelBlock, Protocol::AllChannels, ff(13) + char(0x45)),
        outcome(DecodedReply::ChannelBlock, DecodedReply::Mute, MasterChannel), [](ModelSnapshot &m) {
            m.records[MasterChannel].mute = 1;
            m.records[MasterChannel].position = 5;
        });

    // Byte 3 + n belongs to input n. The FF for input 1 is skipped, which is why 1 is missing from
    // the list of changed inputs.
    const QByteArray firstGroup = hex("1000 02 01ff030405060708090a");
    const Change firstGroupChange = [](ModelSnapshot &m) {
        for (int input : {0, 2, 3, 4, 5, 6, 7, 8, 9})
            m.records[2].mix[input] = quint8(input + 1);
    };
    row("first mixer group", firstGroup, outcome(DecodedReply::MixBlock), firstGroupChange);
    repeated("first mixer group repeated", firstGroup, outcome(DecodedReply::MixBlock), firstGroupChange);
    row("first mixer group one short", shortOf(firstGroup), Nothing, NoChange, tooShort(shortOf(firstGroup)));
    row("first mixer group for channel 17", hex("1000 11 01020304050607080910"), Nothing, NoChange,
        QStringLiteral("17"));
    // Channel byte F0 spreads one set of ten values over records 0 to 15; the master's record
    // stays as it is. Inputs 1 and 9 are FF here and keep their values in all sixteen.
    row("first mixer group for every shown channel", hex("1000 f0 01ff03040506070809ff"),
        outcome(DecodedReply::MixBlock), [](ModelSnapshot &m) {
            for (int ch = 0; ch < 16; ++ch) {
                for (int input : {0, 2, 3, 4, 5, 6, 7, 8})
                    m.records[ch].mix[input] = quint8(input + 1);
            }
        });
    // The six values do not start at input 10: the first four go to inputs 12 to 15 and the last
    // two to 10 and 11. So 10 lands on input 12 and 60 on input 11.
    const QByteArray otherGroup = hex("1101 02 102030405060");
    row("second mixer group in its input order", otherGroup, outcome(DecodedReply::MixBlock), [](ModelSnapshot &m) {
        const int inputs[6] = {12, 13, 14, 15, 10, 11};
        for (int i = 0; i < 6; ++i)
            m.records[2].mix[inputs[i]] = quint8(0x10 * (i + 1));
    });
    row("second mixer group one short", shortOf(otherGroup), Nothing, NoChange, tooShort(shortOf(otherGroup)));
    row("second mixer group for channel 17", hex("1101 11 010203040506"), Nothing, NoChange, QStringLiteral("17"));
    // Here F0 is followed by a separate set of six bytes for each of sixteen channels, 3 + 16 * 6
    // = 99 bytes in all. Each set repeats its channel number, so a shift between channels would
    // show.
    QByteArray perChannel = hex("1001f0");
    for (int ch = 0; ch < 16; ++ch)
        perChannel += QByteArray(6, char(ch));
    row("second mixer group per shown channel", perChannel, outcome(DecodedReply::MixBlock), [](ModelSnapshot &m) {
        for (int ch = 0; ch < 16; ++ch) {
            for (int input = 10; input < 16; ++input)
                m.records[ch].mix[input] = quint8(ch);
        }
    });
    // One missing byte rejects the whole reply: the fifteen complete sets before it are not
    // written either.
    row("second mixer group per shown channel one short", shortOf(perChannel), Nothing, NoChange,
        tooShort(shortOf(perChannel)));
    // Channel FF is no error in a mixer reply, unlike channel 17: the reply is counted and its
    // values are ignored.
    row("mixer group for channel FF counts only", hex("1101 ff 102030405060"), outcome(DecodedReply::MixBlock),
        NoChange);
    // Group F1 carries two settings instead of mixer inputs. FE is an ordinary value, stored as
    // 254.
    row("sources", hex("10f1 06fe"), outcome(DecodedReply::MixBlock, DecodedReply::Sources), [](ModelSnapshot &m) {
        m.settings[6] = 6;
        m.settings[7] = 254;
    });
    row("sources one short", hex("10f1 06"), Nothing, NoChange, tooShort(hex("10f1 06")));
    row("other mixer group only counts", hex("1107"), outcome(DecodedReply::MixBlock), NoChange);
    row("mixer reply without its group", hex("10"), Nothing, NoChange, tooShort(hex("10")));

    // Each band takes five bytes: frequency, Q word and gain. The low digit of 5D is 13, and twice
    // 13 gives the first band, 26. The Q words 70B3 and 0194 become indexes 0 and 295, so a larger
    // word does not mean a larger index.
    const QByteArray twoBands = hex("200c 5d 01f4 70b3 7a 2710 0194 50");
    const Change twoBandsChange = [](ModelSnapshot &m) {
        CurveBlock &c = m.records[12].curve;
        c.freq[26] = 500;
        c.qIndex[26] = 0;
        c.gain[26] = 0x7A;
        c.freq[27] = 10000;
        c.qIndex[27] = 295;
        c.gain[27] = 0x50;
    };
    row("band selector 0x5D: bands 26 and 27", twoBands, outcome(DecodedReply::Band), twoBandsChange);
    repeated("two bands repeated", twoBands, outcome(DecodedReply::Band), twoBandsChange);
    row("two bands one short", shortOf(twoBands), Nothing, NoChange, tooShort(shortOf(twoBands)));
    row("band selector 0x57: bands 14 and 15", hex("2002 57 0100 0898 78 4e20 0194 f0"), outcome(DecodedReply::Band),
        [](ModelSnapshot &m) {
            CurveBlock &c = m.records[2].curve;
            c.freq[14] = 256;
            c.qIndex[14] = 60;
            c.gain[14] = 0x78;
            c.freq[15] = 20000;
            c.qIndex[15] = 295;
            c.gain[15] = 0xF0;
        });
    row("one band one short", hex("2002 05 0010 0898"), Nothing, NoChange, tooShort(hex("2002 05 0010 0898")));
    // Low digit 15 leads to band 30, and this selector brings five bytes for one band instead of
    // ten for two.
    row("band selector 0x5F: band 30", hex("2002 5f 03e8 70b3 00"), outcome(DecodedReply::Band),
        [](ModelSnapshot &m) {
            CurveBlock &c = m.records[2].curve;
            c.freq[30] = 1000;
            c.qIndex[30] = 0;
            c.gain[30] = 0;
        });
    // The Q word 0898 stands for index 60, as in the row for 0x57. It is left out of the change,
    // so the row relies on a default record already holding that index.
    row("band selector 0x30 reads as bands 0 and 1", hex("2007 30 0010 0898 01 0011 0898 02"),
        outcome(DecodedReply::Band), [](ModelSnapshot &m) {
            CurveBlock &c = m.records[7].curve;
            c.freq[0] = 16;
            c.gain[0] = 1;
            c.freq[1] = 17;
            c.gain[1] = 2;
        });
    // Selector A0 carries every band in order. The gain equals the band number, so a band written
    // to the wrong place would show.
    QByteArray allBands = hex("2009 a0");
    for (int band = 0; band < BandCount; ++band)
        allBands += hex("0064 0194") + char(band);
    row("all bands", allBands, outcome(DecodedReply::Band), [](ModelSnapshot &m) {
        CurveBlock &c = m.records[9].curve;
        for (int band = 0; band < BandCount; ++band) {
            c.freq[band] = 100;
            c.qIndex[band] = 295;
            c.gain[band] = quint8(band);
        }
    });
    row("all bands one short", shortOf(allBands), Nothing, NoChange, tooShort(shortOf(allBands)));
    row("band reply without its selector", hex("2002"), Nothing, NoChange, tooShort(hex("2002")));
    row("band for channel 17", hex("2011 05 0010 0898 01"), Nothing, NoChange, QStringLiteral("17"));
    row("band for channel F0", hex("20f0 05 0010 0898 01"), Nothing, NoChange, QStringLiteral("240"));
    // As with the mixer, FF is counted without a write or an error, whereas F0 is refused for
    // bands although the mixer takes it for all channels.
    row("band for channel FF counts only", hex("20ff 05 0010 0898 01"), outcome(DecodedReply::Band), NoChange);

    // A word a reply carries is no value when its high byte is FF; a low byte FF is part of the value.
    struct WordField
    {
        const char *name;
        QByteArray reply; // FF FF where the word goes
        // Index of the word's high byte in the reply; both bytes there are replaced.
        int at;
        DecodedReply expected;
        // A plain function pointer, so a row can copy it and does not depend on the table, which
        // is gone by the time the rows run.
        void (*store)(ModelSnapshot &, int);
    };
    // Bytes 3 and 4 are the frequency, 5 and 6 the Q, so each row fills one word and leaves the
    // other without a value. The gain 78 appears in no expected change and so has to equal the
    // default gain.
    const QByteArray band = hex("2006 04 ffff ffff 78");
    const WordField wordFields[] = {
        {"delay", channelBlock(Reply::ChannelBlock, 5), 4, outcome(DecodedReply::ChannelBlock),
         [](ModelSnapshot &m, int value) { m.records[5].delay = uint16_t(value); }},
        {"high-pass frequency", channelBlock(Reply::ChannelReport, 5), 6, outcome(DecodedReply::ChannelBlock),
         [](ModelSnapshot &m, int value) { m.records[5].curve.hpFreq = value; }},
        {"low-pass frequency", channelBlock(Reply::ChannelBlock, 5), 10, outcome(DecodedReply::ChannelBlock),
         [](ModelSnapshot &m, int value) { m.records[5].curve.lpFreq = value; }},
        {"master delay", channelBlock(Reply::ChannelBlock, Protocol::AllChannels), 4, outcome(DecodedReply::ChannelBlock),
         [](ModelSnapshot &m, int value) { m.records[MasterChannel].delay = uint16_t(value); }},
        {"band frequency", band, 3, outcome(DecodedReply::Band),
         [](ModelSnapshot &m, int value) { m.records[6].curve.freq[4] = value; }},
        {"band Q", band, 5, outcome(DecodedReply::Band),
         [](ModelSnapshot &m, int value) { m.records[6].curve.qIndex[4] = AllData::deviceQToIndex(value); }},
    };
    for (const WordField &field : wordFields) {
        // FEFF is the highest word that is stored and FF00 the lowest that is not. 03FF and FF03
        // hold the same bytes in either order, which catches a test of the wrong byte.
        for (const char *word : {"03ff", "3fff", "2aff", "feff", "ff03", "ff00", "ffff"}) {
            QByteArray reply = field.reply;
            reply.replace(field.at, 2, hex(word));
            const int value = QByteArray(word).toInt(nullptr, 16);
            // Copied out of the loop variable because the lambda runs long after this function has
            // returned; a captured reference to field would dangle.
            const auto store = field.store;
            // Both the reply bytes and the expected number come from the same text: 03ff is sent
            // as 03 FF and expected as 1023, and anything from FF00 up expects no change.
            row(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(field.name), QString::fromLatin1(word))),
                reply, field.expected,
                value >= 0xFF00 ? NoChange : Change([store, value](ModelSnapshot &m) { store(m, value); }));
        }
    }

    // The value is in byte 3. The next row puts 00 in byte 2 and FF in byte 3 and expects no
    // write, so byte 2 is not taken for the value.
    row("sync", hex("1609 ff01"), Nothing, [](ModelSnapshot &m) { m.records[9].sync = 1; });
    row("sync without a value", hex("160a 00ff"), Nothing, NoChange);
    row("sync one short", hex("1602 ff"), Nothing, NoChange, tooShort(hex("1602 ff")));
    // Sync treats channel FF as an error and logs 255, where mixer, band and equaliser replies
    // pass over it silently.
    row("sync for channel FF", hex("16ff ff01"), Nothing, NoChange, QStringLiteral("255"));
    row("sync for channel 17", hex("1611 ff01"), Nothing, NoChange, QStringLiteral("17"));
    row("sync for the master's channel byte", hex("16f0 ff01"), Nothing, NoChange, QStringLiteral("240"));

    // Byte 2 is the bypass state and byte 3 the mode. The follow-up depends on the state being
    // present: with FF in byte 2 the next row stores the mode alone and expects no follow-up.
    row("equaliser state and mode", hex("440b 0001"), followUp(DecodedReply::NormalLinkPace), [](ModelSnapshot &m) {
        m.records[11].eqBypass = 0;
        m.records[11].eqMode = 1;
    });
    row("equaliser mode alone keeps the link's pace", hex("440b ff01"), Nothing,
        [](ModelSnapshot &m) { m.records[11].eqMode = 1; });
    row("equaliser state one short", hex("4402 01"), Nothing, NoChange, tooShort(hex("4402 01")));
    row("equaliser state for channel 17", hex("4411 0101"), Nothing, NoChange, QStringLiteral("17"));
    row("equaliser state for the master's channel byte", hex("44f0 0101"), Nothing, NoChange, QStringLiteral("240"));
    row("equaliser state for channel FF", hex("44ff 0101"), Nothing, NoChange);

    // Bytes 4 to 8 are settings 0 to 4, and byte 11 is setting 5. Byte 7 is FF, so setting 3 keeps
    // its value, while a 0 is stored like any other number.
    const QByteArray settings = hex("42ff ffff 02 30 00 ff 50 ff ff 00");
    const Change settingsChange = [](ModelSnapshot &m) {
        m.settings[0] = 2;
        m.settings[1] = 0x30;
        m.settings[2] = 0;
        m.settings[4] = 0x50;
        m.settings[5] = 0;
    };
    row("settings", settings, Nothing, settingsChange);
    repeated("settings repeated", settings, Nothing, settingsChange);
    row("settings one short", shortOf(settings), Nothing, NoChange, tooShort(shortOf(settings)));
    // Byte 9 is a command for the positions rather than a setting. 01 gives the first nine
    // channels fixed positions and leaves the later records alone; 02 in the next row clears the
    // position of every record.
    row("default output positions", hex("42ff ffff ffff ffff ff01 ffff"), Nothing, [](ModelSnapshot &m) {
        const int positions[9] = {22, 23, 6, 12, 14, 17, 13, 16, 21};
        for (int ch = 0; ch < 9; ++ch)
            m.records[ch].position = quint8(positions[ch]);
    });
    row("all positions off", hex("42ff ffff ffff ffff ff02 ffff"), Nothing, [](ModelSnapshot &m) {
        for (ChannelRecord &record : m.records)
            record.position = 0;
    });
    // Byte 1 is the scene event. 06 is past the last scene to recall and below the store codes, so
    // it has no follow-up, and it is not logged as an error.
    row("scene event out of range changes no scene", hex("4206 ffff ffff ffff ffff ffff"), Nothing, NoChange);

    // The last byte of the reply is never part of the name, whatever it holds: here the X is
    // dropped together with the eleven zero bytes.
    row("scene name without padding and last byte", hex("4502") + "Car" + QByteArray(11, '\0') + "X", Nothing,
        [](ModelSnapshot &m) { m.names[2] = QStringLiteral("Car"); });
    row("zero bytes inside a name are left out", hex("4500") + "A" + QByteArray(1, '\0') + "B" + "\x01", Nothing,
        [](ModelSnapshot &m) { m.names[0] = QStringLiteral("AB"); });
    // Four characters take eight bytes in GBK, so reading the name as single-byte text or UTF-8
    // would fail here.
    const QByteArray gbkName = QByteArray(1, char(Reply::SceneName)) + char(4)
                               + QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("我的场景")) + '\1';
    row("scene name in GBK", gbkName, Nothing, [](ModelSnapshot &m) { m.names[4] = QStringLiteral("我的场景"); });
    // The device cut a fifteenth byte off; the half of a pair it kept is no character.
    row("fourteen bytes ending in a lead byte", hex("4503") + "ABCDEFGHIJKLM" + "\xCE" + "\x01", Nothing,
        [](ModelSnapshot &m) { m.names[3] = QStringLiteral("ABCDEFGHIJKLM\uFFFD"); });
    // The only byte after the scene number is the dropped last one, so three bytes is the shortest
    // accepted reply and gives an empty name.
    row("empty scene name", hex("4505 07"), Nothing, [](ModelSnapshot &m) { m.names[5].clear(); });
    row("scene name one short", hex("4502"), Nothing, NoChange, tooShort(hex("4502")));
    row("scene name for scene 6", hex("4506") + "Car" + "\x01", Nothing, NoChange, QStringLiteral("6"));
    row("scene name for scene 40", hex("4528") + "Car" + "\x01", Nothing, NoChange, QStringLiteral("40"));
    row("scene FF names nothing", hex("45ff") + "Car" + "\x01", Nothing, NoChange);

    // The model text starts at byte 5 and ends at the first zero byte. It is stored only on a
    // match; the row for another model expects deviceModelText to stay "old".
    const QByteArray model = hex("7002 000000") + "KV40M" + QByteArray(1, '\0') + "x";
    row("model check", model, followUp(DecodedReply::ModelMatched),
        [](ModelSnapshot &m) { m.deviceModelText = QStringLiteral("KV40M"); });
    row("model check of another model", hex("7001 000000") + "VK320", followUp(DecodedReply::ModelMismatch), NoChange);
    row("model check one short", hex("7002 0000"), Nothing, NoChange, tooShort(hex("7002 0000")));

    // The status bytes belong to the phase: phases 1 and 3 end with F1 00, phase 2 with FF FF. F1
    // 00 after phase 2 is therefore ignored without an error.
    row("end of phase 1", hex("f001 f100"), followUp(DecodedReply::PhaseEnded, 1), NoChange);
    row("end of phase 2", hex("f002 ffff"), followUp(DecodedReply::PhaseEnded, 2), NoChange);
    row("end of phase 3", hex("f003 f100"), followUp(DecodedReply::PhaseEnded, 3), NoChange);
    row("phase end with wrong status bytes", hex("f002 f100"), Nothing, NoChange);
    row("phase 4 ends nothing", hex("f004 f100"), Nothing, NoChange);
    row("phase end one short", hex("f001 f1"), Nothing, NoChange, tooShort(hex("f001 f1")));

    row("reset done", hex("4600"), followUp(DecodedReply::ResetDone), NoChange);
    row("reset not done", hex("4601"), Nothing, NoChange);
    row("reset done one short", hex("46"), Nothing, NoChange, tooShort(hex("46")));

    // Byte 1 tells storing (0) from deleting (1) and byte 2 is the progress, so 32 hex is reported
    // as 50. Another kind is passed over silently.
    row("store progress", hex("480032"), followUp(DecodedReply::Progress, 0, 50), NoChange);
    row("delete progress", hex("480164"), followUp(DecodedReply::Progress, 1, 100), NoChange);
    row("progress of another kind", hex("480264"), Nothing, NoChange);
    row("progress one short", hex("4800"), Nothing, NoChange, tooShort(hex("4800")));

    row("firmware ready", hex("23010002"), followUp(DecodedReply::FirmwareReady), NoChange);
    // Bytes 2 and 3 form one number, high byte first: 01 02 is 258. Byte 4 goes into the
    // follow-up's second number.
    row("firmware request", hex("2303 0102 02"), followUp(DecodedReply::FirmwareRequest, 0x102, 2), NoChange);
    row("firmware written", hex("230101bb"), followUp(DecodedReply::FirmwareWritten), NoChange);
    row("firmware message of no known form", hex("23010003"), followUp(DecodedReply::FirmwareOther), NoChange);
    // Firmware messages log their length in front of the quoted bytes, so tooShort() does not fit
    // here.
    row("firmware status one short", hex("230100"), Nothing, NoChange, QStringLiteral("3 \"23 01 00\""));
    row("firmware request one short", hex("23030102"), Nothing, NoChange, QStringLiteral("4 \"23 03 01 02\""));

    // The block's content reaches neither the model nor the two numbers of the follow-up, which
    // stay 0.
    row("scene block", hex("5001 0203") + QByteArray(SceneBlockBytes, '\7'), followUp(DecodedReply::SceneBlock),
        NoChange);
    row("scene block written", hex("5301 0000 0002"), followUp(DecodedReply::SceneBlockWritten), NoChange);

    // An id the decoder does not know is ignored and leaves no error line.
    row("unknown reply id", hex("99 0102"), Nothing, NoChange);
}

void tst_ReplyDecoder::eachReplyLayoutWritesWhatItSays()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(DecodedReply, expected);
    QFETCH(Change, change);
    QFETCH(QString, logged);
    ModelSnapshot model = ModelSnapshot::take();
    // The snapshot has to be taken before decoding; the row's change then turns it into the
    // expected model.
    change(model);

    for (const QByteArray &reply : replies)
        QCOMPARE(ReplyDecoder::decode(reply), expected);

    // differenceFrom() gives a text, so a failure prints what differs. It is compared after all
    // replies, which is what makes the repeated rows meaningful.
    QCOMPARE(ModelSnapshot::take().differenceFrom(model), QString());
    const QStringList errors = m_log->linesWith(QString::fromLatin1(DecoderError));
    if (logged.isEmpty()) {
        QCOMPARE(errors, QStringList());
    } else {
        // Exactly one line is allowed, so a reply that is refused must not be reported twice.
        QCOMPARE(errors.size(), 1);
        // section() with index 1 returns everything after the first error text, whatever stands
        // before it in the line.
        QCOMPARE(errors.first().section(QString::fromLatin1(DecoderError), 1).trimmed(), logged);
    }
}

void tst_ReplyDecoder::aSceneEventLeavesTheSettingsForLater_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<DecodedReply>("expected");
    // Bytes 2 to 11 of the reply, shared by all rows. The 02 in byte 9 is the command that
    // switches all positions off.
    const QByteArray settings = hex("ffff 02 30 00 01 50 02 ff 01");
    QTest::newRow("recall of scene 0") << hex("4200") + settings << followUp(DecodedReply::RecallScene, 0);
    QTest::newRow("recall of scene 5") << hex("4205") + settings << followUp(DecodedReply::RecallScene, 5);
    // Store events are counted from 28 hex, so 2B means scene 3; recall events are the scene
    // number itself.
    QTest::newRow("store of scene 3") << hex("422b") + settings << followUp(DecodedReply::StoreScene, 3);
}

void tst_ReplyDecoder::aSceneEventLeavesTheSettingsForLater()
{
    QFETCH(QByteArray, reply);
    QFETCH(DecodedReply, expected);
    const ModelSnapshot before = ModelSnapshot::take();

    // The first half: decode() reports the scene event and writes nothing, although the reply
    // carries settings.
    QCOMPARE(ReplyDecoder::decode(reply), expected);
    QCOMPARE(ModelSnapshot::take().differenceFrom(before), QString());

    // Takes the full reply, header bytes included, as decode() did. Now the settings and the
    // position command have to reach the model.
    ReplyDecoder::storeSettings(reply);
    ModelSnapshot after = before;
    const int settings[6] = {2, 0x30, 0, 1, 0x50, 1};
    // Replaces the first six settings only; the two source settings after them are not part of
    // this reply and keep their values.
    std::copy(std::begin(settings), std::end(settings), after.settings);
    for (ChannelRecord &record : after.records)
        record.position = 0;
    QCOMPARE(ModelSnapshot::take().differenceFrom(after), QString());
    QCOMPARE(m_log->linesWith(QString::fromLatin1(DecoderError)), QStringList());
}

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
MIROVA_TEST_MAIN(QCoreApplication, tst_ReplyDecoder)
#include "tst_replydecoder.moc"
