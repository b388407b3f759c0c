/*
 * Turns the equaliser bands and crossover filters of a channel into a response curve in plot
 * pixels. Bands become terms whose squared magnitudes are multiplied, filters become lists of
 * second-order sections, and the two parts are added as decibels at frequencies spaced evenly in
 * octaves. samples() keeps both parts in the caller's SampleCache, so a later call recomputes only
 * the band groups or the crossover part that changed. It takes the section lists ready made, in
 * the form filterSections() returns, and does not look at the channel's filter types and slopes
 * itself. Geometry then maps frequency and level to pixels.
 */
#include "curveresponse.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Slopes run 0 to 7: 0 draws no filter, 1 uses FirstOrderSections, and 2 to 7 index the table
// after subtracting 2.
constexpr int SlopeCount = 8;
constexpr int TypeCount = 3;
constexpr int SamplesPerOctave = 72;
constexpr double BaseSampleFreq = 15.625;
// One past the last sample, and also the size of the shared axis table, so no sampleEnd() may
// exceed it.
constexpr int MaxSampleEnd = 816;
// Four bands share one division; four terms stay far from the range of a double.
constexpr int BandGroup = 4;

// Second-order sections per filter type (Linkwitz-Riley, Butterworth, Bessel)
// and slope 2..7; a zero ends a row.
const CurveResponse::Sections SectionRows[TypeCount][SlopeCount - 2] = {
    {
        {0.339, 0.339, 0.593, 0.932},
        {0.451, 0.732, 0.226, 0.846, 0.902, 1.184},
        {0.508, 0.508, 0.678, 0.763, 0.763, 0.763, 0.932, 0.763},
        {0.46, 0.734, 0.338, 0.677, 1.183, 1.014, 1.07, 1.014, 0.677, 1.07},
        {0.508, 0.508, 0.593, 0.593, 0.678, 0.678, 0.678, 0.763, 0.932, 1.186, 1.441, 1.864},
        {0.508, 0.508, 0.593, 0.508, 0.593, 0.593, 0.508, 0.593, 0.763, 0.763, 0.957, 1.096, 1.231, 1.475, 1.61, 1.78,
         2.104},
    },
    {
        {0.36, 0.84, 1.02, 0.79},
        {0.36, 0.84, 1.02, 0.79, 0.847, 1.186},
        {0.36, 0.84, 1.02, 0.79, 0.678, 0.678, 1.286, 1.78},
        {0.36, 0.84, 1.02, 0.79, 0.678, 0.678, 0.845, 2.255, 2.086, 0.564},
        {0.36, 0.508, 0.678, 0.678, 0.593, 0.763, 0.763, 1.017, 1.017, 1.271, 1.61, 3.729},
        {0.36, 0.508, 0.508, 0.593, 0.593, 0.693, 0.653, 0.593, 0.763, 0.678, 0.847, 0.932, 1.356, 1.695, 2.034, 2.966,
         4.492},
    },
    {
        {0.507, 1.135, 0.432},
        {1.015, 0.451, 0.79, 0.677},
        {0.325, 0.902, 0.827, 1.013},
        {0.901, 1.07, 0.845, 1.07, 0.338},
        {0.563, 1.29, 0.863, 1.07, 0.338},
        {0.563, 1.07, 0.845, 1.07, 0.338},
    },
};

// At the corner a section contributes 5 log10 of its coefficient, so these two give 5 log10(0.27 *
// 0.89), about -3.1 dB. The unused places stay zero, which sectionTerms() skips.
const CurveResponse::Sections FirstOrderSections = {0.27, 0.89};

} // namespace

double CurveResponse::Geometry::freqToX(double freq) const
{
    return Left + (std::log(freq) - Ln20) * pixelsPerLn;
}

double CurveResponse::Geometry::dbToY(double dB) const
{
    return Top + pixelsPerDb * (12 - dB);
}

// The two pixel scales are left out because geometry() derives them from these three values.
bool CurveResponse::Geometry::operator==(const Geometry &other) const
{
    return plotWidth == other.plotWidth && plotHeight == other.plotHeight && maxFreq == other.maxFreq;
}

// Bands past bandCount are ignored, so leftovers there do not make two channels differ. The loop
// also stops at BandCount, which keeps it inside the array if the count is larger.
bool CurveResponse::Channel::operator==(const Channel &other) const
{
    if (bandCount != other.bandCount || hpFreq != other.hpFreq || lpFreq != other.lpFreq || hpType != other.hpType
        || lpType != other.lpType || hpSlope != other.hpSlope || lpSlope != other.lpSlope
        || firstBandType != other.firstBandType || lastBandType != other.lastBandType)
        return false;
    for (int band = 0; band < bandCount && band < BandCount; ++band) {
        const Band &mine = bands[band];
        const Band &theirs = other.bands[band];
        if (mine.freq != theirs.freq || mine.gain != theirs.gain || mine.q != theirs.q)
            return false;
    }
    return true;
}

// The vertical span is 24 dB, from +12 down to -12. A widget 270 pixels high gives a plot of 240
// and 10 pixels per dB, so 0 dB lies 120 pixels below Top. Dividing by the logarithmic span puts
// maxFreq at Left + plotWidth.
CurveResponse::Geometry CurveResponse::geometry(const QSize &size, int maxFreq)
{
    Geometry result;
    result.plotWidth = size.width() - 55;
    result.plotHeight = size.height() - 30;
    result.maxFreq = maxFreq;
    result.pixelsPerDb = result.plotHeight / 24.0;
    result.pixelsPerLn = result.plotWidth / (std::log(double(maxFreq)) - Ln20);
    return result;
}

// The end is exclusive. For 20000 the last index is 743, about 19966 Hz, since index 744 would
// already be about 20159 Hz. Other limits use the full table and rely on capping at maxFreq.
int CurveResponse::sampleEnd(int maxFreq)
{
    return maxFreq == 20000 ? 744 : MaxSampleEnd;
}

// The integer division gives whole octaves above 15.625 Hz and the remainder gives the fraction of
// the next one. Index 432 is 6 octaves up with no remainder, which is 15.625 * 64 = 1000 Hz.
double CurveResponse::uncappedFreq(int index)
{
    const double octaves = BaseSampleFreq * double(1 << (index / SamplesPerOctave));
    return octaves * std::pow(2.0, (index % SamplesPerOctave) / double(SamplesPerOctave));
}

double CurveResponse::sampleFreq(int index, int maxFreq)
{
    return qMin(uncappedFreq(index), double(maxFreq));
}

// inverseFreq is not compared because it follows from freq. samples() uses this equality to decide
// whether a group's cached powers still hold, so a new field that affects the result must be added
// here.
bool CurveResponse::BandTerm::operator==(const BandTerm &other) const
{
    return shape == other.shape && freq == other.freq && a == other.a && numeratorFactor == other.numeratorFactor
        && denominatorFactor == other.denominatorFactor;
}

// Works out what does not depend on the sampled frequency, so the loop over samples is left with
// multiplications. Neither bandFreq nor q may be zero, as both are divisors. The parameter a is
// 10^(gain / 40), not decibels: for a gain of 6 dB it is about 1.413, and its fourth power, about
// 3.98, is the power ratio at full gain.
CurveResponse::BandTerm CurveResponse::bandTerm(Shape shape, double bandFreq, double q, double a)
{
    BandTerm term;
    term.shape = shape;
    term.freq = bandFreq;
    term.inverseFreq = 1 / bandFreq;
    term.a = a;
    if (shape == Shape::Peak) {
        term.numeratorFactor = (a / q) * (a / q);
        term.denominatorFactor = 1 / ((a * q) * (a * q));
    } else {
        term.numeratorFactor = a / (q * q);
        term.denominatorFactor = term.numeratorFactor;
    }
    return term;
}

// Only the first band and the band at BandCount - 1 can be shelves, so in a channel with fewer
// bands the last one in use is still a peak. bandCount must not exceed BandCount, because this
// loop has no second bound.
CurveResponse::BandTerms CurveResponse::bandTerms(const Channel &channel)
{
    BandTerms terms;
    terms.reserve(channel.bandCount);
    for (int band = 0; band < channel.bandCount; ++band) {
        const Band &values = channel.bands[band];
        Shape shape = Shape::Peak;
        if (band == 0 && channel.firstBandType == ShelfCode)
            shape = Shape::LowShelf;
        else if (band == BandCount - 1 && channel.lastBandType == ShelfCode)
            shape = Shape::HighShelf;
        terms.append(bandTerm(shape, values.freq, values.q, std::pow(10.0, values.gain / 40)));
    }
    return terms;
}

// Peak: ((1 - w^2) + j w A / Q) / ((1 - w^2) + j w / (A Q)) with w = f / fi.
// Shelves: A ((A - w^2) + j w sqrt(A) / Q) / ((1 - A w^2) + j w sqrt(A) / Q),
// w = f / fi below the band (low shelf) and fi / f above it (high shelf).
CurveResponse::Fraction CurveResponse::termFraction(const BandTerm &term, double freq, double inverseFreq)
{
    const double w = term.shape == Shape::HighShelf ? term.freq * inverseFreq : freq * term.inverseFreq;
    const double w2 = w * w;
    if (term.shape == Shape::Peak) {
        const double real = (1 - w2) * (1 - w2);
        return {real + w2 * term.numeratorFactor, real + w2 * term.denominatorFactor};
    }
    // With w near 0 the fraction tends to a^4, the full gain, and with w large it tends to 1, or 0
    // dB. At w = 1 it is a^2, half the gain in decibels.
    const double imaginary = w2 * term.numeratorFactor;
    const double numerator = term.a - w2;
    const double denominator = 1 - term.a * w2;
    return {term.a * term.a * (numerator * numerator + imaginary), denominator * denominator + imaginary};
}

// Multiplies numerators and denominators apart and divides once for the group. The last group may
// hold fewer than four terms, hence the qMin.
double CurveResponse::groupPower(const BandTerms &terms, int first, double freq, double inverseFreq)
{
    double numerator = 1.0;
    double denominator = 1.0;
    for (int index = first; index < qMin(first + BandGroup, terms.size()); ++index) {
        const Fraction fraction = termFraction(terms.at(index), freq, inverseFreq);
        numerator *= fraction.numerator;
        denominator *= fraction.denominator;
    }
    return numerator / denominator;
}

double CurveResponse::bandsPower(const BandTerms &terms, double freq)
{
    const double inverseFreq = 1 / freq;
    double power = 1.0;
    for (int first = 0; first < terms.size(); first += BandGroup)
        power *= groupPower(terms, first, freq, inverseFreq);
    return power;
}

double CurveResponse::peakDb(double freq, double bandFreq, double q, double a)
{
    return 10 * std::log10(bandsPower({bandTerm(Shape::Peak, bandFreq, q, a)}, freq));
}

double CurveResponse::lowShelfDb(double freq, double bandFreq, double q, double a)
{
    return 10 * std::log10(bandsPower({bandTerm(Shape::LowShelf, bandFreq, q, a)}, freq));
}

double CurveResponse::highShelfDb(double freq, double bandFreq, double q, double a)
{
    return 10 * std::log10(bandsPower({bandTerm(Shape::HighShelf, bandFreq, q, a)}, freq));
}

// A quarter of a second-order section's decibels, -2.5 log10 |(1 - u^2) + j u / c|^2:
// two sections make 6 dB/Oct.
double CurveResponse::hpSectionDb(double freq, double cornerFreq, double coefficient)
{
    return -2.5 * std::log10(sectionsPower({1 / (coefficient * coefficient)}, cornerFreq / freq));
}

double CurveResponse::lpSectionDb(double freq, double cornerFreq, double coefficient)
{
    return -2.5 * std::log10(sectionsPower({1 / (coefficient * coefficient)}, freq / cornerFreq));
}
// An empty result means no filter: all coefficients are zero, sectionTerms() yields no terms, the
// product stays 1 and the level is 0 dB. The high-pass counts as off at 20 Hz or below, the
// low-pass at maxFreq or above.
CurveResponse::Sections CurveResponse::filterSections(int filter, double cornerFreq, int type, int slope, int maxFreq)
{
    const bool off = filter == 0 ? cornerFreq <= 20 : cornerFreq >= maxFreq;
    if (off || slope <= 0 || slope >= SlopeCount)
        return Sections{};
    if (slope == 1)
        return FirstOrderSections;
    // A type the table does not know draws no filter rather than another channel's.
    if (type < 0 || type >= TypeCount)
        return Sections{};
    return SectionRows[type][slope - 2];
}

// Zero coefficients are unused places. Inverting one would give infinity and ruin the whole
// product.
CurveResponse::SectionTerms CurveResponse::sectionTerms(const Sections &sections)
{
    SectionTerms terms;
    for (double coefficient : sections) {
        if (coefficient != 0)
            terms.append(1 / (coefficient * coefficient));
    }
    return terms;
}

// The real part depends only on u, so it is shared by the sections of one filter. Callers pass
// corner / freq for a high-pass and freq / corner for a low-pass, so u grows into the stop band in
// both cases.
double CurveResponse::sectionsPower(const SectionTerms &terms, double u)
{
    const double u2 = u * u;
    const double real = (1 - u2) * (1 - u2);
    double power = 1.0;
    for (double inverseSquare : terms)
        power *= real + u2 * inverseSquare;
    return power;
}

// Two products: one would overflow a double with both filters at 48 dB/Oct far from their corners.
double CurveResponse::crossoverTermsDb(double freq, const Channel &channel, const SectionTerms &highPass,
                                       const SectionTerms &lowPass)
{
    return -2.5 * std::log10(sectionsPower(highPass, channel.hpFreq / freq))
        - 2.5 * std::log10(sectionsPower(lowPass, freq / channel.lpFreq));
}

double CurveResponse::crossoverDb(double freq, const Channel &channel, const Sections &highPass, const Sections &lowPass)
{
    return crossoverTermsDb(freq, channel, sectionTerms(highPass), sectionTerms(lowPass));
}

double CurveResponse::bandSumDb(double freq, const Channel &channel)
{
    return 10 * std::log10(bandsPower(bandTerms(channel), freq));
}

// The frequency of a sample and its logarithm; the axis is the same for every curve, so they are worked out once.
std::pair<double, double> CurveResponse::axisAt(int index, int maxFreq)
{
    static const std::array<std::pair<double, double>, MaxSampleEnd> axis = [] {
        std::array<std::pair<double, double>, MaxSampleEnd> result{};
        for (int sample = 0; sample < MaxSampleEnd; ++sample)
            result[sample] = {uncappedFreq(sample), std::log(uncappedFreq(sample))};
        return result;
    }();
    // Samples above the limit collapse onto maxFreq, so the curve ends at the plot's right edge.
    // With 24000, index 762 is about 23973 Hz and the indices from 763 on return 24000. The index
    // is not checked and must be below MaxSampleEnd.
    if (axis[index].first > maxFreq)
        return {double(maxFreq), std::log(double(maxFreq))};
    return axis[index];
}

// Repeats the mapping of Geometry::freqToX() with the logarithm already taken, so the two must
// change together. Levels beyond 12 dB either way are not clamped and give points outside the
// plot.
QPointF CurveResponse::samplePoint(double logFreq, double dB, const Geometry &geometry)
{
    return QPointF(Left + (logFreq - Ln20) * geometry.pixelsPerLn, geometry.dbToY(dB));
}

QVector<QPointF> CurveResponse::samples(const Channel &channel, const Sections &highPass, const Sections &lowPass,
                                        const Geometry &geometry)
{
    // This cache lasts for one call, so nothing is carried over to the next curve.
    SampleCache fresh;
    return samples(channel, highPass, lowPass, geometry, fresh);
}

QVector<QPointF> CurveResponse::samples(const Channel &channel, const Sections &highPass, const Sections &lowPass,
                                        const Geometry &geometry, SampleCache &cache)
{
    const int maxFreq = geometry.maxFreq;
    const int count = sampleEnd(maxFreq) - FirstSample;
    const BandTerms bands = bandTerms(channel);
    // Rounds up: 10 bands make (10 + 3) / 4 = 3 groups, of 4, 4 and 2 bands.
    const int groups = (bands.size() + BandGroup - 1) / BandGroup;
    const bool sameAxis = cache.maxFreq == maxFreq;
    // Another limit or band count changes the layout of groupPowers, so the buffer is replaced and
    // every group recomputed. Equal sizes also keep the std::equal below within the cached terms.
    const bool sameGroups = sameAxis && cache.bands.size() == bands.size();
    if (!sameGroups)
        cache.groupPowers = QVector<double>(groups * count);
    for (int group = 0; group < groups; ++group) {
        const int first = group * BandGroup;
        const int last = qMin(first + BandGroup, bands.size());
        if (sameGroups && std::equal(bands.cbegin() + first, bands.cbegin() + last, cache.bands.cbegin() + first))
            continue;
        // Powers are stored group after group, count values each. Changing band index 5 alone
        // touches only group 1, which covers indices 4 to 7.
        double *powers = cache.groupPowers.data() + group * count;
        for (int sample = 0; sample < count; ++sample) {
            const double freq = axisAt(FirstSample + sample, maxFreq).first;
            powers[sample] = groupPower(bands, first, freq, 1 / freq);
        }
    }
    // Stored after the loop, which still compares against the previous terms.
    cache.bands = bands;
    // Type and slope changes show up through the section lists, so comparing those and the corner
    // frequencies is enough. The pixel scales are not part of the cache: a resize with the same
    // maxFreq only maps the stored levels again.
    if (!sameAxis || cache.hpFreq != channel.hpFreq || cache.lpFreq != channel.lpFreq || cache.highPass != highPass
        || cache.lowPass != lowPass) {
        const SectionTerms highPassTerms = sectionTerms(highPass);
        const SectionTerms lowPassTerms = sectionTerms(lowPass);
        cache.crossoverDb.resize(count);
        for (int sample = 0; sample < count; ++sample) {
            const double freq = axisAt(FirstSample + sample, maxFreq).first;
            cache.crossoverDb[sample] = crossoverTermsDb(freq, channel, highPassTerms, lowPassTerms);
        }
        cache.hpFreq = channel.hpFreq;
        cache.lpFreq = channel.lpFreq;
        cache.highPass = highPass;
        cache.lowPass = lowPass;
    }
    cache.maxFreq = maxFreq;
    QVector<QPointF> result;
    result.reserve(count);
    for (int sample = 0; sample < count; ++sample) {
        // Multiplying the groups first needs one logarithm per sample for the bands. With no bands
        // the power stays 1 and only the crossover remains.
        double power = 1.0;
        for (int group = 0; group < groups; ++group)
            power *= cache.groupPowers.at(group * count + sample);
        const double dB = 10 * std::log10(power) + cache.crossoverDb.at(sample);
        result.append(samplePoint(axisAt(FirstSample + sample, maxFreq).second, dB, geometry));
    }
    return result;
}
