#ifndef CURVERESPONSE_H
#define CURVERESPONSE_H

#include "share/alldata.h"

#include <QPointF>
#include <QSize>
#include <QVector>
#include <array>
#include <utility>

// The curve view's display arithmetic: plot geometry, the log frequency axis,
// band and crossover responses and the sampled curve of one channel.
// Pure functions, so they can be checked and timed without a widget.
class CurveResponse
{
public:
    CurveResponse() = delete;

    // Written out rather than computed so every build draws the same axis.
    static constexpr double Ln20 = 2.995732273553991;
    static constexpr int Left = 35;
    static constexpr int Top = 10;
    static constexpr int SectionCount = 18;
    static constexpr int FirstSample = 25;
    static constexpr int ShelfCode = 127;

    using Sections = std::array<double, SectionCount>;

    struct Geometry
    {
        int plotWidth = 0;
        int plotHeight = 0;
        int maxFreq = 20000;
        double pixelsPerDb = 0.0;
        double pixelsPerLn = 0.0;

        double freqToX(double freq) const;
        double dbToY(double dB) const;
        bool operator==(const Geometry &other) const;
        bool operator!=(const Geometry &other) const { return !(*this == other); }
    };

    struct Band
    {
        double freq = 0.0;
        double gain = 0.0;
        double q = 0.0;
    };

    // What a curve is computed from: a channel's working values.
    struct Channel
    {
        std::array<Band, BandCount> bands{};
        int bandCount = 0;
        double hpFreq = 0.0;
        double lpFreq = 0.0;
        int hpType = 0;
        int lpType = 0;
        int hpSlope = 0;
        int lpSlope = 0;
        int firstBandType = 0;
        int lastBandType = 0;

        // Bands beyond bandCount are not drawn and do not count.
        bool operator==(const Channel &other) const;
        bool operator!=(const Channel &other) const { return !(*this == other); }
    };

    static Geometry geometry(const QSize &size, int maxFreq);

    // One past the last sample index for the axis.
    static int sampleEnd(int maxFreq);
    // Nothing in the program calls it: the samples read the same frequencies from a table kept once.
    static double sampleFreq(int index, int maxFreq);

    // One term each; the curves sum them in groups, and nothing in the program calls these five.
    static double peakDb(double freq, double bandFreq, double q, double a);
    static double lowShelfDb(double freq, double bandFreq, double q, double a);
    static double highShelfDb(double freq, double bandFreq, double q, double a);
    static double hpSectionDb(double freq, double cornerFreq, double coefficient);
    static double lpSectionDb(double freq, double cornerFreq, double coefficient);

    // filter 0 is the high-pass, 1 the low-pass.
    static Sections filterSections(int filter, double cornerFreq, int type, int slope, int maxFreq);
    // Sums at one frequency, as the curves' samples hold them; nothing in the program calls these.
    static double bandSumDb(double freq, const Channel &channel);
    static double crossoverDb(double freq, const Channel &channel, const Sections &highPass, const Sections &lowPass);

    class SampleCache;

    // Pixel of every sample from FirstSample to sampleEnd() - 1, in that order.
    static QVector<QPointF> samples(const Channel &channel, const Sections &highPass, const Sections &lowPass,
                                    const Geometry &geometry);
    // The same samples to the bit, from what the cache kept of the last channel it served:
    // a change of one band computes the four bands of its group alone.
    static QVector<QPointF> samples(const Channel &channel, const Sections &highPass, const Sections &lowPass,
                                    const Geometry &geometry, SampleCache &cache);

private:
    enum class Shape { Peak, LowShelf, HighShelf };

    // One band with what does not depend on the frequency worked out once.
    // Squared magnitudes multiply, so a curve needs one logarithm per sample, not one per term.
    struct BandTerm
    {
        Shape shape = Shape::Peak;
        double freq = 0.0;
        double inverseFreq = 0.0;
        double a = 1.0;
        double numeratorFactor = 0.0;
        double denominatorFactor = 0.0;

        bool operator==(const BandTerm &other) const;
    };
    using BandTerms = QVector<BandTerm>;

    struct Fraction
    {
        double numerator;
        double denominator;
    };

    // 1 / coefficient^2 of the sections present.
    using SectionTerms = QVector<double>;

    static double uncappedFreq(int index);
    static std::pair<double, double> axisAt(int index, int maxFreq);
    static QPointF samplePoint(double logFreq, double dB, const Geometry &geometry);
    static BandTerm bandTerm(Shape shape, double bandFreq, double q, double a);
    static BandTerms bandTerms(const Channel &channel);
    static Fraction termFraction(const BandTerm &term, double freq, double inverseFreq);
    static double groupPower(const BandTerms &terms, int first, double freq, double inverseFreq);
    static double bandsPower(const BandTerms &terms, double freq);
    static SectionTerms sectionTerms(const Sections &sections);
    static double sectionsPower(const SectionTerms &terms, double u);
    static double crossoverTermsDb(double freq, const Channel &channel, const SectionTerms &highPass,
                                   const SectionTerms &lowPass);
};

// The power of each group of four bands and the crossover's decibels at every sample, and what they came from.
class CurveResponse::SampleCache
{
    friend class CurveResponse;

    int maxFreq = 0;
    BandTerms bands;
    // Group-major: groupPowers[group * samples + sample].
    QVector<double> groupPowers;
    double hpFreq = 0.0;
    double lpFreq = 0.0;
    Sections highPass{};
    Sections lowPass{};
    QVector<double> crossoverDb;
};

#endif // CURVERESPONSE_H
