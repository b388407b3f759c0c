/*
 * Checks how channel strips joined into a sync group move together: a level or delay change on one
 * member reaches the others in equal steps and stops where the first member meets the end of its
 * range. The tests fill the shared channelData records, build a StripBench on them, work the
 * controls of one strip, and then compare the records, the strips and the bench's log of what was
 * sent and linked. The records are global, so they are reset before each test row. They are filled
 * before the bench is built, unless a later change is the very point of the test.
 */
#include "SHOW/channelwindows.h"
#include "commandframes.h"
#include "controls/cs_slider.h"
#include "controls/dlineedit.h"
#include "share/alldata.h"
#include "share/fontsubstitutes.h"
#include "stripbench.h"
#include "testenvironment.h"

#include <QApplication>
#include <QToolButton>

namespace {

// Level and delay of one channel.
using Setting = QPair<int, int>;
using Settings = QMap<int, Setting>;
// levelMin, levelMax, delayMin, delayMax.
using Bounds = QVector<int>;

// Returns the four limits in the order Bounds lays down, so one comparison covers them together.
Bounds boundsOf(int channel)
{
    const ChannelRecord &record = channelData[channel];
    return {record.levelMin, record.levelMax, record.delayMin, record.delayMax};
}

// Writes the records directly: it works out no bounds and tells no strip. Callers therefore run it
// before they create the StripBench. Channels that are not in the map keep the state left by
// resetModel.
void joinGroup(const Settings &members)
{
    for (auto member = members.cbegin(); member != members.cend(); ++member) {
        channelData[member.key()].level = member.value().first;
        channelData[member.key()].delay = uint16_t(member.value().second);
        channelData[member.key()].sync = 1;
    }
}

// The other strip shows what the group wrote into its record.
void verifyStripShowsItsRecord(const StripBench &bench, int channel)
{
    // A failed QCOMPARE returns from this helper alone, not from the calling test. Callers make it
    // their last step, so nothing runs on after a failure.
    const ChannelRecord &record = channelData[channel];
    QCOMPARE(bench.control<CS_Slider>(channel, "verticalSlider_CH_Vol")->value(), record.level);
    QCOMPARE(bench.control<DLineEdit>(channel, "lineEdit_Vol")->text(), AllData::gainText600(record.level));
    QCOMPARE(bench.control<DLineEdit>(channel, "lineEdit_Delay")->text(), AllData::delayToText(record.delay));
}

} // namespace

using namespace Expected;

// Qt Test finds the slots by name: a slot ending in _data fills the table for the slot without
// that ending, so the two have to be renamed together.
class tst_ChannelWindowsSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void syncButtonJoinsAndLeaves();
    void boundsOfTheGroup_data();
    void boundsOfTheGroup();
    void groupMovesByEqualStepsWithinTheBounds_data();
    void groupMovesByEqualStepsWithinTheBounds();
    void levelMoveUnmutesTheOtherMembersWithoutSendingForThem();
    void muteAndPhaseInvertEveryOtherMember_data();
    void muteAndPhaseInvertEveryOtherMember();
    void nonMemberNeverMovesTheGroup_data();
    void nonMemberNeverMovesTheGroup();
    void groupMoveStaysInRangeAfterAMemberChangedBehindTheStrip_data();
    void groupMoveStaysInRangeAfterAMemberChangedBehindTheStrip();
    void syncUpDataMovesOnlyLevelsAndDelays_data();
    void syncUpDataMovesOnlyLevelsAndDelays();
};

void tst_ChannelWindowsSync::initTestCase()
{
    FontSubstitutes::install();
    AllData::initDelayTables();
}

// Qt Test calls this before each test and again before each data row, which lets a test set just
// the records it cares about.
void tst_ChannelWindowsSync::init()
{
    StripBench::resetModel();
}

void tst_ChannelWindowsSync::syncButtonJoinsAndLeaves()
{
    // The delays stay at 20000, where resetModel leaves them. Two equal delays at the top of the
    // range can still fall by all of it, so the delay bounds below are the full 0 to 20000.
    channelData[1].level = 500;
    channelData[3].level = 580;
    StripBench bench;
    QVERIFY(bench.isReady());
    auto *sync1 = bench.control<QToolButton>(1, "toolButton_Sync");
    auto *sync3 = bench.control<QToolButton>(3, "toolButton_Sync");

    QTest::mouseClick(sync1, Qt::LeftButton);
    QTest::mouseClick(sync3, Qt::LeftButton);
    QCOMPARE(sync1->styleSheet(), ActiveLook);
    QCOMPARE(sync3->styleSheet(), ActiveLook);
    // The pair has 20 steps of room upwards (600 - 580) and 500 downwards (500 - 0). Each member
    // may move by that much from its own level: channel 1 from 0 to 520, channel 3 from 80 to 600.
    QCOMPARE(boundsOf(1), Bounds({0, 520, 0, 20000}));
    QCOMPARE(boundsOf(3), Bounds({80, 600, 0, 20000}));

    QTest::mouseClick(sync3, Qt::LeftButton);
    QCOMPARE(sync3->styleSheet(), QString());
    QCOMPARE(channelData[3].sync, uint8_t(0));
    // Leaving frees both sides: channel 3 has no partners any more, and channel 1 is the last
    // member, so nobody else limits it.
    QCOMPARE(boundsOf(3), Bounds({0, 600, 0, 20000}));
    QCOMPARE(boundsOf(1), Bounds({0, 600, 0, 20000}));

    // The whole log is compared, so the new bounds of the other channel must cause no message and
    // no link entry.
    QCOMPARE(bench.log, QStringList({syncSent(1, 1), syncSent(3, 1), syncSent(3, 0)}));
    QCOMPARE(bench.frames, QList<QByteArray>({CommandFrames::fromHex("1601ff01"), CommandFrames::fromHex("1603ff01"),
                                              CommandFrames::fromHex("1603ff00")}));

    // A channel that left is no longer moved.
    bench.clear();
    // Channel 1 is still in sync but alone, hence one message of its own and no link entry.
    bench.perform(bench.control<DLineEdit>(1, "lineEdit_Vol"), {"click", "up"});
    QCOMPARE(bench.log, QStringList{levelSent(1, 501)});
    QCOMPARE(channelData[3].level, 580);
}

void tst_ChannelWindowsSync::boundsOfTheGroup_data()
{
    QTest::addColumn<Settings>("members");
    QTest::addColumn<QList<Bounds>>("bounds");
    // The limits of a channel that no partner holds back. Each row lists the expected bounds of
    // channels 0 to 3, in that order.
    const Bounds free = {0, 600, 0, 20000};
    QTest::newRow("levels 500 and 580") << Settings{{1, {500, 20000}}, {3, {580, 20000}}}
                                        << QList<Bounds>{free, {0, 520, 0, 20000}, free, {80, 600, 0, 20000}};
    // The upper delay has 1000 left to the top and the lower one 1000 to the bottom, so both may
    // move by 1000 either way: 0 to 2000 and 18000 to 20000.
    QTest::newRow("delays 1000 and 19000") << Settings{{0, {300, 1000}}, {2, {300, 19000}}}
                                           << QList<Bounds>{{0, 600, 0, 2000}, free, {0, 600, 18000, 20000}, free};
    // The highest level sets the room upwards (600 - 400 = 200) and the lowest the room downwards
    // (100), so channel 1 at 200 gets 100 to 400. The delay of 0 leaves no room downwards, so each
    // member's delayMin is its present delay.
    QTest::newRow("three members") << Settings{{0, {100, 5000}}, {1, {200, 0}}, {2, {400, 9000}}}
                                   << QList<Bounds>{{0, 300, 5000, 16000}, {100, 400, 0, 11000},
                                                    {300, 600, 9000, 20000}, free};
    QTest::newRow("a single member") << Settings{{2, {123, 4567}}} << QList<Bounds>{free, free, free, free};
}

void tst_ChannelWindowsSync::boundsOfTheGroup()
{
    // QFETCH is a macro, so the alias is needed: the comma inside the written-out map type would
    // split its arguments.
    QFETCH(Settings, members);
    QFETCH(QList<Bounds>, bounds);
    joinGroup(members);
    StripBench bench;
    // Spoils one level limit and one delay limit in each record, so the comparisons below can pass
    // only if the click has really written them again.
    for (ChannelRecord &record : channelData) {
        record.levelMax = 1;
        record.delayMin = 7;
    }
    // The button toggles, so the first member has to be out of the group for the click to join it.
    // The map must not be empty, as firstKey needs an entry.
    channelData[members.firstKey()].sync = 0;

    // Joining through the button works the bounds out again.
    QTest::mouseClick(bench.control<QToolButton>(members.firstKey(), "toolButton_Sync"), Qt::LeftButton);

    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(boundsOf(channel), bounds.at(channel));
    // Channels outside the group were spoiled too and must come back to the full range.
    for (int channel = 4; channel < 16; ++channel)
        QCOMPARE(boundsOf(channel), Bounds({0, 600, 0, 20000}));
}

void tst_ChannelWindowsSync::groupMovesByEqualStepsWithinTheBounds_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<Setting>("own");
    QTest::addColumn<Setting>("partner");
    const QString level = QStringLiteral("lineEdit_Vol");
    const QString delay = QStringLiteral("lineEdit_Delay");
    // The rows start from channel 1 at 500 and 1000 and channel 3 at 580 and 19000. The partner
    // can rise by just 20, so a typed level above 520 ends at 520 and takes the partner to 600.
    QTest::newRow("typed level stops at the partner's top")
        << level << QStringList{"click", "type -4", "return"} << QStringList{"link 0 3", levelSent(1, 520)}
        << Setting{520, 1000} << Setting{600, 19000};
    QTest::newRow("typed level stops at the partner's bottom")
        << level << QStringList{"click", "type -60", "return"} << QStringList{"link 0 3", levelSent(1, 0)}
        << Setting{0, 1000} << Setting{80, 19000};
    QTest::newRow("stepped level") << level << QStringList{"click", "wheel up"}
                                   << QStringList{"link 0 3", levelSent(1, 501)} << Setting{501, 1000}
                                   << Setting{581, 19000};
    // Press and release each log a link and a message, but the level rises one step in total, to
    // 501 and not 502.
    QTest::newRow("fader click and release")
        << "verticalSlider_CH_Vol" << QStringList{"click top"}
        << QStringList{"link 0 3", levelSent(1, 501), "link 0 3", levelSent(1, 501)} << Setting{501, 1000}
        << Setting{581, 19000};
    QTest::newRow("stepped delay") << delay << QStringList{"click", "up"} << QStringList{"link 4 3", delaySent(1, 1020)}
                                   << Setting{500, 1020} << Setting{580, 19020};
    // A typed 5 stands for 5000, but the partner has 1000 left to 20000, so both rise by 1000.
    QTest::newRow("typed delay stops at the partner's top")
        << delay << QStringList{"click", "type 5", "return"} << QStringList{"link 4 3", delaySent(1, 2000)}
        << Setting{500, 2000} << Setting{580, 20000};
    QTest::newRow("typed delay down to none")
        << delay << QStringList{"click", "type 0", "return"} << QStringList{"link 4 3", delaySent(1, 0)}
        << Setting{500, 0} << Setting{580, 18000};
    // Leaving the edit without a change still links and sends, with a move of zero that keeps both
    // delays.
    QTest::newRow("delay edit in and out") << delay << QStringList{"click", "leave"}
                                           << QStringList{"link 4 3", delaySent(1, 1000)} << Setting{500, 1000}
                                           << Setting{580, 19000};
}

void tst_ChannelWindowsSync::groupMovesByEqualStepsWithinTheBounds()
{
    QFETCH(QString, control);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, log);
    QFETCH(Setting, own);
    QFETCH(Setting, partner);
    joinGroup({{1, {500, 1000}}, {3, {580, 19000}}});
    // Channel 0 stays outside the group and shows that a group move leaves other channels alone.
    channelData[0].level = 300;
    StripBench bench;
    QVERIFY(bench.isReady());

    bench.perform(bench.control<QWidget>(1, qPrintable(control)), steps);

    // For levels and delays the link to the partner is logged before the strip's own message.
    QCOMPARE(bench.log, log);
    QCOMPARE(Setting(channelData[1].level, channelData[1].delay), own);
    QCOMPARE(Setting(channelData[3].level, channelData[3].delay), partner);
    QCOMPARE(Setting(channelData[0].level, channelData[0].delay), Setting(300, 20000));
    verifyStripShowsItsRecord(bench, 3);
}

void tst_ChannelWindowsSync::levelMoveUnmutesTheOtherMembersWithoutSendingForThem()
{
    joinGroup({{1, {300, 1000}}, {2, {300, 1000}}, {3, {300, 1000}}});
    channelData[3].mute = 1;
    channelData[0].mute = 1;
    StripBench bench;
    QVERIFY(bench.isReady());

    bench.perform(bench.control<DLineEdit>(1, "lineEdit_Vol"), {"click", "up"});

    // Log entries read "link part channel". Part 0 is the level; the extra part 1 entry is the
    // unmuting of channel 3. Channel 2 was not muted, so it has none. The one message sent is that
    // of the channel being moved.
    QCOMPARE(bench.log, QStringList({"link 0 2", "link 0 3", "link 1 3", levelSent(1, 301)}));
    QCOMPARE(channelData[3].mute, uint8_t(0));
    // Channel 0 is muted but not a member, so it has to stay muted.
    QCOMPARE(channelData[0].mute, uint8_t(1));
    QCOMPARE(bench.control<QToolButton>(3, "toolButton_Mute")->styleSheet(), QString());
    QCOMPARE(channelData[2].level, 301);
    QCOMPARE(channelData[3].level, 301);
}

void tst_ChannelWindowsSync::muteAndPhaseInvertEveryOtherMember_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("ownSend");
    QTest::addColumn<QString>("look");
    QTest::newRow("mute") << "toolButton_Mute" << 1 << sent(1, 1, 127) << MuteLook;
    QTest::newRow("phase") << "toolButton_Phaser" << 2 << sent(2, 1, 1) << ActiveLook;
}

void tst_ChannelWindowsSync::muteAndPhaseInvertEveryOtherMember()
{
    QFETCH(QString, button);
    QFETCH(int, part);
    QFETCH(QString, ownSend);
    QFETCH(QString, look);
    joinGroup({{1, {300, 1000}}, {2, {300, 1000}}, {3, {300, 1000}}});
    // A pointer to member lets one test body serve both fields: part 1 picks mute, any other part
    // picks phase.
    uint8_t ChannelRecord::*field = part == 1 ? &ChannelRecord::mute : &ChannelRecord::phase;
    // Channel 3 starts switched on, which tells inverting from copying: after the click channel 2
    // is on and channel 3 is off, rather than both following channel 1.
    channelData[3].*field = 1;
    StripBench bench;
    QVERIFY(bench.isReady());

    QTest::mouseClick(bench.control<QToolButton>(1, qPrintable(button)), Qt::LeftButton);

    // Here the strip's own message comes first and the links follow, the reverse of a level or
    // delay move.
    QCOMPARE(bench.log,
             QStringList({ownSend, QStringLiteral("link %1 2").arg(part), QStringLiteral("link %1 3").arg(part)}));
    QCOMPARE(channelData[0].*field, uint8_t(0));
    QCOMPARE(channelData[1].*field, uint8_t(1));
    QCOMPARE(channelData[2].*field, uint8_t(1));
    QCOMPARE(channelData[3].*field, uint8_t(0));
    QCOMPARE(bench.control<QToolButton>(2, qPrintable(button))->styleSheet(), look);
    QCOMPARE(bench.control<QToolButton>(3, qPrintable(button))->styleSheet(), QString());
}

void tst_ChannelWindowsSync::nonMemberNeverMovesTheGroup_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sent");
    QTest::newRow("level") << "lineEdit_Vol" << QStringList{"click", "type -3", "return"} << levelSent(0, 570);
    QTest::newRow("fader") << "verticalSlider_CH_Vol" << QStringList{"click top"} << levelSent(0, 301);
    QTest::newRow("delay") << "lineEdit_Delay" << QStringList{"click", "type 3", "return"} << delaySent(0, 3000);
    QTest::newRow("mute") << "toolButton_Mute" << QStringList{"click"} << sent(1, 0, 127);
    QTest::newRow("phase") << "toolButton_Phaser" << QStringList{"click"} << sent(2, 0, 1);
}

void tst_ChannelWindowsSync::nonMemberNeverMovesTheGroup()
{
    QFETCH(QString, control);
    QFETCH(QStringList, steps);
    // Inside this test the fetched string hides the helper function of the same name that the
    // table uses.
    QFETCH(QString, sent);
    joinGroup({{1, {500, 1000}}, {3, {580, 19000}}});
    channelData[0].level = 300;
    StripBench bench;
    QVERIFY(bench.isReady());

    bench.perform(bench.control<QWidget>(0, qPrintable(control)), steps);

    QVERIFY(!bench.log.isEmpty());
    // Just the first entry is compared, because a control may log more than one: the fader sends
    // on press and again on release.
    QCOMPARE(bench.log.first(), sent);
    QVERIFY(bench.log.filter(QStringLiteral("link")).isEmpty());
    QCOMPARE(Setting(channelData[1].level, channelData[1].delay), Setting(500, 1000));
    QCOMPARE(Setting(channelData[3].level, channelData[3].delay), Setting(580, 19000));
    // The four flags are unsigned, so their sum is 0 only if each of them is 0.
    QCOMPARE(channelData[1].mute + channelData[1].phase + channelData[3].mute + channelData[3].phase, 0);
}

void tst_ChannelWindowsSync::groupMoveStaysInRangeAfterAMemberChangedBehindTheStrip_data()
{
    QTest::addColumn<Setting>("reported");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Setting>("own");
    QTest::addColumn<Setting>("partner");
    // Both members start at 500 and 1000. A typed 0 asks for level 600, but the partner now at 590
    // can rise by 10, so the pair ends at 510 and 600.
    QTest::newRow("partner's level raised") << Setting{590, 1000} << 0 << "lineEdit_Vol" << "0" << Setting{510, 1000}
                                           << Setting{600, 1000};
    QTest::newRow("partner's level lowered") << Setting{20, 1000} << 0 << "lineEdit_Vol" << "-60"
                                            << Setting{480, 1000} << Setting{0, 1000};
    QTest::newRow("partner's delay raised") << Setting{500, 19500} << 4 << "lineEdit_Delay" << "5"
                                           << Setting{500, 1500} << Setting{500, 20000};
    // The partner can fall by 200 before it reaches 0, so the own delay stops at 800 instead of
    // the typed 0.
    QTest::newRow("partner's delay lowered") << Setting{500, 200} << 4 << "lineEdit_Delay" << "0"
                                            << Setting{500, 800} << Setting{500, 0};
}

void tst_ChannelWindowsSync::groupMoveStaysInRangeAfterAMemberChangedBehindTheStrip()
{
    QFETCH(Setting, reported);
    QFETCH(int, part);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(Setting, own);
    QFETCH(Setting, partner);
    // Two equal members bound each other to the full range. Judged by such bounds, a typed level
    // of 600 would push a partner raised to 590 up to 690, so the move must reckon with the
    // present records.
    joinGroup({{1, {500, 1000}}, {3, {500, 1000}}});
    StripBench bench;
    QVERIFY(bench.isReady());
    // A device reply writes the partner's record and has its strip refreshed, nothing more.
    channelData[3].level = reported.first;
    channelData[3].delay = uint16_t(reported.second);
    bench.strip(3).upDataCH(part);

    bench.perform(bench.control<QWidget>(1, qPrintable(control)), {"click", "type " + typed, "return"});

    QCOMPARE(Setting(channelData[1].level, channelData[1].delay), own);
    QCOMPARE(Setting(channelData[3].level, channelData[3].delay), partner);
    verifyStripShowsItsRecord(bench, 3);
}

void tst_ChannelWindowsSync::syncUpDataMovesOnlyLevelsAndDelays_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("part");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<Setting>("partner");
    // The part passed to Sync_UpData is numbered differently from the part in the log: 1 moves
    // levels and is logged as link 0, while 2 moves delays and is logged as link 4.
    QTest::newRow("part 1 levels") << true << 1 << QStringList{"link 0 3"} << Setting{305, 1000};
    QTest::newRow("part 2 delays") << true << 2 << QStringList{"link 4 3"} << Setting{300, 1005};
    QTest::newRow("part 0") << true << 0 << QStringList() << Setting{300, 1000};
    QTest::newRow("part 3") << true << 3 << QStringList() << Setting{300, 1000};
    QTest::newRow("not a member") << false << 1 << QStringList() << Setting{300, 1000};
}

void tst_ChannelWindowsSync::syncUpDataMovesOnlyLevelsAndDelays()
{
    QFETCH(bool, member);
    QFETCH(int, part);
    QFETCH(QStringList, log);
    QFETCH(Setting, partner);
    joinGroup({{1, {300, 1000}}, {3, {300, 1000}}});
    // Takes just the calling channel out of the group; channel 3 stays a member in the last row as
    // well, and still must not move.
    channelData[1].sync = member;
    StripBench bench;

    bench.strip(1).Sync_UpData(part, 5);

    QCOMPARE(bench.log, log);
    QCOMPARE(Setting(channelData[3].level, channelData[3].delay), partner);
    // The step of 5 goes to the partners alone; the caller's own record is left as it was.
    QCOMPARE(Setting(channelData[1].level, channelData[1].delay), Setting(300, 1000));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
MIROVA_TEST_MAIN(QApplication, tst_ChannelWindowsSync)
#include "tst_channelwindows_sync.moc"
