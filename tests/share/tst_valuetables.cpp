/*
 * Pins the conversions between raw device values, shown texts and typed numbers, and after them
 * the waiting and file helpers of AllData. The tables are held against the formulas behind them,
 * then the conversions against single values and round trips. Several results depend on where a
 * fraction is cut and whether the arithmetic is in single or double precision, so neighbouring
 * values such as 57 and 58 are both right in their place. The conversions read the global
 * delayUnit, languageIndex and channelData, which init() and cleanup() put back around each row.
 */
#include "share/alldata.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

// Thousandths of a three-decimal text such as "18.063".
int thousandths(const QString &text)
{
    // Right only for a text with exactly three decimals: "18.063" becomes 18063 and "0.029"
    // becomes 29, while "1.5" would give 15.
    return QString(text).remove(QLatin1Char('.')).toInt();
}

// Stands in for the link thread: emits from another thread while the GUI thread waits.
class Relay : public QObject
{
    Q_OBJECT
signals:
    // Emitted by the sender thread although the Relay lives in the test's thread. The emitting
    // thread is what makes the connection a queued one.
    void ping();
};

// Counts the application's quit events and keeps them from ending anything.
class QuitCatcher : public QObject
{
public:
    int quits = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Looks at the application object alone and lets other events through, so timers and
        // queued calls keep working while the filter is installed.
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        ++quits;
        // True stops the event here; the application never handles the quit.
        return true;
    }
};

} // namespace

class tst_ValueTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gainToDB_data();
    void gainToDB();
    void gainToDBIsSymmetricAroundTheCentre();
    void dBToGain_data();
    void dBToGain();
    void everyTypedTenthOfADecibelStoresItsOwnStep();
    void dBToGain600_data();
    void dBToGain600();
    void gainText600_data();
    void gainText600();
    void gainText60_data();
    void gainText60();
    void attenuationText_data();
    void attenuationText();
    void offTextFollowsTheLanguage_data();
    void offTextFollowsTheLanguage();

    void fractionTextsAreFortyEighthsOfAMillisecondRoundedHalfUp();
    void qTableHoldsItsMarkedEntries_data();
    void qTableHoldsItsMarkedEntries();
    void bandwidthQTextsFollowTheirFormulaFromNarrowToWide();
    void centimetreTextsEndOneThousandthLowThirtyFiveTimes();
    void inchTextsAreMadeTheSameWay();
    void delayToText_data();
    void delayToText();
    void textToDelay_data();
    void textToDelay();
    void delayIndexToUs_data();
    void delayIndexToUs();
    void usToDelayIndex_data();
    void usToDelayIndex();
    void everyStepComesBackFromItsDelay_data();
    void everyStepComesBackFromItsDelay();
    void typedStepShowsItselfAgain_data();
    void typedStepShowsItselfAgain();
    void qIndexToText_data();
    void qIndexToText();
    void qToIndex_data();
    void qToIndex();
    void qToIndexFindsEveryTableEntry();
    void deviceQIsTheSinglePrecisionTextTimesAThousand_data();
    void deviceQIsTheSinglePrecisionTextTimesAThousand();
    void everyDeviceQReadsBackAsTheIndexThatSentIt();
    void deviceQThatNoIndexSendsGoesByTheNearestLowerQ_data();
    void deviceQThatNoIndexSendsGoesByTheNearestLowerQ();
    void isStereoPair_data();
    void isStereoPair();
    void isStereoPairRejectsChannelsOutsideTheModel_data();
    void isStereoPairRejectsChannelsOutsideTheModel();
    void scale_data();
    void scale();
    void scaledSizeFollowsThePrimaryScreensLogicalDpi();
    void waitMsDeliversASignalFromAnotherThreadAndLastsItsTime();
    void waitMsWithNothingToWaitForReturnsAtOnce();
    void waitMsInsideAnotherWaitLastsItsOwnTime();
    void waitMsLastsItsTimeWhenTheProgramQuitsDuringIt();
    void waitMsDeliversAQuitPostedBeforeIt();
    void writeFileReplacesTheWholeContent();
    void writeTextFileReplacesTheWholeContent();
    void writeFileIntoAMissingFolderFailsAndLogs();
};

void tst_ValueTables::initTestCase()
{
    // Runs once, ahead of the first test, so the delay tables are set up before a table or a
    // conversion is looked at.
    AllData::initDelayTables();
}

void tst_ValueTables::init()
{
    // Qt Test calls this before each data row, not just before each test function. Positions
    // written by one stereo pair row are therefore gone before the next.
    for (ChannelRecord &record : channelData)
        AllData::setRecordDefaults(record);
}

void tst_ValueTables::cleanup()
{
    // Runs after a failed row too. A comparison that returns early thus cannot leave its language
    // or unit to the tests after it.
    languageIndex = 0;
    delayUnit = 0;
}

void tst_ValueTables::gainToDB_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<float>("dB");
    // A raw step is a tenth of a decibel around 120: (117 - 120) / 10 = -0.3.
    QTest::newRow("bottom") << 0 << -12.0f;
    QTest::newRow("just below centre") << 117 << -0.3f;
    QTest::newRow("centre") << 120 << 0.0f;
    QTest::newRow("just above centre") << 123 << 0.3f;
    QTest::newRow("top") << 240 << 12.0f;
}

void tst_ValueTables::gainToDB()
{
    QFETCH(int, raw);
    QFETCH(float, dB);
    QCOMPARE(AllData::gainToDB(raw), dB);
}

void tst_ValueTables::gainToDBIsSymmetricAroundTheCentre()
{
    // Steps 1 to 120 cover the range from 0 to 240 on both sides of the centre.
    for (int step = 1; step <= 120; ++step)
        QCOMPARE(AllData::gainToDB(120 - step), -AllData::gainToDB(120 + step));
}

void tst_ValueTables::dBToGain_data()
{
    QTest::addColumn<float>("dB");
    QTest::addColumn<int>("raw");
    QTest::newRow("-12") << -12.0f << 0;
    // The float nearest to -0.3 is slightly lower, so 120 + 10 * dB comes to just under 117.
    // Cutting would store 116; the expected 117 needs rounding.
    QTest::newRow("-0.3 lies below itself in single precision") << -0.3f << 117;
    QTest::newRow("0") << 0.0f << 120;
    QTest::newRow("+0.3") << 0.3f << 123;
    QTest::newRow("+0.7 lies below itself in single precision") << 0.7f << 127;
    QTest::newRow("+12") << 12.0f << 240;
}

void tst_ValueTables::dBToGain()
{
    QFETCH(float, dB);
    QFETCH(int, raw);
    QCOMPARE(AllData::dBToGain(dB), raw);
}

void tst_ValueTables::everyTypedTenthOfADecibelStoresItsOwnStep()
{
    // Walks the 241 values from -12.0 to +12.0 the way a user enters them: as text, through a
    // float, to the raw step and back. -120 tenths is "-12.0" and must store 0. The middle must
    // come back as "0.0", without a minus sign.
    for (int tenths = -120; tenths <= 120; ++tenths) {
        const QString typed = QString::number(tenths / 10.0, 'f', 1);
        const int raw = AllData::dBToGain(typed.toFloat());
        QCOMPARE(raw, 120 + tenths);
        QCOMPARE(QString::number(AllData::gainToDB(raw), 'f', 1), typed);
    }
}

void tst_ValueTables::dBToGain600_data()
{
    QTest::addColumn<float>("dB");
    QTest::addColumn<int>("level");
    QTest::newRow("zero is full level") << 0.0f << 600;
    QTest::newRow("-0.5") << -0.5f << 595;
    QTest::newRow("-60 is off") << -60.0f << 0;
    QTest::newRow("+1.5") << 1.5f << 615;
    // Cut, not rounded, unlike dBToGain(): 600 + 0.7 stays at 600.
    QTest::newRow("part of a step above is cut off") << 0.07f << 600;
    // The cut falls on the sum, not on the offset: 600 - 3.3 = 596.7 gives 596. Cutting -3.3 to -3
    // first would give 597.
    QTest::newRow("part of a step below is cut off") << -0.33f << 596;
}

void tst_ValueTables::dBToGain600()
{
    QFETCH(float, dB);
    QFETCH(int, level);
    QCOMPARE(AllData::dBToGain600(dB), level);
}

void tst_ValueTables::gainText600_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    // Ten levels make a decibel, counted from 600: (1 - 600) / 10 = -59.9. Level 0 has no number
    // and is tested with the off text.
    QTest::newRow("lowest step") << 1 << "-59.9dB";
    QTest::newRow("half way") << 300 << "-30.0dB";
    QTest::newRow("half a dB down") << 595 << "-0.5dB";
    QTest::newRow("full level") << 600 << "0.0dB";
    QTest::newRow("above full level") << 601 << "+0.1dB";
}

void tst_ValueTables::gainText600()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QCOMPARE(AllData::gainText600(level), text);
}

void tst_ValueTables::gainText60_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest step") << 1 << "-59dB";
    QTest::newRow("one down") << 59 << "-1dB";
    // Zero gets a blank where its neighbours have a sign, so the text stays as wide as "-1dB" or
    // "+6dB".
    QTest::newRow("zero dB has a leading space") << 60 << " 0dB";
    QTest::newRow("top") << 66 << "+6dB";
}

void tst_ValueTables::gainText60()
{
    QFETCH(int, volume);
    QFETCH(QString, text);
    QCOMPARE(AllData::gainText60(volume), text);
}

void tst_ValueTables::attenuationText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest step") << 1 << "-119dB";
    QTest::newRow("default gate") << 60 << "-60dB";
    // The minus belongs to the format and stays even when 120 - 120 leaves nothing to subtract.
    QTest::newRow("top") << 120 << "-0dB";
}

void tst_ValueTables::attenuationText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(AllData::attenuationText(value), text);
}

void tst_ValueTables::offTextFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("off");
    QTest::newRow("simplified Chinese") << 0 << QStringLiteral("关闭");
    QTest::newRow("traditional Chinese") << 1 << QStringLiteral("關閉");
    QTest::newRow("English") << 2 << QStringLiteral("OFF");
    QTest::newRow("unknown language") << 3 << QString();
}

void tst_ValueTables::offTextFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, off);
    languageIndex = language;
    // Zero is the off value of these three texts. For an unknown language they are empty and do
    // not fall back to one of the known ones.
    QCOMPARE(AllData::gainText600(0), off);
    QCOMPARE(AllData::gainText60(0), off);
    QCOMPARE(AllData::attenuationText(0), off);
}

void tst_ValueTables::fractionTextsAreFortyEighthsOfAMillisecondRoundedHalfUp()
{
    for (int k = 0; k < DelayFractionCount; ++k) {
        // k * 1000 / 48 rounded half up in whole numbers; numerator and divisor are doubled so
        // that the half stays exact. For k = 3 that is (6000 + 48) / 96 = 63, from 62.5.
        const int rounded = (k * 2000 + DelayFractionCount) / (2 * DelayFractionCount);
        QCOMPARE(delayFractionTexts[k], QStringLiteral("0.%1").arg(rounded, 3, 10, QLatin1Char('0')));
    }
}

void tst_ValueTables::qTableHoldsItsMarkedEntries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.05 octaves") << 0 << "28.852";
    QTest::newRow("default Q") << 60 << "2.201";
    QTest::newRow("next to the default") << 61 << "2.167";
    // The formula gives 0.812 for this entry. The table's 0.813 is kept on purpose, and the
    // formula test below makes the same exception.
    QTest::newRow("one above its formula") << 163 << "0.813";
    QTest::newRow("just above a tie") << 226 << "0.563";
    QTest::newRow("3 octaves") << 295 << "0.404";
}

void tst_ValueTables::qTableHoldsItsMarkedEntries()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(bandwidthQTexts[index], text);
}

void tst_ValueTables::bandwidthQTextsFollowTheirFormulaFromNarrowToWide()
{
    for (int i = 0; i < BandwidthQCount; ++i) {
        // Entry i stands for 0.05 + 0.01 * i octaves, so entry 60 is 0.65 and entry 295 is 3. With
        // power = 2^octaves, Q is sqrt(power) / (power - 1): for 0.65 octaves about 2.2008, which
        // rounds to 2.201.
        const double power = std::pow(2.0, 0.05 + 0.01 * i);
        const int formula = int(std::lround(std::sqrt(power) / (power - 1) * 1000));
        QCOMPARE(thousandths(bandwidthQTexts[i]), i == 163 ? formula + 1 : formula);
        // Strictly falling, without equal neighbours. A repeated Q would leave two indexes that a
        // lookup by value could not tell apart.
        if (i > 0)
            QVERIFY2(bandwidthQTexts[i].toDouble() < bandwidthQTexts[i - 1].toDouble(), qPrintable(QString::number(i)));
    }
}

void tst_ValueTables::centimetreTextsEndOneThousandthLowThirtyFiveTimes()
{
    QCOMPARE(delayCmTexts[0], QStringLiteral("0.029"));
    QCOMPARE(delayCmTexts[1], QStringLiteral("0.058"));
    // Entry 14 is 15 * 28.9 = 433.5, which would round up to 434, but the table has 433. Entry 624
    // is a tie as well, 18062.5, and did round up.
    QCOMPARE(delayCmTexts[14], QStringLiteral("0.433"));
    QCOMPARE(delayCmTexts[624], QStringLiteral("18.063"));
    QCOMPARE(delayCmTexts[DelayCmCount - 1], QStringLiteral("19.999"));
    int low = 0;
    for (int k = 0; k < DelayCmCount; ++k) {
        // Whole-number form of (k + 1) * 28.9 rounded half up: for k = 0 it is (289 + 5) / 10 =
        // 29.
        const int exact = ((k + 1) * 289 + 5) / 10;
        const int shortfall = exact - thousandths(delayCmTexts[k]);
        QVERIFY2(shortfall == 0 || shortfall == 1, qPrintable(delayCmTexts[k]));
        low += shortfall;
    }
    // Each shortfall is 0 or 1, so the sum counts the low entries. Recomputing the table with
    // exact rounding would bring it to 0 and fail here.
    QCOMPARE(low, 35);
}

void tst_ValueTables::inchTextsAreMadeTheSameWay()
{
    QCOMPARE(delayInchTexts[0], QStringLiteral("0.073"));
    QCOMPARE(delayInchTexts[1], QStringLiteral("0.146"));
    QCOMPARE(delayInchTexts[2], QStringLiteral("0.220"));
    QCOMPARE(delayInchTexts[DelayInchCount - 1], QStringLiteral("19.984"));
    for (int k = 0; k < DelayInchCount; ++k) {
        // The same scheme with 73.2 per step: for k = 2 it is (2196 + 5) / 10 = 220, the "0.220"
        // above.
        const int shortfall = ((k + 1) * 732 + 5) / 10 - thousandths(delayInchTexts[k]);
        QVERIFY2(shortfall == 0 || shortfall == 1, qPrintable(delayInchTexts[k]));
    }
}

void tst_ValueTables::delayToText_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("text");
    QTest::newRow("ms: 20 us shows zero") << 0 << 20 << "0.000";
    QTest::newRow("ms: 21 us is the first step") << 0 << 21 << "0.021";
    // Between two steps the higher one is shown: 29 lies past 21, so it reads as 42.
    QTest::newRow("ms: 29 us rounds up a step") << 0 << 29 << "0.042";
    QTest::newRow("ms: one millisecond") << 0 << 1000 << "1.000";
    QTest::newRow("ms: step 49") << 0 << 1021 << "1.021";
    QTest::newRow("ms: last step") << 0 << 19979 << "19.979";
    // Only exactly 20000 shows the top. Everything between the last step and it stays at 19.979,
    // while usToDelayIndex() already moves such a delay to 960.
    QTest::newRow("ms: above the last step") << 0 << 19999 << "19.979";
    QTest::newRow("ms: full delay") << 0 << 20000 << "20.000";
    QTest::newRow("cm: 27 us") << 1 << 27 << "0";
    // The number shown is the zero-based place in the table. The first entry, 29 us, is therefore
    // "0", and 1011 us reaches entry 34, whose text is 1.012.
    QTest::newRow("cm: 29 us") << 1 << 29 << "0";
    QTest::newRow("cm: 1011 us") << 1 << 1011 << "34";
    QTest::newRow("cm: 19999 us") << 1 << 19999 << "691";
    QTest::newRow("cm: full delay") << 1 << 20000 << "692";
    QTest::newRow("inch: 29 us") << 2 << 29 << "0";
    QTest::newRow("inch: 72 us") << 2 << 72 << "0";
    QTest::newRow("inch: 73 us") << 2 << 73 << "0";
    // One microsecond past the first entry, 0.073, is enough for the next one.
    QTest::newRow("inch: 74 us") << 2 << 74 << "1";
    QTest::newRow("inch: last entry") << 2 << 19984 << "272";
    QTest::newRow("inch: above the last entry") << 2 << 19985 << "272";
    QTest::newRow("inch: full delay") << 2 << 20000 << "273";
    QTest::newRow("unknown unit") << 3 << 1000 << "";
}

void tst_ValueTables::delayToText()
{
    QFETCH(int, unit);
    QFETCH(int, delay);
    QFETCH(QString, text);
    delayUnit = unit;
    QCOMPARE(AllData::delayToText(delay), text);
}

void tst_ValueTables::textToDelay_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("delay");
    QTest::newRow("ms: negative") << 0 << -1.0f << 0;
    QTest::newRow("ms: zero") << 0 << 0.0f << 0;
    // 0.03 goes up to the step "0.042". As a float times a thousand that falls just short of 42
    // and is cut to 41.
    QTest::newRow("ms: rounds up to a step, read in single precision") << 0 << 0.03f << 41;
    QTest::newRow("ms: one millisecond") << 0 << 1.0f << 1000;
    QTest::newRow("ms: last step") << 0 << 19.979f << 19979;
    QTest::newRow("ms: above the last step") << 0 << 19.99f << 20000;
    QTest::newRow("ms: twenty") << 0 << 20.0f << 20000;
    // NaN compares false with everything, so range checks alone would not catch it; the result has
    // to be 0 and not some table entry.
    QTest::newRow("ms: not a number") << 0 << std::nanf("") << 0;
    QTest::newRow("cm: zero") << 1 << 0.0f << 0;
    // Goes up to step 1, whose text is 0.058, and loses one to the cut in single precision: 57,
    // where delayIndexToUs() gives 58.
    QTest::newRow("cm: a fraction takes the next step") << 1 << 0.5f << 57;
    QTest::newRow("cm: 34") << 1 << 34.0f << 1011;
    QTest::newRow("cm: between the last step and the top") << 1 << 691.5f << 20000;
    QTest::newRow("cm: top") << 1 << 692.0f << 20000;
    QTest::newRow("cm: not a number") << 1 << std::nanf("") << 0;
    QTest::newRow("inch: 1, read in single precision") << 2 << 1.0f << 145;
    QTest::newRow("inch: last step") << 2 << 272.0f << 19983;
    QTest::newRow("inch: top") << 2 << 273.0f << 20000;
    // With no table to use, the unit itself comes back. delayToText() gives an empty text and
    // delayIndexToUs() gives 0 in the same case.
    QTest::newRow("unknown unit gives the unit") << 5 << 3.0f << 5;
}

void tst_ValueTables::textToDelay()
{
    QFETCH(int, unit);
    QFETCH(float, value);
    QFETCH(int, delay);
    delayUnit = unit;
    QCOMPARE(AllData::textToDelay(value), delay);
}

void tst_ValueTables::delayIndexToUs_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("delay");
    QTest::newRow("ms: below the first step") << 0 << -3 << 0;
    QTest::newRow("ms: step 0") << 0 << 0 << 0;
    QTest::newRow("ms: step 1") << 0 << 1 << 21;
    // 1 + 0.021 in double precision lies just below 1.021, so a thousand times that is cut to
    // 1020. Step 1, without a whole millisecond to add, keeps its 21.
    QTest::newRow("ms: step 49, a hair below 1.021") << 0 << 49 << 1020;
    QTest::newRow("ms: last step") << 0 << 959 << 19979;
    QTest::newRow("ms: top step") << 0 << 960 << 20000;
    QTest::newRow("cm: step 0") << 1 << 0 << 0;
    QTest::newRow("cm: step 1 read in double precision") << 1 << 1 << 58;
    // Entry 34 is 1.012, read in double precision here. The same 34 typed into textToDelay() gives
    // 1011.
    QTest::newRow("cm: step 34") << 1 << 34 << 1012;
    QTest::newRow("cm: last step") << 1 << 691 << 19999;
    QTest::newRow("cm: top step") << 1 << 692 << 20000;
    QTest::newRow("inch: step 1") << 2 << 1 << 146;
    QTest::newRow("inch: last step") << 2 << 272 << 19984;
    QTest::newRow("inch: top step") << 2 << 273 << 20000;
    QTest::newRow("unknown unit") << 4 << 10 << 0;
}

void tst_ValueTables::delayIndexToUs()
{
    QFETCH(int, unit);
    QFETCH(int, step);
    QFETCH(int, delay);
    delayUnit = unit;
    QCOMPARE(AllData::delayIndexToUs(step), delay);
}

void tst_ValueTables::usToDelayIndex_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("step");
    QTest::newRow("ms: zero") << 0 << 0 << 0;
    QTest::newRow("ms: 1 us reaches step 1") << 0 << 1 << 1;
    // Upwards again: step 1 ends at 21, so 22 belongs to step 2.
    QTest::newRow("ms: 22 us reaches step 2") << 0 << 22 << 2;
    QTest::newRow("ms: one millisecond") << 0 << 1000 << 48;
    QTest::newRow("ms: above the last step") << 0 << 19980 << 960;
    QTest::newRow("ms: full delay") << 0 << 20000 << 960;
    QTest::newRow("cm: 29 us is entry 0") << 1 << 29 << 0;
    QTest::newRow("cm: 1011 us") << 1 << 1011 << 34;
    QTest::newRow("cm: full delay") << 1 << 20000 << 692;
    QTest::newRow("inch: 20 us is entry 0") << 2 << 20 << 0;
    // Past the last step at 19984 the index goes to the top, although delayToText() still shows
    // 272 for this delay.
    QTest::newRow("inch: above the last step") << 2 << 19985 << 273;
    QTest::newRow("inch: full delay") << 2 << 20000 << 273;
    QTest::newRow("unknown unit gives the unit") << 3 << 500 << 3;
}

void tst_ValueTables::usToDelayIndex()
{
    QFETCH(int, unit);
    QFETCH(int, delay);
    QFETCH(int, step);
    delayUnit = unit;
    QCOMPARE(AllData::usToDelayIndex(delay), step);
}

void tst_ValueTables::everyStepComesBackFromItsDelay_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("top");
    QTest::newRow("ms") << 0 << 960;
    QTest::newRow("cm") << 1 << 692;
    QTest::newRow("inch") << 2 << 273;
}

void tst_ValueTables::everyStepComesBackFromItsDelay()
{
    QFETCH(int, unit);
    QFETCH(int, top);
    delayUnit = unit;
    // Holds despite the cuts: step 49 in milliseconds gives 1020, which is still above step 48 at
    // 1000 and so goes back up to 49.
    for (int step = 0; step <= top; ++step)
        QCOMPARE(AllData::usToDelayIndex(AllData::delayIndexToUs(step)), step);
}

void tst_ValueTables::typedStepShowsItselfAgain_data()
{
    // The units and their top steps are the same as in the test above, so the rows are shared.
    everyStepComesBackFromItsDelay_data();
}

void tst_ValueTables::typedStepShowsItselfAgain()
{
    QFETCH(int, unit);
    QFETCH(int, top);
    delayUnit = unit;
    // In milliseconds the first step reads as 20 us, which shows as zero.
    for (int step = unit == 0 ? 2 : 1; step <= top; ++step) {
        // Builds the text a user would type. Step 49 is 49 / 48 = 1 whole millisecond and fraction
        // 1, "0.021" without its leading zero, together "1.021". Centimetres and inches are typed
        // as the step number itself.
        const QString typed = unit == 0 ? (step == top ? QStringLiteral("20.000")
                                                       : QString::number(step / 48) + delayFractionTexts[step % 48].mid(1))
                                        : QString::number(step);
        QCOMPARE(AllData::delayToText(AllData::textToDelay(typed.toFloat())), typed);
    }
}

void tst_ValueTables::qIndexToText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // An index outside the table is held at the nearer end, so no caller can read past it.
    QTest::newRow("below the table") << -4 << "28.852";
    QTest::newRow("first") << 0 << "28.852";
    QTest::newRow("default") << 60 << "2.201";
    QTest::newRow("last") << 295 << "0.404";
    QTest::newRow("above the table") << 296 << "0.404";
}

void tst_ValueTables::qIndexToText()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(AllData::qIndexToText(index), text);
}

void tst_ValueTables::qToIndex_data()
{
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("index");
    QTest::newRow("above the table") << 40.0 << 0;
    // Half a thousandth below 28.852 still counts as that entry. 28.85 in the next row is two
    // thousandths below and drops to the next lower Q.
    QTest::newRow("just below the first entry") << 28.8515 << 0;
    QTest::newRow("between the first two entries") << 28.85 << 1;
    QTest::newRow("default Q") << 2.201 << 60;
    // 2.200 is a full thousandth below entry 60, too far to count as it. Reading the device's
    // value this way is what deviceQToIndex() avoids.
    QTest::newRow("the device's 2200 takes the next lower Q") << 2200 / 1000.0 << 61;
    QTest::newRow("last entry") << 0.404 << 295;
    QTest::newRow("below the table") << 0.1 << 295;
}

void tst_ValueTables::qToIndex()
{
    QFETCH(double, q);
    QFETCH(int, index);
    QCOMPARE(AllData::qToIndex(q), index);
}

void tst_ValueTables::qToIndexFindsEveryTableEntry()
{
    for (int index = 0; index < BandwidthQCount; ++index)
        QCOMPARE(AllData::qToIndex(bandwidthQTexts[index].toDouble()), index);
}

void tst_ValueTables::deviceQIsTheSinglePrecisionTextTimesAThousand_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("deviceQ");
    // 28.852 as a float times a thousand ends just under 28852 and is cut. 0.404 in the last row
    // comes out exact.
    QTest::newRow("narrowest band, just below its text") << 0 << 28851;
    QTest::newRow("default Q, just below its text") << 60 << 2200;
    QTest::newRow("widest band, exact") << 295 << 404;
    QTest::newRow("below the table is the narrowest") << -3 << 28851;
}

void tst_ValueTables::deviceQIsTheSinglePrecisionTextTimesAThousand()
{
    QFETCH(int, index);
    QFETCH(int, deviceQ);
    QCOMPARE(AllData::qIndexToDeviceQ(index), deviceQ);
}

void tst_ValueTables::everyDeviceQReadsBackAsTheIndexThatSentIt()
{
    int movedByQToIndex = 0;
    for (int index = 0; index < BandwidthQCount; ++index) {
        const int deviceQ = AllData::qIndexToDeviceQ(index);
        QCOMPARE(AllData::deviceQToIndex(deviceQ), index);
        // Counts the entries for which a plain division by a thousand would land on another index;
        // each is one where the cut took a thousandth off.
        if (AllData::qToIndex(deviceQ / 1000.0) != index)
            ++movedByQToIndex;
    }
    // What the plain reading would have moved.
    QCOMPARE(movedByQToIndex, 150);
}

void tst_ValueTables::deviceQThatNoIndexSendsGoesByTheNearestLowerQ_data()
{
    QTest::addColumn<int>("deviceQ");
    QTest::addColumn<int>("index");
    // Index 60 sends 2200, so 2199 matches no sent value and goes to the next lower Q, 2.167 at
    // index 61.
    QTest::newRow("between default and the next") << 2199 << 61;
    QTest::newRow("above the table") << 40000 << 0;
    QTest::newRow("below the table") << 100 << 295;
    QTest::newRow("zero") << 0 << 295;
}

void tst_ValueTables::deviceQThatNoIndexSendsGoesByTheNearestLowerQ()
{
    QFETCH(int, deviceQ);
    QFETCH(int, index);
    QCOMPARE(AllData::deviceQToIndex(deviceQ), index);
}

void tst_ValueTables::isStereoPair_data()
{
    QTest::addColumn<int>("codeA");
    QTest::addColumn<int>("codeB");
    QTest::addColumn<bool>("pair");
    // Position codes of the two sides. The loop enters each pair in both orders, so the answer may
    // not depend on which channel comes first.
    static const int pairs[15][2] = {{1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 11}, {6, 12}, {13, 16}, {14, 17},
                                     {15, 18}, {25, 26}, {22, 23}, {27, 31}, {28, 32}, {29, 33}, {30, 34}};
    for (const auto &pair : pairs) {
        QTest::addRow("%d with %d", pair[0], pair[1]) << pair[0] << pair[1] << true;
        QTest::addRow("%d with %d", pair[1], pair[0]) << pair[1] << pair[0] << true;
    }
    QTest::newRow("two centres") << 19 << 21 << false;
    QTest::newRow("mono subwoofers") << 24 << 24 << false;
    QTest::newRow("no positions") << 0 << 0 << false;
    QTest::newRow("same side twice") << 6 << 6 << false;
    // 1 belongs with 7 and 8 with 2; having one code from each side is not enough.
    QTest::newRow("left of one pair, right of another") << 1 << 8 << false;
}

void tst_ValueTables::isStereoPair()
{
    QFETCH(int, codeA);
    QFETCH(int, codeB);
    QFETCH(bool, pair);
    // Channels 4 and 5 serve only as carriers: the answer follows from the positions stored in
    // them, not from the channel numbers.
    channelData[4].position = uint8_t(codeA);
    channelData[5].position = uint8_t(codeB);
    QCOMPARE(AllData::isStereoPair(4, 5), pair);
}

void tst_ValueTables::isStereoPairRejectsChannelsOutsideTheModel_data()
{
    QTest::addColumn<int>("channelA");
    QTest::addColumn<int>("channelB");
    QTest::addColumn<int>("logged");
    // Index 16 is still accepted, as the last row shows, so 17 is the first one past the end.
    QTest::newRow("second past the master") << 0 << 17 << 17;
    QTest::newRow("first negative") << -1 << 0 << -1;
    QTest::newRow("device master code") << 240 << 16 << 240;
}

void tst_ValueTables::isStereoPairRejectsChannelsOutsideTheModel()
{
    QFETCH(int, channelA);
    QFETCH(int, channelB);
    QFETCH(int, logged);
    // 6 and 12 form a pair, so an index wrongly folded onto one of these channels could bring out
    // true instead of being refused.
    channelData[0].position = 6;
    channelData[16].position = 12;
    // Has to be announced before the call. The test also fails if the message does not come, so
    // the logged index is checked and not merely silenced.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("AllData::isStereoPair Error: %1$").arg(logged)));
    QCOMPARE(AllData::isStereoPair(channelA, channelB), false);
}

void tst_ValueTables::scale_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    QTest::newRow("exact") << 3 << 4 << 100 << 75;
    QTest::newRow("truncated") << 7 << 9 << 100 << 77;
    // 1 * 3 / 3 is 1; dividing first would give 1 / 3 = 0.
    QTest::newRow("multiplies before dividing") << 1 << 3 << 3 << 1;
}

void tst_ValueTables::scale()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(AllData::scale(a, b, c), result);
}

void tst_ValueTables::scaledSizeFollowsThePrimaryScreensLogicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const double dpi = screen->logicalDotsPerInch();
    QCOMPARE(AllData::scaledSize(0), 0);
    // The expected sizes are worked out from the screen's own dpi, so the test holds on any
    // display: 96 pixels become one logical inch.
    QCOMPARE(AllData::scaledSize(96), int(std::floor(dpi)));
    QCOMPARE(AllData::scaledSize(960), int(std::floor(dpi * 10)));
    QCOMPARE(AllData::scaledSize(48), int(std::floor(dpi / 2)));
    // Cut off, not rounded: at 100 dpi 95 pixels are 98.96.
    QCOMPARE(AllData::scaledSize(95), int(std::floor(95 * dpi / 96)));
}

void tst_ValueTables::waitMsDeliversASignalFromAnotherThreadAndLastsItsTime()
{
    Relay relay;
    QElapsedTimer clock;
    qint64 deliveredAt = -1;
    // With this as the context, the lambda runs in the test's thread, and only while waitMs()
    // handles events. A wait that merely slept would leave deliveredAt at -1.
    connect(&relay, &Relay::ping, this, [&] { deliveredAt = clock.elapsed(); });
    QScopedPointer<QThread> sender(QThread::create([&relay] {
        QThread::msleep(20);
        emit relay.ping();
    }));

    // Started before the thread, so the sender's 20 ms lie wholly inside the measured time.
    clock.start();
    sender->start();
    AllData::waitMs(150);
    const qint64 waited = clock.elapsed();
    // The thread has to be over before relay and sender go out of scope: it uses relay, and
    // destroying a running QThread ends the program.
    QVERIFY(sender->wait(5000));

    QVERIFY(deliveredAt >= 20);
    // Less than 150 means the signal arrived during the wait and not after it.
    QVERIFY(deliveredAt < 150);
    QVERIFY(waited >= 150);
    // A wide limit, so that a busy machine does not fail the test.
    QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
}

void tst_ValueTables::waitMsWithNothingToWaitForReturnsAtOnce()
{
    QElapsedTimer clock;
    clock.start();
    AllData::waitMs(0);
    AllData::waitMs(-50);
    QVERIFY(clock.elapsed() < 50);
}

// A reply handler that waits while the load's own wait runs.
void tst_ValueTables::waitMsInsideAnotherWaitLastsItsOwnTime()
{
    QElapsedTimer clock;
    qint64 innerStart = -1, innerEnd = -1, tickAt = -1;
    // The inner wait runs from about 10 to 210 ms, past the outer one's end at 100. The outer call
    // cannot return before this handler does.
    QTimer::singleShot(10, this, [&] {
        innerStart = clock.elapsed();
        AllData::waitMs(200);
        innerEnd = clock.elapsed();
    });
    QTimer::singleShot(60, this, [&] { tickAt = clock.elapsed(); });

    clock.start();
    AllData::waitMs(100);
    const qint64 waited = clock.elapsed();

    QVERIFY(innerStart >= 10);
    QVERIFY2(innerEnd - innerStart >= 200, qPrintable(QString::number(innerEnd - innerStart)));
    // The tick falls inside the inner wait, so the nested one handles events as well.
    QVERIFY(tickAt >= 60 && tickAt < innerEnd);
    // The outer wait's end passed during the inner one: it returns with it.
    QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
}

// The window's close ends the main loop while a wait may be running.
void tst_ValueTables::waitMsLastsItsTimeWhenTheProgramQuitsDuringIt()
{
    QElapsedTimer clock;
    qint64 waited = -1;
    // Fires only once exec() is running, which puts the wait inside the main loop as in the
    // program.
    QTimer::singleShot(0, this, [&] {
        // quit() ends the event loops of its thread, nested ones included. A wait made of a single
        // QEventLoop::exec() would stop after 20 ms.
        QTimer::singleShot(20, qApp, &QCoreApplication::quit);
        clock.start();
        AllData::waitMs(150);
        waited = clock.elapsed();
    });

    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY2(waited >= 150, qPrintable(QString::number(waited)));
}

void tst_ValueTables::waitMsDeliversAQuitPostedBeforeIt()
{
    QuitCatcher catcher;
    // In place before the event is posted, so the quit is counted and does not reach the
    // application.
    qApp->installEventFilter(&catcher);
    // postEvent() takes over the event and deletes it after delivery, so it must come from new.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    AllData::waitMs(20);
    // Taken out before the comparison, which returns early when it fails.
    qApp->removeEventFilter(&catcher);
    QCOMPARE(catcher.quits, 1);
}

void tst_ValueTables::writeFileReplacesTheWholeContent()
{
    const QString name = QStringLiteral("scene.ktss");
    // The longer content goes first: without truncation, 297 of its bytes would remain behind the
    // three written next.
    QVERIFY(AllData::writeFile(name, QByteArray(300, 'x')));
    QVERIFY(AllData::writeFile(name, QByteArray::fromHex("FD1201")));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromHex("FD1201"));
}

void tst_ValueTables::writeTextFileReplacesTheWholeContent()
{
    const QString name = QStringLiteral("notes.txt");
    QVERIFY(AllData::writeTextFile(name, QStringLiteral("a much longer first text")));
    // One character, three bytes in UTF-8. Reading it back as UTF-8 checks the encoding along with
    // the length.
    QVERIFY(AllData::writeTextFile(name, QStringLiteral("短")));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("短"));
}

void tst_ValueTables::writeFileIntoAMissingFolderFailsAndLogs()
{
    const QString name = QStringLiteral("missing/scene.ktss");
    // Expected before the call. The folder is not created on the way: the write returns false and
    // leaves no file.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("打开文件 \"missing/scene.ktss\" 失败$")));
    QVERIFY(!AllData::writeFile(name, QByteArrayLiteral("data")));
    QVERIFY(!QFile::exists(name));
}

// A QGuiApplication is needed for the primary screen that scaledSize() is compared with.
MIROVA_TEST_MAIN(QGuiApplication, tst_ValueTables)
#include "tst_valuetables.moc"
