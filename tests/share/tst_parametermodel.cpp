/*
 * Pins the start values, reset values and memory layout of the global parameter model. Two helpers
 * describe the state at load, one for the bytes of channelData and one for the separate settings;
 * they are used both on the untouched globals and after AllData::resetModel(). The remaining cases
 * check field offsets and what setRecordDefaults() does to a local record. QtTest runs the slots
 * in the order declared, so the two load checks come before the reset case, which changes the
 * globals.
 */
#include "share/alldata.h"
#include "testenvironment.h"

#include <cstddef>

class tst_ParameterModel : public QObject
{
    Q_OBJECT
private slots:
    void recordsAreZeroWhenProgramLoads();
    void settingsHoldTheirLoadValues();
    void resetModelGivesBackTheLoadValues();
    void curveBlockIsOneRunOfWordsInsideTheRecord();
    void defaultsDescribeAChannelBeforeDeviceData();
    void defaultsKeepRememberedMixLevels();
};

namespace {

// Goes through the raw bytes instead of the fields, so padding between fields must be zero too,
// and a field added later is covered without a change here.
void verifyRecordsAreZero()
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(channelData);
    for (size_t i = 0; i < sizeof(channelData); ++i)
        QCOMPARE(int(bytes[i]), 0);
}

void verifySettingsHoldTheirLoadValues()
{
    QCOMPARE(languageIndex, 0);
    QCOMPARE(modelIndex, 1);
    QCOMPARE(channelCount, 10);
    QCOMPARE(delayUnit, 0);
    QCOMPARE(workMode, 1);
    QCOMPARE(bridgeMode, 0);
    QCOMPARE(linkMode, 0);
    QCOMPARE(mainSource, 4);
    QCOMPARE(mixSource, 254);
    QCOMPARE(mainSrcDec, 0);
    QCOMPARE(gateValue, 60);
    QCOMPARE(savedGateValue, 60);
    QCOMPARE(dynamicBass, 0);
    QCOMPARE(currentScene, NoScene);
    for (const QString &name : sceneNames)
        QVERIFY(name.isEmpty());
    QVERIFY(sceneFileName.isEmpty() && deviceModelText.isEmpty() && deviceVersion.isEmpty());
    QVERIFY(softwareVersion.isEmpty());
    QCOMPARE(isMaxWindow, false);
    QCOMPARE(scaleFactor, 1.0f);
    QCOMPARE(fontBaseHeight, 0);
    QVERIFY(firmwareChunks.isEmpty() && transferBlock.isEmpty());
    QCOMPARE(firmwareSize, 0);
}

} // namespace

void tst_ParameterModel::recordsAreZeroWhenProgramLoads()
{
    verifyRecordsAreZero();
    // Fixes the size of one record at 400 bytes, so a new or widened field that changes it is
    // noticed.
    QCOMPARE(int(sizeof(channelData)), ChannelRecordCount * 400);
}

void tst_ParameterModel::settingsHoldTheirLoadValues()
{
    verifySettingsHoldTheirLoadValues();
}

void tst_ParameterModel::resetModelGivesBackTheLoadValues()
{
    for (ChannelRecord &record : channelData) {
        // Defaults fill the records with values that are not zero, such as 20000 for delay.
        // mixSaved is set by hand because setRecordDefaults() leaves it alone, while resetModel()
        // must clear it as well.
        AllData::setRecordDefaults(record);
        record.mixSaved[3] = 7;
    }
    // 2 differs from the load value of each of these settings, which are 0, 1 or 10, so one that
    // resetModel() forgets is found. A setting added to the model needs a line here and one in the
    // helper.
    languageIndex = modelIndex = channelCount = delayUnit = workMode = bridgeMode = linkMode = 2;
    mainSource = mixSource = mainSrcDec = gateValue = savedGateValue = dynamicBass = currentScene = 3;
    for (QString &name : sceneNames)
        name = QStringLiteral("name");
    sceneFileName = deviceModelText = deviceVersion = softwareVersion = QStringLiteral("text");
    isMaxWindow = true;
    scaleFactor = 2.0f;
    fontBaseHeight = 30;
    firmwareChunks = {QByteArray(128, '\1')};
    firmwareSize = 128;
    transferBlock = QByteArray(50, '\2');

    AllData::resetModel();

    verifyRecordsAreZero();
    verifySettingsHoldTheirLoadValues();
}

void tst_ParameterModel::curveBlockIsOneRunOfWordsInsideTheRecord()
{
    // The offsets are fixed numbers, so reordering or resizing a field fails here. For example,
    // mix at 22 and mixSaved at 38 leave 16 bytes, one for each of the 16 inputs.
    QCOMPARE(offsetof(ChannelRecord, mute), size_t(12));
    QCOMPARE(offsetof(ChannelRecord, delay), size_t(14));
    QCOMPARE(offsetof(ChannelRecord, mix), size_t(22));
    QCOMPARE(offsetof(ChannelRecord, mixSaved), size_t(38));
    QCOMPARE(offsetof(ChannelRecord, curve), size_t(56));
    // The curve block is 83 words of four bytes: 56 + 332 = 388 is where showCurve begins. Its
    // last word is bandCount, at 82 * 4 = 328 inside the block.
    QCOMPARE(offsetof(ChannelRecord, showCurve), size_t(56 + 83 * 4));
    QCOMPARE(offsetof(ChannelRecord, eqMode), size_t(396));
    QCOMPARE(offsetof(CurveBlock, gain), size_t(13));
    QCOMPARE(offsetof(CurveBlock, qIndex), size_t(76));
    // From qIndex at 76 to freq at 200 there are 124 bytes, room for 31 entries of four bytes.
    QCOMPARE(offsetof(CurveBlock, freq), size_t(200));
    QCOMPARE(offsetof(CurveBlock, bandCount), size_t(82 * 4));
}

void tst_ParameterModel::defaultsDescribeAChannelBeforeDeviceData()
{
    ChannelRecord record{};
    // These four values differ from the defaults, so the call has to overwrite them; in a zeroed
    // record, level, mute and greyCurve would pass even if they were skipped.
    record.level = 321;
    record.mute = 1;
    record.curve.gain[7] = 3;
    record.curve.greyCurve = 9;
    AllData::setRecordDefaults(record);

    QCOMPARE(record.level, 0);
    QCOMPARE(record.levelMax, 600);
    QCOMPARE(record.levelMin, 0);
    // The casts bring narrower fields to int, because QCOMPARE wants the same type on both sides.
    QCOMPARE(int(record.mute), 0);
    QCOMPARE(int(record.phase), 0);
    QCOMPARE(int(record.delay), 20000);
    QCOMPARE(int(record.delayMax), 20000);
    QCOMPARE(int(record.delayMin), 0);
    QCOMPARE(int(record.sync), 0);
    QCOMPARE(int(record.position), 0);
    QCOMPARE(record.curve.hpFreq, 20);
    QCOMPARE(record.curve.lpFreq, 20000);
    QCOMPARE(int(record.curve.hpSlope), 2);
    QCOMPARE(int(record.curve.lpSlope), 2);
    QCOMPARE(int(record.curve.hpType), 2);
    QCOMPARE(int(record.curve.lpType), 2);
    QCOMPARE(int(record.curve.greyCurve), 0);
    // Third-octave centre frequencies from 20 to 20000, one per band. The first and last equal the
    // default hpFreq and lpFreq.
    const int centres[BandCount] = {20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
                                    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000,
                                    12500, 16000, 20000};
    for (int band = 0; band < BandCount; ++band) {
        QCOMPARE(int(record.curve.gain[band]), 120);
        QCOMPARE(int(record.curve.savedGain[band]), 120);
        QCOMPARE(record.curve.qIndex[band], 60);
        QCOMPARE(record.curve.freq[band], centres[band]);
    }
    QCOMPARE(int(record.curve.firstBandType), 0);
    QCOMPARE(int(record.curve.lastBandType), 0);
    QCOMPARE(record.curve.bandCount, 31);
    QCOMPARE(record.showCurve, 0);
    QCOMPARE(record.eqBypass, 2);
    QCOMPARE(record.eqMode, 0);
    for (int input = 0; input < 16; ++input)
        QCOMPARE(int(record.mix[input]), 0);
}

void tst_ParameterModel::defaultsKeepRememberedMixLevels()
{
    // The current level 77 goes to 0 while the remembered 55 stays, so setting defaults does not
    // lose the stored mix levels.
    ChannelRecord record{};
    record.mix[3] = 77;
    record.mixSaved[3] = 55;
    AllData::setRecordDefaults(record);
    QCOMPARE(int(record.mix[3]), 0);
    QCOMPARE(int(record.mixSaved[3]), 55);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_ParameterModel)
#include "tst_parametermodel.moc"
