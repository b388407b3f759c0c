/*
 * Drives the high-pass and low-pass controls of a loaded main window and checks that a change
 * arrives in the channel's record, in the frame sent, in the test device and in the response view.
 * init() gives all sixteen channels the same plain crossover and brings the device level with the
 * model, so a difference found later comes from the test itself. The tests preset a record with
 * setCrossover(), refresh the window, sync the device again and then use the keyboard or the
 * mouse. Linked partners are the exception to full agreement: their copied values stay in the
 * model and the view, which the tests expect to see as a difference.
 */
#include "commandframes.h"
#include "deviceframes.h"
#include "loadedwindow.h"
#include "outputpanels.h"
#include "stripbench.h"
#include "testenvironment.h"

#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QToolButton>
#include <memory>

using Frames = QList<QByteArray>;

// The window and the device live through the whole run, while init() runs before each function and
// each table row. Tests that change the model number do so after their refresh and rely on init()
// to put it back.
class tst_MainWindowCrossover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void slopeAndTypeChoicesAreStoredDrawnAndSent_data();
    void slopeAndTypeChoicesAreStoredDrawnAndSent();
    void steppedFrequenciesKeepToTheRangeAndTheOrder_data();
    void steppedFrequenciesKeepToTheRangeAndTheOrder();
    void typedFrequenciesAreClampedOrderedAndSentOnReturn_data();
    void typedFrequenciesAreClampedOrderedAndSentOnReturn();
    void typedTextThatIsNoNumberReadsAsTheLowestFrequency();
    void typedTextIsDroppedWithoutReturnWithoutFocusAndDuringARefresh();
    void aLinkedPartnerTakesChosenAndTypedValuesButNoFrame_data();
    void aLinkedPartnerTakesChosenAndTypedValuesButNoFrame();
    void refreshesLeaveTheViewsCopyOfTheChannelShownBeforeAsItsRecord_data();
    void refreshesLeaveTheViewsCopyOfTheChannelShownBeforeAsItsRecord();

private:
    MainWindowProbe &probe() { return loaded->probe(); }
    Ui::MainWindow &ui() { return loaded->ui(); }
    // Takes the short name used in the tables, such as HS for the high-pass slope, and looks up
    // the box by its full object name in the whole window. A name that does not exist gives null.
    QComboBox *combo(const QString &name) { return loaded->window().findChild<QComboBox *>("comboBox_" + name); }
    DLineEdit *frequencyEdit(bool high) { return high ? ui().lineEdit_H_Vol : ui().lineEdit_L_Vol; }
    void refresh() { loaded->window().init(probe().currentCH()); }
    // Differences between the model and the device in the crossover fields only.
    QStringList crossoverDifferences();

    // Destroyed after the frames helper, which was built on it and is therefore declared below it.
    std::unique_ptr<LoadedWindow> loaded;
    std::unique_ptr<DeviceFrames> frames;
};

namespace {

// Where each crossover field travels in the body of command 1.
constexpr int HighFrequencyByte = 6;
// A frequency fills two bytes, so the high-pass frequency takes 6 and 7 and its slope follows at
// 8. The low-pass fields repeat this layout from byte 10.
constexpr int HighSlopeByte = 8;
constexpr int HighTypeByte = 9;
constexpr int LowFrequencyByte = 10;
constexpr int LowSlopeByte = 12;
constexpr int LowTypeByte = 13;

// Sends the high byte first: 20000 is 78 * 256 + 32, so a low-pass frame carries 78 in byte 10 and
// 32 in byte 11.
QByteArray frequencyFrame(int ch, bool high, int frequency)
{
    const int at = high ? HighFrequencyByte : LowFrequencyByte;
    return CommandFrames::channelSetting(ch, {{at, frequency / 256}, {at + 1, frequency % 256}});
}

// Slopes and types travel as the index of the chosen item, in one byte.
QByteArray indexFrame(int ch, int at, int index)
{
    return CommandFrames::channelSetting(ch, {{at, index}});
}

// Writes the model alone and gives both sides the same slope and type. The window follows with a
// refresh and the device with a sync, so a test needs both before it compares anything.
void setCrossover(int ch, int hp, int lp, int slope, int type)
{
    CurveBlock &curve = channelData[ch].curve;
    curve.hpFreq = hp;
    curve.lpFreq = lp;
    curve.hpSlope = curve.lpSlope = uint8_t(slope);
    curve.hpType = curve.lpType = uint8_t(type);
}

} // namespace

// Waits for the window to become active, because the edits and boxes under test get their keys
// through the focus.
void tst_MainWindowCrossover::initTestCase()
{
    LoadedWindow::Options options;
    options.seed = 23;
    loaded = std::make_unique<LoadedWindow>(options);
    QVERIFY(loaded->start());
    QApplication::setActiveWindow(&loaded->window());
    QVERIFY(QTest::qWaitForWindowActive(&loaded->window()));
    frames = std::make_unique<DeviceFrames>(*loaded);
}

// The helper that refers to the loaded window is dropped first.
void tst_MainWindowCrossover::cleanupTestCase()
{
    frames.reset();
    loaded.reset();
}

// Positions are cleared so that no channel finds a partner by accident, and each channel gets 1000
// Hz, 20000 Hz, slope 2 and type 2. The device is synced after the window has settled, and the
// comparison confirms that model and device agree before a test begins.
void tst_MainWindowCrossover::init()
{
    linkMode = 0;
    modelIndex = 2;
    for (int ch = 0; ch < 16; ++ch) {
        channelData[ch].position = 0;
        channelData[ch].showCurve = 0;
        setCrossover(ch, 1000, 20000, 2, 2);
    }
    loaded->window().onSwitchWid(0);
    refresh();
    loaded->window().setFocus();
    frames->take();
    OutputPanels::syncDeviceWithModel(loaded->device());
    QCOMPARE(loaded->modelDifferences(), QStringList());
    loaded->log().clear();
}

// Keeps the lines that name a frequency, slope or type of either side, so unrelated fields cannot
// affect these tests. A line reads like "record 1 lpType: model 1, device 0".
QStringList tst_MainWindowCrossover::crossoverDifferences()
{
    return loaded->modelDifferences().filter(QRegularExpression("(hp|lp)(Freq|Slope|Type):"));
}

// Slope index 0 is OFF, 1 is 6dB/Oct, 2 is 12dB/Oct and 7 is 48dB/Oct. The key moves by one item,
// so Up from slope 2 gives 1, sends 1 in the slope's byte and disables the type box. OFF leaves
// the type box enabled.
void tst_MainWindowCrossover::slopeAndTypeChoicesAreStoredDrawnAndSent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("slope"); // both sides' slope and type before the choice
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("down"); // the key: down to the next item, else up
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("sentAt");
    QTest::addColumn<bool>("typeEnabled");
    QTest::newRow("high-pass slope 6dB/Oct leaves no type") << "HS" << 2 << 0 << false << 1 << HighSlopeByte << false;
    QTest::newRow("high-pass slope 12dB/Oct brings the stored type back")
        << "HS" << 1 << 0 << true << 2 << HighSlopeByte << true;
    QTest::newRow("high-pass slope OFF keeps the type") << "HS" << 1 << 1 << false << 0 << HighSlopeByte << true;
    QTest::newRow("low-pass slope 6dB/Oct leaves no type") << "LS" << 2 << 2 << false << 1 << LowSlopeByte << false;
    QTest::newRow("low-pass slope 48dB/Oct") << "LS" << 6 << 1 << true << 7 << LowSlopeByte << true;
    QTest::newRow("high-pass type Butterworth") << "HT" << 2 << 2 << false << 1 << HighTypeByte << true;
    QTest::newRow("low-pass type Butterworth") << "LT" << 3 << 0 << true << 1 << LowTypeByte << true;
}

void tst_MainWindowCrossover::slopeAndTypeChoicesAreStoredDrawnAndSent()
{
    QFETCH(QString, name);
    QFETCH(int, slope);
    QFETCH(int, type);
    QFETCH(bool, down);
    QFETCH(int, chosen);
    QFETCH(int, sentAt);
    QFETCH(bool, typeEnabled);
    setCrossover(0, 1000, 5000, slope, type);
    refresh();
    // Brings the device level with the preset, so that the later comparison tests the one frame
    // the choice sends.
    OutputPanels::syncDeviceWithModel(loaded->device());
    QComboBox *changed = combo(name);
    // The first letter of the name gives the side and the last one tells slope from type. The type
    // box of that side is watched in either case, and for a type choice it is the changed box
    // itself.
    const bool high = name.startsWith('H');
    QComboBox *typeBox = combo(high ? "HT" : "LT");
    // Taken after the refresh and before the key, so the picture can differ only through the
    // choice.
    const QImage before = ui().widget_EQ_View->grab().toImage();

    changed->setFocus();
    QTest::keyClick(changed, down ? Qt::Key_Down : Qt::Key_Up);

    QCOMPARE(changed->currentIndex(), chosen);
    const CurveBlock &curve = channelData[0].curve;
    const bool slopeChosen = name.endsWith('S');
    QCOMPARE(int(high ? (slopeChosen ? curve.hpSlope : curve.hpType) : (slopeChosen ? curve.lpSlope : curve.lpType)),
             chosen);
    QCOMPARE(frames->take(), Frames{indexFrame(0, sentAt, chosen)});
    QCOMPARE(crossoverDifferences(), QStringList());
    QCOMPARE(typeBox->isEnabled(), typeEnabled);
    // The type box keeps showing the stored type even while a 6dB/Oct slope disables it, which is
    // why a steeper slope can bring it back.
    QCOMPARE(typeBox->currentIndex(), int(high ? curve.hpType : curve.lpType));
    // The curve is drawn with the new filter.
    QVERIFY(ui().widget_EQ_View->grab().toImage() != before);
    QVERIFY(probe().sendEnabled());
}

// Two limits behave differently. A step past the range, 20 Hz below and 20000 Hz on model 2 or
// 40000 Hz on models 0 and 1 above, is refused and sends nothing. A step past the other filter is
// held at that filter's frequency and still sent: a low pass at 800 stepped down would be 799,
// takes the high pass's 800 and sends it.
void tst_MainWindowCrossover::steppedFrequenciesKeepToTheRangeAndTheOrder_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("lp");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("sent");
    QTest::newRow("high pass up") << 2 << true << 100 << 20000 << true << 101 << true;
    QTest::newRow("high pass down at 20 Hz") << 2 << true << 20 << 20000 << false << 20 << false;
    QTest::newRow("high pass up to the low pass stays there") << 2 << true << 500 << 500 << true << 500 << true;
    QTest::newRow("low pass up at 20000 Hz, model 2") << 2 << false << 100 << 20000 << true << 20000 << false;
    QTest::newRow("low pass up from 20000 Hz, model 0") << 0 << false << 100 << 20000 << true << 20001 << true;
    QTest::newRow("low pass up at 40000 Hz, model 0") << 0 << false << 100 << 40000 << true << 40000 << false;
    QTest::newRow("low pass up at 40000 Hz, model 1") << 1 << false << 100 << 40000 << true << 40000 << false;
    QTest::newRow("low pass down below the high pass takes the high pass") << 0 << false << 800 << 800 << false << 800
                                                                             << true;
}

void tst_MainWindowCrossover::steppedFrequenciesKeepToTheRangeAndTheOrder()
{
    QFETCH(int, model);
    QFETCH(bool, high);
    QFETCH(int, hp);
    QFETCH(int, lp);
    QFETCH(bool, up);
    QFETCH(int, stored);
    QFETCH(bool, sent);
    setCrossover(0, hp, lp, 2, 2);
    refresh();
    OutputPanels::syncDeviceWithModel(loaded->device());
    // Set after the refresh, so the window is laid out for model 2 and the step alone sees the
    // other range.
    modelIndex = model;
    DLineEdit *edit = frequencyEdit(high);
    edit->setFocus();

    QTest::keyClick(edit, up ? Qt::Key_Up : Qt::Key_Down);

    const CurveBlock &curve = channelData[0].curve;
    QCOMPARE(int(high ? curve.hpFreq : curve.lpFreq), stored);
    // The other side's frequency must stay as it was, since a step is held back by it and never
    // pushes it along.
    QCOMPARE(int(high ? curve.lpFreq : curve.hpFreq), high ? lp : hp);
    QCOMPARE(frames->take(), sent ? Frames{frequencyFrame(0, high, stored)} : Frames());
    QCOMPARE(crossoverDifferences(), QStringList());
    // While the edit has the focus the text is the bare number. A refused step does not have its
    // text compared here, but after the focus has left.
    if (sent)
        QCOMPARE(edit->text(), QString::number(stored));
    // Stepping on starts from the stored value, whether the step was taken or refused.
    loaded->window().setFocus();
    QCOMPARE(edit->text(), QStringLiteral("%1Hz").arg(stored));
    // Losing the focus restores the stored value with its unit and must not send it a second time.
    QCOMPARE(frames->take(), Frames());
    QVERIFY(probe().sendEnabled());
}

// Typed values are first held to the range and to the other filter, then stored and sent. On model
// 2 a high pass of 30000 ends at 20000, on model 0 with the low pass at 40000 it is taken as it
// is, and a low pass of 300 under a high pass of 800 becomes 800.
void tst_MainWindowCrossover::typedFrequenciesAreClampedOrderedAndSentOnReturn_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("lp");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("high pass above the low pass, model 2") << 2 << true << 100 << 20000 << "30000" << 20000;
    QTest::newRow("high pass 30000 Hz, model 0") << 0 << true << 100 << 40000 << "30000" << 30000;
    QTest::newRow("high pass above 40000 Hz, model 1") << 1 << true << 100 << 40000 << "50000" << 40000;
    QTest::newRow("high pass below 20 Hz") << 2 << true << 100 << 20000 << "5" << 20;
    QTest::newRow("low pass below the high pass") << 2 << false << 800 << 20000 << "300" << 800;
    QTest::newRow("low pass above 20000 Hz, model 2") << 2 << false << 100 << 10000 << "25000" << 20000;
    QTest::newRow("low pass in range") << 2 << false << 100 << 10000 << "12345" << 12345;
}

void tst_MainWindowCrossover::typedFrequenciesAreClampedOrderedAndSentOnReturn()
{
    QFETCH(int, model);
    QFETCH(bool, high);
    QFETCH(int, hp);
    QFETCH(int, lp);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    setCrossover(0, hp, lp, 2, 2);
    refresh();
    OutputPanels::syncDeviceWithModel(loaded->device());
    modelIndex = model;
    DLineEdit *edit = frequencyEdit(high);
    edit->setFocus();
    edit->selectAll();

    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    const CurveBlock &curve = channelData[0].curve;
    QCOMPARE(int(high ? curve.hpFreq : curve.lpFreq), stored);
    QCOMPARE(int(high ? curve.lpFreq : curve.hpFreq), high ? lp : hp);
    // Return gives up the focus, after which the edit shows the value that was stored and not the
    // one typed. One frame goes out, although the focus loss makes the edit report the end of
    // editing as well.
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("%1Hz").arg(stored));
    QCOMPARE(frames->take(), Frames{frequencyFrame(0, high, stored)});
    QCOMPARE(crossoverDifferences(), QStringList());
}

void tst_MainWindowCrossover::typedTextThatIsNoNumberReadsAsTheLowestFrequency()
{
    DLineEdit *edit = frequencyEdit(true);
    edit->setFocus();
    // The validator keeps letters out of the edit; the slot reads them all the same.
    edit->setText("abc");
    emit edit->editingFinished();
    // Text without a number reads as 0, which the range lifts to 20 Hz. That value is stored and
    // sent like a typed one.
    QCOMPARE(int(channelData[0].curve.hpFreq), 20);
    QCOMPARE(frames->take(), Frames{frequencyFrame(0, true, 20)});
}

// Goes through three ways in which typed text must not count: the focus leaves without Return, the
// signal comes without focus, and Return comes while sending is disabled. The low pass stays at
// 20000 Hz in all of them.
void tst_MainWindowCrossover::typedTextIsDroppedWithoutReturnWithoutFocusAndDuringARefresh()
{
    DLineEdit *edit = frequencyEdit(false);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "5000");
    loaded->window().setFocus();
    QCOMPARE(int(channelData[0].curve.lpFreq), 20000);
    QCOMPARE(edit->text(), QStringLiteral("20000Hz"));
    QCOMPARE(frames->take(), Frames());

    // The edit-finished signal that follows a focus loss only says so.
    loaded->log().clear();
    emit edit->editingFinished();
    QCOMPARE(loaded->log().linesWith("焦点不存在").size(), 1);

    // A refresh of the window ignores it altogether.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "5000");
    // Sending is switched off by hand, as it is during a refresh. It must be switched on again
    // before the focus moves, because later tests share this window.
    probe().sendEnabled() = false;
    QTest::keyClick(edit, Qt::Key_Return);
    probe().sendEnabled() = true;
    QCOMPARE(int(channelData[0].curve.lpFreq), 20000);
    loaded->window().setFocus();
    QCOMPARE(frames->take(), Frames());
    QCOMPARE(crossoverDifferences(), QStringList());
}

// Position 12 pairs with channel 0's position 6, and 13 does not. Chosen and typed values are
// copied to a linked partner whichever way the link runs, while a stepped frequency stays with the
// channel being edited.
void tst_MainWindowCrossover::aLinkedPartnerTakesChosenAndTypedValuesButNoFrame_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("partnerPosition"); // channel 0 is FL
    QTest::addColumn<bool>("partnerWritten");
    QTest::newRow("low-pass type, linked FL and FR") << "LT" << 1 << 12 << true;
    QTest::newRow("high-pass slope, linked right to left") << "HS" << 2 << 12 << true;
    QTest::newRow("high pass typed, linked") << "typed" << 1 << 12 << true;
    QTest::newRow("high pass stepped, linked") << "stepped" << 1 << 12 << false;
    QTest::newRow("low-pass type, linked but no pair") << "LT" << 1 << 13 << false;
    QTest::newRow("high pass typed, a pair without the link") << "typed" << 0 << 12 << false;
}

void tst_MainWindowCrossover::aLinkedPartnerTakesChosenAndTypedValuesButNoFrame()
{
    QFETCH(QString, action);
    QFETCH(int, link);
    QFETCH(int, partnerPosition);
    QFETCH(bool, partnerWritten);
    channelData[0].position = 6;
    channelData[1].position = uint8_t(partnerPosition);
    // The partner starts with values unlike those channel 0 has from init(), so a copied value can
    // be told from one that was there before.
    setCrossover(1, 300, 8000, 5, 0);
    // Hands the partner's record to the view, so that its copy is current before the action and a
    // later mismatch comes from the action.
    ui().widget_EQ_View->setCHData(&channelData[1].curve, 1);
    linkMode = link;
    refresh();
    OutputPanels::syncDeviceWithModel(loaded->device());
    // These are references into the global records, so reading them after the key press gives the
    // new values.
    const CurveBlock &own = channelData[0].curve;
    const CurveBlock &partner = channelData[1].curve;

    // Each action's field, the value it gives channel 0 and the partner's value before.
    struct Change
    {
        QString field;
        int value;
        int partnerBefore;
        QByteArray frame;
    } change;
    if (action == "LT") {
        QComboBox *box = combo(action);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        // Channel 0 starts at type 2, so Up gives 1. The partner had 0 and follows just when it is
        // linked.
        change = {"lpType", own.lpType, 0, indexFrame(0, LowTypeByte, 1)};
        QCOMPARE(change.value, 1);
        QCOMPARE(int(partner.lpType), partnerWritten ? 1 : 0);
    } else if (action == "HS") {
        QComboBox *box = combo(action);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        // Slope 2 goes down the list to 3, and the partner's 5 is replaced only in a linked pair.
        change = {"hpSlope", own.hpSlope, 5, indexFrame(0, HighSlopeByte, 3)};
        QCOMPARE(change.value, 3);
        QCOMPARE(int(partner.hpSlope), partnerWritten ? 3 : 5);
    } else {
        DLineEdit *edit = frequencyEdit(true);
        edit->setFocus();
        edit->selectAll();
        if (action == "typed") {
            QTest::keyClicks(edit, "150");
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QTest::keyClick(edit, Qt::Key_Down);
        }
        loaded->window().setFocus();
        // Typing stores 150; one step down from 1000 stores 999. In the stepped row the partner
        // keeps its 300 in spite of the link.
        const int hp = action == "typed" ? 150 : 999;
        QCOMPARE(int(own.hpFreq), hp);
        QCOMPARE(int(partner.hpFreq), partnerWritten ? hp : 300);
        change = {"hpFreq", hp, 300, frequencyFrame(0, true, hp)};
    }

    QCOMPARE(frames->take(), Frames{change.frame});
    // The partner's copy stays on the PC.
    const QStringList differences = crossoverDifferences();
    // Channel 0 was sent, so it agrees with the device. A written partner is the single
    // difference: after the low-pass type row the model holds 1 and the device still 0.
    QCOMPARE(differences.size(), partnerWritten ? 1 : 0);
    if (partnerWritten)
        QCOMPARE(differences.first(), QStringLiteral("record 1 %1: model %2, device %3")
                                          .arg(change.field)
                                          .arg(change.value)
                                          .arg(change.partnerBefore));
    // The view keeps its own copy of each channel's curve, so the partner's copy has to follow the
    // record, whether that was written or not.
    QVERIFY(OutputPanels::viewCopiesMatchRecords(ui().widget_EQ_View, {1}));
}

// Covers three ways the window is set anew while another channel was on show or is drawn in
// between: a click on a strip, a direct refresh for the next channel, and a position taken by a
// strip that is not selected.
void tst_MainWindowCrossover::refreshesLeaveTheViewsCopyOfTheChannelShownBeforeAsItsRecord_data()
{
    QTest::addColumn<QString>("refresh");
    QTest::newRow("selecting the next channel") << "select";
    QTest::newRow("refreshing for the next channel") << "init";
    QTest::newRow("a position for the channel not shown") << "position";
}

void tst_MainWindowCrossover::refreshesLeaveTheViewsCopyOfTheChannelShownBeforeAsItsRecord()
{
    QFETCH(QString, refresh);
    // Filters that differ on both sides and show on the curve.
    setCrossover(0, 1000, 3000, 2, 2);
    // The two channels differ in slope and type on both sides, so a value of channel 1 that ended
    // up in the view's copy of channel 0 would be found by the comparison below.
    setCrossover(1, 1000, 3000, 4, 0);
    channelData[1].curve.lpSlope = 7;
    loaded->window().onSwitchWid(0);
    CTouchViewPEQ *view = ui().widget_EQ_View;
    // Switching to channel 0 concerns the view's copy of that channel, so the copy of channel 1 is
    // set here by hand.
    view->setCHData(&channelData[1].curve, 1);

    if (refresh == "select") {
        QTest::mouseClick(probe().getCHnumWidObj(1)->findChild<QToolButton *>("toolButton_CH"), Qt::LeftButton);
    } else if (refresh == "init") {
        loaded->window().init(1);
    } else {
        // Channel 1 is shown when a reply changes its slope; then channel 0's strip takes a
        // position, which has the view draw channel 0 before the panel is set again.
        loaded->window().onSwitchWid(1);
        channelData[1].curve.hpSlope = 5;
        // Triggers the menu entry of strip 0 while channel 1 stays selected, and the record check
        // confirms that position 3 was taken.
        OutputMenu::entry(*probe().getCHnumWidObj(0), 3)->trigger();
        QCOMPARE(int(channelData[0].position), 3);
    }

    QCOMPARE(probe().currentCH(), 1);
    // The box must show channel 1's slope as it stands in the record, 4 in the first two rows and
    // 5 after the changed reply in the third.
    QCOMPARE(ui().comboBox_HS->currentIndex(), int(channelData[1].curve.hpSlope));
    // Both copies are compared, since setting the panel for channel 1 must neither alter the copy
    // of channel 0 nor leave that of channel 1 behind.
    QVERIFY(OutputPanels::viewCopiesMatchRecords(view, {0}));
    QVERIFY(OutputPanels::viewCopiesMatchRecords(view, {1}));
    frames->take();
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowCrossover)
#include "tst_mainwindow_crossover.moc"
