/*
 * Converts between the numbers kept for the device and what the user reads or types: gains, delays
 * and Q, with helpers for stereo pairs, sizes, waiting and saving files. Delays are microseconds
 * up to 20000, and the delay methods search a table of millisecond texts chosen by delayUnit. The
 * texts themselves are read back as numbers, so their three decimals decide the results.
 * initDelayTables must run before centimetres or inches are used. Q works alike, with an index
 * into bandwidthQTexts as the stored form.
 */
#include "alldata.h"
#include "debugpos.h"
#include "languagetext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QSaveFile>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <utility>

// Steps of one 48th of a millisecond, rounded to three decimals: entry 5 is 5/48, "0.104". Entries
// must keep rising, because the searches stop at the first one that reaches the wanted delay.
const QString delayFractionTexts[DelayFractionCount] = {
    "0.000", "0.021", "0.042", "0.063", "0.083", "0.104", "0.125", "0.146", "0.167", "0.188", "0.208", "0.229",
    "0.250", "0.271", "0.292", "0.313", "0.333", "0.354", "0.375", "0.396", "0.417", "0.438", "0.458", "0.479",
    "0.500", "0.521", "0.542", "0.563", "0.583", "0.604", "0.625", "0.646", "0.667", "0.688", "0.708", "0.729",
    "0.750", "0.771", "0.792", "0.813", "0.833", "0.854", "0.875", "0.896", "0.917", "0.938", "0.958", "0.979"};

// Q of a bandwidth of 0.05 + 0.01 * i octaves; entry 163 is one thousandth above its formula.
const QString bandwidthQTexts[BandwidthQCount] = {
    "28.852", "24.043", "20.608", "18.031", "16.027", "14.424", "13.112", "12.019", "11.094", "10.301",
    "9.614", "9.012", "8.482", "8.010", "7.588", "7.208", "6.864", "6.551", "6.266", "6.004",
    "5.764", "5.541", "5.336", "5.144", "4.966", "4.800", "4.645", "4.499", "4.362", "4.233",
    "4.112", "3.997", "3.889", "3.786", "3.688", "3.595", "3.507", "3.423", "3.343", "3.266",
    "3.193", "3.123", "3.056", "2.992", "2.930", "2.871", "2.814", "2.759", "2.707", "2.656",
    "2.607", "2.560", "2.515", "2.471", "2.428", "2.387", "2.348", "2.309", "2.272", "2.236",
    "2.201", "2.167", "2.134", "2.102", "2.071", "2.041", "2.012", "1.983", "1.955", "1.928",
    "1.902", "1.877", "1.852", "1.827", "1.804", "1.780", "1.758", "1.736", "1.714", "1.693",
    "1.673", "1.653", "1.633", "1.614", "1.596", "1.577", "1.559", "1.542", "1.525", "1.508",
    "1.492", "1.475", "1.460", "1.444", "1.429", "1.414", "1.400", "1.385", "1.371", "1.358",
    "1.344", "1.331", "1.318", "1.305", "1.293", "1.280", "1.268", "1.256", "1.245", "1.233",
    "1.222", "1.211", "1.200", "1.189", "1.179", "1.168", "1.158", "1.148", "1.138", "1.128",
    "1.119", "1.109", "1.100", "1.091", "1.082", "1.073", "1.064", "1.056", "1.047", "1.039",
    "1.031", "1.023", "1.015", "1.007", "0.999", "0.991", "0.984", "0.976", "0.969", "0.961",
    "0.954", "0.947", "0.940", "0.933", "0.927", "0.920", "0.913", "0.907", "0.900", "0.894",
    "0.887", "0.881", "0.875", "0.869", "0.863", "0.857", "0.851", "0.845", "0.840", "0.834",
    "0.828", "0.823", "0.817", "0.813", "0.807", "0.801", "0.796", "0.791", "0.786", "0.781",
    "0.776", "0.771", "0.766", "0.761", "0.757", "0.752", "0.747", "0.742", "0.738", "0.733",
    "0.729", "0.724", "0.720", "0.716", "0.711", "0.707", "0.703", "0.699", "0.695", "0.690",
    "0.686", "0.682", "0.678", "0.674", "0.671", "0.667", "0.663", "0.659", "0.655", "0.652",
    "0.648", "0.644", "0.641", "0.637", "0.633", "0.630", "0.626", "0.623", "0.620", "0.616",
    "0.613", "0.609", "0.606", "0.603", "0.600", "0.596", "0.593", "0.590", "0.587", "0.584",
    "0.581", "0.577", "0.574", "0.571", "0.568", "0.565", "0.563", "0.560", "0.557", "0.554",
    "0.551", "0.548", "0.545", "0.543", "0.540", "0.537", "0.534", "0.532", "0.529", "0.526",
    "0.524", "0.521", "0.518", "0.516", "0.513", "0.511", "0.508", "0.506", "0.503", "0.501",
    "0.498", "0.496", "0.493", "0.491", "0.489", "0.486", "0.484", "0.482", "0.479", "0.477",
    "0.475", "0.473", "0.470", "0.468", "0.466", "0.464", "0.461", "0.459", "0.457", "0.455",
    "0.453", "0.451", "0.449", "0.447", "0.445", "0.442", "0.440", "0.438", "0.436", "0.434",
    "0.432", "0.430", "0.428", "0.427", "0.425", "0.423", "0.421", "0.419", "0.417", "0.415",
    "0.413", "0.411", "0.410", "0.408", "0.406", "0.404"};

// Both tables are empty until initDelayTables fills them. An empty text reads as 0, so a search
// before that would run through to its last step.
QString delayCmTexts[DelayCmCount];
QString delayInchTexts[DelayInchCount];

namespace {

// 20 ms in 48ths of a millisecond, 960 steps.
constexpr int MillisecondSteps = 20 * DelayFractionCount;
constexpr int FullDelay = 20000;

// Step i of the millisecond scale: whole milliseconds, then the fraction's decimals.
QString millisecondStepText(int step)
{
    // Step 53 is one whole millisecond and fraction 5: "1" followed by ".104".
    return QString::number(step / DelayFractionCount) + delayFractionTexts[step % DelayFractionCount].mid(1);
}

// Number of steps of a delay unit (the top step stands for the full delay), 0 for no unit.
int topStep(int unit)
{
    switch (unit) {
    case 0:
        return MillisecondSteps;
    case 1:
        return DelayCmCount;
    case 2:
        return DelayInchCount;
    default:
        return 0;
    }
}

// Text of a step below the top step of a unit.
QString stepText(int unit, int step)
{
    // Expects a unit that topStep knows and a step from 0 to below topStep; neither is checked
    // here.
    switch (unit) {
    case 0:
        return millisecondStepText(step);
    case 1:
        return delayCmTexts[step];
    default:
        return delayInchTexts[step];
    }
}

// Cuts off after reading the text as a float: "0.042" is held slightly too low and gives 41, where
// doublePrecisionUs gives 42. The two must not be swapped, as each conversion depends on its own
// reading.
int singlePrecisionUs(const QString &text)
{
    return int(double(text.toFloat()) * 1000.0);
}

int doublePrecisionUs(const QString &text)
{
    return int(text.toDouble() * 1000.0);
}

// First step whose text reaches a delay, compared in single precision; the last step when none does.
int firstStepReaching(int unit, int delay)
{
    // Both sides must be floats. The float reading of "0.042" lies below the double 0.042, so a
    // comparison with the double would end one step late.
    const float wanted = float(delay / 1000.0);
    const int steps = topStep(unit);
    for (int step = 0; step < steps; ++step) {
        if (stepText(unit, step).toFloat() >= wanted)
            return step;
    }
    // Reached by delays between the last step and the full delay: 19990 in milliseconds gives step
    // 959, "19.979".
    return steps - 1;
}

// Entry 0 holds one unit, not zero: with 0.0289 it is "0.029" and entry 1 is "0.058".
void fillDelayTexts(QString *texts, int count, double stepMs)
{
    // Qt's own formatting: 18.0625 must become 18.063.
    for (int k = 0; k < count; ++k)
        texts[k] = QString::number(float((k + 1) * stepMs), 'f', 3);
}

// The source texts are the translations: no translator is installed.
QString offText()
{
    static const LanguageTexts texts{"关闭", "關閉", "OFF"};
    // A null entry gives an empty text instead of being dereferenced.
    const char *const *text = LanguageText::entry(texts);
    return text ? QCoreApplication::translate("QLabel", *text) : QString();
}

// Scene files: the old file stays whole until the new one is complete.
template<typename Write>
bool saveWhole(const QString &fileName, Write write)
{
    QSaveFile file(fileName);
    // A folder that takes no new files may still hold a writable file.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        DEBUG_POS << "打开文件" << fileName << "失败";
        return false;
    }
    write(file);
    // The write callbacks return nothing; QSaveFile remembers a failed write and reports it here.
    if (!file.commit()) {
        DEBUG_POS << "写入文件" << fileName << "失败";
        return false;
    }
    return true;
}

} // namespace

// Raw steps are tenths of a dB around 120: 117 gives -0.3 and 135 gives 1.5.
float AllData::gainToDB(int raw)
{
    // Negated below the centre so that -x dB and +x dB round alike.
    if (raw < 120)
        return -((120 - raw) / 10.0f);
    return (raw - 120) / 10.0f;
}

// Inverse of gainToDB: -0.3 becomes -3 and then 117. The range is not limited here.
int AllData::dBToGain(float dB)
{
    // Nearest step: a typed tenth is rarely exact in single precision (-0.3 lies below -0.3).
    return int(std::lround(double(dB) * 10.0)) + 120;
}

// The finer scale has 0 dB at 600: 1.5 gives 615 and -60 gives 0, which gainText600 shows as off.
// The result is cut off, not rounded as in dBToGain.
int AllData::dBToGain600(float dB)
{
    if (dB == 0.0f)
        return 600;
    return int(double(dB) * 10.0 + 600.0);
}

// Level 595 reads "-0.5dB" and 612 "+1.2dB". The sign is added by hand, so the number formatted is
// always positive.
QString AllData::gainText600(int level)
{
    if (level == 0)
        return offText();
    if (level < 600)
        return QLatin1Char('-') + QString::number((600 - level) / 10.0, 'f', 1) + QLatin1String("dB");
    if (level == 600)
        return QStringLiteral("0.0dB");
    return QLatin1Char('+') + QString::number((level - 600) / 10.0, 'f', 1) + QLatin1String("dB");
}

// Whole decibels around 60: 45 reads "-15dB". At 0 dB a space stands where the sign would be.
QString AllData::gainText60(int volume)
{
    if (volume == 0)
        return offText();
    if (volume < 60)
        return QLatin1Char('-') + QString::number(60 - volume) + QLatin1String("dB");
    if (volume == 60)
        return QStringLiteral(" 0dB");
    return QLatin1Char('+') + QString::number(volume - 60) + QLatin1String("dB");
}

// Counts down from 120: 100 reads "-20dB", while 0 means off.
QString AllData::attenuationText(int value)
{
    if (value == 0)
        return offText();
    return QLatin1Char('-') + QString::number(120 - value) + QLatin1String("dB");
}

QString AllData::delayToText(int delay)
{
    switch (delayUnit) {
    case 0:
        // Without this limit the search would raise delays of 1 to 20 to "0.021".
        if (delay <= 20)
            return QStringLiteral("0.000");
        if (delay >= FullDelay)
            return QStringLiteral("20.000");
        return millisecondStepText(firstStepReaching(0, delay));
    case 1:
        if (delay <= 27)
            return QStringLiteral("0");
        if (delay >= FullDelay)
            return QString::number(DelayCmCount);
        // Centimetres and inches show the step number, not the table text: 57 first reaches entry
        // 1, "0.058", and reads "1". textToDelay uses the same numbering.
        return QString::number(firstStepReaching(1, delay));
    case 2:
        if (delay <= 72)
            return QStringLiteral("0");
        if (delay >= FullDelay)
            return QString::number(DelayInchCount);
        return QString::number(firstStepReaching(2, delay));
    default:
        return QString();
    }
}

int AllData::textToDelay(float value)
{
    const int steps = topStep(delayUnit);
    if (steps == 0)
        return delayUnit;
    // Also catches a typed "nan", which no step can be compared with.
    if (!(value > 0.0f))
        return 0;
    if (delayUnit == 0) {
        if (value >= 20.0f)
            return FullDelay;
        // Goes up to the next step: a typed 0.05 passes "0.042", stops at "0.063" and returns 63.
        for (int step = 0; step < steps; ++step) {
            const QString text = millisecondStepText(step);
            if (text.toFloat() >= value)
                return singlePrecisionUs(text);
        }
        return FullDelay;
    }
    if (value >= float(steps))
        return FullDelay;
    // Part units go up as well: 1.2 cm becomes step 2, whose text "0.087" gives 86.
    const int step = int(std::ceil(value));
    // A value just below the top passes the check above, but rounding up would then index past the
    // table.
    if (step >= steps)
        return FullDelay;
    return singlePrecisionUs(stepText(delayUnit, step));
}

int AllData::delayIndexToUs(int step)
{
    const int steps = topStep(delayUnit);
    // Step 0 means no delay, although entry 0 of the centimetre table holds "0.029".
    if (steps == 0 || step < 1)
        return 0;
    if (step >= steps)
        return FullDelay;
    return doublePrecisionUs(stepText(delayUnit, step));
}

int AllData::usToDelayIndex(int delay)
{
    if (delay <= 0)
        return 0;
    const int steps = topStep(delayUnit);
    if (steps == 0)
        return delayUnit;
    if (delay >= FullDelay)
        return steps;
    for (int step = 0; step < steps; ++step) {
        // Uses the same double reading as delayIndexToUs, so a step survives the round trip:
        // millisecond step 1 gives 21, and 21 finds step 1 again.
        if (doublePrecisionUs(stepText(delayUnit, step)) >= delay)
            return step;
    }
    // A delay above the last step counts as the top step, so 19990 in milliseconds gives 960,
    // unlike firstStepReaching.
    return steps;
}

QString AllData::qIndexToText(int index)
{
    // Indexes outside the table are clamped, so this method and qIndexToDeviceQ accept any number.
    return bandwidthQTexts[qBound(0, index, BandwidthQCount - 1)];
}

int AllData::qToIndex(double q)
{
    if (q <= 0.404)
        return BandwidthQCount - 1;
    // Just under the first entry, "28.852"; the search alone would give index 1 for 28.851.
    if (q >= 28.851)
        return 0;
    for (int index = 0; index < BandwidthQCount; ++index) {
        // The table falls, so this finds the largest entry not above q: 2.2 lies below "2.201" and
        // gets index 61, "2.167".
        if (q >= bandwidthQTexts[index].toDouble())
            return index;
    }
    return BandwidthQCount - 1;
}

int AllData::qIndexToDeviceQ(int index)
{
    // From the single-precision reading: "2.201" goes out as 2200.
    return int(double(qIndexToText(index).toFloat()) * 1000.0);
}

int AllData::deviceQToIndex(int deviceQ)
{
    // Reading the device's Q back through qToIndex would move 150 of the 296 indexes.
    static const QHash<int, int> indexes = [] {
        QHash<int, int> byDeviceQ;
        // Counts down because insert replaces an existing key: if two entries shared a device Q,
        // the lower index would stay.
        for (int index = BandwidthQCount - 1; index >= 0; --index)
            byDeviceQ.insert(qIndexToDeviceQ(index), index);
        return byDeviceQ;
    }();
    const auto found = indexes.constFind(deviceQ);
    // A Q that is not in the table falls back to the search: 2190 is read as 2.19 and gives index
    // 61.
    return found != indexes.constEnd() ? *found : qToIndex(deviceQ / 1000.0);
}

bool AllData::isStereoPair(int channelA, int channelB)
{
    for (int channel : {channelA, channelB}) {
        if (channel < 0 || channel >= ChannelRecordCount) {
            DEBUG_POS << "AllData::isStereoPair Error:" << channel;
            return false;
        }
    }
    // These are speaker positions from channelData, not channel numbers. They match in either
    // order, and a channel compared with itself is no pair.
    static constexpr std::pair<int, int> pairs[] = {{1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 11},
                                                    {6, 12}, {13, 16}, {14, 17}, {15, 18}, {25, 26},
                                                    {22, 23}, {27, 31}, {28, 32}, {29, 33}, {30, 34}};
    const int a = channelData[channelA].position;
    const int b = channelData[channelB].position;
    for (const auto &pair : pairs) {
        if ((a == pair.first && b == pair.second) || (a == pair.second && b == pair.first))
            return true;
    }
    return false;
}

int AllData::scale(int a, int b, int c)
{
    // Multiplies first to keep the fraction: 3 * 10 / 4 is 7, while 3 / 4 * 10 would be 0. b must
    // not be zero and a * c must fit an int.
    return a * c / b;
}

int AllData::scaledSize(int pixels)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return pixels;
    // 96 dots per inch is the unscaled size: at 144, 10 pixels become 15.
    return int(pixels * (screen->logicalDotsPerInch() / 96.0));
}

// Serves events while it waits, so other slots can run and change shared state before it returns.
// Zero or a negative time returns at once.
void AllData::waitMs(int ms)
{
    // A monotonic clock: a wait across midnight or a clock change still lasts its time.
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    // Sleeps until the next event, serves it and its like, and sleeps again. Not exec(): a
    // nested exec() drops a quit already posted and ends at once after a quit, where this
    // wait lasts its time and leaves the quit to the main loop.
    QEventLoop loop;
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        // The timer guarantees an event that ends the sleep below. It is started again only if it
        // has fired while time is still left.
        if (!wake.isActive())
            wake.start(int(left));
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool AllData::writeFile(const QString &fileName, const QByteArray &data)
{
    return saveWhole(fileName, [&data](QSaveFile &file) { file.write(data); });
}

bool AllData::writeTextFile(const QString &fileName, const QString &text)
{
    return saveWhole(fileName, [&text](QSaveFile &file) {
        // The stream buffers its text and flushes when it goes out of scope at the end of this
        // callback, which is before saveWhole commits.
        QTextStream stream(&file);
        stream << text;
    });
}

// Milliseconds that sound needs for one centimetre and one inch. Changing either number shifts
// every delay shown or typed in that unit.
void AllData::initDelayTables()
{
    fillDelayTexts(delayCmTexts, DelayCmCount, 0.0289);
    fillDelayTexts(delayInchTexts, DelayInchCount, 0.0732);
}
