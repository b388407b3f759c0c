/*
 * Checks byte for byte the frames that AllData::buildFrame puts together, the GBK encoding and
 * decoding of scene names in SceneName, and the keys from AllData::replyKey. Most tests come in
 * pairs: Qt Test calls the _data slot once to fill a table, then runs the slot of the same name
 * for each row. The frame builder reads global model state as well as its arguments, so init sets
 * known values before every row and cleanup resets them afterwards. The _data slots run before
 * init and therefore hold literal bytes rather than values read from the model. Expected frames
 * are built by the small helpers at the top, apart from the code under test.
 */
#include "share/alldata.h"
#include "share/scenename.h"
#include "testenvironment.h"

#include <QRegularExpression>

namespace {

// Filler for the fields a command leaves unset: in most of the fixed-length bodies below these go
// out as FF.
QByteArray ff(int count)
{
    return QByteArray(count, char(0xFF));
}

// Needed because a string literal handed to QByteArray ends at its first zero byte, so padding
// cannot be written inside one.
QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// fromHex skips characters that are not hex digits, which is why the rows can space their bytes.
QByteArray hex(const char *spacedHex)
{
    return QByteArray::fromHex(spacedHex);
}

// AA A8, the length, the body and the 8-bit sum of length and body.
QByteArray framed(const QByteArray &body)
{
    // The two header bytes are not part of the sum. The heartbeat body 40 02 gives length 02 and
    // sum 02 + 40 + 02 = 44, so the frame is AA A8 02 40 02 44.
    QByteArray frame = hex("AA A8");
    frame.append(char(body.size()));
    frame.append(body);
    // Starts from the full size although the length byte holds only its low 8 bits. The sum is cut
    // to 8 bits as well, so both give the same last byte.
    int sum = body.size();
    for (char byte : body)
        sum += static_cast<unsigned char>(byte);
    frame.append(char(sum));
    return frame;
}

// The defaults stand for arguments a command does not use: -1 for sub-command and channel, 255 for
// value and extra. The sixth argument of buildFrame is 255 in every test here.
QByteArray build(int command, int subCommand = -1, int channel = -1, int value = 255, int extra = 255)
{
    return AllData::buildFrame(command, subCommand, channel, value, extra, 255);
}

} // namespace

class tst_Frames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void buildFrame_data();
    void buildFrame();
    void sceneNameGoesOutInGbk_data();
    void sceneNameGoesOutInGbk();
    void sceneNamesAreEncodedInGbkAndJudgedByTheirBytes_data();
    void sceneNamesAreEncodedInGbkAndJudgedByTheirBytes();
    void sceneNamesAreReadAsTheDeviceHoldsThem_data();
    void sceneNamesAreReadAsTheDeviceHoldsThem();
    void lengthByteWrapsPastTwoHundredFiftyFiveBodyBytes();
    void transferBlockIsConsumedFiftyBytesAtATime();
    void replyKey_data();
    void replyKey();
};

// A channel 3 whose mix levels and band 5 stand out, and device settings off their defaults.
void tst_Frames::init()
{
    // Defaults go in first, because setting them after the lines below would wipe the special
    // values of channel 3.
    for (ChannelRecord &record : channelData)
        AllData::setRecordDefaults(record);
    ChannelRecord &channel = channelData[3];
    // Each input gets its own level, so a level taken from the wrong input shows in the frame.
    // Index 4, which is input 5, holds 0x14.
    for (int input = 0; input < 16; ++input)
        channel.mix[input] = uint8_t(0x10 + input);
    // 1000 goes out as 03 E8 and a gain of 130 as 82. Band 5 keeps its default Q.
    channel.curve.freq[5] = 1000;
    channel.curve.gain[5] = 130;
    // The first and last bands get Q indexes far apart: index 0 stands for 28.852 and index 295
    // for 0.404 in the band rows.
    channel.curve.qIndex[0] = 0;
    channel.curve.qIndex[30] = 295;
    // These settings reach the frame from the model and not from an argument. The rows that depend
    // on them expect 05, 01, 00, 23 (35 in decimal) and 01.
    mainSource = 5;
    dynamicBass = 1;
    workMode = 0;
    mainSrcDec = 35;
    bridgeMode = 1;
}

void tst_Frames::cleanup()
{
    // Qt Test runs this after a failed row too. The name and transfer tests also write sceneNames
    // and transferBlock, which init does not touch, so clearing those rests on this call.
    AllData::resetModel();
}

void tst_Frames::buildFrame_data()
{
    QTest::addColumn<QVector<int>>("args"); // command, sub-command, channel, value, extra
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("logged");    // the number a bad index logs, or empty

    // Channel 16 is the master and goes out as F0 in this command. The level is split into its
    // last decimal digit and the rest: 600 becomes 60 and 0, sent as 3C 00. The row spells out
    // length and sum in full, so it also checks the framed helper's rules independently.
    QTest::newRow("master volume 0 dB") << QVector<int>{0x01, 0, 16, 600, 255}
                                        << hex("AA A8 10 01 F0 3C 00") + ff(12) + hex("31") << QString();
    // The mute value sits in the last of the 14 bytes after the channel: 1 * 64 + 63 = 127, or 7F.
    QTest::newRow("mute on channel 0") << QVector<int>{0x01, 1, 0, 1 * 64 + 63, 255}
                                       << hex("AA A8 10 01 00") + ff(13) + hex("7F 83") << QString();
    // A 16-bit quantity arrives already split, high byte in value and low byte in extra: 1000 is 3
    // * 256 + 232, so 03 E8. The two FF before it are the untouched level bytes.
    QTest::newRow("delay 1000 us on channel 2") << QVector<int>{0x01, 4, 2, 1000 / 256, 1000 % 256}
                                                << hex("AA A8 10 01 02 FF FF 03 E8") + ff(10) + hex("F2") << QString();
    // 57 becomes 05 07, not the single byte 39. The next row shows that a one-digit level keeps a
    // leading 00.
    QTest::newRow("level 57 splits as decimal text") << QVector<int>{0x01, 0, 4, 57, 255}
                                                     << framed(hex("01 04 05 07") + ff(12)) << QString();
    QTest::newRow("level 7") << QVector<int>{0x01, 0, 4, 7, 255} << framed(hex("01 04 00 07") + ff(12)) << QString();
    // From here on each row fills only its own place among the 14 bytes and expects FF in the
    // others, so a value written one place off fails. 01 F4 is 500.
    QTest::newRow("high-pass frequency") << QVector<int>{0x01, 16, 4, 0x01, 0xF4}
                                         << framed(hex("01 04") + ff(4) + hex("01 F4") + ff(8)) << QString();
    QTest::newRow("high-pass slope") << QVector<int>{0x01, 14, 4, 3, 255}
                                     << framed(hex("01 04") + ff(6) + hex("03") + ff(7)) << QString();
    QTest::newRow("high-pass type") << QVector<int>{0x01, 17, 4, 1, 255}
                                    << framed(hex("01 04") + ff(7) + hex("01") + ff(6)) << QString();
    QTest::newRow("low-pass frequency") << QVector<int>{0x01, 15, 4, 0x27, 0x10}
                                        << framed(hex("01 04") + ff(8) + hex("27 10") + ff(4)) << QString();
    QTest::newRow("low-pass slope") << QVector<int>{0x01, 13, 4, 4, 255}
                                    << framed(hex("01 04") + ff(10) + hex("04") + ff(3)) << QString();
    QTest::newRow("low-pass type") << QVector<int>{0x01, 18, 4, 0, 255}
                                   << framed(hex("01 04") + ff(11) + hex("00") + ff(2)) << QString();
    QTest::newRow("phase") << QVector<int>{0x01, 2, 4, 1, 255} << framed(hex("01 04") + ff(12) + hex("01 FF"))
                           << QString();
    // Position and mute share the last byte, so the caller combines them: 6 | 0xC0 is C6, and it
    // goes out unchanged.
    QTest::newRow("position keeps the mute bits") << QVector<int>{0x01, 5, 4, 6 | 0xC0, 255}
                                                  << framed(hex("01 04") + ff(13) + hex("C6")) << QString();
    QTest::newRow("master mute") << QVector<int>{0x01, 1, 16, 64, 255} << framed(hex("01 F0") + ff(13) + hex("40"))
                                 << QString();
    // Without a known sub-command the 14 value bytes are left out altogether, so the body is just
    // 01 05 and the sum 02 + 01 + 05 = 08.
    QTest::newRow("unlisted sub-command keeps the channel") << QVector<int>{0x01, 3, 5, 0, 0}
                                                            << hex("AA A8 02 01 05 08") << QString();
    QTest::newRow("command 2 has the same body") << QVector<int>{0x02, 2, 16, 1, 255}
                                                 << framed(hex("02 F0") + ff(12) + hex("01 FF")) << QString();
    // 0x11 is 17, one past the master. It goes out as given and nothing is logged, unlike in the
    // mix and band commands, which look up a channel record.
    QTest::newRow("channel byte is not checked") << QVector<int>{0x01, 2, 0x11, 1, 255}
                                                 << framed(hex("01 11") + ff(12) + hex("01 FF")) << QString();

    // The value only picks the kind of source: 0 sends mainSource from the model, which init set
    // to 5. With 2 the body ends after F1 instead of being filled with FF.
    QTest::newRow("main source") << QVector<int>{0x10, 19, -1, 0, 255} << framed(hex("10 F1 05 FF")) << QString();
    QTest::newRow("mix source") << QVector<int>{0x10, 19, -1, 1, 255} << framed(hex("10 F1 FF FE")) << QString();
    QTest::newRow("neither source") << QVector<int>{0x10, 19, -1, 2, 255} << framed(hex("10 F1")) << QString();
    // The value is a zero-based input index, so 4 means input 5. Its level 0x14 lands in the fifth
    // of ten places, and index 10 in the next row falls outside them and leaves all ten at FF.
    QTest::newRow("mix level of input 5") << QVector<int>{0x10, 22, 3, 4, 255}
                                          << framed(hex("10 00 03") + ff(4) + hex("14") + ff(5)) << QString();
    QTest::newRow("no input among 1 to 10") << QVector<int>{0x10, 22, 3, 10, 255}
                                            << framed(hex("10 00 03") + ff(10)) << QString();
    // The second group has six places that do not follow input order: index 12 goes to the first,
    // 15 to the fourth and 10 to the fifth.
    QTest::newRow("mix level of input 13 comes first") << QVector<int>{0x10, 21, 3, 12, 255}
                                                       << framed(hex("10 01 03 1C") + ff(5)) << QString();
    QTest::newRow("mix level of input 16") << QVector<int>{0x10, 21, 3, 15, 255}
                                           << framed(hex("10 01 03") + ff(3) + hex("1F") + ff(2)) << QString();
    QTest::newRow("mix level of input 11 comes fifth") << QVector<int>{0x10, 21, 3, 10, 255}
                                                       << framed(hex("10 01 03") + ff(4) + hex("1A FF")) << QString();
    // Index 9 is input 10, which belongs to the other sub-command, so no place is filled.
    QTest::newRow("no input among 11 to 16") << QVector<int>{0x10, 21, 3, 9, 255}
                                             << framed(hex("10 01 03") + ff(6)) << QString();
    QTest::newRow("command 0x11 has the same body") << QVector<int>{0x11, 22, 3, 0, 255}
                                                    << framed(hex("11 00 03 10") + ff(9)) << QString();
    // Here the master goes out as its plain index 10 hex, not as F0. Its level is 00 because init
    // changes the mix of channel 3 only.
    QTest::newRow("mix of the master record") << QVector<int>{0x10, 22, 16, 0, 255}
                                              << framed(hex("10 00 10 00") + ff(9)) << QString();
    // Index 16 is the last valid record. With 17 or -1 the body stops after the command byte and
    // the index is logged.
    QTest::newRow("mix of a channel past the model") << QVector<int>{0x10, 22, 17, 0, 255} << framed(hex("10"))
                                                     << QStringLiteral("17");
    QTest::newRow("mix of a negative channel") << QVector<int>{0x10, 21, -1, 12, 255} << framed(hex("10"))
                                               << QStringLiteral("-1");
    QTest::newRow("unlisted routing") << QVector<int>{0x10, 20, 3, 0, 255} << framed(hex("10")) << QString();

    QTest::newRow("sync group") << QVector<int>{0x16, 3, 7, 1, 255} << framed(hex("16 07 FF 01")) << QString();
    QTest::newRow("unlisted sync") << QVector<int>{0x16, 4, 7, 1, 255} << framed(hex("16")) << QString();

    // The value argument is the band number. After channel and band come frequency 03 E8, Q 08 98
    // and gain 82, and the single-field sub-commands below keep this layout with FF in the other
    // fields.
    QTest::newRow("whole band") << QVector<int>{0x20, 6, 3, 5, 255} << framed(hex("20 03 05 03 E8 08 98 82"))
                                << QString();
    QTest::newRow("band gain") << QVector<int>{0x20, 7, 3, 5, 255} << framed(hex("20 03 05 FF FF FF FF 82"))
                               << QString();
    // Q is sent as thousandths in two bytes, high byte first: 08 98 is 2200. Rounding 2.201 to
    // 2201 would send 08 99 and fail this row.
    QTest::newRow("default Q 2.201 goes out as 2200") << QVector<int>{0x20, 8, 3, 5, 255}
                                                      << framed(hex("20 03 05 FF FF 08 98 FF")) << QString();
    QTest::newRow("band frequency") << QVector<int>{0x20, 9, 3, 5, 255} << framed(hex("20 03 05 03 E8 FF FF FF"))
                                    << QString();
    QTest::newRow("Q 28.852 goes out as 28851") << QVector<int>{0x20, 8, 3, 0, 255}
                                                << framed(hex("20 03 00 FF FF 70 B3 FF")) << QString();
    QTest::newRow("Q 0.404 goes out as 404") << QVector<int>{0x20, 8, 3, 30, 255}
                                             << framed(hex("20 03 1E FF FF 01 94 FF")) << QString();
    // As with the mix, the master goes out as 10 hex here. Its gain is the default, 78 hex or 120.
    QTest::newRow("band of the master record") << QVector<int>{0x20, 7, 16, 0, 255}
                                               << framed(hex("20 10 00 FF FF FF FF 78")) << QString();
    QTest::newRow("unlisted band sub-command") << QVector<int>{0x20, 5, 3, 5, 255} << framed(hex("20")) << QString();
    QTest::newRow("band of a channel past the model") << QVector<int>{0x20, 6, 17, 5, 255} << framed(hex("20"))
                                                      << QStringLiteral("17");
    // Valid bands run from 0 to 30, whose ends the two Q rows above use. The logged number is the
    // band this time, since channel 3 is fine.
    QTest::newRow("band past the last") << QVector<int>{0x20, 6, 3, 31, 255} << framed(hex("20"))
                                        << QStringLiteral("31");
    QTest::newRow("negative band") << QVector<int>{0x20, 9, 3, -1, 255} << framed(hex("20")) << QStringLiteral("-1");

    QTest::newRow("heartbeat") << QVector<int>{0x40, -1, -1, 255, 255} << hex("AA A8 02 40 02 44") << QString();
    QTest::newRow("heartbeat ignores its arguments") << QVector<int>{0x40, 3, 5, 7, 9} << hex("AA A8 02 40 02 44")
                                                     << QString();

    // These bodies have 11 places after the command byte, one setting in each row. The scene
    // number 82 goes out as 52 hex.
    QTest::newRow("delete scene") << QVector<int>{0x42, 31, -1, 82, 255} << framed(hex("42 52") + ff(10)) << QString();
    QTest::newRow("link mode") << QVector<int>{0x42, 28, -1, 2, 255} << framed(hex("42") + ff(3) + hex("02") + ff(7))
                               << QString();
    QTest::newRow("noise gate") << QVector<int>{0x42, 24, -1, 60, 255}
                                << framed(hex("42") + ff(4) + hex("3C") + ff(6)) << QString();
    // The value 9 is passed on purpose and must not appear: the 01 comes from dynamicBass. The
    // other rows named "from the model" use the same trick.
    QTest::newRow("dynamic bass from the model") << QVector<int>{0x42, 25, -1, 9, 255}
                                                 << framed(hex("42") + ff(5) + hex("01") + ff(5)) << QString();
    QTest::newRow("work mode from the model") << QVector<int>{0x42, 27, -1, 9, 255}
                                              << framed(hex("42") + ff(6) + hex("00") + ff(4)) << QString();
    QTest::newRow("main-source attenuation from the model") << QVector<int>{0x42, 23, -1, 9, 255}
                                                            << framed(hex("42") + ff(7) + hex("23") + ff(3))
                                                            << QString();
    QTest::newRow("output assignment preset") << QVector<int>{0x42, 5, -1, 1, 255}
                                              << framed(hex("42") + ff(8) + hex("01") + ff(2)) << QString();
    QTest::newRow("bridge mode from the model") << QVector<int>{0x42, 26, -1, 9, 255}
                                                << framed(hex("42") + ff(10) + hex("01")) << QString();
    QTest::newRow("unlisted device setting") << QVector<int>{0x42, 30, -1, 1, 255} << framed(hex("42")) << QString();

    QTest::newRow("equaliser bypass state") << QVector<int>{0x44, 10, 2, 1, 255} << framed(hex("44 02 01 FF"))
                                            << QString();
    QTest::newRow("equaliser mode") << QVector<int>{0x44, 12, 2, 1, 255} << framed(hex("44 02 FF 01")) << QString();
    QTest::newRow("unlisted equaliser state") << QVector<int>{0x44, 11, 2, 1, 255} << framed(hex("44")) << QString();

    // Valid scene indexes are 0 to 5. Outside them the index is logged and only the command byte
    // goes out.
    QTest::newRow("name of a scene past the last") << QVector<int>{0x45, -1, -1, 6, 255} << framed(hex("45"))
                                                   << QStringLiteral("6");
    QTest::newRow("name of a negative scene") << QVector<int>{0x45, -1, -1, -1, 255} << framed(hex("45"))
                                              << QStringLiteral("-1");

    QTest::newRow("factory reset") << QVector<int>{0x46, -1, -1, 0, 0} << hex("AA A8 03 46 00 00 49") << QString();

    // The rows fit 84 blocks for each step of the first byte, in groups of four: 100 is 1 * 84 +
    // 16, and 16 is 4 * 4 + 0, giving 01, 04 and 00 with zeros between.
    QTest::newRow("request block 100") << QVector<int>{0x51, -1, -1, 100, 255} << hex("AA A8 06 51 01 00 04 00 00 5C")
                                       << QString();
    QTest::newRow("request the first block") << QVector<int>{0x51, -1, -1, 0, 255}
                                             << framed(hex("51 00 00 00 00 00")) << QString();
    // 587 is 6 * 84 + 83, and 83 is 20 * 4 + 3, hence 06, 14 hex and 03.
    QTest::newRow("request the last block") << QVector<int>{0x51, -1, -1, 587, 255}
                                            << framed(hex("51 06 00 14 00 03")) << QString();

    // Storing and recalling number scenes differently on the wire: store sends 2 as 13 hex, while
    // recall in the next row sends 4 as 04.
    QTest::newRow("store as scene 2") << QVector<int>{0x5A, 29, -1, 2, 255} << hex("AA A8 02 5A 13 6F") << QString();
    QTest::newRow("recall scene 4") << QVector<int>{0x5A, 30, -1, 4, 255} << framed(hex("5A 04")) << QString();
    QTest::newRow("unlisted scene action") << QVector<int>{0x5A, 31, -1, 4, 255} << framed(hex("5A")) << QString();

    QTest::newRow("start of a single-scene load") << QVector<int>{0x90, -1, -1, 3, 255} << framed(hex("90 03"))
                                                  << QString();

    // The value selects the phase and with it the two bytes that follow, so each phase needs its
    // own row.
    QTest::newRow("load phase 1") << QVector<int>{0xF0, -1, -1, 1, 255} << hex("AA A8 04 F0 01 F1 FF E5") << QString();
    QTest::newRow("load phase 2") << QVector<int>{0xF0, -1, -1, 2, 255} << framed(hex("F0 02 FF FF")) << QString();
    QTest::newRow("load phase 3") << QVector<int>{0xF0, -1, -1, 3, 255} << hex("AA A8 04 F0 03 F1 A0 88") << QString();
    QTest::newRow("model check") << QVector<int>{0xF0, -1, -1, 0, 255} << hex("AA A8 04 F0 00 FF FF F2") << QString();

    // An unknown command still gives a complete frame with the command as its only body byte:
    // length 01, sum 01 + 33 = 34.
    QTest::newRow("unlisted command") << QVector<int>{0x33, 1, 2, 3, 4} << hex("AA A8 01 33 34") << QString();
}

void tst_Frames::buildFrame()
{
    QFETCH(QVector<int>, args);
    QFETCH(QByteArray, expected);
    QFETCH(QString, logged);
    // Has to be set before the frame is built. Qt Test fails the row if the expected message does
    // not come, and the $ keeps 17 from matching a longer number. An empty entry only means that
    // no message is required.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("AllData::buildFrame Error: %1$").arg(logged)));
    // Comparing spaced hex text makes a failure readable byte by byte.
    QCOMPARE(build(args[0], args[1], args[2], args[3], args[4]).toHex(' '), expected.toHex(' '));
}

void tst_Frames::sceneNameGoesOutInGbk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("nameBytes");
    QTest::newRow("empty") << QString() << zeros(14);
    QTest::newRow("short Latin name is zero-padded") << QStringLiteral("Rock") << hex("52 6F 63 6B") + zeros(10);
    // Four characters take two bytes each in GBK, so 8 bytes are followed by 6 zeros to fill the
    // 14.
    QTest::newRow("Chinese is GBK, not UTF-8") << QStringLiteral("我的场景") << hex("CE D2 B5 C4 B3 A1 BE B0") + zeros(6);
    QTest::newRow("traditional characters") << QStringLiteral("低音炮場景")
                                            << hex("B5 CD D2 F4 C5 DA 88 F6 BE B0") + zeros(4);
    QTest::newRow("fourteen GBK bytes get no padding") << QStringLiteral("七个汉字的名字")
                                                       << hex("C6 DF B8 F6 BA BA D7 D6 B5 C4 C3 FB D7 D6");
    // The frame builder pads but does not cut: 16 letters give 16 bytes. The length limit is
    // judged by SceneName::faultOf, tested further down.
    QTest::newRow("a longer name goes out whole") << QStringLiteral("ABCDEFGHIJKLMNOP")
                                                  << QByteArray("ABCDEFGHIJKLMNOP");
}

void tst_Frames::sceneNameGoesOutInGbk()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, nameBytes);
    // The name is taken from the model, and the scene index 2 comes back as the second body byte.
    sceneNames[2] = name;
    QCOMPARE(build(0x45, -1, -1, 2).toHex(' '), framed(hex("45 02") + nameBytes).toHex(' '));
}

void tst_Frames::sceneNamesAreEncodedInGbkAndJudgedByTheirBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fault");
    // Kept as int so that the table column and QCOMPARE work on a plain type.
    const int fits = int(SceneName::Fault::None);
    const int tooLong = int(SceneName::Fault::TooLong);
    const int unstorable = int(SceneName::Fault::Unstorable);
    QTest::newRow("empty") << QString() << QByteArray() << fits;
    QTest::newRow("fourteen ASCII characters") << QStringLiteral("ABCDEFGHIJKLMN") << QByteArray("ABCDEFGHIJKLMN")
                                               << fits;
    // The limit is 14 bytes, so this is the first ASCII length over it.
    QTest::newRow("fifteen ASCII characters") << QStringLiteral("ABCDEFGHIJKLMNO") << QByteArray("ABCDEFGHIJKLMNO")
                                              << tooLong;
    QTest::newRow("seven Chinese characters") << QStringLiteral("七个汉字的名字")
                                              << hex("C6 DF B8 F6 BA BA D7 D6 B5 C4 C3 FB D7 D6") << fits;
    QTest::newRow("eight Chinese characters") << QStringLiteral("七个汉字的名字字")
                                              << hex("C6 DF B8 F6 BA BA D7 D6 B5 C4 C3 FB D7 D6 D7 D6") << tooLong;
    // Only 14 characters but 13 + 2 = 15 bytes, so a check that counted characters would wrongly
    // accept it.
    QTest::newRow("thirteen ASCII and a Chinese character") << QStringLiteral("ABCDEFGHIJKLM我")
                                                            << QByteArray("ABCDEFGHIJKLM\xCE\xD2") << tooLong;
    // The encoder puts a question mark in place of the character, so the bytes alone look like an
    // ordinary name and the fault has to tell the difference.
    QTest::newRow("a character GBK has no code for") << QStringLiteral("Bär") << QByteArray("B?r") << unstorable;
    // One question mark for the whole emoji, although QString stores it as two code units.
    QTest::newRow("an emoji") << QStringLiteral("\U0001F600") << QByteArray("?") << unstorable;
    // A lone first half leaves no byte at all. The result equals the encoding of plain A, and
    // again only the fault shows the loss.
    QTest::newRow("an emoji cut in half") << QStringLiteral("A") + QChar(0xD83D) << QByteArray("A") << unstorable;
    // Both faults apply, and the length wins. The question mark counts too: 14 + 1 = 15 bytes.
    QTest::newRow("too long and without a GBK code") << QStringLiteral("七个汉字的名字ä")
                                                     << hex("C6 DF B8 F6 BA BA D7 D6 B5 C4 C3 FB D7 D6 3F") << tooLong;
}

void tst_Frames::sceneNamesAreEncodedInGbkAndJudgedByTheirBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, fault);
    QCOMPARE(SceneName::encode(name).toHex(' '), bytes.toHex(' '));
    QCOMPARE(int(SceneName::faultOf(name)), fault);
}

void tst_Frames::sceneNamesAreReadAsTheDeviceHoldsThem_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("name");
    QTest::newRow("nothing") << QByteArray() << QString();
    QTest::newRow("zero bytes only") << zeros(14) << QString();
    QTest::newRow("padded ASCII") << QByteArray("Car") + zeros(11) << QStringLiteral("Car");
    // A zero byte does not end the name; it is dropped and the text after it is kept.
    QTest::newRow("zero bytes inside left out") << QByteArray("A") + zeros(1) + "B" << QStringLiteral("AB");
    QTest::newRow("GBK pairs") << hex("CE D2 B5 C4 B3 A1 BE B0") + zeros(6) << QStringLiteral("我的场景");
    QTest::newRow("fourteen bytes of pairs") << hex("C6 DF B8 F6 BA BA D7 D6 B5 C4 C3 FB D7 D6")
                                             << QStringLiteral("七个汉字的名字");
    // A lead byte without its second byte becomes the replacement character U+FFFD, so a name cut
    // in mid-character still shows that something was there.
    QTest::newRow("fourteen bytes ending in a lead byte") << QByteArray("ABCDEFGHIJKLM\xCE")
                                                          << QStringLiteral("ABCDEFGHIJKLM\uFFFD");
    QTest::newRow("a pair, then a lead byte at the end") << QByteArray("A\xCE\xD2\xCE") << QStringLiteral("A我\uFFFD");
    // The zero after the lead byte must not be taken as its second half: the result is one U+FFFD
    // with nothing after it.
    QTest::newRow("a lead byte before the padding") << QByteArray("AB\xCE") + zeros(11) << QStringLiteral("AB\uFFFD");
    // CE can start a pair or finish one, so bytes have to be read in order from the front; judging
    // the last byte by its value alone would go wrong here.
    QTest::newRow("a lead byte as the second byte of a pair") << hex("CE CE") << QStringLiteral("挝");
    // 80 is in the upper half but starts no pair: it decodes by itself to the euro sign.
    QTest::newRow("80 stands alone") << hex("41 80") << QStringLiteral("A\u20AC");
}

void tst_Frames::sceneNamesAreReadAsTheDeviceHoldsThem()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, name);
    QCOMPARE(SceneName::decode(field), name);
}

void tst_Frames::lengthByteWrapsPastTwoHundredFiftyFiveBodyBytes()
{
    // 300 letters plus the command and scene bytes make a body of 302, more than one length byte
    // can express. Index 5 is also the last valid scene.
    sceneNames[5] = QString(300, QLatin1Char('a'));
    const QByteArray frame = build(0x45, -1, -1, 5);
    QCOMPARE(frame.size(), 2 + 1 + 302 + 1);
    // 302 - 256 = 46. The frame itself keeps all 302 body bytes, as the size check above shows, so
    // the length byte no longer gives the real size.
    QCOMPARE(int(uchar(frame[2])), 302 - 256);
    QCOMPARE(int(uchar(frame.back())), (302 - 256 + 0x45 + 0x05 + 300 * 'a') % 256);
}

void tst_Frames::transferBlockIsConsumedFiftyBytesAtATime()
{
    // The 120 bytes are all different and none is FF, so a shifted or repeated piece cannot pass
    // for the right one or for filler. The copy in scene stays whole while transferBlock shrinks.
    QByteArray scene;
    for (int i = 0; i < 120; ++i)
        scene.append(char(i));
    transferBlock = scene;

    // Each call sends the first 50 bytes of transferBlock and removes them, so the order of these
    // calls matters. The block number sets only the address: 84 is 1 * 84 + 0, giving 01 00 00 00
    // 00, yet the data starts at byte 0.
    QCOMPARE(build(0x50, -1, -1, 84).toHex(' '), framed(hex("50 01 00 00 00 00") + scene.mid(0, 50)).toHex(' '));
    QCOMPARE(transferBlock, scene.mid(50));
    QCOMPARE(build(0x50, -1, -1, 85).toHex(' '), framed(hex("50 01 00 00 00 01") + scene.mid(50, 50)).toHex(' '));
    // Only 20 bytes are left, so 30 FF fill the piece up to 50.
    QCOMPARE(build(0x50, -1, -1, 86).toHex(' '),
             framed(hex("50 01 00 00 00 02") + scene.mid(100, 20) + ff(30)).toHex(' '));
    QVERIFY(transferBlock.isEmpty());
    // With nothing left the frame keeps its full length and carries 50 FF, and the empty block
    // stays empty.
    QCOMPARE(build(0x50, -1, -1, 87).toHex(' '), framed(hex("50 01 00 00 00 03") + ff(50)).toHex(' '));
    QVERIFY(transferBlock.isEmpty());
}

void tst_Frames::replyKey_data()
{
    QTest::addColumn<int>("replyId");
    QTest::addColumn<QByteArray>("key");
    // A key is 55 A8 followed by the reply id, here 41.
    QTest::newRow("heartbeat reply") << 0x41 << hex("55 A8 41");
    QTest::newRow("no reply expected") << 255 << hex("55 A8 FF");
    // 0x1F0 does not fit in one byte; the upper part is dropped and F0 remains.
    QTest::newRow("only the low byte") << 0x1F0 << hex("55 A8 F0");
}

void tst_Frames::replyKey()
{
    QFETCH(int, replyId);
    QFETCH(QByteArray, key);
    QCOMPARE(AllData::replyKey(replyId), key);
}

// The test class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included
// here, after the class.
MIROVA_TEST_MAIN(QCoreApplication, tst_Frames)
#include "tst_frames.moc"
