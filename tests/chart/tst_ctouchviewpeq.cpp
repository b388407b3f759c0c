/*
 * Drives a CTouchViewPEQ with synthetic mouse events and setter calls, and checks its signals,
 * picture, paints and log lines against values that CurveViewFixture works out without the view.
 * The expected pixels rest on one geometry, a view of 800 x 300 with its axis up to 20000 Hz,
 * which showView() sets up and dotOf() and the handle helpers assume. Mouse events are handled
 * before the helper returns, so their signals can be read on the next line; just the repeat after
 * a band's release and the repaints need the event loop. The records in channelData are shared, so
 * init() resets them before each test.
 */
#include "chart/ctouchviewpeq.h"
#include "curveviewfixture.h"
#include "logcapture.h"
#include "paintcounter.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <functional>

using namespace CurveViewFixture;

namespace {

// Truncates by way of float, the type the view's freqToX() returns. On this axis 1000 Hz and 0 dB
// give x = 456.9 and y = 145, so the dot is at (456, 145).
QPoint dotOf(double freq, double dB)
{
    const Axis axis = axis800x300();
    return QPoint(int(float(axis.x(freq))), int(float(axis.y(dB))));
}

// The Q handles' hit squares of a band at 0 dB or below: 22.5 pixels above the dot,
// Q index / 20 * 4 + 12.5 to the right and + 22.5 to the left.
QPoint rightHandleOf(double freq, int qIndex, double dB = 0)
{
    // The integer division comes first, so the handle moves out 4 pixels for every full 20
    // indexes: index 60 at 1000 Hz gives 456.9 + 12 + 12.5, so x is 481, and 145 - 22.5 gives y =
    // 122.
    const Axis axis = axis800x300();
    return QPoint(int(float(axis.x(freq)) + qIndex / 20 * 4 + 12.5), int(float(axis.y(dB)) - 22.5));
}

QPoint leftHandleOf(double freq, int qIndex, double dB = 0)
{
    // With index 60 at 1000 Hz this is 456.9 - 12 - 22.5, so x is 422, at the same height as the
    // right handle.
    const Axis axis = axis800x300();
    return QPoint(int(float(axis.x(freq)) - qIndex / 20 * 4 - 22.5), int(float(axis.y(dB)) - 22.5));
}

// The Q index the view stores for a Q value: the first index whose value is not above it.
int storedQIndex(int qIndex)
{
    // The search goes through the value because an index need not come back as itself: 292 reads
    // as 0.404, and that value is stored as 295.
    const double q = qOfIndex(qIndex);
    if (q <= 0.404)
        return 295;
    for (int index = 0; index < BandwidthQCount; ++index) {
        if (bandwidthQTexts[index].toDouble() <= q)
            return index;
    }
    return BandwidthQCount;
}

// Turns one recorded signal into a list that compares in a single step. The signal at this index
// must have arrived already, so a test waits first where it comes late.
QList<int> arguments(const QSignalSpy &spy, int index)
{
    QList<int> values;
    for (const QVariant &value : spy.at(index))
        values << value.toInt();
    return values;
}

// Finds the timer by type alone, so it relies on the pulse timer being the first QTimer among the
// view's children. The result is null if there is none.
QTimer *pulseTimerOf(CTouchViewPEQ &view)
{
    return view.findChild<QTimer *>();
}

} // namespace

// The expected lists follow the arguments of sigDataChange: point index, frequency, Q index, gain
// byte. Bands count from 0 here, so 17 is the band at 1000 Hz, which starts with Q index 60 and
// gain byte 120, or 0 dB. A corner sends 100 for the high-pass or 200 for the low-pass, then its
// frequency and two zeros.
class tst_CTouchViewPEQ : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void metaObjectHasTheThreeSignalsAndTwoSlotsOnly();
    void constructorTracksTheMouseWithAStoppedPulseTimer();
    void conversionsOfTheView_data();
    void conversionsOfTheView();
    void qIndexToValueReadsTheTableUpTo291();
    void qValueToIndexTakesTheFirstIndexNotAbove_data();
    void qValueToIndexTakesTheFirstIndexNotAbove();
    void channelColoursByKey();
    void positionsAcrossThePlot();

    void pressOnABandEmitsItsStoredValues();
    void bandDragInPeqModeFollowsBothAxes_data();
    void bandDragInPeqModeFollowsBothAxes();
    void bandDragInGeqModeKeepsTheFrequency();
    void qHandlesStepFiveIndexesAPixelWithinTheTable_data();
    void qHandlesStepFiveIndexesAPixelWithinTheTable();
    void qHandleDragInGeqModeStillChangesQ();
    void cornerDragStopsAtTheOtherCornerAndIsSilentAtAnEdge();
    void lowPassCannotGoBelowTheHighPass();
    void overlappingDotsGiveTheLowerBandToAPressWithoutMove();
    void cornerPointWinsOverABandAndLowPassOverHighPass();
    void qHandleOverAnotherDotWinsUnlessNoLaterDotMisses();
    void hoverReportsEveryPointFoundAndKeepsTheCurrentOneOnEmptySpace();
    void hiddenCornerPointsAreNotHitTested();
    void aMoveWithNoButtonDragsNothingEvenAfterAPressWhoseReleaseWentElsewhere();
    void releaseOfABandSignalsItsValuesAgainAfterTwoHundredMilliseconds();
    void delayedSignalCarriesTheBandCurrentWhenItFires();
    void pressOnEmptySpaceSelectsNothingAndTakesTheFocus();
    void pressWithNoBandCurrentGoesOnWithoutALogLine_data();
    void pressWithNoBandCurrentGoesOnWithoutALogLine();
    void pointsMovedBeforeAnyPaintAreHitWhereTheyNowLie();

    void setEQDataStoresIntoAnyChannelAndMakesThePointCurrent();
    void setEQDataIgnoresAnUnchangedCornerFrequency();
    void bandAtZeroHertzLiesOffTheViewAndBreaksNothing();
    void setCHDataOfTheCurrentChannelShowsOnlyAfterUpCHData();
    void setFilterTypeMakesItsCornerCurrent();
    void badIndexesAreLoggedAndChangeNothing_data();
    void badIndexesAreLoggedAndChangeNothing();
    void sectionValueIsLoggedAndOverwrittenByTheNextRebuild();

private:
    void showView(const CurveBlock &block, int bandCount = BandCount, int channel = 0);
    // Owned by the test object and deleted in cleanup(); it stays null in tests that build a view
    // of their own or need none.
    CTouchViewPEQ *m_view = nullptr;
};

void tst_CTouchViewPEQ::initTestCase()
{
    FontSubstitutes::install();
}

// Tests take their blocks from channelData and one switches a curve on in it, so without this
// reset the result of a test would depend on those run before it.
void tst_CTouchViewPEQ::init()
{
    resetRecords();
}

// Deleting a null pointer does nothing, so tests without a view pass through here too. A repeat
// still due after a release cannot reach the next test's spies, which watch another view.
void tst_CTouchViewPEQ::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

// Size and top frequency must match axis800x300(), or presses computed by dotOf() miss their
// points. Tests create their spies and paint counters after this call, so what happens during the
// setup is not counted.
void tst_CTouchViewPEQ::showView(const CurveBlock &block, int bandCount, int channel)
{
    m_view = new CTouchViewPEQ;
    m_view->resize(800, 300);
    m_view->setMaxFreq(20000);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->upCHData(&block, bandCount, channel);
}

void tst_CTouchViewPEQ::metaObjectHasTheThreeSignalsAndTwoSlotsOnly()
{
    const QMetaObject &meta = CTouchViewPEQ::staticMetaObject;
    QCOMPARE(meta.className(), "CTouchViewPEQ");
    QCOMPARE(meta.superClass(), &QWidget::staticMetaObject);
    const QList<QByteArray> expected = {"sigDataChange(int,int,int,int)", "sigCurrentSelectChange(int)", "clicked()",
                                        "upData()", "drawDotBg()"};
    // methodOffset() skips what QWidget and its bases declare, so the count covers the view's own
    // methods. The comparison by position also pins their order: moc lists signals before slots,
    // each group as declared, so a new or moved declaration fails here.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        const QMetaMethod method = meta.method(meta.methodOffset() + index);
        QCOMPARE(method.methodSignature(), expected.at(index));
        QCOMPARE(method.methodType(), index < 3 ? QMetaMethod::Signal : QMetaMethod::Slot);
    }
}

// Without mouse tracking Qt sends no move events while no button is down, and hovering would find
// nothing. The pulse timer must wait for a current point; setting the axis end alone does not
// start it.
void tst_CTouchViewPEQ::constructorTracksTheMouseWithAStoppedPulseTimer()
{
    CTouchViewPEQ view;
    QVERIFY(view.hasMouseTracking());
    QTimer *pulse = pulseTimerOf(view);
    QVERIFY(pulse);
    QCOMPARE(pulse->interval(), 100);
    QVERIFY(!pulse->isActive());
    view.setMaxFreq(20000);
    QVERIFY(!pulse->isActive());
}

// The gain byte counts tenths of a dB from -12 dB, so it is 120 + 10 * dB: +6 dB is 180, and the
// ends 0 and 240 are -12 and +12 dB. Each row is checked in both directions.
void tst_CTouchViewPEQ::conversionsOfTheView_data()
{
    QTest::addColumn<int>("gainByte");
    QTest::addColumn<double>("dB");
    QTest::newRow("0 dB") << 120 << 0.0;
    QTest::newRow("one step down") << 119 << -0.1;
    QTest::newRow("bottom") << 0 << -12.0;
    QTest::newRow("top") << 240 << 12.0;
    QTest::newRow("+6 dB") << 180 << 6.0;
}

void tst_CTouchViewPEQ::conversionsOfTheView()
{
    QFETCH(int, gainByte);
    QFETCH(double, dB);
    QVERIFY(qAbs(CTouchViewPEQ::gainByteToDb(gainByte) - dB) < 1e-12);
    QCOMPARE(CTouchViewPEQ::dbToGainByte(dB), gainByte);
    // Floor, not rounding or truncation.
    QCOMPARE(CTouchViewPEQ::dbToGainByte(-3.47), 85);
    // 3.47 dB is 154.7, which rounding would take to 155, and -0.01 dB is 119.9, which rounding
    // would take to 120. Floor gives 154 and 119.
    QCOMPARE(CTouchViewPEQ::dbToGainByte(3.47), 154);
    QCOMPARE(CTouchViewPEQ::dbToGainByte(-0.01), 119);
}

void tst_CTouchViewPEQ::qIndexToValueReadsTheTableUpTo291()
{
    // Index 0 and anything below it share one fixed value, so a negative index never reads the
    // table.
    QCOMPARE(CTouchViewPEQ::qIndexToValue(-4), 28.852);
    QCOMPARE(CTouchViewPEQ::qIndexToValue(0), 28.852);
    QCOMPARE(CTouchViewPEQ::qIndexToValue(60), 2.201);
    for (int index = 1; index <= 291; ++index)
        QCOMPARE(CTouchViewPEQ::qIndexToValue(index), bandwidthQTexts[index].toDouble());
    // Above 291 the value stays at 0.404, however large the index.
    for (int index : {292, 293, 294, 295, 400})
        QCOMPARE(CTouchViewPEQ::qIndexToValue(index), 0.404);
}

// Values fall as the index rises, so the search stops at the first entry that is not above q:
// 2.201 matches entry 60, while 2.2 lies just below it and moves on to 61. From 0.404 down the
// answer is 295, and a value above the whole table gives 0.
void tst_CTouchViewPEQ::qValueToIndexTakesTheFirstIndexNotAbove_data()
{
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("index");
    QTest::newRow("widest") << 0.404 << 295;
    QTest::newRow("below the widest") << 0.1 << 295;
    QTest::newRow("narrowest but one thousandth") << 28.851 << 0;
    QTest::newRow("beyond the narrowest") << 40.0 << 0;
    QTest::newRow("2.201 itself") << 2.201 << 60;
    QTest::newRow("just below 2.201") << 2.2 << 61;
    QTest::newRow("between entries 0 and 1") << 25.0 << 1;
}

void tst_CTouchViewPEQ::qValueToIndexTakesTheFirstIndexNotAbove()
{
    QFETCH(double, q);
    QFETCH(int, index);
    QCOMPARE(CTouchViewPEQ::qValueToIndex(q), index);
}

void tst_CTouchViewPEQ::channelColoursByKey()
{
    QCOMPARE(CTouchViewPEQ::channelColor(0), QColor(211, 28, 74));
    QCOMPARE(CTouchViewPEQ::channelColor(7), QColor(175, 219, 67));
    QCOMPARE(CTouchViewPEQ::channelColor(15), QColor(0, 0, 117));
    QCOMPARE(CTouchViewPEQ::channelColor(100), QColor(200, 200, 200));
    // Keys just outside 0 to 15 on both sides, and one beyond the grey key 100, fall back to
    // black.
    for (int key : {-1, 16, 200})
        QCOMPARE(CTouchViewPEQ::channelColor(key), QColor(Qt::black));
}

void tst_CTouchViewPEQ::positionsAcrossThePlot()
{
    CurveBlock block = channelData[0].curve;
    block.lpFreq = 5000;
    showView(block);
    const Axis axis = axis800x300();
    QVERIFY(qAbs(m_view->freqToX(1000) - 456.9) < 0.05);
    QCOMPARE(m_view->freqToX(1000), float(axis.x(1000)));
    // This position counts thousandths of the plot width, hence 0.745 pixels a step: 1000 Hz lies
    // 421.9 pixels into the plot, which is position 566.
    QCOMPARE(m_view->freqToPos(1000), int(std::log(50.0) * axis.pixelsPerLn() / 0.745));
    QCOMPARE(m_view->setCrossoverPos(0, 0), 20);
    // Position 250 is 186.25 pixels in, a quarter of the way along the log axis from 20 to 20000
    // Hz, which gives 112 Hz.
    QCOMPARE(m_view->setCrossoverPos(0, 250),
             int(float(std::pow(2.71828, 0.745 * 250 / axis.pixelsPerLn() + Ln20))));
    // Above the low-pass the high-pass stops at it; the low-pass goes up to the axis end.
    QCOMPARE(m_view->setCrossoverPos(0, 800), 5000);
    QCOMPARE(m_view->setCrossoverPos(1, 1000), 20000);
    // Position 100 alone would be about 40 Hz. The high-pass, left at 5000 Hz by the call for
    // position 800, holds the low-pass there, so the order of these calls matters.
    QCOMPARE(m_view->setCrossoverPos(1, 100), 5000);
}

void tst_CTouchViewPEQ::pressOnABandEmitsItsStoredValues()
{
    CurveBlock block = channelData[0].curve;
    block.qIndex[17] = 77;
    // Gain byte 115 is -0.5 dB, which is why the press below aims at that level. Q index 77 and
    // gain 115 differ from the defaults, so the signal must carry stored values.
    block.gain[17] = 115;
    showView(block);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, -0.5));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(arguments(changes, 0), QList<int>({17, 1000, 77, 115}));
    release(*m_view, dotOf(1000, -0.5));
}

void tst_CTouchViewPEQ::bandDragInPeqModeFollowsBothAxes_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    const Axis axis = axis800x300();
    // At y = 100 the level is 12 - 90 / 11.25 = 4 dB, so the gain byte is 160; x = 300 is about
    // 233 Hz.
    QTest::newRow("up and left") << QPoint(300, 100) << int(axis.freqAt(300)) << 160;
    QTest::newRow("down and right") << QPoint(600, 200) << int(axis.freqAt(600)) << int(std::floor(120 + 10 * axis.gainAt(200)));
    // y = 184 is 12 - 174 / 11.25 = -3.47 dB, or 85.3 before the floor; y = 106 in the next row is
    // +3.47 dB, or 154.7.
    QTest::newRow("to -3.47 dB") << QPoint(457, 184) << int(axis.freqAt(457)) << 85;
    QTest::newRow("to +3.47 dB") << QPoint(457, 106) << int(axis.freqAt(457)) << 154;
    QTest::newRow("past the top left corner") << QPoint(10, 2) << 20 << 240;
    // Written as 20 and not through freqAt(): with the base 2.71828 the left edge comes out a hair
    // below 20, and int() would make it 19.
    QTest::newRow("on the left edge") << QPoint(35, 145) << 20 << 120;
    QTest::newRow("past the bottom right corner") << QPoint(790, 295) << 20000 << 0;
}

void tst_CTouchViewPEQ::bandDragInPeqModeFollowsBothAxes()
{
    QFETCH(QPoint, to);
    QFETCH(int, freq);
    QFETCH(int, gain);
    showView(channelData[0].curve);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    dragTo(*m_view, to);
    // The press sends the first signal with the stored values, the move the second with the new
    // ones.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(arguments(changes, 1), QList<int>({17, freq, 60, gain}));
    release(*m_view, to);
}

void tst_CTouchViewPEQ::bandDragInGeqModeKeepsTheFrequency()
{
    showView(channelData[0].curve);
    m_view->setEQMode(1);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    // Both moves go far from x = 456, yet the signals must keep 1000 Hz. Only the height counts: y
    // = 100 is +4 dB, byte 160, and y = 55 is +8 dB, byte 200.
    dragTo(*m_view, QPoint(300, 100));
    dragTo(*m_view, QPoint(700, 55));
    QCOMPARE(changes.size(), 3);
    QCOMPARE(arguments(changes, 1), QList<int>({17, 1000, 60, 160}));
    QCOMPARE(arguments(changes, 2), QList<int>({17, 1000, 60, 200}));
    release(*m_view, QPoint(700, 55));
}

// Moving a handle outwards raises the index by 5 a pixel: from 60, 3 pixels out give 75 and 11
// pixels in give 5. Far moves stop at the ends, as 60 - 200 gives 0 and 60 + 300 gives 295. The
// last row reaches 62 + 230 = 292, whose value is stored as 295.
void tst_CTouchViewPEQ::qHandlesStepFiveIndexesAPixelWithinTheTable_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("startIndex");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("qIndex");
    QTest::newRow("right, 3 pixels right") << true << 60 << 3 << storedQIndex(75);
    QTest::newRow("right, 11 pixels left") << true << 60 << -11 << storedQIndex(5);
    QTest::newRow("right, far left") << true << 60 << -40 << 0;
    QTest::newRow("right, far right") << true << 60 << 60 << 295;
    QTest::newRow("left, 3 pixels left") << false << 60 << -3 << storedQIndex(75);
    QTest::newRow("left, 2 pixels right") << false << 60 << 2 << storedQIndex(50);
    QTest::newRow("into 292, which shows as 0.404") << true << 62 << 46 << 295;
}

void tst_CTouchViewPEQ::qHandlesStepFiveIndexesAPixelWithinTheTable()
{
    QFETCH(bool, right);
    QFETCH(int, startIndex);
    QFETCH(int, pixels);
    QFETCH(int, qIndex);
    CurveBlock block = channelData[0].curve;
    block.qIndex[17] = startIndex;
    showView(block);
    // The handles belong to the current band, so the band must be hovered before the press can
    // find one.
    hover(*m_view, dotOf(1000, 0));
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    const QPoint handle = right ? rightHandleOf(1000, startIndex) : leftHandleOf(1000, startIndex);
    press(*m_view, handle);
    dragTo(*m_view, handle + QPoint(pixels, 0));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(arguments(changes, 1), QList<int>({17, 1000, qIndex, 120}));
    release(*m_view, handle + QPoint(pixels, 0));
}

void tst_CTouchViewPEQ::qHandleDragInGeqModeStillChangesQ()
{
    showView(channelData[0].curve);
    m_view->setEQMode(1);
    hover(*m_view, dotOf(1000, 0));
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, rightHandleOf(1000, 60));
    // The move also goes 30 pixels up, which would change the gain if the dot were dragged; the
    // gain must stay at 120 while 2 pixels add 10 to the Q index.
    dragTo(*m_view, rightHandleOf(1000, 60) + QPoint(2, -30));
    QCOMPARE(arguments(changes, 1), QList<int>({17, 1000, storedQIndex(70), 120}));
}

void tst_CTouchViewPEQ::cornerDragStopsAtTheOtherCornerAndIsSilentAtAnEdge()
{
    CurveBlock block = channelData[0].curve;
    block.hpFreq = 100;
    block.lpFreq = 5000;
    showView(block);
    const Axis axis = axis800x300();
    // The high-pass point is grabbed at -7 dB, which is y = 223, and the low-pass point at -10 dB,
    // whatever their frequencies.
    const QPoint highPass = dotOf(100, -7);
    PaintCounter paints(*m_view);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, highPass);
    // Unlike a band, a corner sends nothing on the press, so the first signal comes from the first
    // move that changes its frequency.
    QCOMPARE(changes.size(), 0);
    dragTo(*m_view, QPoint(300, 150));
    dragTo(*m_view, QPoint(35, 150));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(arguments(changes, 0), QList<int>({100, int(axis.freqAt(300)), 0, 0}));
    QCOMPARE(arguments(changes, 1), QList<int>({100, 20, 0, 0}));
    const int paintsAtTheEdge = paints.paints;
    // Left of the plot the frequency is held at 20 Hz, where it already is, so the move has
    // nothing to report.
    dragTo(*m_view, QPoint(10, 150));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(paints.paints, paintsAtTheEdge);
    // x = 700 would be about 9500 Hz; the high-pass stops at the low-pass, 5000 Hz.
    dragTo(*m_view, QPoint(700, 150));
    QCOMPARE(arguments(changes, 2), QList<int>({100, 5000, 0, 0}));
    release(*m_view, QPoint(700, 150));
    // A band pressed and released after the corner's release sends its values at once and
    // again 200 ms later: those are the next two signals, so the corner's release sent nothing.
    press(*m_view, dotOf(1000, 0));
    release(*m_view, dotOf(1000, 0));
    QTRY_COMPARE(changes.size(), 5);
    const QList<int> band = {17, 1000, 60, 120};
    QCOMPARE(arguments(changes, 3), band);
    QCOMPARE(arguments(changes, 4), band);
}

void tst_CTouchViewPEQ::lowPassCannotGoBelowTheHighPass()
{
    CurveBlock block = channelData[0].curve;
    block.hpFreq = 300;
    block.lpFreq = 8000;
    showView(block);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(8000, -10));
    // x = 100 would be about 37 Hz, so the low-pass stops at the high-pass, 300 Hz.
    dragTo(*m_view, QPoint(100, 200));
    dragTo(*m_view, QPoint(790, 200));
    // Both this move and the one before lie right of the plot's end at x = 780, so the frequency
    // stays at 20000 Hz and no third signal follows.
    dragTo(*m_view, QPoint(795, 200));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(arguments(changes, 0), QList<int>({200, 300, 0, 0}));
    QCOMPARE(arguments(changes, 1), QList<int>({200, 20000, 0, 0}));
}

void tst_CTouchViewPEQ::overlappingDotsGiveTheLowerBandToAPressWithoutMove()
{
    CurveBlock block = channelData[0].curve;
    block.freq[3] = 300;
    block.freq[4] = 305;
    block.gain[3] = 210;
    block.gain[4] = 210;
    showView(block);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    // The two dots lie at x = 327 and x = 328, both at y = 43 for +9 dB, so this pixel hits both
    // bands. A hover reports the upper band, and the press that follows takes the lower one.
    const QPoint spot(328, 43);
    hover(*m_view, spot);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 4);
    press(*m_view, spot);
    QCOMPARE(arguments(changes, 0), QList<int>({3, 300, 60, 210}));
    release(*m_view, spot);
    // Without moving, a second press hit-tests afresh.
    press(*m_view, spot);
    QCOMPARE(arguments(changes, 1), QList<int>({4, 305, 60, 210}));
    release(*m_view, spot);

    hover(*m_view, spot);
    press(*m_view, spot);
    // The move settles which band was grabbed: y = 55 gives +8 dB, byte 200, and it must be band 3
    // that takes it.
    dragTo(*m_view, QPoint(328, 55));
    QCOMPARE(arguments(changes, changes.size() - 1), QList<int>({3, int(axis800x300().freqAt(328)), 60, 200}));
}

void tst_CTouchViewPEQ::cornerPointWinsOverABandAndLowPassOverHighPass()
{
    CurveBlock block = channelData[0].curve;
    // Gain byte 50 is -7 dB, which puts band 0 at the level of the corner point, so both lie under
    // the same pixel at 20 Hz.
    block.gain[0] = 50;
    showView(block);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    hover(*m_view, dotOf(20, -7));
    QCOMPARE(selected.takeFirst().at(0).toInt(), CTouchViewPEQ::HighPassPoint);

    // Rectangles of H and L only overlap once 3 dB are less than 20 pixels.
    m_view->resize(800, 150);
    block.hpFreq = 1000;
    block.lpFreq = 1000;
    m_view->upCHData(&block, BandCount, 0);
    // At this height a dB takes 5 pixels, so the points at -7 and -10 dB lie at y = 105 and y =
    // 120. The hover at y = 112, about -8.5 dB, falls between them, where both rectangles reach.
    // At the usual height 3 dB are 33.75 pixels and they stay apart.
    const Axis axis{800, 150, 20000};
    hover(*m_view, QPoint(int(axis.x(1000)), int(10 + 20.5 * axis.pixelsPerDb())));
    QCOMPARE(selected.takeFirst().at(0).toInt(), CTouchViewPEQ::LowPassPoint);
}

void tst_CTouchViewPEQ::qHandleOverAnotherDotWinsUnlessNoLaterDotMisses()
{
    CurveBlock block = channelData[0].curve;
    // Byte 140 is +2 dB, which lifts a dot by 2 * 11.25 = 22.5 pixels, the height at which the
    // handles of a band at 0 dB lie.
    block.gain[11] = 140;
    block.gain[30] = 140;
    showView(block);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);

    // Band 11's dot lies on band 10's right handle; bands 12 to 30 miss it, so the handle wins.
    hover(*m_view, dotOf(200, 0));
    const QPoint handle = rightHandleOf(200, 60);
    hover(*m_view, handle);
    QCOMPARE(selected.last().at(0).toInt(), 10);
    press(*m_view, handle);
    // One pixel adds 5 to the Q index and leaves frequency and gain alone, which proves that the
    // handle was dragged and not the dot on top of it.
    dragTo(*m_view, handle + QPoint(1, 0));
    QCOMPARE(arguments(changes, changes.size() - 1), QList<int>({10, 200, storedQIndex(65), 120}));
    release(*m_view, handle + QPoint(1, 0));

    // Band 31 is the last: nothing after it misses, so its dot wins over band 30's handle.
    hover(*m_view, dotOf(16000, 0));
    const QPoint lastHandle = rightHandleOf(16000, 60);
    hover(*m_view, lastHandle);
    QCOMPARE(selected.last().at(0).toInt(), 30);
}

void tst_CTouchViewPEQ::hoverReportsEveryPointFoundAndKeepsTheCurrentOneOnEmptySpace()
{
    showView(channelData[0].curve);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    hover(*m_view, dotOf(1000, 0));
    // A hover that finds the same band again still signals, so the signal means that a point was
    // found, not that the current point changed.
    hover(*m_view, dotOf(1000, 0) + QPoint(2, 1));
    QCOMPARE(selected.size(), 2);
    hover(*m_view, QPoint(600, 60));
    QCOMPARE(selected.size(), 2);
    // Band 18 is still current: its handle is there to drag.
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, rightHandleOf(1000, 60));
    dragTo(*m_view, rightHandleOf(1000, 60) + QPoint(1, 0));
    QCOMPARE(arguments(changes, 1), QList<int>({17, 1000, storedQIndex(65), 120}));
}

void tst_CTouchViewPEQ::hiddenCornerPointsAreNotHitTested()
{
    showView(channelData[0].curve);
    // The same hover is repeated after showing the points again, so the silence comes from hiding
    // them and not from a missed position.
    m_view->setShowFilterPoints(false);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    hover(*m_view, dotOf(20, -7));
    QCOMPARE(selected.size(), 0);
    m_view->setShowFilterPoints(true);
    hover(*m_view, dotOf(20, -7));
    QCOMPARE(selected.size(), 1);
}

void tst_CTouchViewPEQ::aMoveWithNoButtonDragsNothingEvenAfterAPressWhoseReleaseWentElsewhere()
{
    showView(channelData[0].curve);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    hover(*m_view, dotOf(1000, 0));
    hover(*m_view, dotOf(1000, 0) + QPoint(0, -40));
    QCOMPARE(changes.size(), 0);

    // A dialog that opened meanwhile takes the release of this press.
    press(*m_view, dotOf(1000, 0));
    // The press itself has signalled the band's values; they are dropped so that the counts below
    // speak of the later moves alone.
    changes.clear();
    selected.clear();
    hover(*m_view, dotOf(2000, 0));
    QCOMPARE(changes.size(), 0);
    // It is a hover again: the point under the cursor is reported.
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 20);
    // Nor does a held left button without a press on the view drag.
    dragTo(*m_view, QPoint(300, 100));
    QCOMPARE(changes.size(), 0);

    // The band kept its values, and a drag of it still follows the pointer.
    press(*m_view, dotOf(1000, 0));
    QCOMPARE(arguments(changes, 0), QList<int>({17, 1000, 60, 120}));
    dragTo(*m_view, QPoint(300, 100));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(arguments(changes, 1), QList<int>({17, int(axis800x300().freqAt(300)), 60, 160}));
    release(*m_view, QPoint(300, 100));
}

void tst_CTouchViewPEQ::releaseOfABandSignalsItsValuesAgainAfterTwoHundredMilliseconds()
{
    showView(channelData[0].curve);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    dragTo(*m_view, QPoint(457, 100));
    // Started first, so a slow release under load cannot make the wait look short.
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    release(*m_view, QPoint(457, 100));
    QCoreApplication::processEvents();
    // The press and the move make two. The release adds nothing at once, even after one turn of
    // the event loop.
    QCOMPARE(changes.size(), 2);
    QVERIFY(changes.wait(2000));
    // The bound sits 20 ms under the nominal wait, which leaves room for the timer's granularity.
    QVERIFY(sinceRelease.elapsed() >= 180);
    QCOMPARE(changes.size(), 3);
    QCOMPARE(arguments(changes, 2), arguments(changes, 1));
}

void tst_CTouchViewPEQ::delayedSignalCarriesTheBandCurrentWhenItFires()
{
    showView(channelData[0].curve);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    release(*m_view, dotOf(1000, 0));
    // The setter sends no signal itself but makes band 5 current before the wait is over. The
    // delayed signal reads the band at the moment it fires, so it carries these values and not
    // those of the released band 17.
    m_view->setEQData(5, 0, 66, 33, 99);
    QVERIFY(changes.wait(2000));
    QCOMPARE(arguments(changes, changes.size() - 1), QList<int>({5, 66, 33, 99}));

    // A corner made current in the meantime leaves nothing to send.
    press(*m_view, dotOf(1000, 0));
    release(*m_view, dotOf(1000, 0));
    m_view->setEQData(CTouchViewPEQ::HighPassPoint, 0, 50, 0, 0);
    const int count = changes.size();
    // Twice the 200 ms delay, so a signal still on its way would have arrived.
    QTest::qWait(400);
    QCOMPARE(changes.size(), count);
}

void tst_CTouchViewPEQ::pressOnEmptySpaceSelectsNothingAndTakesTheFocus()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    m_view = new CTouchViewPEQ(&window);
    m_view->setGeometry(0, 40, 800, 300);
    window.resize(800, 340);
    m_view->setMaxFreq(20000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_view->upCHData(&channelData[0].curve, BandCount, 0);
    edit->setFocus();
    // Making a band current starts its pulse, so the stopped timer after the press shows that the
    // current point was given up.
    m_view->setCurrentBand(17);
    QVERIFY(pulseTimerOf(*m_view)->isActive());
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, QPoint(600, 60));
    release(*m_view, QPoint(600, 60));
    QCOMPARE(window.focusWidget(), m_view);
    QVERIFY(!pulseTimerOf(*m_view)->isActive());
    // Longer than the 200 ms delay, since the release must not leave a delayed signal behind
    // either.
    QTest::qWait(250);
    QCOMPARE(changes.size(), 0);
    // Takes the view out of the window, which deletes its children when it goes out of scope at
    // the end of this test; cleanup() deletes the view.
    m_view->setParent(nullptr);
}

void tst_CTouchViewPEQ::pressWithNoBandCurrentGoesOnWithoutALogLine_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("nothing current") << int(CTouchViewPEQ::NoPoint);
    QTest::newRow("high-pass current") << int(CTouchViewPEQ::HighPassPoint);
    QTest::newRow("low-pass current") << int(CTouchViewPEQ::LowPassPoint);
}

void tst_CTouchViewPEQ::pressWithNoBandCurrentGoesOnWithoutALogLine()
{
    QFETCH(int, current);
    showView(channelData[0].curve);
    // With a corner or nothing current there is no band whose handles could be tried, and the
    // press must go on to the dots without using the current point as a band index.
    m_view->setCurrentBand(current);
    LogCapture log;
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    QCOMPARE(arguments(changes, 0), QList<int>({17, 1000, 60, 120}));
    dragTo(*m_view, QPoint(457, 100));
    QCOMPARE(arguments(changes, 1), QList<int>({17, int(axis800x300().freqAt(457)), 60, 160}));
    release(*m_view, QPoint(457, 100));
    QVERIFY(log.lines().isEmpty());
}

void tst_CTouchViewPEQ::pointsMovedBeforeAnyPaintAreHitWhereTheyNowLie()
{
    // Never shown, so never painted: the mouse must not wait for a drawing.
    CTouchViewPEQ view;
    view.resize(800, 300);
    view.setMaxFreq(20000);
    PaintCounter paints(view);
    view.upCHData(&channelData[0].curve, BandCount, 0);
    // Moves band 17 from 1000 Hz at 0 dB to 2000 Hz at +6 dB. The hover on the old spot must find
    // nothing and the one on the new spot must find the band, with the paint count still at 0 at
    // the end.
    view.setEQData(17, 0, 2000, 60, 180);
    QSignalSpy selected(&view, &CTouchViewPEQ::sigCurrentSelectChange);
    hover(view, dotOf(1000, 0));
    QCOMPARE(selected.size(), 0);
    hover(view, dotOf(2000, 6));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 17);
    QSignalSpy changes(&view, &CTouchViewPEQ::sigDataChange);
    press(view, dotOf(2000, 6));
    dragTo(view, QPoint(300, 100));
    QCOMPARE(arguments(changes, 0), QList<int>({17, 2000, 60, 180}));
    QCOMPARE(arguments(changes, 1), QList<int>({17, int(axis800x300().freqAt(300)), 60, 160}));
    release(view, QPoint(300, 100));
    QCOMPARE(paints.paints, 0);
}

void tst_CTouchViewPEQ::setEQDataStoresIntoAnyChannelAndMakesThePointCurrent()
{
    showView(channelData[0].curve);
    m_view->setCHData(&channelData[3].curve, 3);
    m_view->setEQData(12, 3, 400, 90, 200);
    // The point became current in the current channel: a pending release sends its band 13.
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    release(*m_view, dotOf(1000, 0));
    // Written to channel 3 while channel 0 is shown: the point number becomes current, but the
    // delayed signal takes its values from channel 0, where band 12 still has 315 Hz, Q index 60
    // and 0 dB.
    m_view->setEQData(12, 3, 400, 90, 200);
    QVERIFY(changes.wait(2000));
    QCOMPARE(arguments(changes, 1), QList<int>({12, 315, 60, 120}));
    // Channel 3's copy holds the band: its curve peaks at 400 Hz, +8 dB.
    channelData[3].showCurve = 1;
    m_view->upData();
    const QImage image = m_view->grab().toImage();
    const int x = int(axis800x300().x(400));
    bool peak = false;
    // +8 dB lies at y = 10 + 4 * 11.25 = 55, so ten rows around it are searched for a pixel in the
    // channel's exact colour. One is enough, which leaves room for the line's width and smoothing.
    for (int y = 50; y < 60; ++y)
        peak = peak || image.pixelColor(x, y) == CTouchViewPEQ::channelColor(3);
    QVERIFY(peak);
}

void tst_CTouchViewPEQ::setEQDataIgnoresAnUnchangedCornerFrequency()
{
    showView(channelData[0].curve);
    m_view->setCurrentBand(4);
    PaintCounter paints(*m_view);
    m_view->setEQData(CTouchViewPEQ::HighPassPoint, 0, 20, 0, 0);
    m_view->setEQData(CTouchViewPEQ::LowPassPoint, 0, 20000, 0, 0);
    QCOMPARE(paints.paints, 0);
    // 77 is neither a band nor a corner. The call still asks for a repaint but must not take the
    // current point away from band 4, as the handle drag below shows.
    m_view->setEQData(77, 0, 20, 0, 0);
    // One paint is asked for, at the next turn of the event loop.
    QCOMPARE(paints.paints, 0);
    QCoreApplication::processEvents();
    QCOMPARE(paints.paints, 1);
    // Band 5 is still current.
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, rightHandleOf(50, 60));
    dragTo(*m_view, rightHandleOf(50, 60) + QPoint(1, 0));
    QCOMPARE(arguments(changes, 1), QList<int>({4, 50, storedQIndex(65), 120}));
}

void tst_CTouchViewPEQ::bandAtZeroHertzLiesOffTheViewAndBreaksNothing()
{
    showView(channelData[0].curve);
    // The log of 0 is minus infinity, so this band has no place on the plot. It must not be hit at
    // its old spot, nor keep the search from finding other bands.
    m_view->setEQData(9, 0, 0, 60, 200);
    QSignalSpy selected(m_view, &CTouchViewPEQ::sigCurrentSelectChange);
    // Band 10 was at 160 Hz.
    hover(*m_view, dotOf(160, 0));
    QCOMPARE(selected.size(), 0);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    QCOMPARE(arguments(changes, 0), QList<int>({17, 1000, 60, 120}));
}

void tst_CTouchViewPEQ::setCHDataOfTheCurrentChannelShowsOnlyAfterUpCHData()
{
    showView(channelData[0].curve);
    const QImage before = m_view->grab().toImage();
    CurveBlock changed = channelData[0].curve;
    changed.gain[10] = 240;
    m_view->setCHData(&changed, 0);
    // Even an explicit redraw must show the old curve: setCHData() on the current channel does not
    // touch what is drawn, and the gain of +12 dB on band 10 appears once upCHData() brings the
    // block in.
    m_view->upData();
    QCOMPARE(m_view->grab().toImage(), before);
    m_view->upCHData(&changed, BandCount, 0);
    QVERIFY(m_view->grab().toImage() != before);
}

void tst_CTouchViewPEQ::setFilterTypeMakesItsCornerCurrent()
{
    CurveBlock block = channelData[0].curve;
    block.hpFreq = 100;
    showView(block);
    m_view->setFilterType(0, 1, 7);
    QVERIFY(pulseTimerOf(*m_view)->isActive());
    // H is current: a press on it and a drag move it.
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(100, -7));
    dragTo(*m_view, QPoint(300, 200));
    // A press on a corner sends nothing, so the first signal already belongs to the move to x =
    // 300, about 233 Hz.
    QCOMPARE(arguments(changes, 0), QList<int>({100, int(axis800x300().freqAt(300)), 0, 0}));
}

// The values lie just outside the accepted ranges: channels run from 0 to 15, there are 31 bands,
// and section entries end at 17.
void tst_CTouchViewPEQ::badIndexesAreLoggedAndChangeNothing_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("value");
    QTest::newRow("setEQData, channel 16") << "setEQData" << 16;
    QTest::newRow("setEQData, channel -1") << "setEQData" << -1;
    QTest::newRow("setCHData, channel 16") << "setCHData" << 16;
    QTest::newRow("upCHData, channel 16") << "upCHData" << 16;
    QTest::newRow("upCHData, channel -2") << "upCHData" << -2;
    QTest::newRow("upCHData, 32 bands") << "upCHData bands" << 32;
    QTest::newRow("upCHData, -1 bands") << "upCHData bands" << -1;
    QTest::newRow("setSectionValue, entry 18") << "setSectionValue" << 18;
    QTest::newRow("setSectionValue, entry -1") << "setSectionValue" << -1;
}

void tst_CTouchViewPEQ::badIndexesAreLoggedAndChangeNothing()
{
    QFETCH(QString, function);
    QFETCH(int, value);
    showView(channelData[0].curve);
    // With every band at +12 dB, a block accepted in spite of its bad index would change the
    // picture or the values of band 17.
    CurveBlock loud = channelData[0].curve;
    for (uint8_t &gain : loud.gain)
        gain = 240;
    // Grabbed before the counter exists, since a grab renders the widget and would add a paint of
    // its own.
    const QImage before = m_view->grab().toImage();
    PaintCounter paints(*m_view);
    LogCapture log;
    const QMap<QString, std::function<void()>> calls = {
        {"setEQData", [&] { m_view->setEQData(3, value, 100, 5, 240); }},
        {"setCHData", [&] { m_view->setCHData(&loud, value); }},
        {"upCHData", [&] { m_view->upCHData(&loud, BandCount, value); }},
        {"upCHData bands", [&] { m_view->upCHData(&loud, value, 0); }},
        {"setSectionValue", [&] { m_view->setSectionValue(value, 0.5); }},
    };
    calls.value(function)();
    // Cuts off the word after the space, so that both upCHData cases look for the same function
    // name in the log.
    const QString name = function.section(' ', 0, 0);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains(QString("CTouchViewPEQ::%1 Error: %2").arg(name).arg(value)),
             qPrintable(log.lines().first()));
    QVERIFY(log.lines().first().startsWith("[ chart/ctouchviewpeq.cpp ]"));
    // No event loop has run since the call, so this rules out an immediate paint; the redraw and
    // the picture compared next show that the data stayed as it was.
    QCOMPARE(paints.paints, 0);
    m_view->upData();
    QCOMPARE(m_view->grab().toImage(), before);
    QSignalSpy changes(m_view, &CTouchViewPEQ::sigDataChange);
    press(*m_view, dotOf(1000, 0));
    QCOMPARE(arguments(changes, 0), QList<int>({17, 1000, 60, 120}));
}

void tst_CTouchViewPEQ::sectionValueIsLoggedAndOverwrittenByTheNextRebuild()
{
    CurveBlock block = channelData[0].curve;
    block.hpFreq = 500;
    block.hpSlope = 7;
    showView(block);
    const QImage before = m_view->grab().toImage();
    LogCapture log;
    // Entry 17 is in range, so the line logged here is the one written for an accepted value, not
    // an error.
    m_view->setSectionValue(17, 0.05);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains("测试用》》》 17 0.05"), qPrintable(log.lines().first()));
    // The value set by hand leaves no trace in the picture, because the section values are worked
    // out again from the block before the curve is drawn.
    QCOMPARE(m_view->grab().toImage(), before);
}

MIROVA_TEST_MAIN(QApplication, tst_CTouchViewPEQ)

#include "tst_ctouchviewpeq.moc"
