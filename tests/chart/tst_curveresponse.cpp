/*
 * Checks the numbers behind an equaliser response curve: plot geometry, sample frequencies, bell
 * and shelf bands, crossover filter sections, and the cached sample list. Most checks compare
 * CurveResponse with a fixed figure or with an unqualified function of the same purpose, such as
 * peakDb, which is a separate implementation. The channel tests start from flatChannel, change a
 * few fields, build section tables with filterSections and pass both to crossoverDb or samples.
 * The corner frequency has to be given twice, once to filterSections and once in the channel,
 * because the table alone does not tell crossoverDb where the corner lies. Tests share no state;
 * each builds its own channel, geometry and cache.
 */
#include "chart/curveresponse.h"
#include "curveviewfixture.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace CurveViewFixture;

namespace {

// Returns a channel that draws a level line on the 20 kHz axis: gains are 0 dB, and corners of 20
// Hz and 20 kHz are values for which filterSections returns an empty table. Pass 0 as bandCount to
// test the filters by themselves.
CurveResponse::Channel flatChannel(int bandCount)
{
    CurveResponse::Channel channel;
    channel.bandCount = bandCount;
    channel.hpFreq = 20;
    channel.lpFreq = 20000;
    // Fills the whole array, not just the first bandCount entries, so a test may raise bandCount
    // later and still find a valid frequency and Q in each band.
    for (int band = 0; band < BandCount; ++band)
        channel.bands[band] = {double(AllData::geqFrequencies[band]), 0.0, 2.201};
    return channel;
}

// The band formulas take the square root of the linear gain, hence 40 and not 20 in the divisor. 0
// dB gives 1, 12.04 dB gives about 2, and -7.5 dB gives about 0.65.
double amplitude(double dB)
{
    return std::pow(10.0, dB / 40);
}

// QPointF's own comparison is fuzzy; this one looks at every bit.
bool sameBits(const QVector<QPointF> &a, const QVector<QPointF> &b)
{
    // Sizes are compared first, so memcmp never reads past the shorter vector. A bytewise match is
    // stricter than ==: even 0.0 and -0.0 count as different.
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), sizeof(QPointF) * size_t(a.size())) == 0;
}

} // namespace

class tst_CurveResponse : public QObject
{
    Q_OBJECT
private slots:
    void geometryOfTheEightHundredByThreeHundredView();
    void geometryOfTheFortyKilohertzAxis();
    void samplesRunSeventyTwoAnOctaveUpToTheAxisEnd_data();
    void samplesRunSeventyTwoAnOctaveUpToTheAxisEnd();
    void peakMatchesTheAnalogueBandAtChosenPoints_data();
    void peakMatchesTheAnalogueBandAtChosenPoints();
    void peakGivesItsGainAtTheCentreAndIsSymmetricOnTheLogAxis();
    void flatBandAddsNothingAnywhere();
    void shelvesReachTheirGainOnOneSideAndMirrorEachOther();
    void shelfValuesAtAHundredHertzAndTenKilohertz();
    void firstOrderHighPassSectionsAtAHundredHertz();
    void everyTypeAndSlopeHasItsMeasuredResponse_data();
    void everyTypeAndSlopeHasItsMeasuredResponse();
    void sectionTablesDrawNoFilter_data();
    void sectionTablesDrawNoFilter();
    void everySectionAddsThreeDecibelsAnOctaveFarFromTheCorner();
    void steepFiltersFarFromTheirCornersStayFinite();
    void bandSumAddsEveryBandAndUsesShelvesOnlyAtTheEnds();
    void samplesPutEveryFrequencyWhereTheAxisSays();
    void keptSamplesAreTheFreshOnesToTheBit();
};

void tst_CurveResponse::geometryOfTheEightHundredByThreeHundredView()
{
    const CurveResponse::Geometry geometry = CurveResponse::geometry(QSize(800, 300), 20000);
    // The margins follow from these figures: the plot starts at x 35 and ends at 780, which leaves
    // 20 pixels on the right, and runs from y 10 to 280, which leaves 20 below.
    QCOMPARE(geometry.plotWidth, 745);
    QCOMPARE(geometry.plotHeight, 270);
    // 270 pixels cover the 24 dB from +12 to -12, so one dB is 11.25 pixels and 0 dB lies at 10 +
    // 12 * 11.25 = 145.
    QCOMPARE(geometry.pixelsPerDb, 11.25);
    // The frequency axis is logarithmic: 745 / ln(20000 / 20) = 107.85 pixels for each factor of
    // e. 1 kHz then falls at 35 + 107.85 * ln(50) = 456.9.
    QVERIFY(qAbs(geometry.pixelsPerLn - 107.85) < 0.005);
    QVERIFY(qAbs(geometry.freqToX(1000) - 456.9) < 0.05);
    QCOMPARE(geometry.freqToX(20), 35.0);
    QVERIFY(qAbs(geometry.freqToX(20000) - 780) < 1e-9);
    QCOMPARE(geometry.dbToY(12), 10.0);
    QCOMPARE(geometry.dbToY(0), 145.0);
    QCOMPARE(geometry.dbToY(-12), 280.0);
}

void tst_CurveResponse::geometryOfTheFortyKilohertzAxis()
{
    const CurveResponse::Geometry geometry = CurveResponse::geometry(QSize(800, 300), 40000);
    QVERIFY(qAbs(geometry.pixelsPerLn - 745 / std::log(2000.0)) < 1e-9);
    // The same 745 pixels now span a ratio of 2000, so 20 kHz moves left from 780 to 35 + 745 *
    // ln(1000) / ln(2000), about 712.07. The cast drops the fraction.
    QCOMPARE(int(geometry.freqToX(20000)), 712);
    QVERIFY(qAbs(geometry.freqToX(40000) - 780) < 1e-9);
}

void tst_CurveResponse::samplesRunSeventyTwoAnOctaveUpToTheAxisEnd_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("maxFreq");
    QTest::addColumn<double>("freq");
    // Sample 25 is 15.625 * 2^(25/72) = 19.88 Hz. Sample 26 would already be 20.07 Hz, so starting
    // at 25 lets the curve enter from beyond the left edge without a gap.
    QTest::newRow("first, just left of the plot") << 25 << 20000 << 19.88;
    QTest::newRow("an octave of 15.625 Hz") << 72 << 20000 << 31.25;
    QTest::newRow("ten octaves") << 720 << 20000 << 16000.0;
    // The next sample, 744, would be about 20159 Hz and lie past the axis. On the 40 kHz axis 816
    // would be about 40317 Hz for the same reason.
    QTest::newRow("last on the 20 kHz axis") << 743 << 20000 << 19965.6;
    QTest::newRow("last on the 40 kHz axis") << 815 << 40000 << 39931.2;
    // Uncapped, sample 760 would be 16000 * 2^(40/72), about 23516 Hz. The result is held at
    // maxFreq.
    QTest::newRow("beyond 20 kHz is capped") << 760 << 20000 << 20000.0;
}

void tst_CurveResponse::samplesRunSeventyTwoAnOctaveUpToTheAxisEnd()
{
    QFETCH(int, index);
    QFETCH(int, maxFreq);
    QFETCH(double, freq);
    QVERIFY2(qAbs(CurveResponse::sampleFreq(index, maxFreq) - freq) < 0.005,
             qPrintable(QString::number(CurveResponse::sampleFreq(index, maxFreq), 'f', 4)));
    // The end is exclusive: 743 and 815 are the last samples drawn. These checks and the loop
    // below do not depend on the fetched row and simply repeat for each one.
    QCOMPARE(CurveResponse::sampleEnd(20000), 744);
    QCOMPARE(CurveResponse::sampleEnd(40000), 816);
    for (int sample = CurveResponse::FirstSample; sample < 744; ++sample) {
        const double expected = 15.625 * std::exp2(sample / 72.0);
        // The error is relative, since the frequencies span three decades and an absolute limit
        // would be far stricter at the top than at the bottom.
        QVERIFY(qAbs(CurveResponse::sampleFreq(sample, 20000) / expected - 1) < 1e-12);
    }
}

void tst_CurveResponse::peakMatchesTheAnalogueBandAtChosenPoints_data()
{
    QTest::addColumn<double>("bandFreq");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("gain");
    QTest::newRow("1 kHz, Q 1, +6 dB") << 1000.0 << 1.0 << 6.0;
    QTest::newRow("1 kHz, Q 1, +12.04 dB") << 1000.0 << 1.0 << 12.04;
    QTest::newRow("63 Hz, narrowest Q, -12 dB") << 63.0 << 28.852 << -12.0;
    QTest::newRow("16 kHz, widest Q, +3.4 dB") << 16000.0 << 0.404 << 3.4;
}

void tst_CurveResponse::peakMatchesTheAnalogueBandAtChosenPoints()
{
    QFETCH(double, bandFreq);
    QFETCH(double, q);
    QFETCH(double, gain);
    for (double freq : {20.0, 100.0, 707.0, 1000.0, 1414.0, 5000.0, 19965.6}) {
        // peakDb takes the amplitude, not the gain in dB. The qualified call is the code under
        // test and the unqualified one in the next line supplies the expected value.
        const double ours = CurveResponse::peakDb(freq, bandFreq, q, amplitude(gain));
        QVERIFY2(qAbs(ours - peakDb(freq, bandFreq, q, amplitude(gain))) < 1e-9, qPrintable(QString::number(freq)));
    }
}

void tst_CurveResponse::peakGivesItsGainAtTheCentreAndIsSymmetricOnTheLogAxis()
{
    const double sixDb = amplitude(6.0);
    QVERIFY(qAbs(CurveResponse::peakDb(1000, 1000, 1, sixDb) - 6.0) < 1e-9);
    QVERIFY(qAbs(CurveResponse::peakDb(100, 1000, 1, sixDb) - 0.065) < 0.0005);
    // Amplitude 2 means 40 * log10(2) = 12.04 dB at the centre. A decade below, at Q 1, only 0.163
    // dB of it is left.
    QVERIFY(qAbs(CurveResponse::peakDb(1000, 1000, 1, 2) - 12.04) < 0.005);
    QVERIFY(qAbs(CurveResponse::peakDb(100, 1000, 1, 2) - 0.163) < 0.0005);
    // Multiplying and dividing the centre by the same ratio gives two points equally far from it
    // on the log axis, for example 500 and 2000 Hz for a ratio of 2.
    for (double ratio : {1.1, 2.0, 7.5, 30.0}) {
        QVERIFY(qAbs(CurveResponse::peakDb(1000 * ratio, 1000, 2.201, 2)
                     - CurveResponse::peakDb(1000 / ratio, 1000, 2.201, 2))
                < 1e-9);
    }
}

void tst_CurveResponse::flatBandAddsNothingAnywhere()
{
    for (double freq : {20.0, 440.0, 1000.0, 20000.0}) {
        // Amplitude 1 is a gain of 0 dB; an amplitude of 0 would not be flat. Q and distance from
        // the centre must then make no difference.
        QVERIFY(qAbs(CurveResponse::peakDb(freq, 1000, 0.404, 1)) < 1e-12);
        QVERIFY(qAbs(CurveResponse::lowShelfDb(freq, 1000, 1, 1)) < 1e-12);
        QVERIFY(qAbs(CurveResponse::highShelfDb(freq, 1000, 1, 1)) < 1e-12);
    }
}

void tst_CurveResponse::shelvesReachTheirGainOnOneSideAndMirrorEachOther()
{
    const double a = amplitude(-7.5);
    // 1 Hz and 1 MHz are three decades either side of the corner, far enough for the shelf to have
    // settled. The expected level is -7.5 dB, hence the plus sign in the difference.
    QVERIFY(qAbs(CurveResponse::lowShelfDb(1, 1000, 1, a) + 7.5) < 1e-4);
    QVERIFY(qAbs(CurveResponse::lowShelfDb(1e6, 1000, 1, a)) < 1e-4);
    QVERIFY(qAbs(CurveResponse::highShelfDb(1e6, 1000, 1, a) + 7.5) < 1e-4);
    QVERIFY(qAbs(CurveResponse::highShelfDb(1, 1000, 1, a)) < 1e-4);
    for (double freq : {30.0, 400.0, 1000.0, 2500.0, 18000.0}) {
        QVERIFY(qAbs(CurveResponse::lowShelfDb(freq, 1000, 0.7, a) - lowShelfDb(freq, 1000, 0.7, a)) < 1e-9);
        QVERIFY(qAbs(CurveResponse::highShelfDb(freq, 1000, 0.7, a) - highShelfDb(freq, 1000, 0.7, a)) < 1e-9);
        // 1000 * 1000 / freq reflects a frequency about the 1 kHz corner on the log axis: 400 Hz
        // becomes 2500 Hz. A high shelf must equal the low shelf at the reflected point.
        QVERIFY(qAbs(CurveResponse::highShelfDb(freq, 1000, 0.7, a)
                     - CurveResponse::lowShelfDb(1000 * 1000 / freq, 1000, 0.7, a))
                < 1e-9);
    }
}

void tst_CurveResponse::shelfValuesAtAHundredHertzAndTenKilohertz()
{
    // With 1 as the third argument the shelf overshoots slightly: 12.11 dB against a nominal 12.04
    // dB, and -0.06 dB on the side that should be flat. A monotonic shelf would fail here.
    QVERIFY(qAbs(CurveResponse::lowShelfDb(100, 1000, 1, 2) - 12.11) < 0.005);
    QVERIFY(qAbs(CurveResponse::lowShelfDb(10000, 1000, 1, 2) + 0.06) < 0.005);
    QVERIFY(qAbs(CurveResponse::highShelfDb(10000, 1000, 1, 2) - 12.11) < 0.005);
    QVERIFY(qAbs(CurveResponse::highShelfDb(100, 1000, 1, 2) + 0.06) < 0.005);
}

void tst_CurveResponse::firstOrderHighPassSectionsAtAHundredHertz()
{
    QVERIFY(qAbs(CurveResponse::hpSectionDb(100, 1000, 0.27) + 10.12) < 0.005);
    QVERIFY(qAbs(CurveResponse::hpSectionDb(100, 1000, 0.89) + 9.99) < 0.005);
    // A section depends only on how far the frequency lies into the stop band, as a ratio. For a
    // high-pass that is corner / freq, for a low-pass freq / corner; both are 10 here.
    QVERIFY(qAbs(CurveResponse::hpSectionDb(100, 1000, 0.27) - sectionDb(10, 0.27)) < 1e-9);
    QVERIFY(qAbs(CurveResponse::lpSectionDb(10000, 1000, 0.89) - sectionDb(10, 0.89)) < 1e-9);

    CurveResponse::Channel channel = flatChannel(0);
    channel.hpFreq = 1000;
    // Slope 1 ignores the type, so 7, which is not a known type, must give the same response as 0,
    // 1 and 2. The total is the sum of the two sections above: -10.12 - 9.99 = -20.11 dB.
    for (int type : {0, 1, 2, 7}) {
        const CurveResponse::Sections highPass = CurveResponse::filterSections(0, 1000, type, 1, 20000);
        QVERIFY(qAbs(CurveResponse::crossoverDb(100, channel, highPass, CurveResponse::Sections{}) + 20.11) < 0.005);
    }
}

void tst_CurveResponse::everyTypeAndSlopeHasItsMeasuredResponse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("slope");
    // dB an octave inside the pass band, at the corner and an octave into the stop band.
    QTest::addColumn<QVector<double>>("response");
    // Slope is an index, not a steepness: 1 to 6 go up in steps of 6 dB/Oct, but 7 stands for 48,
    // so 42 has no index.
    QTest::newRow("Linkwitz-Riley 12 dB/Oct") << 0 << 2 << QVector<double>{-2.273, -5.986, -14.315};
    QTest::newRow("Linkwitz-Riley 18 dB/Oct") << 0 << 3 << QVector<double>{-1.929, -5.856, -19.991};
    QTest::newRow("Linkwitz-Riley 24 dB/Oct") << 0 << 4 << QVector<double>{-0.824, -6.288, -24.906};
    QTest::newRow("Linkwitz-Riley 30 dB/Oct") << 0 << 5 << QVector<double>{-0.622, -5.688, -30.725};
    QTest::newRow("Linkwitz-Riley 36 dB/Oct") << 0 << 6 << QVector<double>{-0.360, -5.967, -36.483};
    QTest::newRow("Linkwitz-Riley 48 dB/Oct") << 0 << 7 << QVector<double>{-0.180, -6.296, -51.355};
    QTest::newRow("Butterworth 12 dB/Oct") << 1 << 2 << QVector<double>{-0.618, -3.066, -12.659};
    QTest::newRow("Butterworth 18 dB/Oct") << 1 << 3 << QVector<double>{-0.190, -3.056, -18.252};
    QTest::newRow("Butterworth 24 dB/Oct") << 1 << 4 << QVector<double>{0.011, -2.955, -24.071};
    QTest::newRow("Butterworth 30 dB/Oct") << 1 << 5 << QVector<double>{-0.009, -3.001, -30.112};
    QTest::newRow("Butterworth 36 dB/Oct") << 1 << 6 << QVector<double>{-0.041, -3.200, -36.164};
    QTest::newRow("Butterworth 48 dB/Oct") << 1 << 7 << QVector<double>{-0.220, -3.259, -51.395};
    // Bessel rows fall far short of their nominal slope one octave out: the 48 dB/Oct row reaches
    // only -15.841 dB, where Butterworth reaches -51.395. The full slope shows only much farther
    // from the corner.
    QTest::newRow("Bessel 12 dB/Oct") << 2 << 2 << QVector<double>{-0.861, -3.023, -9.891};
    QTest::newRow("Bessel 18 dB/Oct") << 2 << 3 << QVector<double>{-0.468, -3.056, -12.509};
    QTest::newRow("Bessel 24 dB/Oct") << 2 << 4 << QVector<double>{-0.700, -3.049, -12.742};
    QTest::newRow("Bessel 30 dB/Oct") << 2 << 5 << QVector<double>{-0.312, -2.654, -15.363};
    QTest::newRow("Bessel 36 dB/Oct") << 2 << 6 << QVector<double>{-0.673, -3.223, -15.724};
    QTest::newRow("Bessel 48 dB/Oct") << 2 << 7 << QVector<double>{-0.789, -3.675, -15.841};
    QTest::newRow("6 dB/Oct, even of an unknown type") << 9 << 1 << QVector<double>{-1.362, -3.096, -7.382};
}

void tst_CurveResponse::everyTypeAndSlopeHasItsMeasuredResponse()
{
    QFETCH(int, type);
    QFETCH(int, slope);
    QFETCH(QVector<double>, response);
    CurveResponse::Channel channel = flatChannel(0);
    channel.hpFreq = 1000;
    channel.lpFreq = 1000;
    // Both arrays follow the order of the response column: pass band, corner, stop band. The pass
    // band is above the corner for a high-pass and below it for a low-pass, so one row of figures
    // serves both filters.
    const double highPassFreqs[] = {2000, 1000, 500};
    const double lowPassFreqs[] = {500, 1000, 2000};
    for (int filter : {0, 1}) {
        const CurveResponse::Sections sections = CurveResponse::filterSections(filter, 1000, type, slope, 20000);
        for (int point = 0; point < 3; ++point) {
            const double dB = filter == 0
                ? CurveResponse::crossoverDb(highPassFreqs[point], channel, sections, CurveResponse::Sections{})
                : CurveResponse::crossoverDb(lowPassFreqs[point], channel, CurveResponse::Sections{}, sections);
            // The table holds three decimals, so 0.001 leaves room for its rounding but not for a
            // changed coefficient of any real effect.
            QVERIFY2(qAbs(dB - response.at(point)) < 0.001,
                     qPrintable(QString("filter %1, point %2: %3").arg(filter).arg(point).arg(dB, 0, 'f', 4)));
        }
    }
}

void tst_CurveResponse::sectionTablesDrawNoFilter_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<double>("cornerFreq");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("slope");
    QTest::addColumn<int>("maxFreq");
    // A corner of exactly 20 Hz already turns the high-pass off, and a low-pass is off once its
    // corner equals maxFreq. The limits are therefore inclusive, and the one for the low-pass
    // moves with the axis.
    QTest::newRow("high-pass at 20 Hz") << 0 << 20.0 << 1 << 7 << 20000;
    QTest::newRow("high-pass below 20 Hz") << 0 << 19.0 << 0 << 1 << 20000;
    QTest::newRow("low-pass at the axis end") << 1 << 20000.0 << 1 << 4 << 20000;
    QTest::newRow("low-pass beyond the axis end") << 1 << 40000.0 << 2 << 2 << 40000;
    QTest::newRow("slope off") << 0 << 1000.0 << 1 << 0 << 20000;
    // An unknown type gives no filter at slope 4 or 7, unlike slope 1, where the type is ignored.
    QTest::newRow("unknown type") << 0 << 1000.0 << 3 << 4 << 20000;
    QTest::newRow("unknown type, low-pass") << 1 << 1000.0 << 255 << 7 << 20000;
    QTest::newRow("unknown slope") << 1 << 1000.0 << 1 << 8 << 20000;
}

void tst_CurveResponse::sectionTablesDrawNoFilter()
{
    QFETCH(int, filter);
    QFETCH(double, cornerFreq);
    QFETCH(int, type);
    QFETCH(int, slope);
    QFETCH(int, maxFreq);
    // A table of zeros means no filter, which is what a value-initialised Sections holds.
    QCOMPARE(CurveResponse::filterSections(filter, cornerFreq, type, slope, maxFreq), CurveResponse::Sections{});
}

void tst_CurveResponse::everySectionAddsThreeDecibelsAnOctaveFarFromTheCorner()
{
    CurveResponse::Channel channel = flatChannel(0);
    // The corners are placed so that the probes lie deep in the stop bands: 20 and 40 Hz are 500
    // and 250 times below 10 kHz, while 20 and 40 kHz are 800 and 1600 times above 25 Hz.
    channel.hpFreq = 10000;
    channel.lpFreq = 25;
    for (int type = 0; type < 3; ++type) {
        for (int slope = 1; slope <= 7; ++slope) {
            const CurveResponse::Sections sections = CurveResponse::filterSections(0, 10000, type, slope, 40000);
            // Unused slots are zero, so the non-zero coefficients give the number of sections.
            const int count = int(std::count_if(sections.begin(), sections.end(), [](double c) { return c != 0; }));
            const double highOctave = CurveResponse::crossoverDb(40, channel, sections, CurveResponse::Sections{})
                - CurveResponse::crossoverDb(20, channel, sections, CurveResponse::Sections{});
            // The table built for the high-pass is passed as the low-pass too. This works because
            // it holds only coefficients, while the corner comes from channel.lpFreq.
            const double lowOctave = CurveResponse::crossoverDb(20000, channel, CurveResponse::Sections{}, sections)
                - CurveResponse::crossoverDb(40000, channel, CurveResponse::Sections{}, sections);
            // Far from the corner each section loses 10 * log10(2) = 3.0103 dB per octave, so the
            // slope reveals whether crossoverDb applied each one exactly once.
            QVERIFY2(qAbs(highOctave - 3.0103 * count) < 0.01, qPrintable(QString("%1 %2").arg(type).arg(slope)));
            QVERIFY2(qAbs(lowOctave - 3.0103 * count) < 0.01, qPrintable(QString("%1 %2").arg(type).arg(slope)));
        }
    }
}

void tst_CurveResponse::steepFiltersFarFromTheirCornersStayFinite()
{
    CurveResponse::Channel channel = flatChannel(0);
    // The corners are crossed on purpose: the high-pass sits at the top of the axis and the
    // low-pass near its bottom, so at either end one of them is about eleven octaves into its stop
    // band. At 48 dB/Oct that is roughly 500 dB, where a product of section gains grows very
    // large.
    channel.hpFreq = 40000;
    channel.lpFreq = 21;
    const CurveResponse::Sections highPass = CurveResponse::filterSections(0, 40000, 1, 7, 40000);
    const CurveResponse::Sections lowPass = CurveResponse::filterSections(1, 21, 1, 7, 40000);
    for (double freq : {19.88, 39931.2}) {
        double expected = 0;
        for (double coefficient : highPass) {
            // One coefficient serves both terms, so the check also needs the high-pass and
            // low-pass tables to be equal for the same type and slope.
            if (coefficient != 0)
                expected += sectionDb(40000 / freq, coefficient) + sectionDb(freq / 21, coefficient);
        }
        const double ours = CurveResponse::crossoverDb(freq, channel, highPass, lowPass);
        QVERIFY(std::isfinite(ours));
        // The limit scales with the expected level because that level is hundreds of dB. An empty
        // table would fail too, as nothing is less than a limit of 0.
        QVERIFY2(qAbs(ours - expected) < 1e-6 * qAbs(expected), qPrintable(QString::number(ours)));
    }
}

void tst_CurveResponse::bandSumAddsEveryBandAndUsesShelvesOnlyAtTheEnds()
{
    CurveResponse::Channel channel = flatChannel(BandCount);
    for (int band = 0; band < BandCount; ++band)
        channel.bands[band] = {double(AllData::geqFrequencies[band]), double(band % 9) - 4, qOfIndex(band * 9)};
    // Captures the channel by reference, so it follows the later changes to band types and
    // bandCount.
    const auto expectedAt = [&](double freq) {
        double sum = 0;
        for (int band = 0; band < channel.bandCount; ++band) {
            const CurveResponse::Band &b = channel.bands[band];
            if (band == 0 && channel.firstBandType == 127)
                sum += lowShelfDb(freq, b.freq, b.q, amplitude(b.gain));
            else if (band == 30 && channel.lastBandType == 127)
                sum += highShelfDb(freq, b.freq, b.q, amplitude(b.gain));
            else
                sum += peakDb(freq, b.freq, b.q, amplitude(b.gain));
        }
        return sum;
    };
    // Only 127 selects a shelf. 0, 126 and 1 must leave the end bands as bells, and each end is
    // switched separately from the other.
    for (const QPair<int, int> &shapes : QVector<QPair<int, int>>{{0, 0}, {127, 0}, {0, 127}, {127, 127}, {126, 1}}) {
        channel.firstBandType = shapes.first;
        channel.lastBandType = shapes.second;
        for (double freq : {19.88, 63.0, 1000.0, 7777.0, 19965.6})
            QVERIFY(qAbs(CurveResponse::bandSumDb(freq, channel) - expectedAt(freq)) < 1e-9);
    }
    // With 30 bands the last active one is band 29. It must stay a bell although lastBandType is
    // 127, because the high shelf belongs to index 30 and not to whichever band comes last.
    channel.bandCount = 30;
    channel.lastBandType = 127;
    QVERIFY(qAbs(CurveResponse::bandSumDb(20000, channel) - expectedAt(20000)) < 1e-9);
}

void tst_CurveResponse::samplesPutEveryFrequencyWhereTheAxisSays()
{
    const Axis axis = axis800x300();
    const CurveResponse::Geometry geometry = CurveResponse::geometry(QSize(800, 300), 20000);
    CurveResponse::Channel channel = flatChannel(1);
    channel.bands[0] = {1000, 6.0, 2.201};
    channel.hpFreq = 200;
    channel.hpSlope = 4;
    channel.hpType = 1;
    const CurveResponse::Sections highPass = CurveResponse::filterSections(0, 200, 1, 4, 20000);
    const QVector<QPointF> samples = CurveResponse::samples(channel, highPass, CurveResponse::Sections{}, geometry);
    // Samples 25 to 743 give 719 points, so entry 0 of the vector is sample 25. The loop adds 25
    // back before asking for the frequency.
    QCOMPARE(samples.size(), 744 - 25);
    // Steps of 37 probe 20 points spread from the left edge to near the right one, covering the
    // high-pass slope as well as the bell.
    for (int index = 0; index < samples.size(); index += 37) {
        const double freq = CurveResponse::sampleFreq(index + 25, 20000);
        double dB = peakDb(freq, 1000, 2.201, amplitude(6.0));
        for (double coefficient : highPass) {
            if (coefficient != 0)
                dB += sectionDb(200 / freq, coefficient);
        }
        QVERIFY(qAbs(samples.at(index).x() - axis.x(freq)) < 1e-9);
        QVERIFY2(qAbs(samples.at(index).y() - axis.y(dB)) < 1e-7, qPrintable(QString::number(freq)));
    }
}

void tst_CurveResponse::keptSamplesAreTheFreshOnesToTheBit()
{
    CurveResponse::Channel channel = flatChannel(BandCount);
    // The remainder runs from 0 to 24, so the gains lie between -6 and +6 dB in half-dB steps:
    // band 0 gets -6 and band 1 gets -2.5.
    for (int band = 0; band < BandCount; ++band)
        channel.bands[band] = {double(AllData::geqFrequencies[band]), (band * 7 % 25 - 12) * 0.5, qOfIndex(band * 9)};
    channel.hpFreq = 80;
    channel.hpType = 1;
    channel.hpSlope = 4;
    channel.lpFreq = 12000;
    channel.lpSlope = 7;
    int maxFreq = 20000;
    using Change = std::function<void(CurveResponse::Channel &, int &)>;
    // The steps build on each other and share one cache, so their order matters. Each touches a
    // different input that the cache has to notice; "the same values again" changes nothing and
    // must return the kept samples intact, and "every band again" must bring back bands that the
    // step before had dropped.
    const QVector<QPair<const char *, Change>> changes = {
        {"an empty cache", [](CurveResponse::Channel &, int &) {}},
        {"a fader step", [](CurveResponse::Channel &c, int &) { c.bands[15].gain += 0.1; }},
        {"the same values again", [](CurveResponse::Channel &, int &) {}},
        {"a Q", [](CurveResponse::Channel &c, int &) { c.bands[3].q = 7.5; }},
        {"a high shelf", [](CurveResponse::Channel &c, int &) { c.bands[30].freq = 16000; c.lastBandType = 127; }},
        {"the high-pass corner", [](CurveResponse::Channel &c, int &) { c.hpFreq = 120; }},
        {"the low-pass type and slope", [](CurveResponse::Channel &c, int &) { c.lpType = 2; c.lpSlope = 3; }},
        {"fewer bands", [](CurveResponse::Channel &c, int &) { c.bandCount = 7; }},
        {"every band again", [](CurveResponse::Channel &c, int &) { c.bandCount = BandCount; }},
        {"the 40 kHz axis", [](CurveResponse::Channel &, int &m) { m = 40000; }},
        {"another channel", [](CurveResponse::Channel &c, int &) { c = flatChannel(BandCount); }},
    };
    // Lives outside the loop so that each step meets what the previous one left behind. A cache
    // made inside the loop would start empty each time and test nothing of the reuse.
    CurveResponse::SampleCache cache;
    for (const auto &change : changes) {
        change.second(channel, maxFreq);
        // Geometry and both section tables are rebuilt after each change, with the same maxFreq.
        // The axis end decides the number of samples and whether a low-pass is drawn at all.
        const CurveResponse::Geometry geometry = CurveResponse::geometry(QSize(800, 300), maxFreq);
        const auto highPass = CurveResponse::filterSections(0, channel.hpFreq, channel.hpType, channel.hpSlope, maxFreq);
        const auto lowPass = CurveResponse::filterSections(1, channel.lpFreq, channel.lpType, channel.lpSlope, maxFreq);
        const QVector<QPointF> fresh = CurveResponse::samples(channel, highPass, lowPass, geometry);
        // An exact match demands that cached parts are summed in the same order as fresh ones.
        // Floating-point addition is not associative, so subtracting an old band and adding the
        // new one could differ in the last bits.
        QVERIFY2(sameBits(CurveResponse::samples(channel, highPass, lowPass, geometry, cache), fresh), change.first);
    }
}

// These tests create no window or widget, so a QCoreApplication is enough.
MIROVA_TEST_MAIN(QCoreApplication, tst_CurveResponse)

#include "tst_curveresponse.moc"
