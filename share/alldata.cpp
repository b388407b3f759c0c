/*
 * Defines the globals that hold the device's settings and the window's state, and gives them their
 * starting values. resetModel runs once during static initialisation and can run again later to
 * restore the same state. It leaves the channel records zeroed; setRecordDefaults is a separate
 * step that fills a single record.
 */
#include "alldata.h"

// The model takes its starting values from resetModel, before main.
ChannelRecord channelData[ChannelRecordCount];

int languageIndex;
int modelIndex;
int channelCount;
int delayUnit;
int workMode;
int bridgeMode;
int linkMode;
int mainSource;
int mixSource;
int mainSrcDec;
int gateValue;
int savedGateValue;
int dynamicBass;
int currentScene;
QString sceneNames[SceneCount];
QString sceneFileName;
QString deviceModelText;
QString deviceVersion;
QString softwareVersion;
bool isMaxWindow;
float scaleFactor;
int fontBaseHeight;
QList<QByteArray> firmwareChunks;
int firmwareSize;
QByteArray transferBlock;

const int32_t AllData::geqFrequencies[BandCount] = {
    20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

namespace {

// After every definition above: the texts and lists are built before resetModel clears them.
[[maybe_unused]] const bool modelStarted = (AllData::resetModel(), true);

} // namespace

void AllData::resetModel()
{
    // A fresh record is all zero, mixSaved included, which setRecordDefaults leaves alone.
    for (ChannelRecord &record : channelData)
        record = ChannelRecord();
    // The shared texts do not follow by themselves; they change with the next setLanguageTexts.
    languageIndex = 0;
    modelIndex = 1;
    channelCount = 10;
    delayUnit = 0;
    workMode = 1;
    bridgeMode = 0;
    linkMode = 0;
    mainSource = 4;
    mixSource = 254;
    mainSrcDec = 0;
    gateValue = 60;
    savedGateValue = 60;
    dynamicBass = 0;
    // NoScene lies outside the scene range, so the scene label shows the file name or the
    // user-defined text.
    currentScene = NoScene;
    for (QString &name : sceneNames)
        name.clear();
    sceneFileName.clear();
    deviceModelText.clear();
    deviceVersion.clear();
    softwareVersion.clear();
    isMaxWindow = false;
    scaleFactor = 1.0f;
    // Stays 0 until initFont takes it from a button's height.
    fontBaseHeight = 0;
    firmwareChunks.clear();
    firmwareSize = 0;
    transferBlock.clear();
}

void AllData::setRecordDefaults(ChannelRecord &record)
{
    record.level = 0;
    record.levelMax = 600;
    record.levelMin = 0;
    record.mute = 0;
    record.phase = 0;
    // The delay starts at its upper limit, not at 0.
    record.delay = 20000;
    record.delayMax = 20000;
    record.delayMin = 0;
    record.sync = 0;
    record.position = 0;
    for (uint8_t &level : record.mix)
        level = 0;
    // mixSaved is left as it is: it remembers the mixer's input levels.

    CurveBlock &curve = record.curve;
    curve.hpFreq = 20;
    curve.lpFreq = 20000;
    curve.hpSlope = 2;
    curve.lpSlope = 2;
    curve.hpType = 2;
    curve.lpType = 2;
    curve.greyCurve = 0;
    for (int band = 0; band < BandCount; ++band) {
        curve.gain[band] = 120;
        curve.savedGain[band] = 120;
        curve.qIndex[band] = 60;
        // Band 0 starts at 20 Hz and band 30 at 20000 Hz, the same values as hpFreq and lpFreq
        // above.
        curve.freq[band] = geqFrequencies[band];
    }
    curve.firstBandType = 0;
    curve.lastBandType = 0;
    curve.bandCount = BandCount;

    record.showCurve = 0;
    record.eqBypass = 2;
    // Mode 0 makes setStateTexts show textPEQ on the equaliser button.
    record.eqMode = 0;
}
