/*
 * Drives a real CTouchViewPEQ widget and judges it by the pixels it paints. Each test loads curve
 * blocks from the shared channelData records, calls the view's setters or sends it mouse input,
 * grabs a picture and compares chosen pixels, ink boxes or curve rows with values worked out from
 * the axis. The later tests compare two pictures instead: one built up through a history of calls,
 * the other drawn by a fresh view that is given only the final state. Colours are static to the
 * view class, so they are set before each test and put back after it. The numbers rest on an 800
 * by 300 view whose plot spans columns 35 to 780 and rows 10 to 280.
 */
#include "chart/ctouchviewpeq.h"
#include "curveviewfixture.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QApplication>
#include <QMap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace CurveViewFixture;

namespace {

// Colours that tell every part of the picture apart: only curves and texts have red.
const QColor Background(0, 0, 0);
const QColor Grid(0, 0, 90);
const QColor MainGrid(0, 0, 160);
const QColor Label(0, 255, 0);
const QColor CurveGrey(200, 200, 200);
const QColor DotBlue(0, 135, 255);
const QColor HandleBlue(2, 136, 255);

// These setters are static, so they act on views made later as well as on the present one; init()
// calls this before a view exists, so that its first grid already has the test colours.
void useTestColours()
{
    CTouchViewPEQ::setBackgroundColor(Background);
    CTouchViewPEQ::setGridColor(Grid);
    CTouchViewPEQ::setMainGridColor(MainGrid);
    CTouchViewPEQ::setLabelColor(Label);
    // A transparent fill leaves the area under a curve black, so that the curve's own pixels can
    // be read. Tests about the fill set one themselves.
    CTouchViewPEQ::setFillColor(Qt::transparent);
}

void useStartColours()
{
    CTouchViewPEQ::setBackgroundColor(QColor(25, 25, 25));
    CTouchViewPEQ::setGridColor(Qt::white);
    CTouchViewPEQ::setMainGridColor(Qt::white);
    CTouchViewPEQ::setLabelColor(Qt::white);
    CTouchViewPEQ::setFillColor(QColor(0, 250, 0, 80));
}

// A block with only band 0 away from the grid of dots, so the curve is seen between them.
CurveBlock oneBand(int freq, int gain, int qIndex = 60)
{
    // Works on a copy, so channelData stays as it was. Gain bytes count tenths of a dB from 120:
    // 180 is +6 dB, 120 is 0 dB and 60 is -6 dB.
    CurveBlock block = channelData[0].curve;
    block.freq[0] = freq;
    block.gain[0] = uint8_t(gain);
    block.qIndex[0] = qIndex;
    return block;
}

// Where a pen crosses rows fromY..toY of a column: the centre of its coverage, read from the
// red channel, which nothing else in these pictures has (keep texts out of the range).
double crossingRow(const QImage &image, int x, const QColor &pen, int fromY, int toY)
{
    // The result is a mean of row centres weighted by coverage, which finds an antialiased line to
    // a fraction of a row. With a pen red of 200, reds of 200 in row 100 and 100 in row 101 give
    // (1 * 100.5 + 0.5 * 101.5) / 1.5 = 100.83.
    double weight = 0;
    double sum = 0;
    for (int y = fromY; y <= toY; ++y) {
        const double coverage = double(image.pixelColor(x, y).red()) / pen.red();
        if (coverage > 0.05) {
            weight += coverage;
            sum += coverage * (y + 0.5);
        }
    }
    // With no ink in the range the result is -1, a row outside the picture, so a missing curve
    // fails the comparisons with an expected row.
    return weight > 0 ? sum / weight : -1;
}

// The row of a column the pen covers most.
int fullestRow(const QImage &image, int x, int fromY, int toY)
{
    int fullest = fromY;
    for (int y = fromY; y <= toY; ++y) {
        // The strict comparison keeps the upper row on a tie, and gives fromY when the range has
        // no red at all.
        if (image.pixelColor(x, y).red() > image.pixelColor(x, fullest).red())
            fullest = y;
    }
    return fullest;
}

// White texts are told from the grey curve by a tighter tolerance.
QRect inkBox(const QImage &image, const QRect &area, const QColor &ink, int tolerance = 100)
{
    // Starts as a null rectangle, which takes on the first pixel united with it; it stays empty
    // when no ink is found, and callers test for that.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixelColor(x, y), ink, tolerance) && image.pixelColor(x, y) != Background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QTimer *pulseTimerOf(CTouchViewPEQ &view)
{
    // findChild() returns the first QTimer it meets, so this relies on the pulse timer coming
    // before the view's other timers.
    return view.findChild<QTimer *>();
}

// The halo's alpha at one distance from its centre for a pulse phase, as the gradient's stops say.
double haloAlpha(double distance, double radius, int phase)
{
    // Six stops at equal distances, from the centre to the rim. At phase 10 they are 210, 150, 90,
    // 30, 0 and 0, so half-way out t is 2.5 and the alpha is 90 + (30 - 90) * 0.5 = 60.
    const double stops[] = {double(qMin(phase, 55) + 200), double(phase + 140), double(phase + 80),
                            double(qMax(phase, -20) + 20), double(phase > 59 ? phase - 50 : 0), 0.0};
    const double t = qBound(0.0, distance / radius, 1.0) * 5;
    // At the rim t is 5; the limit of 4 keeps below + 1 inside the six stops.
    const int below = qMin(int(t), 4);
    return stops[below] + (stops[below + 1] - stops[below]) * (t - below);
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and around every row of a
// data-driven one, so a view never outlives its row. Only m_grid is carried from one row to the
// next.
class tst_CTouchViewPEQDrawing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gridLinesSitAtTheListedPixels_data();
    void gridLinesSitAtTheListedPixels();
    void levelAndFrequencyLabelsInkTheirRectangles();
    void fortyKilohertzAxisAddsAGridLineAtTwentyKilohertz();
    void resizeBeforeTheFirstDataDrawsOnlyTheBackground();
    void curvePassesThroughItsResponseAtChosenFrequencies_data();
    void curvePassesThroughItsResponseAtChosenFrequencies();
    void pointsAreTwentyFivePixelDotsWithTheirNumbers();
    void currentBandHasAHaloReadoutAndHollowQHandles();
    void draggedQHandlesAreFilled();
    void haloPulsesTenAStepAndStopsWithNoPointCurrent();
    void aWholePulseCycleEndsOnThePictureItBeganWith();
    void greyCurveIsDrawnDarkerWithTheBypassCaption();
    void channelsAboveTheCurrentCoverItAndThoseBelowDoNot();
    void coloursTakeEffectAtTheirOwnMoment();
    void cachedDrawingAfterADragEqualsAFreshDrawing();
    void cachedDrawingAfterAxisAndSizeChangesEqualsAFreshDrawing();
    void aCurveMovedStepByStepLeavesNothingWhereItWas();
    void aFaderStrokeEndsOnThePictureOfAFullRedraw();
    void aFaderStepLeavesOnScreenWhatAWholePaintShows_data();
    void aFaderStepLeavesOnScreenWhatAWholePaintShows();
    void unknownFilterTypeAfterAButterworthChannelDrawsNoFilter();
    void typeChangedAndChannelSwitchedAwayStillDrawsTheNewType();
    void onePaintAfterManyCallsShowsWhatEachCallSaw_data();
    void onePaintAfterManyCallsShowsWhatEachCallSaw();

private:
    void showView(int width = 800, int height = 300, int maxFreq = 20000);
    // Owned here and deleted in cleanup(). It stays null in tests that make their views on the
    // stack.
    CTouchViewPEQ *m_view = nullptr;
    // The picture of the empty grid, taken by the first row of the grid line test and reused by
    // the rows after it, which then need no view.
    QImage m_grid;
};

void tst_CTouchViewPEQDrawing::initTestCase()
{
    // Must come before any view draws text, because the label and caption tests measure glyph
    // heights and widths.
    FontSubstitutes::install();
}

void tst_CTouchViewPEQDrawing::init()
{
    // Tests write into the global channelData, so the records are reset first; otherwise curves
    // and showCurve flags from one test would appear in the next.
    resetRecords();
    useTestColours();
}

void tst_CTouchViewPEQDrawing::cleanup()
{
    // Runs after a failed test too, so neither the window nor the static test colours leak into
    // the next one.
    delete m_view;
    m_view = nullptr;
    useStartColours();
}

void tst_CTouchViewPEQDrawing::showView(int width, int height, int maxFreq)
{
    m_view = new CTouchViewPEQ;
    // Size and axis are set before the window is shown, so its first exposed picture already has
    // the geometry the tests calculate with.
    m_view->resize(width, height);
    m_view->setMaxFreq(maxFreq);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void tst_CTouchViewPEQDrawing::gridLinesSitAtTheListedPixels_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("main");
    // The 270 rows of the plot cover 24 dB, or 11.25 rows per dB, and a line comes every 3 dB, or
    // 33.75 rows. Positions are cut to whole pixels: 10 + 33.75 = 43.75 gives 43. The main lines
    // are +12, 0 and -12 dB.
    const int rows[] = {10, 43, 77, 111, 145, 178, 212, 246, 280};
    for (int row : rows)
        QTest::addRow("row %d", row) << true << row << (row == 10 || row == 145 || row == 280);
    // Three decades share 745 columns, 248.33 each, and the lines stand at 2, 3, 4 and so on
    // within each decade. For 100 Hz that is 35 + 248.33 * log10(100 / 20) = 208.57, cut to 208.
    const int columns[] = {35,  78,  109, 133, 153, 170, 184, 197, 208, 283, 327, 358, 382, 401,
                           418, 432, 445, 456, 531, 575, 606, 630, 650, 666, 681, 693, 705, 780};
    for (int column : columns)
        QTest::addRow("column %d", column) << false << column << (column == 35 || column == 780);
}

void tst_CTouchViewPEQDrawing::gridLinesSitAtTheListedPixels()
{
    QFETCH(bool, horizontal);
    QFETCH(int, at);
    QFETCH(bool, main);
    // One background serves every row.
    if (m_grid.isNull()) {
        // Only the first row gets here. Run alone, any row still works, since the picture is made
        // whenever it is missing.
        showView();
        m_grid = m_view->grab().toImage();
    }
    const QImage &image = m_grid;
    const QColor line = main ? MainGrid : Grid;
    // Away from the crossing lines: between 1 and 2 kHz, between +9 and +6 dB.
    const QPoint on = horizontal ? QPoint(500, at) : QPoint(at, 60);
    const QPoint before = horizontal ? QPoint(500, at - 1) : QPoint(at - 1, 60);
    const QPoint after = horizontal ? QPoint(500, at + 1) : QPoint(at + 1, 60);
    QCOMPARE(image.pixelColor(on), line);
    // Checking both neighbours shows that the line is one pixel wide and not smeared over two by
    // antialiasing.
    QCOMPARE(image.pixelColor(before), Background);
    QCOMPARE(image.pixelColor(after), Background);
    if (horizontal) {
        QCOMPARE(image.pixelColor(35 - 2, at), Background);
        QCOMPARE(image.pixelColor(780 + 2, at), Background);
    } else {
        QCOMPARE(image.pixelColor(at, 8), Background);
        // Row 279 is the last one above the bottom main line at 280, so the column must still have
        // its own colour there.
        QCOMPARE(image.pixelColor(at, 279), line);
    }
}

void tst_CTouchViewPEQDrawing::levelAndFrequencyLabelsInkTheirRectangles()
{
    showView();
    const QImage image = m_view->grab().toImage();
    const Axis axis = axis800x300();
    QRect inked;
    for (int step = 0; step < 9; ++step) {
        // Labels are placed from the unrounded line position: step 1 is at 43.75, so its rectangle
        // starts at row 33.
        const float y = 10 + step * float(3 * axis.pixelsPerDb());
        const QRect rect(5, int(y) - 10, 25, 25);
        const QRect box = inkBox(image, rect, Label);
        QVERIFY2(!box.isEmpty(), qPrintable(QString::number(step)));
        // Right-aligned in a 15-pixel font.
        QVERIFY(box.right() >= 26);
        QVERIFY(box.height() >= 8 && box.height() <= 15);
        // The last label's rectangle runs from row 270 to 294, below the margin area checked next,
        // which ends at row 267.
        if (step < 8)
            inked |= box;
    }
    // Nothing else in the margin above the -12 dB label.
    QCOMPARE(inkBox(image, QRect(0, 0, 35, 268), Label), inked);

    const int freqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    QRect labels;
    // The -12 dB label reaches into the rectangle of "20", so that one is only seen right of 20 Hz.
    QVERIFY(!inkBox(image, QRect(36, 282, 20, 16), Label).isEmpty());
    for (int freq : freqs) {
        const int x = int(axis.x(freq));
        // Each label is looked for in a 40 by 16 rectangle centred on its grid line, starting two
        // rows below the plot's bottom line at 280.
        const QRect box = inkBox(image, QRect(x - 20, 282, 40, 16), Label);
        QVERIFY2(!box.isEmpty(), qPrintable(QString::number(freq)));
        // The frequency 20 is let off the centring check because ink of the -12 dB label in the
        // left half of its rectangle pulls the box to one side.
        QVERIFY2(freq == 20 || qAbs(box.center().x() - x) <= 2, qPrintable(QString::number(freq)));
        QVERIFY(box.top() >= 282 && box.bottom() <= 297);
        if (freq > 20)
            labels |= box;
    }
    // Right of the "20" label, the labels are all the ink below the plot.
    QCOMPARE(inkBox(image, QRect(56, 281, 744, 19), Label), labels);
}

void tst_CTouchViewPEQDrawing::fortyKilohertzAxisAddsAGridLineAtTwentyKilohertz()
{
    showView(800, 300, 40000);
    const QImage image = m_view->grab().toImage();
    // The same 745 columns now cover log10(40000 / 20) = 3.301 decades, so 20 kHz moves from the
    // edge to 35 + 745 * 3 / 3.301 = 712 and becomes an ordinary line, while 40 kHz takes the main
    // line at 780.
    QCOMPARE(image.pixelColor(712, 60), Grid);
    QCOMPARE(image.pixelColor(780, 60), MainGrid);
    const Axis axis = axis800x300(40000);
    QCOMPARE(image.pixelColor(int(axis.x(1000)), 60), Grid);
    QCOMPARE(int(axis.x(1000)), 418);
    for (int x : {712, 780}) {
        const QRect box = inkBox(image, QRect(x - 20, 282, 40, 16), Label);
        QVERIFY(!box.isEmpty());
        QVERIFY(qAbs(box.center().x() - x) <= 2);
    }
}

void tst_CTouchViewPEQDrawing::resizeBeforeTheFirstDataDrawsOnlyTheBackground()
{
    showView();
    const QImage before = m_view->grab().toImage();
    // Two resizes force the view to rebuild twice and still end at the size that the fixed pixel
    // positions belong to.
    m_view->resize(820, 310);
    m_view->resize(800, 300);
    const QImage background = m_view->grab().toImage();
    QCOMPARE(background, before);
    // Scans only inside the frame, where the labels cannot reach, so any colour but the three of
    // the grid means that a curve or point was drawn without data.
    for (int y = 11; y < 279; ++y) {
        for (int x = 36; x < 779; ++x) {
            const QColor pixel = background.pixelColor(x, y);
            QVERIFY(pixel == Background || pixel == Grid || pixel == MainGrid);
        }
    }
    m_view->upCHData(&channelData[0].curve, 0, 0);
    // Row 145 is 0 dB, so a flat curve shows there as soon as the first data arrive.
    QCOMPARE(m_view->grab().toImage().pixelColor(100, 145), CurveGrey);
}

void tst_CTouchViewPEQDrawing::curvePassesThroughItsResponseAtChosenFrequencies_data()
{
    QTest::addColumn<int>("hpFreq");
    QTest::addColumn<int>("hpSlope");
    // A slope of 0 means no filter, so the expected curve in this row is the band alone.
    QTest::newRow("one band") << 20 << 0;
    QTest::newRow("one band and a Butterworth high-pass at 200 Hz") << 200 << 2;
}

void tst_CTouchViewPEQDrawing::curvePassesThroughItsResponseAtChosenFrequencies()
{
    QFETCH(int, hpFreq);
    QFETCH(int, hpSlope);
    showView();
    CurveBlock block = oneBand(1000, 180);
    block.hpFreq = hpFreq;
    block.hpSlope = uint8_t(hpSlope);
    block.hpType = 1;
    m_view->upCHData(&block, 1, 0);
    const QImage image = m_view->grab().toImage();
    const Axis axis = axis800x300();
    // Slope 2 of this type is expected as four sections. They act one after another, so their
    // levels in dB add up.
    const double butterworth12[] = {0.36, 0.84, 1.02, 0.79};
    for (double freq : {150.0, 300.0, 600.0, 2000.0, 4000.0, 10000.0}) {
        const int x = int(axis.x(freq));
        // One column spans about 0.9 % in frequency, so the expected level is taken at the middle
        // of the column actually read and not at the round frequency; on a steep slope the
        // difference would count against the tolerance.
        const double centreFreq = axis.freqAtCentre(x);
        // The 2.201 belongs to Q index 60, which oneBand() sets by default, and the last argument
        // is the amplitude for +6 dB, the gain byte of 180.
        double dB = peakDb(centreFreq, 1000, 2.201, std::pow(10.0, 6.0 / 40));
        if (hpSlope) {
            for (double coefficient : butterworth12)
                dB += sectionDb(hpFreq / centreFreq, coefficient);
        }
        const double row = crossingRow(image, x, CurveGrey, 11, 279);
        // At 11.25 rows per dB, 0.75 of a row allows an error of about 0.07 dB. The band's own
        // frequency is not sampled, because the white number in its dot has red too.
        QVERIFY2(qAbs(row - axis.y(dB)) < 0.75,
                 qPrintable(QString("%1 Hz: row %2, expected %3").arg(freq).arg(row).arg(axis.y(dB))));
    }
}

void tst_CTouchViewPEQDrawing::pointsAreTwentyFivePixelDotsWithTheirNumbers()
{
    showView();
    CurveBlock block = channelData[0].curve;
    // A byte of 200 is +8 dB, which puts the dot at row 145 - 8 * 11.25 = 55, clear of its
    // neighbours on the 0 dB row. Band 17 shows the number 18, as the numbers start at 1.
    block.gain[17] = 200;
    m_view->upCHData(&block, BandCount, 0);
    const QImage image = m_view->grab().toImage();
    const Axis axis = axis800x300();
    const QPoint centre(int(axis.x(1000)), int(axis.y(8)));
    int left = centre.x();
    // Walks outwards from the centre while the blue is strong. The limit of 128 lies above the
    // grid's 90, so the walk ends at the rim of the dot and not somewhere along a grid line.
    while (image.pixelColor(left - 1, centre.y()).blue() > 128)
        --left;
    int right = centre.x();
    while (image.pixelColor(right + 1, centre.y()).blue() > 128)
        ++right;
    QVERIFY2(right - left + 1 >= 24 && right - left + 1 <= 27, qPrintable(QString::number(right - left + 1)));
    const QRect digits = inkBox(image, QRect(centre - QPoint(12, 12), QSize(25, 25)), Qt::white, 40);
    QVERIFY(!digits.isEmpty());
    // "18" in a 17-pixel font: taller than the 15-pixel labels' digits, within the dot.
    QVERIFY2(digits.height() >= 10 && digits.height() <= 17, qPrintable(QString::number(digits.height())));
    QVERIFY(qAbs(digits.center().x() - centre.x()) <= 2);
    // H and L are ordinary points while not current: the high-pass at 20 Hz, the low-pass at 20 kHz.
    QCOMPARE(image.pixelColor(35 + 8, int(axis.y(-7))), DotBlue);
    QCOMPARE(image.pixelColor(780 - 8, int(axis.y(-10))), DotBlue);
}

void tst_CTouchViewPEQDrawing::currentBandHasAHaloReadoutAndHollowQHandles()
{
    showView();
    m_view->upCHData(&channelData[0].curve, 1, 0);
    // A narrow band, so the curve falls away from the handles beside it.
    m_view->setEQData(0, 0, 1000, 20, 180);
    const QImage image = m_view->grab().toImage();
    const Axis axis = axis800x300();
    const QPointF centre(float(axis.x(1000)), float(axis.y(6)));
    // Halo in a 55.5-pixel square: blue above the point, nothing beyond its corner.
    const QColor halo = image.pixelColor(int(centre.x()), int(centre.y() - 14));
    QVERIFY(halo.red() == 0 && halo.blue() > 40);
    // Half of 55.5 is 27.75, so 29 columns to the right is just outside the halo. Going two rows
    // up avoids the grid line at row 77, which runs through the point's centre at 77.5.
    QCOMPARE(image.pixelColor((centre + QPointF(29, -2)).toPoint()), Background);
    QVERIFY(!inkBox(image, QRect((centre - QPointF(8, 8)).toPoint(), QSize(16, 16)), Qt::white, 40).isEmpty());
    // The read-out below the point (the gain is above 5 dB): three lines in a 62.9-pixel square.
    const QRect readout =
        inkBox(image, QRect(int(centre.x() - 31), int(centre.y() + 55.5 - 31), 63, 63), Qt::white, 40);
    QVERIFY(readout.height() >= 30 && readout.height() <= 63);
    QVERIFY(readout.top() > int(centre.y() + 27));
    // Q handles: 10-pixel squares 22.5 pixels below, 20 / 20 * 4 + 22.5 to the left and 4 + 12.5 to the right.
    const double handleY = centre.y() + 22.5;
    for (double handleX : {centre.x() - 4 - 22.5, centre.x() + 4 + 12.5}) {
        // A pixel of the outline must be coloured and one in the middle must be background: that
        // pair is what tells a hollow handle from a filled one.
        const QPoint topEdge(int(handleX + 5), int(handleY));
        const QPoint inside(int(handleX + 5), int(handleY + 5));
        QVERIFY2(image.pixelColor(topEdge).blue() > 90, qPrintable(QString::number(handleX)));
        QCOMPARE(image.pixelColor(inside), Background);
    }
    QVERIFY(pulseTimerOf(*m_view)->isActive());
    QCOMPARE(pulseTimerOf(*m_view)->interval(), 100);
}

void tst_CTouchViewPEQDrawing::draggedQHandlesAreFilled()
{
    showView();
    m_view->upCHData(&channelData[0].curve, BandCount, 0);
    const Axis axis = axis800x300();
    const QPoint dot(int(axis.x(1000)), int(axis.y(0)));
    // Hovering makes the band current, and only then are there handles to press.
    hover(*m_view, dot);
    // At 0 dB the handles stand above the point, so 22.5 is subtracted here, whereas for the band
    // at +6 dB in the test before it is added.
    const QPoint rightHandle(int(axis.x(1000) + 12 + 12.5), int(axis.y(0) - 22.5));
    press(*m_view, rightHandle);
    dragTo(*m_view, rightHandle + QPoint(1, 0));
    // Has to be grabbed before the release, as the handles are filled only while one is being
    // dragged.
    const QImage image = m_view->grab().toImage();
    // Q index 65 moves the handles to 65 / 20 * 4 = 12 pixels still.
    for (double handleX : {axis.x(1000) - 12 - 22.5, axis.x(1000) + 12 + 12.5})
        QVERIFY(near(image.pixelColor(int(handleX + 5), int(axis.y(0) - 22.5 + 5)), HandleBlue, 2));
    release(*m_view, rightHandle);
}

void tst_CTouchViewPEQDrawing::haloPulsesTenAStepAndStopsWithNoPointCurrent()
{
    showView();
    CurveBlock block = channelData[0].curve;
    // The high-pass point moves to the middle of the plot, but slope 0 leaves the curve flat at
    // row 145, far from the point at -7 dB, row 223.
    block.hpFreq = 1000;
    block.hpSlope = 0;
    m_view->upCHData(&block, 0, 0);
    QVERIFY(!pulseTimerOf(*m_view)->isActive());
    m_view->setEQData(CTouchViewPEQ::HighPassPoint, 0, 1001, 0, 0);
    const Axis axis = axis800x300();
    const QPointF centre(float(axis.x(1001)), float(axis.y(-7)));
    // Integer division gives 37, so the halo's radius is 0.8 * 37 = 29.6. The probe lies about
    // 18.5 pixels out, between the fourth and fifth stops, where phase 10 gives an alpha of about
    // 26.
    const int big = 300 / 8;
    // A pixel clear of the label, the curve and the grid.
    const QPoint probe(int(centre.x()) + 18, int(centre.y()));
    const double distance = std::hypot(probe.x() + 0.5 - centre.x(), probe.y() + 0.5 - centre.y());
    // The phase starts at 10, climbs to 100, falls to 0, stays at 0 for one more step and climbs
    // again, which makes a cycle of 21 steps.
    const int phases[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0, 10};
    for (int step = 0; step < int(sizeof phases / sizeof phases[0]); ++step) {
        // The first picture is taken at the phase setEQData() left, so upData() is called only
        // from the second step on; each call moves the pulse on by one phase.
        if (step > 0)
            m_view->upData();
        // Over a black background the blue that shows is the halo's alpha itself, so it can be
        // compared with haloAlpha() directly.
        const double alpha = m_view->grab().toImage().pixelColor(probe).blue() / 255.0;
        const double expected = haloAlpha(distance, 0.8 * big, phases[step]) / 255;
        QVERIFY2(qAbs(alpha - expected) < 0.03,
                 qPrintable(QString("step %1: %2, expected %3").arg(step).arg(alpha).arg(expected)));
    }
    QVERIFY(pulseTimerOf(*m_view)->isActive());
    // Loading channel data leaves no point current. The timer must stop then, and the halo must go
    // with the next picture.
    m_view->upCHData(&block, 0, 0);
    QVERIFY(!pulseTimerOf(*m_view)->isActive());
    QCOMPARE(m_view->grab().toImage().pixelColor(probe), Background);
}

void tst_CTouchViewPEQDrawing::aWholePulseCycleEndsOnThePictureItBeganWith()
{
    showView();
    CurveBlock block = channelData[0].curve;
    block.greyCurve = 1;
    m_view->upCHData(&block, BandCount, 0);
    // Halo, read-out, Q handles and the bypass caption, at phase 10.
    m_view->setEQData(17, 0, 1000, 60, 200);
    const QImage first = m_view->grab().toImage();
    // 20 .. 100, 90 .. 0, 0 and 10 again, each painted over what the pulse before left.
    for (int pulse = 0; pulse < 21; ++pulse) {
        m_view->upData();
        const QImage painted = m_view->grab().toImage();
        if (pulse == 8)
            QVERIFY(painted != first);
    }
    QCOMPARE(m_view->grab().toImage(), first);
}

void tst_CTouchViewPEQDrawing::greyCurveIsDrawnDarkerWithTheBypassCaption()
{
    showView();
    // A band count of 0 leaves out the numbered dots but not the high-pass and low-pass points,
    // which is why highPassDot can be used to tell a full redraw from one of the curves alone.
    m_view->upCHData(&channelData[0].curve, 0, 0);
    const Axis axis = axis800x300();
    const QPoint highPassDot(35 + 8, int(axis.y(-7)));
    m_view->setGreyCurve(true);
    const QImage curvesOnly = m_view->grab().toImage();
    // The setter redraws the curves alone: the points come back with the next full redraw.
    QCOMPARE(curvesOnly.pixelColor(100, 145), QColor(125, 125, 125));
    QCOMPARE(curvesOnly.pixelColor(highPassDot), Background);
    QCOMPARE(curvesOnly.pixelColor(407, 120), Background);
    m_view->upData();
    const QImage bypass = m_view->grab().toImage();
    QCOMPARE(bypass.pixelColor(highPassDot), DotBlue);
    QRect caption;
    QMap<QRgb, int> colours;
    for (int y = 11; y < 279; ++y) {
        // Columns 50 to 764 keep clear of the edge dots, whose letters contain red. Rows 144 and
        // 145 hold the flat curve, so any red that remains belongs to the caption.
        for (int x = 50; x < 765; ++x) {
            const QColor pixel = bypass.pixelColor(x, y);
            if (y != 144 && y != 145 && pixel.red() > 0) {
                caption |= QRect(x, y, 1, 1);
                ++colours[pixel.rgb()];
            }
        }
    }
    // "EQ BYPASS" in a 135-pixel font, white at alpha 100, centred in the plot.
    QVERIFY2(caption.height() >= 80 && caption.height() <= 135, qPrintable(QString::number(caption.height())));
    QVERIFY(caption.width() > 500 && caption.width() <= 745);
    QVERIFY(qAbs(caption.center().x() - 407) <= 10);
    QVERIFY(qAbs(caption.center().y() - 145) <= 20);
    // Iterators of a QMap compare by value here, so this finds the highest count, and key() gives
    // its colour. Glyph edges blend into many shades while the solid inside shares one: white at
    // alpha 100 over black, or (100, 100, 100).
    const QRgb commonest = std::max_element(colours.cbegin(), colours.cend()).key();
    QCOMPARE(QColor(commonest), QColor(100, 100, 100));
}

void tst_CTouchViewPEQDrawing::channelsAboveTheCurrentCoverItAndThoseBelowDoNot()
{
    showView();
    for (int channel : {1, 2, 3}) {
        CurveBlock &curve = channelData[channel].curve;
        // All three channels get the same filter, so their curves lie on each other and the colour
        // of one pixel tells which was painted last.
        curve.hpFreq = 1000;
        curve.hpSlope = 1;
        m_view->setCHData(&curve, channel);
    }
    channelData[1].showCurve = 1;
    channelData[3].showCurve = 1;
    m_view->upCHData(&channelData[2].curve, 0, 2);
    const QImage image = m_view->grab().toImage();
    const int x = int(axis800x300().x(700));
    // Takes the row with the fullest coverage, as a blended edge pixel would match neither
    // channel's colour exactly.
    const int row = fullestRow(image, x, 11, 279);
    QCOMPARE(image.pixelColor(x, row), CTouchViewPEQ::channelColor(3));
    channelData[3].showCurve = 0;
    m_view->upData();
    // Channel 1 is still shown in the same place, so grey here also proves that a lower channel
    // does not cover the current one.
    QCOMPARE(m_view->grab().toImage().pixelColor(x, row), CurveGrey);
}

void tst_CTouchViewPEQDrawing::coloursTakeEffectAtTheirOwnMoment()
{
    showView();
    const CurveBlock block = oneBand(1000, 120);
    m_view->upCHData(&block, 1, 0);
    CTouchViewPEQ::setGridColor(QColor(90, 0, 0));
    CTouchViewPEQ::setBackgroundColor(QColor(7, 7, 7));
    CTouchViewPEQ::setFillColor(QColor(0, 255, 0, 255));
    // Redraws the curves and points over a grid that was painted earlier, so the new grid and
    // background colours must not show yet.
    m_view->upData();
    QImage image = m_view->grab().toImage();
    QCOMPARE(image.pixelColor(500, 43), Grid);
    QCOMPARE(image.pixelColor(500, 30), Background);
    // A band lifted by 6 dB fills the area under it at the next redraw.
    m_view->setEQData(0, 0, 1000, 60, 180);
    image = m_view->grab().toImage();
    // Row 140 lies between the 0 dB line at 145 and the raised curve, and 28 columns to the side
    // is just beyond the halo's half width of 27.75.
    QCOMPARE(image.pixelColor(int(axis800x300().x(1000)) + 28, 140), QColor(0, 255, 0));
    // The grid takes its colours when it is rebuilt. Going to 301 rows and back makes the size
    // really change and keeps the pixel positions valid.
    m_view->resize(800, 301);
    m_view->resize(800, 300);
    image = m_view->grab().toImage();
    QCOMPARE(image.pixelColor(500, 43), QColor(90, 0, 0));
    QCOMPARE(image.pixelColor(500, 30), QColor(7, 7, 7));
    // The same axis again still takes the colours of the moment.
    CTouchViewPEQ::setGridColor(QColor(60, 0, 0));
    m_view->setMaxFreq(20000);
    QCOMPARE(m_view->grab().toImage().pixelColor(500, 43), QColor(60, 0, 0));
}

void tst_CTouchViewPEQDrawing::cachedDrawingAfterADragEqualsAFreshDrawing()
{
    showView();
    for (int channel = 0; channel < 6; ++channel) {
        CurveBlock &curve = channelData[channel].curve;
        curve.hpFreq = 30 + 40 * channel;
        curve.hpSlope = uint8_t(1 + channel);
        curve.lpFreq = 16000 - 1500 * channel;
        curve.lpSlope = uint8_t(7 - channel);
        for (int band = 0; band < BandCount; ++band)
            curve.gain[band] = uint8_t(120 + (band * 13 + channel * 29) % 81 - 40);
        m_view->setCHData(&curve, channel);
    }
    for (int channel : {1, 3, 4})
        channelData[channel].showCurve = 1;
    m_view->setEQMode(1);
    m_view->upCHData(&channelData[2].curve, BandCount, 2);
    // Writes what the drag reports back into the record, so that the fresh view below can load the
    // drag's result. Filter points have indexes outside the range and are passed over.
    QObject::connect(m_view, &CTouchViewPEQ::sigDataChange, m_view, [](int band, int freq, int q, int gain) {
        if (band >= 0 && band < BandCount) {
            channelData[2].curve.freq[band] = freq;
            channelData[2].curve.qIndex[band] = q;
            channelData[2].curve.gain[band] = uint8_t(gain);
        }
    });

    const Axis axis = axis800x300();
    // A reference, so it follows the drag through the slot above; dot is worked out once, before
    // anything has moved.
    const CurveBlock &current = channelData[2].curve;
    const QPoint dot(int(axis.x(current.freq[20])), int(axis.y(CTouchViewPEQ::gainByteToDb(current.gain[20]))));
    hover(*m_view, dot);
    press(*m_view, dot);
    // Every 45 rows are exactly 4 dB, so the drag ends where a fresh load of its result starts.
    for (int y : {100, 55, 190, 100})
        dragTo(*m_view, QPoint(dot.x(), y));
    release(*m_view, QPoint(dot.x(), 100));
    // Row 100 is 45 rows above 0 dB, and 45 / 11.25 = 4 dB gives 120 + 40 = 160.
    QCOMPARE(int(current.gain[20]), 160);

    // A channel other than the current one changes too, and two more are hidden and shown, so
    // anything remembered about the other curves has to be renewed as well.
    channelData[4].curve.gain[7] = 230;
    m_view->setCHData(&channelData[4].curve, 4);
    channelData[1].showCurve = 0;
    channelData[5].showCurve = 1;
    m_view->upData();
    // A press on an empty spot leaves no point current. The fresh view has none either, so no halo
    // or read-out can make the pictures differ.
    press(*m_view, QPoint(600, 270));
    release(*m_view, QPoint(600, 270));
    const QImage cached = m_view->grab().toImage();

    CTouchViewPEQ fresh;
    fresh.resize(800, 300);
    fresh.setMaxFreq(20000);
    for (int channel = 0; channel < 6; ++channel)
        fresh.setCHData(&channelData[channel].curve, channel);
    fresh.upCHData(&channelData[2].curve, BandCount, 2);
    const QImage drawn = fresh.grab().toImage();
    // crossingRow() gives -1 for a column without red, so this makes sure that curves were drawn
    // and the comparison is not between two empty plots.
    QVERIFY(crossingRow(drawn, int(axis.x(500)), CTouchViewPEQ::channelColor(4), 11, 279) > 0);
    QVERIFY2(largestDifference(cached, drawn) <= 1, qPrintable(QString::number(largestDifference(cached, drawn))));
}

void tst_CTouchViewPEQDrawing::cachedDrawingAfterAxisAndSizeChangesEqualsAFreshDrawing()
{
    showView();
    for (int channel = 0; channel < 4; ++channel) {
        CurveBlock &curve = channelData[channel].curve;
        curve.hpFreq = 50 + 100 * channel;
        curve.hpSlope = 7;
        curve.hpType = uint8_t(channel % 3);
        curve.gain[channel * 5] = 60;
        channelData[channel].showCurve = 1;
        m_view->setCHData(&curve, channel);
    }
    m_view->upCHData(&channelData[1].curve, BandCount, 1);
    // The first argument picks the filter, 0 for high-pass and 1 for low-pass; the type and the
    // slope follow.
    m_view->setFilterType(1, 0, 7);
    m_view->setMaxFreq(40000);
    m_view->resize(640, 200);
    m_view->setEQData(CTouchViewPEQ::LowPassPoint, 1, 9000, 0, 0);
    // Removes the halo of the point that setEQData() made current, as the fresh view never has
    // one.
    m_view->setCurrentBand(CTouchViewPEQ::NoPoint);
    const QImage cached = m_view->grab().toImage();

    CTouchViewPEQ fresh;
    fresh.resize(640, 200);
    fresh.setMaxFreq(40000);
    for (int channel = 0; channel < 4; ++channel)
        fresh.setCHData(&channelData[channel].curve, channel);
    // The setters changed the view but not channelData, so their results are entered by hand in a
    // copy: type 0, slope 7 and 9000 Hz.
    CurveBlock block = channelData[1].curve;
    block.lpType = 0;
    block.lpSlope = 7;
    block.lpFreq = 9000;
    fresh.upCHData(&block, BandCount, 1);
    QVERIFY(largestDifference(cached, fresh.grab().toImage()) <= 1);
}

void tst_CTouchViewPEQDrawing::aCurveMovedStepByStepLeavesNothingWhereItWas()
{
    // A translucent fill shows up a place painted twice or not cleared, which an opaque colour
    // would hide.
    CTouchViewPEQ::setFillColor(QColor(0, 250, 0, 80));
    showView();
    for (int channel : {1, 2, 3}) {
        CurveBlock &curve = channelData[channel].curve;
        curve.gain[6 * channel] = uint8_t(60 * channel);
        channelData[channel].showCurve = 1;
        m_view->setCHData(&curve, channel);
    }
    // Gain bytes and Q indexes: up to the top, down to the bottom, wide and narrow, over the curves
    // below and above.
    const auto move = [](CTouchViewPEQ &view, bool showEachStep) {
        const int freq = channelData[2].curve.freq[15];
        view.upCHData(&channelData[2].curve, BandCount, 2);
        // Each point is a gain byte and a Q index, not a position: (240, 60) is +12 dB and (0, 60)
        // is -12 dB, the two ends of the plot.
        for (const auto &step : {QPoint(240, 60), QPoint(0, 60), QPoint(20, 200), QPoint(180, 120), QPoint(90, 295),
                                 QPoint(139, 117), QPoint(216, 37)}) {
            view.setEQData(15, 2, freq, step.y(), step.x());
            // Grabbing after each step makes the view paint every stage, so each one has the
            // chance to leave traces for the next.
            if (showEachStep)
                view.grab();
        }
    };
    move(*m_view, true);
    // A grab of a hidden view delivers its size again, and with it one more step of the pulse.
    m_view->upData();
    const QImage moved = m_view->grab().toImage();

    // The same calls on a hidden view, which has its grid but paints its curves once, from scratch.
    CTouchViewPEQ fresh;
    fresh.resize(800, 300);
    fresh.setMaxFreq(20000);
    fresh.grab();
    for (int channel : {1, 2, 3})
        fresh.setCHData(&channelData[channel].curve, channel);
    move(fresh, false);
    QCOMPARE(largestDifference(moved, fresh.grab().toImage()), 0);
}

// Fader steps redraw the curve only where it moved by a visible amount; once they pause, the
// picture is again exactly that of a full redraw.
void tst_CTouchViewPEQDrawing::aFaderStrokeEndsOnThePictureOfAFullRedraw()
{
    showView();
    for (int channel : {1, 2}) {
        CurveBlock &curve = channelData[channel].curve;
        curve.gain[4 * channel] = uint8_t(150 + 20 * channel);
        channelData[channel].showCurve = 1;
        m_view->setCHData(&curve, channel);
    }
    CurveBlock &current = channelData[0].curve;
    m_view->upCHData(&current, BandCount, 0);
    m_view->grab();
    for (int step = 1; step <= 24; ++step) {
        // The record is changed first and then passed on, so channelData ends equal to what the
        // view was told. A step of one byte is 0.1 dB, about 1.1 rows at the peak.
        current.gain[15] = uint8_t(120 + step);
        m_view->setEQData(15, 0, current.freq[15], current.qIndex[15], current.gain[15]);
        m_view->grab();
    }

    CTouchViewPEQ fresh;
    fresh.resize(800, 300);
    fresh.setMaxFreq(20000);
    for (int channel : {1, 2})
        fresh.setCHData(&channelData[channel].curve, channel);
    fresh.upCHData(&current, BandCount, 0);
    // Loading data leaves no point current, so band 15 is chosen afterwards to match the state at
    // the end of the stroke.
    fresh.setCurrentBand(15);
    // Left of the current point's marks, which the pulse keeps changing.
    const QRect away(0, 0, int(axis800x300().x(300)), 300);
    const QImage drawn = fresh.grab().toImage().copy(away);
    // QTRY_COMPARE runs the event loop and grabs again until the pictures agree, which lets the
    // timer that ends the stroke fire. A single comparison would see the picture of the last step
    // instead.
    QTRY_COMPARE(largestDifference(m_view->grab().toImage().copy(away), drawn), 0);
}

void tst_CTouchViewPEQDrawing::aFaderStepLeavesOnScreenWhatAWholePaintShows_data()
{
    QTest::addColumn<int>("gainStep");
    QTest::newRow("the curve and the marks move") << 3;
    // A band at 0 dB changes no curve: the marks move alone.
    QTest::newRow("the marks move alone") << 0;
}

// A step repaints only what it changed: the curve's columns and where the marks were and are.
void tst_CTouchViewPEQDrawing::aFaderStepLeavesOnScreenWhatAWholePaintShows()
{
    QFETCH(int, gainStep);
    showView();
    channelData[1].curve.gain[4] = 170;
    channelData[1].showCurve = 1;
    m_view->setCHData(&channelData[1].curve, 1);
    CurveBlock &current = channelData[0].curve;
    current.gain[15] = 120;
    m_view->upCHData(&current, BandCount, 0);
    // Neither the pulse nor the stroke's end may paint between a step's paint and the comparison.
    for (QTimer *timer : m_view->findChildren<QTimer *>())
        timer->blockSignals(true);
    // Lets the paint of the first load happen now, so that each step starts from a complete
    // picture on screen.
    QCoreApplication::processEvents();
    for (int step = 1; step <= 12; ++step) {
        current.gain[15] = uint8_t(120 + gainStep * step);
        current.freq[15] = 1000 + 100 * step;
        m_view->setEQData(15, 0, current.freq[15], current.qIndex[15], current.gain[15]);
        // Delivers the step's pending paint, which covers only the region the view asked for.
        QCoreApplication::processEvents();
        // Reads what is really on screen, whereas grab() paints the whole view anew. Anything the
        // step changed but did not ask to repaint shows as a difference between the two.
        const QImage screen = m_view->screen()->grabWindow(m_view->winId()).toImage();
        QCOMPARE(largestDifference(screen, m_view->grab().toImage()), 0);
    }
}

void tst_CTouchViewPEQDrawing::unknownFilterTypeAfterAButterworthChannelDrawsNoFilter()
{
    showView();
    for (int channel : {1, 2}) {
        CurveBlock &curve = channelData[channel].curve;
        curve.hpFreq = 1000;
        curve.hpSlope = 4;
        // Type 1 is the Butterworth type and 3 is one the view does not know. Filter values
        // carried over from channel 1 would bend channel 2's curve.
        curve.hpType = channel == 1 ? 1 : 3;
        m_view->setCHData(&curve, channel);
    }
    channelData[1].showCurve = 1;
    m_view->upCHData(&channelData[2].curve, 0, 2);
    // 250 Hz is two octaves below the 1000 Hz cut-off, where a working high-pass of this slope
    // would pull the curve far from the 0 dB row at 145.
    const int x = int(axis800x300().x(250));
    QVERIFY(qAbs(crossingRow(m_view->grab().toImage(), x, CurveGrey, 11, 279) - 145) < 0.75);

    // Repeats the check by way of the setter, within one channel: the Butterworth type first, then
    // the unknown one.
    m_view->setFilterType(0, 1, 4);
    m_view->setFilterType(0, 3, 4);
    QVERIFY(qAbs(crossingRow(m_view->grab().toImage(), x, CurveGrey, 11, 279) - 145) < 0.75);
}

void tst_CTouchViewPEQDrawing::typeChangedAndChannelSwitchedAwayStillDrawsTheNewType()
{
    showView();
    CurveBlock &first = channelData[0].curve;
    first.hpFreq = 1000;
    first.hpSlope = 4;
    first.hpType = 0;
    m_view->setCHData(&channelData[1].curve, 1);
    m_view->upCHData(&first, 0, 0);
    // Changes only the view; the record in first still says type 0. The view has to keep the new
    // type itself when another channel becomes current on the next load.
    m_view->setFilterType(0, 1, 4);
    channelData[0].showCurve = 1;
    m_view->upCHData(&channelData[1].curve, 0, 1);
    const Axis axis = axis800x300();
    const int x = int(axis.x(1000));
    const double centreFreq = axis.freqAtCentre(x);
    double butterworth = 0;
    for (double coefficient : {0.36, 0.84, 1.02, 0.79, 0.678, 0.678, 1.286, 1.78})
        butterworth += sectionDb(1000 / centreFreq, coefficient);
    // Below the current channel's flat curve; the old Linkwitz-Riley type would sit 3 dB lower.
    const double row = crossingRow(m_view->grab().toImage(), x, CTouchViewPEQ::channelColor(0), 150, 279);
    QVERIFY2(qAbs(row - axis.y(butterworth)) < 0.75, qPrintable(QString("%1 %2").arg(row).arg(axis.y(butterworth))));
}

void tst_CTouchViewPEQDrawing::onePaintAfterManyCallsShowsWhatEachCallSaw_data()
{
    QTest::addColumn<bool>("curvesOnly");
    QTest::newRow("after a full redraw") << false;
    QTest::newRow("after a redraw of the curves alone") << true;
}

// Two views take the same calls: one is grabbed after each, the other only at the end (the
// event loop does not run, so only the calls that repaint at once paint it in between).
void tst_CTouchViewPEQDrawing::onePaintAfterManyCallsShowsWhatEachCallSaw()
{
    QFETCH(bool, curvesOnly);
    CTouchViewPEQ eager;
    CTouchViewPEQ late;
    for (CTouchViewPEQ *view : {&eager, &late}) {
        view->resize(800, 300);
        view->setMaxFreq(20000);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    for (int channel : {1, 2, 3}) {
        CurveBlock &curve = channelData[channel].curve;
        curve.hpFreq = 200 * channel;
        curve.hpSlope = 4;
        curve.gain[5 * channel] = 200;
    }
    channelData[2].curve.freq[5] = 400;
    channelData[2].curve.qIndex[5] = 40;
    // A copy with a low-pass that bends the curve plainly. It is handed to the views after their
    // last redraw, so the picture must not show it until upData() is called again.
    CurveBlock changed = channelData[3].curve;
    changed.lpFreq = 800;
    changed.lpSlope = 7;
    const QColor fill(0, 200, 0, 120);
    const QList<std::function<void(CTouchViewPEQ &)>> calls = {
        [](CTouchViewPEQ &view) {
            // The showCurve flags are global and read when the view redraws, so they are set
            // before the redraws that follow.
            for (int channel : {1, 3})
                channelData[channel].showCurve = 1;
            for (int channel : {1, 2, 3})
                view.setCHData(&channelData[channel].curve, channel);
        },
        [](CTouchViewPEQ &view) { view.upCHData(&channelData[2].curve, BandCount, 2); },
        [](CTouchViewPEQ &view) { view.setCurrentBand(5); },
        [](CTouchViewPEQ &view) { view.setMaxFreq(40000); },
        [](CTouchViewPEQ &view) { view.upData(); },
        [](CTouchViewPEQ &view) { view.upData(); },
        [](CTouchViewPEQ &view) { view.drawDotBg(); },
        [curvesOnly](CTouchViewPEQ &view) {
            // In this variant the last redraw before the silent changes is one of the curves
            // alone, so the late paint must reproduce that state and not a full redraw.
            if (curvesOnly)
                view.setGreyCurve(true);
        },
        // None of these redraws: the picture stays that of the last redraw.
        [&changed](CTouchViewPEQ &view) { view.setCHData(&changed, 3); },
        [](CTouchViewPEQ &) { channelData[1].showCurve = 0; },
        [&fill](CTouchViewPEQ &) {
            CTouchViewPEQ::setFillColor(fill);
            CTouchViewPEQ::setGridColor(QColor(90, 0, 0));
            CTouchViewPEQ::setBackgroundColor(QColor(7, 7, 7));
        },
        [](CTouchViewPEQ &view) { view.setCrossoverPos(0, 900); },
    };
    QImage shown;
    for (const auto &call : calls) {
        // Both views take a call before the next one starts, so they meet the same global records
        // and static colours at each stage.
        call(eager);
        call(late);
        shown = eager.grab().toImage();
    }
    // The late view may paint only now, after flags, data and colours have changed, yet it must
    // show what they were at its last redraw.
    QCOMPARE(late.grab().toImage(), shown);
    // Both curves the redraw saw are there.
    for (int channel : {1, 3})
        QVERIFY(!inkBox(shown, shown.rect(), CTouchViewPEQ::channelColor(channel), 0).isEmpty());
    // The next redraw shows them.
    for (CTouchViewPEQ *view : {&eager, &late})
        view->upData();
    QCOMPARE(late.grab().toImage(), eager.grab().toImage());
    // The picture has to change now. If it did not, the silent changes were invisible and the
    // comparison above would have proved nothing.
    QVERIFY(late.grab().toImage() != shown);
}

MIROVA_TEST_MAIN(QApplication, tst_CTouchViewPEQDrawing)

#include "tst_ctouchviewpeqdrawing.moc"
