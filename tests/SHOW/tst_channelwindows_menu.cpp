/*
 * Checks the output menu of a channel strip: its structure, the ticks, crossed ticks and disabled
 * entries it derives from the codes held by the other channels, and what choosing an entry writes,
 * logs and sends. Tests fill the global channelData first and then build a StripBench, so the
 * strips start from those positions. They read the menu back through stateOf, which turns icons
 * and enabled flags into plain lists of codes. Expected locks come partly from hand-written rows
 * and partly from the band table in coverages, which works them out independently of the widget.
 */
#include "SHOW/channelwindows.h"
#include "commandframes.h"
#include "logcapture.h"
#include "share/alldata.h"
#include "share/fontsubstitutes.h"
#include "stripbench.h"
#include "testenvironment.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSet>

namespace {

const QString MenuStyle = QStringLiteral(
    "QMenu{ background:rgb(0, 0, 0);color: rgb(230, 230, 230);}                               "
    "QMenu:selected{ background:rgb(0,135,250);}                               "
    "QMenu::separator{ height: 4px;background:rgb(0, 0, 0);}                               "
    "QMenu::item:disabled{ background:rgb(0,0,0);color: gray;}                               "
    "QMenu::separator{ background:rgb(0, 0, 0);}");
const QString Tick = QStringLiteral(":/prefix/image/tick.png");
const QString Taken = QStringLiteral(":/prefix/image/tick_OFF.png");

using Positions = QMap<int, int>;

// A menu's actions as "menu", "-" and "entry".
QStringList shapeOf(const QMenu *menu)
{
    // A submenu action is tested before a separator, and whatever is neither counts as an entry,
    // so the result has one word per action in menu order.
    QStringList shape;
    for (QAction *action : menu->actions())
        shape << (action->menu() ? QStringLiteral("menu") : action->isSeparator() ? QStringLiteral("-")
                                                                                   : QStringLiteral("entry"));
    return shape;
}

// The codes whose entries show a tick, a crossed tick, or are disabled.
struct MenuState
{
    // Holds a negative code where an entry has an icon that is neither of the two known pictures.
    // No expected list contains a negative number, so a wrong picture fails the comparison instead
    // of passing unnoticed.
    QList<int> ticked;
    QList<int> taken;
    // Independent of the icons: an entry can be disabled without a picture, as code 5 is when
    // another channel holds code 3.
    QList<int> disabled;
};

// Scans codes 1 to 34 in ascending order, so expected lists must be ascending too. Code 0, the off
// entry, is left out and has to be checked separately where it matters.
MenuState stateOf(const ChannelWindows &strip)
{
    MenuState state;
    for (int code = 1; code <= 34; ++code) {
        const QAction *entry = OutputMenu::entry(strip, code);
        if (showsPicture(entry->icon(), Tick))
            state.ticked << code;
        else if (showsPicture(entry->icon(), Taken))
            state.taken << code;
        else if (!entry->icon().isNull())
            state.ticked << -code;
        if (!entry->isEnabled())
            state.disabled << code;
    }
    return state;
}

// The clash rule: designations of one group clash when their bands overlap.
struct Coverage
{
    // Index of the row in the table below. Bands are only compared between codes with the same
    // group, so a high band in one group never clashes with a high band in another.
    int group;
    QSet<QChar> bands;
};

// Each row pairs codes with band strings by position. For example, 25 is the second code of its
// row and so gets the mid band, although its number lies outside the run 13 to 15. A new code must
// go into both halves of the row at the same index.
QMap<int, Coverage> coverages()
{
    const QString high = QStringLiteral("h"), mid = QStringLiteral("m"), low = QStringLiteral("l");
    const QString all = high + mid + low;
    const QList<QPair<QList<int>, QStringList>> groups = {
        {{1, 2, 3, 4, 5, 6}, {high, mid, low, mid + high, low + mid, all}},
        {{7, 8, 9, 10, 11, 12}, {high, mid, low, mid + high, low + mid, all}},
        {{13, 25, 14, 15}, {high, mid, low, all}},
        {{16, 26, 17, 18}, {high, mid, low, all}},
        {{19, 20, 21}, {high, low, all}},
        {{22, 23, 24}, {QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("LR")}},
        {{27, 28, 29, 30}, {high, mid, low, all}},
        {{31, 32, 33, 34}, {high, mid, low, all}},
    };
    // Being a QMap, this iterates in ascending code order whatever the row order, which lets the
    // lists built from it match those of stateOf.
    QMap<int, Coverage> result;
    for (int group = 0; group < groups.size(); ++group) {
        for (int index = 0; index < groups[group].first.size(); ++index) {
            const QString bands = groups[group].second.at(index);
            // Turning the string into a set makes letter order irrelevant and lets a clash be
            // tested by intersection: "mh" and "lm" share m, while "h" and "l" share nothing.
            result.insert(groups[group].first.at(index), {group, QSet<QChar>(bands.begin(), bands.end())});
        }
    }
    return result;
}

} // namespace

class tst_ChannelWindowsMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void menuIsBuiltFromTheDesignWidth();
    void titlesBeforeTheFirstTextsLackTheSurroundSide();
    void menuStateFollowsTheOtherChannels_data();
    void menuStateFollowsTheOtherChannels();
    void heldCodeDisablesEveryOverlappingBandOfItsGroup_data();
    void heldCodeDisablesEveryOverlappingBandOfItsGroup();
    void everyEntryWritesAnnouncesAndSendsItsCode_data();
    void everyEntryWritesAnnouncesAndSendsItsCode();
    void choosingOffFreesTheCodeInEveryMenu();
    void codesOutsideTheTableAreRefusedWithALogLine_data();
    void codesOutsideTheTableAreRefusedWithALogLine();
};

void tst_ChannelWindowsMenu::initTestCase()
{
    FontSubstitutes::install();
    AllData::initDelayTables();
}

// Runs before every data row. The model and language are globals, and some tests expect the
// default button text after earlier ones have selected language 2, so nothing may carry over.
void tst_ChannelWindowsMenu::init()
{
    StripBench::resetModel();
}

void tst_ChannelWindowsMenu::menuIsBuiltFromTheDesignWidth()
{
    ChannelWindows strip;
    QMenu *menu = OutputMenu::mainMenu(strip);
    QVERIFY(menu);
    // Parenting ties lifetimes together: the strip owns the main menu, which in turn owns the
    // submenus and the off entry.
    QCOMPARE(menu->parent(), &strip);
    QVERIFY(menu->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(menu->minimumWidth(), 74);
    QCOMPARE(menu->styleSheet(), MenuStyle);
    QStringList mainShape;
    for (int index = 0; index < 8; ++index)
        mainShape << "menu" << "-";
    mainShape << "entry";
    QCOMPARE(shapeOf(menu), mainShape);
    QCOMPARE(OutputMenu::entry(strip, 0)->parent(), menu);

    // One list per submenu, in menu order. The entries number 6, 6, 4, 4, 3, 3, 4 and 4, which
    // makes the 34 codes. Only the first list ends with a separator.
    const QList<QStringList> shapes = {
        {"entry", "-", "entry", "-", "entry", "-", "entry", "-", "entry", "-", "entry", "-"},
        {"entry", "-", "entry", "-", "entry", "-", "entry", "-", "entry", "-", "entry"},
        {"entry", "-", "entry", "-", "entry", "-", "entry"},
        {"entry", "-", "entry", "-", "entry", "-", "entry"},
        {"entry", "-", "entry", "-", "entry"},
        {"entry", "-", "entry", "-", "entry"},
        {"entry", "-", "entry", "-", "entry", "-", "entry"},
        {"entry", "-", "entry", "-", "entry", "-", "entry"},
    };
    const QList<QMenu *> subMenus = OutputMenu::subMenus(strip);
    QCOMPARE(subMenus.size(), 8);
    for (int index = 0; index < 8; ++index) {
        QMenu *subMenu = subMenus.at(index);
        QCOMPARE(shapeOf(subMenu), shapes.at(index));
        QCOMPARE(subMenu->parent(), menu);
        QCOMPARE(subMenu->minimumWidth(), 93);
        for (QAction *entry : OutputMenu::entriesOf(subMenu))
            QCOMPARE(entry->parent(), subMenu);
    }
}

void tst_ChannelWindowsMenu::titlesBeforeTheFirstTextsLackTheSurroundSide()
{
    // The language must be chosen and its texts loaded before the strip is constructed, because
    // the titles are read straight afterwards with no further call on the strip.
    languageIndex = 2;
    AllData::setLanguageTexts();
    ChannelWindows strip;

    QStringList titles;
    for (QMenu *menu : OutputMenu::subMenus(strip))
        titles << menu->title();

    // Straight after construction the last two titles are identical, and entry 1 still has no text
    // while the off entry already has its own.
    QCOMPARE(titles,
             QStringList({"FrontL", "FrontR", "RearL", "RearR", "Center", "Subwoofer", "Surround", "Surround"}));
    QCOMPARE(OutputMenu::entry(strip, 0)->text(), QStringLiteral("OFF"));
    QCOMPARE(OutputMenu::entry(strip, 1)->text(), QString());
}

void tst_ChannelWindowsMenu::menuStateFollowsTheOtherChannels_data()
{
    QTest::addColumn<Positions>("positions");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<QList<int>>("disabled");
    // Code 6 covers all bands and code 3 only the low one. Seen from channel 0, the other
    // channel's 3 blocks 3, 5 and 6; seen from channel 1, the other's 6 blocks the whole group,
    // including the code channel 1 holds itself.
    const Positions fullAndLow = {{0, 6}, {1, 3}};
    QTest::newRow("own All beside a Low") << fullAndLow << 10 << 0 << "FL" << QList<int>{6} << QList<int>{3}
                                          << QList<int>{3, 5, 6};
    QTest::newRow("own Low beside an All") << fullAndLow << 10 << 1 << "FL-L" << QList<int>{3} << QList<int>{6}
                                           << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("centre low") << Positions{{2, 20}} << 10 << 0 << "OFF" << QList<int>() << QList<int>{20}
                                << QList<int>{20, 21};
    // Code 24 covers both sides and therefore blocks 22 and 23 as well, whereas 22 in the next row
    // leaves 23 free.
    QTest::newRow("subwoofer both") << Positions{{2, 24}} << 10 << 0 << "OFF" << QList<int>() << QList<int>{24}
                                    << QList<int>{22, 23, 24};
    QTest::newRow("subwoofer left") << Positions{{2, 22}} << 10 << 0 << "OFF" << QList<int>() << QList<int>{22}
                                    << QList<int>{22, 24};
    QTest::newRow("rear left mid") << Positions{{3, 25}} << 10 << 1 << "OFF" << QList<int>() << QList<int>{25}
                                   << QList<int>{15, 25};
    QTest::newRow("rear left all") << Positions{{3, 15}} << 10 << 1 << "OFF" << QList<int>() << QList<int>{15}
                                   << QList<int>{13, 14, 15, 25};
    QTest::newRow("surround right mid-band pair") << Positions{{1, 32}, {2, 33}} << 10 << 0 << "OFF" << QList<int>()
                                                  << QList<int>{32, 33} << QList<int>{32, 33, 34};
    // Code 10 is mid plus high, so in its group only the low-only code 9 stays enabled. Channel
    // 0's own code 1 adds a tick but no lock.
    QTest::newRow("front right mid-high") << Positions{{2, 10}, {0, 1}} << 10 << 0 << "FL-H" << QList<int>{1}
                                          << QList<int>{10} << QList<int>{7, 8, 10, 11, 12};
    // Channels 12 and 15 hold codes, but with a count of 10 they must not affect the menu. The
    // next row raises the count to 16, and the same positions then show up.
    QTest::newRow("channels beyond the count") << Positions{{12, 6}, {15, 24}} << 10 << 0 << "OFF" << QList<int>()
                                               << QList<int>() << QList<int>();
    QTest::newRow("the same channels within the count") << Positions{{12, 6}, {15, 24}} << 16 << 0 << "OFF"
                                                        << QList<int>() << QList<int>{6, 24}
                                                        << QList<int>{1, 2, 3, 4, 5, 6, 22, 23, 24};
    // When two channels hold the same code, the higher-numbered one decides the icon: channel 3 is
    // not the viewer here, so the crossed tick wins. In the next row channel 3 is the viewer and
    // gets the plain tick, yet channel 0 still locks the group.
    QTest::newRow("doubled code, another channel last") << Positions{{0, 6}, {3, 6}} << 10 << 0 << "FL" << QList<int>()
                                                        << QList<int>{6} << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("doubled code, own channel last") << Positions{{0, 6}, {3, 6}} << 10 << 3 << "FL" << QList<int>{6}
                                                    << QList<int>() << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("own code off") << Positions{{0, 0}} << 10 << 0 << "OFF" << QList<int>() << QList<int>()
                                  << QList<int>();
}

void tst_ChannelWindowsMenu::menuStateFollowsTheOtherChannels()
{
    // The alias is needed because the comma in QMap<int, int> would split the macro's arguments.
    QFETCH(Positions, positions);
    QFETCH(int, count);
    QFETCH(int, channel);
    QFETCH(QString, button);
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, taken);
    QFETCH(QList<int>, disabled);
    languageIndex = 2;
    AllData::setLanguageTexts();
    channelCount = count;
    for (auto position = positions.cbegin(); position != positions.cend(); ++position)
        channelData[position.key()].position = uint8_t(position.value());
    // Built only after the language, count and positions are set, since no later call refreshes
    // the strips.
    StripBench bench;

    const ChannelWindows &strip = bench.strip(channel);
    const MenuState state = stateOf(strip);
    QCOMPARE(bench.control<QPushButton>(channel, "pushButton_Menu")->text(), button);
    QCOMPARE(state.ticked, ticked);
    QCOMPARE(state.taken, taken);
    QCOMPARE(state.disabled, disabled);
    // stateOf skips code 0, so the off entry is checked here: it stays selectable and without an
    // icon in every row.
    QVERIFY(OutputMenu::entry(strip, 0)->isEnabled());
    QVERIFY(OutputMenu::entry(strip, 0)->icon().isNull());
}

void tst_ChannelWindowsMenu::heldCodeDisablesEveryOverlappingBandOfItsGroup_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("disabled");
    const QMap<int, Coverage> all = coverages();
    for (auto held = all.cbegin(); held != all.cend(); ++held) {
        QList<int> disabled;
        for (auto other = all.cbegin(); other != all.cend(); ++other) {
            // The held code always overlaps itself, so it is in its own expected list. For held
            // code 13 (high) the result is 13 and 15, since 14 and 25 cover other bands.
            if (other->group == held->group && other->bands.intersects(held->bands))
                disabled << other.key();
        }
        QTest::addRow("code %d", held.key()) << held.key() << disabled;
    }
}

void tst_ChannelWindowsMenu::heldCodeDisablesEveryOverlappingBandOfItsGroup()
{
    QFETCH(int, code);
    QFETCH(QList<int>, disabled);
    channelData[1].position = uint8_t(code);
    StripBench bench(2);

    const MenuState state = stateOf(bench.strip(0));

    QCOMPARE(state.disabled, disabled);
    QCOMPARE(state.taken, QList<int>{code});
    QVERIFY(state.ticked.isEmpty());
    QCOMPARE(stateOf(bench.strip(1)).ticked, QList<int>{code});
    // A channel's own code never locks its own menu; only the other strip sees the disabled
    // entries.
    QVERIFY(stateOf(bench.strip(1)).disabled.isEmpty());
}

void tst_ChannelWindowsMenu::everyEntryWritesAnnouncesAndSendsItsCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("button");
    // Indexed by code, which is why the two mid-band names for 25 and 26 come after the subwoofer
    // names rather than beside their groups.
    const QStringList buttons = {"OFF", "FL-H", "FL-M",  "FL-L", "FL-MH", "FL-ML", "FL",   "FR-H", "FR-M",
                                 "FR-L", "FR-MH", "FR-ML", "FR", "RL-H",  "RL-L",  "RL",   "RR-H", "RR-L",
                                 "RR",   "C-H",   "C-L",   "C",  "SWL",   "SWR",   "SW",   "RL-M", "RR-M",
                                 "SL-H", "SL-M",  "SL-L",  "SL", "SR-H",  "SR-M",  "SR-L", "SR"};
    for (int code = 0; code <= 34; ++code)
        QTest::addRow("code %d", code) << code << buttons.at(code);
}

void tst_ChannelWindowsMenu::everyEntryWritesAnnouncesAndSendsItsCode()
{
    QFETCH(int, code);
    QFETCH(QString, button);
    languageIndex = 2;
    AllData::setLanguageTexts();
    StripBench bench(2);
    QAction *entry = OutputMenu::entry(bench.strip(1), code);
    // A disabled QAction ignores trigger(), so without this check a locked entry would only show
    // up later as a missing write.
    QVERIFY(entry->isEnabled());

    entry->trigger();

    QCOMPARE(int(channelData[1].position), code);
    // One list holds both events, so their order is checked too: the announcement precedes the
    // send. The codes stay below 0x40, so the OR simply adds 192; code 34 is sent as 226.
    QCOMPARE(bench.log, QStringList({"output 1", QStringLiteral("send 0 255 1 5 1 %1 255 255").arg(code | 0xC0)}));
    QCOMPARE(bench.frames, QList<QByteArray>{CommandFrames::channelSetting(1, {{15, code | 0xC0}})});
    // The owner's answer came before the send and rebuilt every menu from the new code.
    const MenuState own = stateOf(bench.strip(1));
    const MenuState other = stateOf(bench.strip(0));
    QCOMPARE(own.ticked, code ? QList<int>{code} : QList<int>());
    QCOMPARE(other.taken, code ? QList<int>{code} : QList<int>());
    // For code 0 both sides are false, because stateOf never lists it.
    QCOMPARE(other.disabled.contains(code), code != 0);
    QCOMPARE(bench.control<QPushButton>(1, "pushButton_Menu")->text(), button);
}

void tst_ChannelWindowsMenu::choosingOffFreesTheCodeInEveryMenu()
{
    channelData[1].position = 6;
    StripBench bench;
    // Confirms that the lock exists beforehand; otherwise the empty lists at the end would prove
    // nothing.
    QVERIFY(stateOf(bench.strip(0)).disabled.contains(6));

    OutputMenu::entry(bench.strip(1), 0)->trigger();

    QCOMPARE(int(channelData[1].position), 0);
    // Off is sent as 192, which is code 0 with the same two high bits set as for any other code.
    QCOMPARE(bench.log, QStringList({"output 1", "send 0 255 1 5 1 192 255 255"}));
    QCOMPARE(bench.frames, QList<QByteArray>{CommandFrames::channelSetting(1, {{15, 0xC0}})});
    for (int channel = 0; channel < 4; ++channel) {
        const MenuState state = stateOf(bench.strip(channel));
        QVERIFY(state.ticked.isEmpty() && state.taken.isEmpty() && state.disabled.isEmpty());
    }
    QCOMPARE(bench.control<QPushButton>(1, "pushButton_Menu")->text(), QStringLiteral("关闭"));
}

void tst_ChannelWindowsMenu::codesOutsideTheTableAreRefusedWithALogLine_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("errors");
    // The channel's place decides which steps refuse the code: for the strip's own channel the
    // button text and the icon, for another channel the icon and the locking.
    QTest::newRow("on the strip's own channel")
        << 0 << QStringList{"ChannelWindows::SetOutText Error: 40", "ChannelWindows::SetOutClick Error: 40"};
    QTest::newRow("on another channel")
        << 1 << QStringList{"ChannelWindows::SetOutClick Error: 40", "ChannelWindows::SetOutEnabled Error: 40"};
}

void tst_ChannelWindowsMenu::codesOutsideTheTableAreRefusedWithALogLine()
{
    QFETCH(int, channel);
    QFETCH(QStringList, errors);
    channelData[2].position = 6;
    StripBench bench;
    ChannelWindows &strip = bench.strip(0);
    auto *button = bench.control<QPushButton>(0, "pushButton_Menu");
    // Set after the bench is built and before the capture starts, so the lines compared below come
    // from the explicit initCH call.
    channelData[channel].position = 40;
    LogCapture capture;

    strip.initCH(0);

    QStringList logged;
    // Keeps only the text after the last "] ", dropping whatever prefix the log line carries.
    for (const QString &line : capture.lines())
        logged << line.section(QStringLiteral("] "), -1);
    QCOMPARE(logged, errors);
    QCOMPARE(button->text(), QStringLiteral("关闭"));
    const MenuState state = stateOf(strip);
    QVERIFY(state.ticked.isEmpty());
    // Channel 2 comes after the channel with the refused code, and its code 6 must still be marked
    // and lock its group.
    QCOMPARE(state.taken, QList<int>{6});
    QCOMPARE(state.disabled, QList<int>({1, 2, 3, 4, 5, 6}));

    capture.clear();
    strip.SetOutText(35);
    strip.SetOutText(-1);
    strip.SetOutClick(0, true);
    strip.SetOutEnabled(0, 3, false);
    strip.SetOutEnabled(35, 3, false);
    // Five calls leave four lines, so at least one of them passes without logging. The count alone
    // does not tell which.
    QCOMPARE(capture.lines().size(), 4);
    // Neither 35 nor -1 may change the button, and the calls with code 0 must leave the off entry
    // enabled.
    QCOMPARE(button->text(), QStringLiteral("关闭"));
    QVERIFY(OutputMenu::entry(strip, 0)->isEnabled());
}

MIROVA_TEST_MAIN(QApplication, tst_ChannelWindowsMenu)
#include "tst_channelwindows_menu.moc"
