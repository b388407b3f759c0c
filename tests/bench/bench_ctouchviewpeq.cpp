/*
 * Times the curve view at two levels: computing the response curves alone, without a widget, and
 * driving a shown widget through synthetic mouse events or fresh channel data. Both levels read
 * the global channelData records, which init() refills before each test function so that a drag in
 * one cannot carry over into the next. The widget cases depend on that same init() having shown,
 * loaded and painted a view, so that window creation and the first paint stay out of the timings.
 */
#include "chart/ctouchviewpeq.h"
#include "chart/curveresponse.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace {

// The curve view's place in the 1250 x 750 main window.
const QSize ViewSize(1160, 245);
// Zero-based, so this is the sixteenth band.
constexpr int DraggedBand = 15;

// Every channel shown, every band away from 0 dB, both crossovers at 48 dB/Oct.
void fillRecords(int variant)
{
    // The gain bytes run from 90 to 150: band 15 of channel 0 with variant 0 gives 105 % 61 = 44,
    // hence 120 + 44 - 30 = 134. Raising the variant by one changes every gain byte, by one step
    // or by the wrap from 150 to 90.
    for (int channel = 0; channel < ChannelRecordCount; ++channel) {
        ChannelRecord &record = channelData[channel];
        AllData::setRecordDefaults(record);
        record.showCurve = 1;
        CurveBlock &curve = record.curve;
        curve.hpFreq = 40 + 5 * channel;
        curve.lpFreq = 12000 + 250 * channel;
        curve.hpSlope = 7;
        curve.lpSlope = 7;
        curve.hpType = 0;
        curve.lpType = 1;
        for (int band = 0; band < BandCount; ++band) {
            curve.gain[band] = uint8_t(120 + ((band * 7 + channel * 3 + variant) % 61) - 30);
            curve.qIndex[band] = 40 + (band + channel) % 60;
        }
    }
}

double computeCurves(int count)
{
    const CurveResponse::Geometry geometry = CurveResponse::geometry(ViewSize, 20000);
    double sink = 0;
    for (int channel = 0; channel < count; ++channel) {
        const CurveResponse::Channel values = CTouchViewPEQ::workingValues(channelData[channel].curve, BandCount);
        const auto highPass = CurveResponse::filterSections(0, values.hpFreq, values.hpType, values.hpSlope, 20000);
        const auto lowPass = CurveResponse::filterSections(1, values.lpFreq, values.lpType, values.lpSlope, 20000);
        sink += CurveResponse::samples(values, highPass, lowPass, geometry).last().y();
    }
    // Summing a point of each curve gives the work a result that the callers check, so the
    // compiler cannot drop the computation.
    return sink;
}

// sendEvent() delivers synchronously, so the widget's handler has finished on return and the event
// may live on the stack.
void sendMouse(QWidget &widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // In Qt a move event names no button of its own; the held ones are in buttons.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// Timings of the curve view; not part of the test suite.
class bench_CTouchViewPEQ : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void computingOneCurve();
    void dragStepOfOneBand();
    void mouseMoveOfOneBandAlone();
    void computingSixteenCurves();
    void fullRedrawAfterEveryChannelChanged();

private:
    // Kept out of the private slots, since Qt Test would run it as a test there.
    void dragBand(bool thenUpData);
    CTouchViewPEQ *m_view = nullptr;
};

void bench_CTouchViewPEQ::initTestCase()
{
    FontSubstitutes::install();
    // The colours the main window sets.
    CTouchViewPEQ::setBackgroundColor(QColor(57, 57, 57));
    // These setters are static, so one call serves every view that init() creates.
    CTouchViewPEQ::setGridColor(QColor(115, 117, 119));
    CTouchViewPEQ::setMainGridColor(QColor(115, 117, 119));
    CTouchViewPEQ::setLabelColor(QColor(115, 117, 119));
    CTouchViewPEQ::setFillColor(QColor(200, 200, 200, 50));
}

void bench_CTouchViewPEQ::init()
{
    fillRecords(0);
    m_view = new CTouchViewPEQ;
    m_view->setMaxFreq(20000);
    m_view->resize(ViewSize);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    for (int channel = 1; channel < CTouchViewPEQ::ChannelCount; ++channel)
        m_view->setCHData(&channelData[channel].curve, channel);
    m_view->upCHData(&channelData[0].curve, BandCount, 0);
    // Paints at once, which keeps the first full drawing out of the measured loop.
    m_view->repaint();
}

void bench_CTouchViewPEQ::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void bench_CTouchViewPEQ::computingOneCurve()
{
    double sink = 0;
    QBENCHMARK {
        sink += computeCurves(1);
    }
    QVERIFY(std::isfinite(sink));
}

// The press/move path (which redraws and repaints at once), then upData() and a repaint.
void bench_CTouchViewPEQ::dragStepOfOneBand()
{
    dragBand(true);
}

// What one mouse move costs: the move path alone.
void bench_CTouchViewPEQ::mouseMoveOfOneBandAlone()
{
    dragBand(false);
}

void bench_CTouchViewPEQ::dragBand(bool thenUpData)
{
    // Same size and top frequency as init() gives the view, so the computed dot matches the view's
    // scale.
    const CurveResponse::Geometry geometry = CurveResponse::geometry(ViewSize, 20000);
    const CurveBlock &block = channelData[0].curve;
    const QPoint dot(int(geometry.freqToX(block.freq[DraggedBand])),
                     int(geometry.dbToY(CTouchViewPEQ::gainByteToDb(block.gain[DraggedBand]))));
    sendMouse(*m_view, QEvent::MouseButtonPress, dot, Qt::LeftButton);
    int step = 0;
    // Press and release stay outside the timed loop. The offsets start at (0, -6), (1, -3), (2,
    // 0); y differs between consecutive steps, so no move repeats the previous position.
    QBENCHMARK {
        const QPoint to = dot + QPoint(step % 7, 3 * (step % 5) - 6);
        ++step;
        sendMouse(*m_view, QEvent::MouseMove, to, Qt::LeftButton);
        if (thenUpData) {
            m_view->upData();
            m_view->repaint();
        }
    }
    sendMouse(*m_view, QEvent::MouseButtonRelease, dot, Qt::NoButton);
}

void bench_CTouchViewPEQ::computingSixteenCurves()
{
    double sink = 0;
    QBENCHMARK {
        sink += computeCurves(CTouchViewPEQ::ChannelCount);
    }
    QVERIFY(std::isfinite(sink));
}

void bench_CTouchViewPEQ::fullRedrawAfterEveryChannelChanged()
{
    // init() filled variant 0 and the loop increments first, so even the first pass brings changed
    // gains. Refilling the records is part of the measured time.
    int variant = 0;
    QBENCHMARK {
        fillRecords(++variant);
        for (int channel = 1; channel < CTouchViewPEQ::ChannelCount; ++channel)
            m_view->setCHData(&channelData[channel].curve, channel);
        m_view->upCHData(&channelData[0].curve, BandCount, 0);
        m_view->repaint();
    }
}

MIROVA_TEST_MAIN(QApplication, bench_CTouchViewPEQ)

#include "bench_ctouchviewpeq.moc"
