/*
 * Drives the main window's output controls by mouse, key and menu entry, then checks the global
 * records, the widgets and the exact frames that go to the device. One loaded window serves every
 * case, so init() brings the shared globals and the device side back to a common state before each
 * data row. A case then sets its own start values, refreshes the window, acts, and takes the
 * frames sent since the last take. Dialog answers are registered before the click, because the
 * modal dialog opens and closes inside it. Comparing the records with the device at the end
 * exposes a change that was stored but not sent.
 */
#include "commandframes.h"
#include "deviceframes.h"
#include "loadedwindow.h"
#include "outputpanels.h"
#include "stripbench.h"
#include "testenvironment.h"

#include "SHOW/heightfonts.h"
#include "SHOW/linkwindows.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QIntValidator>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <algorithm>
#include <memory>

using Frames = QList<QByteArray>;
using Levels = QVector<int>;

class tst_MainWindowOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void aPositionWritesItsDefaultsAndOnlyThePositionGoesOut_data();
    void aPositionWritesItsDefaultsAndOnlyThePositionGoesOut();
    void aPositionAboveTheTableKeepsTheCrossoverAndSilencesTheMixer();
    void outputResetFollowsItsAnswerAndEndsALink_data();
    void outputResetFollowsItsAnswerAndEndsALink();
    void linkCopiesEachAdjacentPairInTheChosenDirection_data();
    void linkCopiesEachAdjacentPairInTheChosenDirection();
    void aLinkThatIsOnGoesOffWithoutAsking();
    void theLinkCopyLeavesTheViewsCopiesAsTheRecords();
    void bridgeGoesAtOnceAndComesBackOnlyOnOk_data();
    void bridgeGoesAtOnceAndComesBackOnlyOnOk();
    void messagesSpeakTheLanguage_data();
    void messagesSpeakTheLanguage();
    void workModeTogglesAndIsSent();
    void sourcesMapTheirItemsToCodesAndKeepOpticalAndCoaxialApart_data();
    void sourcesMapTheirItemsToCodesAndKeepOpticalAndCoaxialApart();
    void mixSourceBoxKeepsItsWidthAfterASwitch_data();
    void mixSourceBoxKeepsItsWidthAfterASwitch();
    void delayUnitReachesEveryStripAndSendsNothing();
    void linkDataRefreshesOneStripOrLogs();

private:
    // These accessors go through loaded, so they work only between initTestCase() and
    // cleanupTestCase().
    MainWindowProbe &probe() { return loaded->probe(); }
    Ui::MainWindow &ui() { return loaded->ui(); }
    ChannelWindows &strip(int ch) { return *probe().getCHnumWidObj(ch); }
    // Needed after a case has written channelData or a mode variable directly: a plain assignment
    // tells no widget, so the window would go on showing the old state.
    void refresh() { loaded->window().init(probe().currentCH()); }
    QStringList differencesIn(const QString &fields);
    void checkMessage(const QString &icon, const QString &title, const QString &text, const QStringList &buttons);

    // Declared before frames, which is built on it. Members are destroyed in reverse order, so
    // frames goes first even if cleanupTestCase() did not reset them.
    std::unique_ptr<LoadedWindow> loaded;
    std::unique_ptr<DeviceFrames> frames;
};

namespace {

// Where each setting travels in the body of command 0x42.
constexpr int LinkByte = 4;
// Like the other three, an offset into the unframed body, with the command byte itself at 0.
constexpr int WorkModeByte = 7;
constexpr int PresetByte = 9;
constexpr int BridgeByte = 11;

// Indexed by channel. Channels 2 and 3 get 6 and 12, which the link cases below use as a pair;
// channels from 9 on get 0, the value a clear leaves in every channel.
constexpr int DefaultPositions[16] = {22, 23, 6, 12, 14, 17, 13, 16, 21, 0, 0, 0, 0, 0, 0, 0};
const QString RemindIcon = QStringLiteral(":/prefix/image/remind.png");
const QString WarnIcon = QStringLiteral(":/prefix/image/warn.png");
const QString RedLook = QStringLiteral("QComboBox {color: rgb(220, 0, 0);}");

// Builds the one frame expected for a changed setting. For example, deviceSetting(LinkByte, 1)
// frames the body 42 FF FF FF 01 followed by seven FF bytes.
QByteArray deviceSetting(int at, int value)
{
    // Every byte except the command and the changed setting stays FF, so a frame that carried a
    // second setting along would not compare equal.
    QByteArray body(12, char(0xFF));
    body[0] = 0x42;
    body[at] = char(value);
    return CommandFrames::frame(body);
}

// Only the source that was chosen carries a code and the other byte stays FF: main code 5 gives
// the body 10 F1 05 FF, mix code 5 gives 10 F1 FF 05.
QByteArray sourceFrame(bool main, int code)
{
    QByteArray body = QByteArray::fromHex("10f1ffff");
    body[main ? 2 : 3] = char(code);
    return CommandFrames::frame(body);
}

// The position travels in byte 15 with the two top bits set, so code 6 goes out as C6 and code 34,
// the last one tested, as E2.
QByteArray positionFrame(int ch, int code)
{
    return CommandFrames::channelSetting(ch, {{15, code + 0xC0}});
}

// The mixer inputs of each group and the level they get; all others stay 0.
Levels mixerGroup(const QString &group)
{
    const QHash<QString, QPair<QVector<int>, int>> groups = {
        {"left 1", {{0, 10, 12, 14}, 100}},
        {"right 1", {{1, 11, 13, 15}, 100}},
        {"left 2", {{2, 10, 12, 14}, 100}},
        {"right 2", {{3, 11, 13, 15}, 100}},
        {"centre", {{0, 1, 10, 11, 12, 13, 14, 15}, 50}},
        {"subwoofer", {{0, 1, 10, 11, 12, 13, 14, 15}, 100}},
    };
    Levels levels(16, 0);
    // A name without an entry, such as "none", is no error here: it leaves all sixteen levels at
    // 0, which is what position 0 and a cleared output are expected to have.
    const auto found = groups.constFind(group);
    if (found != groups.constEnd()) {
        for (int input : found->first)
            levels[input] = found->second;
    }
    return levels;
}

// Widens the record's levels to int, so that they compare directly with the expected vector of
// sixteen levels and a stray value in any input shows.
Levels mixOf(int ch)
{
    return Levels(std::begin(channelData[ch].mix), std::end(channelData[ch].mix));
}

// The state is read from the style sheet text, so this depends on the exact spelling of the
// colour, spaces included.
bool isBlue(const QWidget *button)
{
    return button->styleSheet().contains("rgba(32, 154, 246, 255)");
}

// Distinct values on every field the link copies, so that a copy shows.
void markChannel(int ch)
{
    // The values depend on the channel number, so the two channels of a pair differ before a copy.
    // Channel 2 gets level 174 and channel 3 gets 211; eqMode alternates between 0 and 1, and
    // hpSlope is 5 and 6 for these two.
    ChannelRecord &record = channelData[ch];
    record.level = 100 + 37 * ch;
    record.eqMode = ch % 2;
    record.curve.hpFreq = 100 + 10 * ch;
    record.curve.lpFreq = 9000 + 100 * ch;
    record.curve.hpSlope = uint8_t(3 + ch % 4);
    for (int band = 0; band < BandCount; ++band) {
        record.curve.gain[band] = uint8_t(60 + 7 * ch + band);
        record.curve.freq[band] = AllData::geqFrequencies[band] + ch;
    }
}

// Compares member by member and array by array, so padding bytes in the block play no part. A
// field added to CurveBlock is checked only once it is also listed here.
bool sameCurve(const CurveBlock &one, const CurveBlock &other)
{
    const auto same = [](const auto &a, const auto &b) { return std::equal(std::begin(a), std::end(a), std::begin(b)); };
    return one.hpFreq == other.hpFreq && one.lpFreq == other.lpFreq && one.hpSlope == other.hpSlope
           && one.lpSlope == other.lpSlope && one.hpType == other.hpType && one.lpType == other.lpType
           && one.greyCurve == other.greyCurve && same(one.gain, other.gain) && same(one.savedGain, other.savedGain)
           && same(one.qIndex, other.qIndex) && same(one.freq, other.freq) && one.firstBandType == other.firstBandType
           && one.lastBandType == other.lastBandType && one.bandCount == other.bandCount;
}

// The fields the link copies.
bool sameCopiedFields(const ChannelRecord &one, const ChannelRecord &other)
{
    // Position, mixer levels and delay are left out on purpose of the comparison: two linked
    // channels keep different positions, so whole records would never be equal.
    return one.level == other.level && one.eqMode == other.eqMode && sameCurve(one.curve, other.curve);
}

// The place in the list is the combo item, so code 5 is item 0 and code 254 is item 5. A code
// outside the list gives -1, which for a combo box means no selection.
int sourceItem(int code)
{
    return QVector<int>{5, 4, 2, 6, 8, 254}.indexOf(code);
}

// Asks the model for the item's flags, because a combo box has no call of its own that tells
// whether a single item can be chosen.
bool itemEnabled(const QComboBox *combo, int item)
{
    return combo->model()->flags(combo->model()->index(item, 0)) & Qt::ItemIsEnabled;
}

} // namespace

void tst_MainWindowOutputs::initTestCase()
{
    LoadedWindow::Options options;
    options.seed = 31;
    loaded = std::make_unique<LoadedWindow>(options);
    QVERIFY(loaded->start());
    // The window has to be active before the first case, since the arrow key case reads
    // QApplication::focusWidget(), which is null while no window of the program has the focus.
    QApplication::setActiveWindow(&loaded->window());
    QVERIFY(QTest::qWaitForWindowActive(&loaded->window()));
    frames = std::make_unique<DeviceFrames>(*loaded);
}

void tst_MainWindowOutputs::cleanupTestCase()
{
    // The frame reader was built on the loaded window, so it is released before the window.
    frames.reset();
    loaded.reset();
}

void tst_MainWindowOutputs::init()
{
    // These globals outlive a case, and a check that fails leaves its test function at once.
    // Setting them here, rather than at the end of each case, keeps one failure from spoiling the
    // next row.
    linkMode = 0;
    bridgeMode = 0;
    workMode = 1;
    modelIndex = 2;
    for (int ch = 0; ch < 16; ++ch) {
        // With every position at 0 no two channels form a pair, so a case that needs one has to
        // set it.
        channelData[ch].position = 0;
        channelData[ch].showCurve = 0;
    }
    loaded->window().onSwitchWid(0);
    refresh();
    // Takes the focus away from an edit that an earlier case may have left it in.
    loaded->window().setFocus();
    // Switching the channel and refreshing may have produced frames. They are dropped here, before
    // the device is made equal to the model, so each case starts with an empty list and no
    // differences.
    frames->take();
    OutputPanels::syncDeviceWithModel(loaded->device());
    loaded->log().clear();
    loaded->dialogs().clear();
    // The answer is the index of the button to press. An empty handler for "TipDialog" removes the
    // one a case installed, so that this index counts again.
    loaded->dialogs().setMessageAnswer(0);
    loaded->dialogs().setAnswer("TipDialog", {});
}

void tst_MainWindowOutputs::cleanup()
{
    // The maximised row leaves the window large, and so does a check that fails there. Clicking
    // the same button again restores it, and only if the window is in fact maximised.
    if (isMaxWindow)
        QTest::mouseClick(ui().pushButton_Max, Qt::LeftButton);
    // Drops the handlers a case registered, so that no later dialog is answered by them.
    loaded->dialogs().setAnswer("LinkWindows", {});
    loaded->dialogs().setAnswer("TipDialog", {});
}

// Keeps only the difference lines that name one of the given fields directly before a colon.
// Fields are joined with a bar, as in "position|linkMode", and the brackets make the colon apply
// to each of them. Other differences are expected in some cases, for instance crossover defaults
// that are never sent.
QStringList tst_MainWindowOutputs::differencesIn(const QString &fields)
{
    return loaded->modelDifferences().filter(QRegularExpression(QStringLiteral("(%1):").arg(fields)));
}

void tst_MainWindowOutputs::checkMessage(const QString &icon, const QString &title, const QString &text,
                                         const QStringList &buttons)
{
    // A QCOMPARE that fails here records the failure but returns only from this helper, so the
    // calling case goes on. The count comes first, because first() must not be called on an empty
    // list.
    const QList<ModalDialogs::Message> messages = loaded->dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, ModalDialogs::messageIcon(icon));
    QCOMPARE(messages.first().title, title);
    QCOMPARE(messages.first().text, text);
    QCOMPARE(messages.first().buttons, buttons);
}

void tst_MainWindowOutputs::aPositionWritesItsDefaultsAndOnlyThePositionGoesOut_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("lp");
    QTest::addColumn<Levels>("mix");
    struct Row
    {
        int hp;
        int lp;
        const char *group;
    };
    // By position code, from the table of speaker positions.
    const Row rows[] = {
        {20, 20000, "none"},      {3400, 20000, "left 1"},  {600, 1900, "left 1"},    {70, 320, "left 1"},
        {600, 20000, "left 1"},   {70, 1900, "left 1"},     {70, 20000, "left 1"},    {3400, 20000, "right 1"},
        {600, 1900, "right 1"},   {70, 320, "right 1"},     {600, 20000, "right 1"},  {70, 1900, "right 1"},
        {70, 20000, "right 1"},   {3400, 20000, "left 2"},  {70, 320, "left 2"},      {80, 20000, "left 2"},
        {3400, 20000, "right 2"}, {70, 320, "right 2"},     {80, 20000, "right 2"},   {3400, 20000, "centre"},
        {70, 320, "centre"},      {70, 20000, "centre"},    {27, 55, "left 1"},       {27, 55, "right 1"},
        {27, 55, "subwoofer"},    {600, 1900, "left 2"},    {600, 1900, "right 2"},   {3400, 20000, "left 2"},
        {600, 1900, "left 2"},    {70, 320, "left 2"},      {80, 20000, "left 2"},    {3400, 20000, "right 2"},
        {600, 1900, "right 2"},   {70, 320, "right 2"},     {80, 20000, "right 2"},
    };
    // The index of a row is its position code, so the order of the table matters: row 6 is 70 Hz
    // to 20000 Hz on "left 1", row 12 the same on "right 1". A row put in the middle would shift
    // every code after it.
    for (int code = 0; code < int(std::size(rows)); ++code) {
        QTest::addRow("code %d, %s", code, rows[code].group)
            << code << rows[code].hp << rows[code].lp << mixerGroup(rows[code].group);
    }
}

void tst_MainWindowOutputs::aPositionWritesItsDefaultsAndOnlyThePositionGoesOut()
{
    QFETCH(int, code);
    QFETCH(int, hp);
    QFETCH(int, lp);
    QFETCH(Levels, mix);
    const int ch = 3;
    CurveBlock &curve = channelData[ch].curve;
    // Start values that differ from every expected result: the slopes and types must all become 2,
    // and no mixer level of 7 may survive.
    curve.hpSlope = curve.lpSlope = curve.hpType = curve.lpType = 0;
    std::fill(std::begin(channelData[ch].mix), std::end(channelData[ch].mix), uint8_t(7));
    // The old position has to differ from the one chosen, or the case could pass without any
    // change. Code 1 therefore starts from 2, and all other codes, 0 included, start from 1.
    channelData[ch].position = code == 1 ? 2 : 1;
    probe().currentCH() = ch;
    refresh();
    // Comes after the setup, so that the device already holds the old position and a difference
    // afterwards can only come from the menu entry.
    OutputPanels::syncDeviceWithModel(loaded->device());

    OutputMenu::entry(strip(ch), code)->trigger();

    QCOMPARE(int(channelData[ch].position), code);
    QCOMPARE(int(curve.hpFreq), hp);
    QCOMPARE(int(curve.lpFreq), lp);
    // In round brackets, QVector<int>(4, 2) is four elements of value 2, not the two values 4 and
    // 2.
    QCOMPARE(QVector<int>({curve.hpSlope, curve.lpSlope, curve.hpType, curve.lpType}), QVector<int>(4, 2));
    QCOMPARE(mixOf(ch), mix);
    // The defaults stay on the PC: the device hears of the position only.
    QCOMPARE(frames->take(), Frames{positionFrame(ch, code)});
    QCOMPARE(differencesIn("position"), QStringList());
    QCOMPARE(ui().lineEdit_H_Vol->text(), QStringLiteral("%1Hz").arg(hp));
    QCOMPARE(ui().lineEdit_L_Vol->text(), QStringLiteral("%1Hz").arg(lp));
    // Item 2 in each of the four combos corresponds to the value 2 checked in the record above.
    for (QComboBox *combo : {ui().comboBox_HS, ui().comboBox_HT, ui().comboBox_LS, ui().comboBox_LT})
        QCOMPARE(combo->currentIndex(), 2);
    // Every strip was refreshed: another one no longer offers a position that is held.
    QCOMPARE(OutputMenu::entry(strip(5), code)->isEnabled(), code == 0);
    QVERIFY(probe().sendEnabled());
}

void tst_MainWindowOutputs::aPositionAboveTheTableKeepsTheCrossoverAndSilencesTheMixer()
{
    // The table of the case above ends at code 34, so 40 has no defaults. The crossover values set
    // here must stay as they are, while the mixer levels of 9 must all fall to 0.
    const int ch = 2;
    CurveBlock &curve = channelData[ch].curve;
    curve.hpFreq = 123;
    curve.lpFreq = 4567;
    curve.hpSlope = 5;
    std::fill(std::begin(channelData[ch].mix), std::end(channelData[ch].mix), uint8_t(9));
    channelData[ch].position = 40;

    // The slot receives only the channel and finds the position in the record, so it can be called
    // without a menu entry for code 40.
    loaded->window().onOutPut(ch);

    QCOMPARE(int(curve.hpFreq), 123);
    QCOMPARE(int(curve.lpFreq), 4567);
    QCOMPARE(int(curve.hpSlope), 5);
    QCOMPARE(mixOf(ch), Levels(16, 0));
    QCOMPARE(frames->take(), Frames());
    channelData[ch].position = 0;
}

void tst_MainWindowOutputs::outputResetFollowsItsAnswerAndEndsALink_data()
{
    QTest::addColumn<int>("answer"); // -2: Return
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("defaults"); // false: every position cleared
    QTest::addColumn<Frames>("sent");
    // A reset is sent as one preset code, 2 for clear and 1 for default, instead of one frame for
    // each channel.
    const Frames clear{deviceSetting(PresetByte, 2)};
    const Frames defaults{deviceSetting(PresetByte, 1)};
    const QByteArray linkOff = deviceSetting(LinkByte, 0);
    QTest::newRow("clear") << 0 << 0 << 16 << false << clear;
    QTest::newRow("Return answers clear") << -2 << 0 << 16 << false << clear;
    QTest::newRow("default") << 1 << 0 << 16 << true << defaults;
    // Even with channelCount at 10, the expected result covers all sixteen positions.
    QTest::newRow("default on ten channels") << 1 << 0 << 10 << true << defaults;
    QTest::newRow("cancel") << -1 << 0 << 16 << false << Frames();
    // The link ends even when the reset itself is cancelled: no preset goes out, but the link-off
    // frame does. In the next row both are sent, the preset first.
    QTest::newRow("cancel ends a link") << -1 << 1 << 16 << false << Frames{linkOff};
    QTest::newRow("default ends a link") << 1 << 2 << 16 << true << (defaults + Frames{linkOff});
}

void tst_MainWindowOutputs::outputResetFollowsItsAnswerAndEndsALink()
{
    QFETCH(int, answer);
    QFETCH(int, link);
    QFETCH(int, channels);
    QFETCH(bool, defaults);
    QFETCH(Frames, sent);
    const int channelsBefore = channelCount;
    // Positions a reset would change, none of them a pair.
    for (int ch = 0; ch < 16; ++ch)
        channelData[ch].position = uint8_t(ch % 2 == 0 ? 19 : 24);
    linkMode = link;
    refresh();
    OutputPanels::syncDeviceWithModel(loaded->device());
    // Lowered only after the refresh, so that it applies to the click alone. It is restored right
    // after the click, before a failing check could leave the function with the changed count.
    channelCount = channels;
    if (answer == -2)
        loaded->dialogs().setAnswer("TipDialog", [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    else
        loaded->dialogs().setMessageAnswer(answer);

    QTest::mouseClick(ui().toolButton_ReOutPut, Qt::LeftButton);
    channelCount = channelsBefore;

    checkMessage(RemindIcon, "Output Reset", "The output configuration is \ncleared or restored to the default",
                 {"Clear", "Default", "cancel"});
    QCOMPARE(frames->take(), sent);
    for (int ch = 0; ch < 16; ++ch) {
        // A cancel must leave the alternating 19 and 24. Otherwise the expected position comes
        // from the default table or is 0.
        const int expected = answer == -1 ? (ch % 2 == 0 ? 19 : 24) : defaults ? DefaultPositions[ch] : 0;
        QCOMPARE(int(channelData[ch].position), expected);
    }
    if (answer != -1) {
        // The new positions' defaults: CH3 is FL in the default set, nothing after a clear.
        QCOMPARE(int(channelData[2].curve.hpFreq), defaults ? 70 : 20);
        QCOMPARE(mixOf(2), mixerGroup(defaults ? "left 1" : "none"));
    }
    QCOMPARE(linkMode, 0);
    QVERIFY(!isBlue(ui().toolButton_Link));
    QCOMPARE(differencesIn("position|linkMode"), QStringList());
    QVERIFY(probe().sendEnabled());
}

// The direction follows the channel numbers, not the speakers: "left" is the even channel of a
// couple and "right" the odd one. In the second row channel 1 holds FL and is copied to channel 0,
// although that is the front right speaker.
void tst_MainWindowOutputs::linkCopiesEachAdjacentPairInTheChosenDirection_data()
{
    QTest::addColumn<QVector<int>>("positions"); // of channels 0 to 3
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("link");
    QTest::addColumn<QVector<int>>("copiedTo");
    QTest::addColumn<bool>("noPair");
    using P = QVector<int>;
    QTest::newRow("FL and FR, left to right") << P{6, 12, 0, 0} << "left to right" << 1 << P{1} << false;
    QTest::newRow("FR and FL, right to left") << P{12, 6, 0, 0} << "right to left" << 2 << P{0} << false;
    QTest::newRow("two pairs") << P{22, 23, 25, 26} << "left to right" << 1 << P{1, 3} << false;
    QTest::newRow("a pair and a lone channel") << P{19, 0, 29, 33} << "right to left" << 2 << P{2} << false;
    QTest::newRow("a pair that is not adjacent") << P{6, 0, 12, 0} << "left to right" << 0 << P{} << true;
    // Channels 1 and 2 are neighbours but belong to different couples, 0 with 1 and 2 with 3, so
    // they are not linked.
    QTest::newRow("a pair across two couples") << P{0, 6, 12, 0} << "left to right" << 0 << P{} << true;
    QTest::newRow("cancel") << P{6, 12, 0, 0} << "cancel" << 0 << P{} << false;
    QTest::newRow("close") << P{6, 12, 0, 0} << "close" << 0 << P{} << false;
}

void tst_MainWindowOutputs::linkCopiesEachAdjacentPairInTheChosenDirection()
{
    QFETCH(QVector<int>, positions);
    QFETCH(QString, answer);
    QFETCH(int, link);
    QFETCH(QVector<int>, copiedTo);
    QFETCH(bool, noPair);
    for (int ch = 0; ch < 4; ++ch) {
        channelData[ch].position = uint8_t(positions.at(ch));
        markChannel(ch);
    }
    refresh();
    // A copy of the records, not a pointer into them, since the click changes the originals.
    const QVector<ChannelRecord> before(channelData, channelData + 4);
    loaded->dialogs().setAnswer("LinkWindows", [answer](QDialog *dialog) {
        auto click = [dialog](const char *name) {
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(name), Qt::LeftButton);
        };
        // Only the other direction needs a click, because the dialog opens with left to right
        // chosen. "pushButton_2" then confirms.
        if (answer == "right to left")
            click("toolButton_ToL");
        click(answer == "cancel" ? "pushButton_1" : answer == "close" ? "toolButton_Close" : "pushButton_2");
    });

    QTest::mouseClick(ui().toolButton_Link, Qt::LeftButton);

    // The dialog opens in every row, also when there is no pair. That is found out only after the
    // confirmation, which is why the cancelled rows show no message.
    QCOMPARE(loaded->dialogs().opened("LinkWindows"), 1);
    QCOMPARE(linkMode, link);
    QCOMPARE(isBlue(ui().toolButton_Link), link != 0);
    QCOMPARE(frames->take(), link != 0 ? Frames{deviceSetting(LinkByte, link)} : Frames());
    for (int ch = 0; ch < 4; ++ch) {
        // ch ^ 1 is the other channel of the couple: 0 and 1 give each other, as do 2 and 3. A
        // channel that was not copied to, the source included, must still equal its earlier
        // record.
        if (copiedTo.contains(ch))
            QVERIFY2(sameCopiedFields(channelData[ch], channelData[ch ^ 1]), qPrintable(QString::number(ch)));
        else
            QVERIFY2(sameCopiedFields(channelData[ch], before.at(ch)), qPrintable(QString::number(ch)));
    }
    if (noPair)
        checkMessage(RemindIcon, textPrompt, "No Link L/R Output!", {textOK});
    else
        QCOMPARE(loaded->dialogs().messages().size(), 0);
    QCOMPARE(differencesIn("linkMode"), QStringList());
    QVERIFY(probe().sendEnabled());
}

// Clicking the button while a link is on is the way out of it: link mode 0 is stored and sent at
// once, and the selection dialog does not open.
void tst_MainWindowOutputs::aLinkThatIsOnGoesOffWithoutAsking()
{
    channelData[0].position = 6;
    channelData[1].position = 12;
    linkMode = 2;
    refresh();
    OutputPanels::syncDeviceWithModel(loaded->device());
    QVERIFY(isBlue(ui().toolButton_Link));

    QTest::mouseClick(ui().toolButton_Link, Qt::LeftButton);

    QCOMPARE(loaded->dialogs().opened("LinkWindows"), 0);
    QCOMPARE(linkMode, 0);
    QVERIFY(!isBlue(ui().toolButton_Link));
    QCOMPARE(frames->take(), Frames{deviceSetting(LinkByte, 0)});
    QCOMPARE(differencesIn("linkMode"), QStringList());
    // The refresh no longer marks the partner strip.
    QVERIFY(strip(1).findChild<QToolButton *>("toolButton_CH")->styleSheet().isEmpty());
}

void tst_MainWindowOutputs::theLinkCopyLeavesTheViewsCopiesAsTheRecords()
{
    // Button 1 is "Default". It gives channels 0 to 7 the positions 22 and 23, 6 and 12, 14 and
    // 17, 13 and 16, so one link has four couples to copy.
    loaded->dialogs().setMessageAnswer(1);
    QTest::mouseClick(ui().toolButton_ReOutPut, Qt::LeftButton);
    QCOMPARE(frames->take(), Frames{deviceSetting(PresetByte, 1)});
    // The left channels of the default pairs get curves of their own.
    for (int ch : {0, 2, 4, 6})
        markChannel(ch);
    loaded->dialogs().setAnswer("LinkWindows", [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("pushButton_2"), Qt::LeftButton);
    });

    QTest::mouseClick(ui().toolButton_Link, Qt::LeftButton);

    QCOMPARE(linkMode, 1);
    QCOMPARE(frames->take(), Frames{deviceSetting(LinkByte, 1)});
    for (int ch : {1, 3, 5, 7})
        QVERIFY(sameCopiedFields(channelData[ch], channelData[ch - 1]));
    // The curve view holds copies of its own beside the records. A link that wrote only the
    // records would pass the check above and fail here.
    QVERIFY(OutputPanels::viewCopiesMatchRecords(ui().widget_EQ_View, {3, 5, 7}));
    QVERIFY(OutputPanels::viewCopiesMatchRecords(ui().widget_EQ_View, {1}));
}

// Only the way back asks. Turning the bridge on is sent without a question, while turning it off
// needs OK, and any other way to close the message keeps the mode and sends nothing.
void tst_MainWindowOutputs::bridgeGoesAtOnceAndComesBackOnlyOnOk_data()
{
    QTest::addColumn<int>("bridged");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("bridgedAfter");
    QTest::addColumn<bool>("sent");
    QTest::newRow("to bridged at once") << 0 << "" << 1 << true;
    QTest::newRow("back on OK") << 1 << "OK" << 0 << true;
    QTest::newRow("Escape stays bridged") << 1 << "Escape" << 1 << false;
    QTest::newRow("closing stays bridged") << 1 << "close" << 1 << false;
}

void tst_MainWindowOutputs::bridgeGoesAtOnceAndComesBackOnlyOnOk()
{
    QFETCH(int, bridged);
    QFETCH(QString, answer);
    QFETCH(int, bridgedAfter);
    QFETCH(bool, sent);
    bridgeMode = bridged;
    refresh();
    OutputPanels::syncDeviceWithModel(loaded->device());
    // Registered for the first row too, where no dialog may open; if one did, it would be closed
    // and counted, and the message count below would fail.
    loaded->dialogs().setAnswer("TipDialog", [answer](QDialog *dialog) {
        if (answer == "Escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(answer == "OK" ? "pushButton_1" : "toolButton_Close"),
                              Qt::LeftButton);
    });

    QTest::mouseClick(ui().toolButton_Bridge, Qt::LeftButton);

    if (bridged != 0)
        checkMessage(WarnIcon, textWarning,
                     "Please do not bridge the connected machine in stereo mode, otherwise the machine may not work "
                     "properly!",
                     {textOK});
    else
        QCOMPARE(loaded->dialogs().messages().size(), 0);
    QCOMPARE(bridgeMode, bridgedAfter);
    QCOMPARE(frames->take(), sent ? Frames{deviceSetting(BridgeByte, bridgedAfter)} : Frames());
    QCOMPARE(differencesIn("bridgeMode"), QStringList());
    QCOMPARE(ui().toolButton_Bridge->text(), bridgedAfter != 0 ? textBridging : textStereo);
    QCOMPARE(strip(1).findChild<QToolButton *>("toolButton_CH")->isEnabled(), bridgedAfter == 0);

    // The focus walk passes over a bridged second strip.
    QApplication::setActiveWindow(&loaded->window());
    // The message box may have taken the activation, and without an active window focusWidget()
    // would not name the edit that received the focus.
    QVERIFY(QTest::qWaitForWindowActive(&loaded->window()));
    DLineEdit *first = strip(0).findChild<DLineEdit *>("lineEdit_Vol");
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Right);
    // From strip 0 the right arrow leads to strip 1, or to strip 2 while strip 1 is bridged and
    // disabled.
    QCOMPARE(QApplication::focusWidget(), strip(bridgedAfter != 0 ? 2 : 1).findChild<DLineEdit *>("lineEdit_Vol"));
    loaded->window().setFocus();
    bridgeMode = 0;
    refresh();
}

void tst_MainWindowOutputs::messagesSpeakTheLanguage_data()
{
    QTest::addColumn<int>("language");
    // The output reset's title, text and buttons, the missing pair's text, the bridge warning.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Simplified Chinese") << 0
                                        << QStringList{"重置输出", "输出配置清空或恢复默认", "清空", "默认", "取消",
                                                       "没有可以联调的通道!",
                                                       "立体声模式下请不要桥接连接机器,否则机器可能出现工作不正常!"};
    QTest::newRow("Traditional Chinese") << 1
                                         << QStringList{"重置輸出", "輸出配置清空或恢復默認", "清空", "默認", "取消",
                                                        "沒有可以聯調的通道!",
                                                        "立體聲模式下請不要橋接連接機器,否則機器可能出現工作不正常!"};
}

void tst_MainWindowOutputs::messagesSpeakTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    languageIndex = language;
    // Has to follow the change of languageIndex, because it reloads the global texts that the
    // messages use.
    AllData::setLanguageTexts();
    // Together with the empty positions from init() and the bridge set below, this makes all three
    // buttons show a message: the reset is cancelled, the link finds no pair and the bridge asks
    // before going back. None of them may send a frame.
    loaded->dialogs().setMessageAnswer(-1);
    loaded->dialogs().setAnswer("LinkWindows", [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("pushButton_2"), Qt::LeftButton);
    });
    bridgeMode = 1;

    QTest::mouseClick(ui().toolButton_ReOutPut, Qt::LeftButton);
    QTest::mouseClick(ui().toolButton_Link, Qt::LeftButton);
    QTest::mouseClick(ui().toolButton_Bridge, Qt::LeftButton);

    const QList<ModalDialogs::Message> messages = loaded->dialogs().messages();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.at(0).title, texts.at(0));
    QCOMPARE(messages.at(0).text, texts.at(1));
    // Elements 2 to 4 of the list are the three button texts of the reset message.
    QCOMPARE(messages.at(0).buttons, texts.mid(2, 3));
    QCOMPARE(messages.at(1).title, textPrompt);
    QCOMPARE(messages.at(1).text, texts.at(5));
    QCOMPARE(messages.at(1).buttons, QStringList{textOK});
    QCOMPARE(messages.at(2).title, textWarning);
    QCOMPARE(messages.at(2).text, texts.at(6));
    QCOMPARE(messages.at(2).buttons, QStringList{textOK});
    QCOMPARE(frames->take(), Frames());
    bridgeMode = 0;
    // Back to the language whose English texts the other cases expect.
    languageIndex = 2;
    AllData::setLanguageTexts();
    refresh();
}

void tst_MainWindowOutputs::workModeTogglesAndIsSent()
{
    // init() leaves the mode at 1, so the first click must give 0 and the second 1 again.
    for (int mode : {0, 1}) {
        QTest::mouseClick(ui().toolButton_Mode, Qt::LeftButton);
        QCOMPARE(workMode, mode);
        QCOMPARE(ui().toolButton_Mode->text(), mode == 0 ? textAmpProcessor : textProcessor);
        QCOMPARE(frames->take(), Frames{deviceSetting(WorkModeByte, mode)});
        QCOMPARE(differencesIn("workMode"), QStringList());
    }
}

void tst_MainWindowOutputs::sourcesMapTheirItemsToCodesAndKeepOpticalAndCoaxialApart_data()
{
    QTest::addColumn<bool>("main"); // the combo chosen in
    QTest::addColumn<int>("mainBefore");
    QTest::addColumn<int>("mixBefore");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("disabledItem"); // of the other combo; -1 none
    const int codes[] = {5, 4, 2, 6, 8};
    for (int item = 0; item < 5; ++item) {
        const int code = codes[item];
        // Codes 6 and 8 exclude each other. Choosing one in either box disables the other's item
        // in the opposite box: code 6 disables item 4, which stands for 8, and code 8 disables
        // item 3, which stands for 6.
        const int disabled = code == 6 ? 4 : code == 8 ? 3 : -1;
        // Setting a combo to the item it already shows emits no change, so item 1, code 4, starts
        // from main source 5 and all other main rows start from 4.
        QTest::addRow("main item %d", item) << true << (item == 1 ? 5 : 4) << 254 << item << code << false << disabled;
        // The main source is 4 in these rows, so choosing code 4 makes both sources equal. That is
        // what turns the mix box red.
        QTest::addRow("mix item %d", item) << false << 4 << 254 << item << code << (code == 4) << disabled;
    }
    QTest::newRow("mix off") << false << 6 << 8 << 5 << 254 << false << -1;
    QTest::newRow("main the same as the mix") << true << 5 << 2 << 2 << 2 << true << -1;
    QTest::newRow("main cleared keeps its code") << true << 6 << 254 << -1 << 6 << false << 4;
    QTest::newRow("mix cleared keeps its code") << false << 4 << 8 << -1 << 8 << false << 3;
}

void tst_MainWindowOutputs::sourcesMapTheirItemsToCodesAndKeepOpticalAndCoaxialApart()
{
    QFETCH(bool, main);
    QFETCH(int, mainBefore);
    QFETCH(int, mixBefore);
    QFETCH(int, item);
    QFETCH(int, code);
    QFETCH(bool, red);
    QFETCH(int, disabledItem);
    // As the decoder shows the device's sources.
    mainSource = mainBefore;
    mixSource = mixBefore;
    // Showing the start values must not count as a choice of the user, so sending is off
    // meanwhile. It has to be on again before the item is chosen, or no frame would come.
    probe().sendEnabled() = false;
    loaded->window().setMain_Sound(mainSource);
    loaded->window().setMix_Sound(mixSource);
    probe().sendEnabled() = true;
    frames->take();
    OutputPanels::syncDeviceWithModel(loaded->device());
    DComboBox *chosen = main ? ui().comboBox_Main_Sound : ui().comboBox_Mix_Sound;
    DComboBox *other = main ? ui().comboBox_Mix_Sound : ui().comboBox_Main_Sound;

    chosen->setCurrentIndex(item);

    // The chosen source takes the new code, and the other one must keep its own even where one of
    // its items gets disabled.
    QCOMPARE(main ? mainSource : mixSource, code);
    QCOMPARE(main ? mixSource : mainSource, main ? mixBefore : mainBefore);
    const Frames sent = frames->take();
    // A cleared combo is shown its code again, a choice of its own that sends before the clearing does.
    const QByteArray expected = sourceFrame(main, code);
    QCOMPARE(sent, item < 0 ? (Frames{expected, expected}) : (Frames{expected}));
    QCOMPARE(differencesIn("mainSource|mixSource"), QStringList());
    // A cleared combo shows the code it kept.
    QCOMPARE(chosen->currentIndex(), sourceItem(code));
    QCOMPARE(ui().comboBox_Mix_Sound->styleSheet(), red ? RedLook : QString());
    for (int index = 0; index < other->count(); ++index)
        QCOMPARE(itemEnabled(other, index), index != disabledItem);
}

void tst_MainWindowOutputs::mixSourceBoxKeepsItsWidthAfterASwitch_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// Turning red and back restyles the mix box, which renews the size hints it keeps: none of them
// may move the top bar, where both source boxes share one width.
void tst_MainWindowOutputs::mixSourceBoxKeepsItsWidthAfterASwitch()
{
    QFETCH(bool, maximised);
    if (maximised)
        QTest::mouseClick(ui().pushButton_Max, Qt::LeftButton);
    DComboBox *main = ui().comboBox_Main_Sound;
    DComboBox *mix = ui().comboBox_Mix_Sound;
    QWidget *topBar = mix->parentWidget();
    const auto placed = [&] {
        // Layout changes are worked off first; geometries read before that could be stale and hide
        // a shift.
        HeightFonts::settle(&loaded->window());
        QList<QRect> geometries;
        for (const QWidget *widget : topBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            geometries << widget->geometry();
        return geometries;
    };
    // Starts with different sources, mix 4 and main 5, so the reference geometries are those of
    // the plain box, not of the red one.
    mix->setCurrentIndex(sourceItem(4));
    main->setCurrentIndex(sourceItem(5));
    const QList<QRect> before = placed();
    QCOMPARE(mix->width(), main->width());
    // Goes through red and plain twice, so that a width that changes only on a later switch is
    // caught as well.
    for (int code : {4, 5, 4, 5}) {
        main->setCurrentIndex(sourceItem(code));
        QCOMPARE(mix->styleSheet(), code == 4 ? RedLook : QString());
        QCOMPARE(placed(), before);
    }
}

void tst_MainWindowOutputs::delayUnitReachesEveryStripAndSendsNothing()
{
    // A hidden strip is told as well.
    strip(15).hide();
    // Unit 0 comes last, which leaves the combo at its first item for the cases that follow.
    for (int unit : {1, 2, 0}) {
        ui().comboBox_DelayT->setCurrentIndex(unit);
        QCOMPARE(delayUnit, unit);
        for (int ch = 0; ch < 16; ++ch) {
            auto *delay = strip(ch).findChild<DLineEdit *>("lineEdit_Delay");
            // Units 1 and 2 take whole numbers only. For unit 0 the validator must be of another
            // type or absent; the cast gives null for both.
            QCOMPARE(qobject_cast<const QIntValidator *>(delay->validator()) != nullptr, unit != 0);
            QCOMPARE(delay->text(), AllData::delayToText(channelData[ch].delay));
        }
    }
    strip(15).show();
    QCOMPARE(frames->take(), Frames());
}

void tst_MainWindowOutputs::linkDataRefreshesOneStripOrLogs()
{
    // Written straight to the record, so the button can show the new phase only if the slot
    // refreshes that strip.
    channelData[4].phase = channelData[4].phase != 0 ? 0 : 1;
    loaded->window().onLinkData(2, 4);
    QCOMPARE(strip(4).findChild<QToolButton *>("toolButton_Phaser")->text(),
             channelData[4].phase != 0 ? textPhase180 : textPhase0);
    // Sixteen is the first number past the last strip and -1 lies before the first. Both must be
    // logged once and leave the strips alone.
    loaded->window().onLinkData(2, 16);
    loaded->window().onLinkData(2, -1);
    QCOMPARE(loaded->log().linesWith("MainWindow::onLinkData Error: 16").size(), 1);
    QCOMPARE(loaded->log().linesWith("MainWindow::onLinkData Error: -1").size(), 1);
    QCOMPARE(frames->take(), Frames());
    // Flips the phase back, since init() does not reset it, and refreshes the strip once more.
    channelData[4].phase = channelData[4].phase != 0 ? 0 : 1;
    loaded->window().onLinkData(2, 4);
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file and its
// meta-object code needs to see the class.
MIROVA_TEST_MAIN(QApplication, tst_MainWindowOutputs)
#include "tst_mainwindow_outputs.moc"
