#ifndef ALLDATA_H
#define ALLDATA_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// One equaliser and crossover block. The curve view keeps whole copies of it,
// so the record and the view must share this exact type.
struct CurveBlock
{
    int32_t hpFreq;
    int32_t lpFreq;
    uint8_t hpSlope;
    uint8_t lpSlope;
    uint8_t hpType;
    uint8_t lpType;
    uint8_t greyCurve;
    uint8_t gain[31];
    uint8_t savedGain[31];
    int32_t qIndex[31];
    int32_t freq[31];
    uint8_t firstBandType;
    uint8_t lastBandType;
    int32_t bandCount;
};

// The settings of one output (records 0..15) or of the master (record 16).
// Plain data without initialisers: the model is zero when the program loads.
struct ChannelRecord
{
    int32_t level;
    int32_t levelMax;
    int32_t levelMin;
    uint8_t mute;
    uint8_t phase;
    uint16_t delay;
    uint16_t delayMax;
    uint16_t delayMin;
    uint8_t sync;
    uint8_t position;
    uint8_t mix[16];
    uint8_t mixSaved[16];
    CurveBlock curve;
    int32_t showCurve;
    int32_t eqBypass;
    int32_t eqMode;
};

static_assert(sizeof(CurveBlock) == 332, "the curve block is 83 words");
static_assert(sizeof(ChannelRecord) == 400, "a channel record is 400 bytes");

constexpr int ChannelRecordCount = 17;
constexpr int MasterChannel = 16;
constexpr int BandCount = 31;
constexpr int SceneCount = 6;
constexpr int NoScene = 40;

extern ChannelRecord channelData[ChannelRecordCount];

inline bool isRecord(int channel)
{
    return channel >= 0 && channel < ChannelRecordCount;
}

inline CurveBlock &curveOf(int channel)
{
    return channelData[channel].curve;
}

extern int languageIndex;
extern int modelIndex;
extern int channelCount;
extern int delayUnit;
extern int workMode;
extern int bridgeMode;
extern int linkMode;
extern int mainSource;
extern int mixSource;
extern int mainSrcDec;
extern int gateValue;
extern int savedGateValue;
extern int dynamicBass;
extern int currentScene;
extern QString sceneNames[SceneCount];
extern QString sceneFileName;
extern QString deviceModelText;
extern QString deviceVersion;
extern QString softwareVersion;
extern bool isMaxWindow;
extern float scaleFactor;
extern int fontBaseHeight;
extern QList<QByteArray> firmwareChunks;
extern int firmwareSize;
extern QByteArray transferBlock;

// Texts that several windows share, in the language last applied by
// AllData::setLanguageTexts; empty until its first call.
constexpr int LanguageCount = 3;
extern QString textError;
extern QString textPrompt;
extern QString textWarning;
extern QString textCancel;
extern QString textOK;
extern QString textOut;
extern QString textSync;
extern QString textPhase0;
extern QString textPhase180;
extern QString textBridging;
extern QString textStereo;
extern QString textPEQ;
extern QString textGEQ;
extern QString textProcessor;
extern QString textAmpProcessor;
extern QString textOff;
extern QString textFront;
extern QString textRear;
extern QString textCenter;
extern QString textSubwoofer;
extern QString textSurround;
extern QString textLeft;
extern QString textRight;
extern QString textHigh;
extern QString textMid;
extern QString textLow;
extern QString textMidHigh;
extern QString textMidLow;
extern QString textAll;
extern QString textFL_H;
extern QString textFL_M;
extern QString textFL_L;
extern QString textFL_MH;
extern QString textFL_ML;
extern QString textFL;
extern QString textFR_H;
extern QString textFR_M;
extern QString textFR_L;
extern QString textFR_MH;
extern QString textFR_ML;
extern QString textFR;
extern QString textRL_H;
extern QString textRL_L;
extern QString textRL;
extern QString textRR_H;
extern QString textRR_L;
extern QString textRR;
extern QString textC_H;
extern QString textC_L;
extern QString textC;
extern QString textSWL;
extern QString textSWR;
extern QString textSW;
extern QString textRL_M;
extern QString textRR_M;
extern QString textSL_H;
extern QString textSL_M;
extern QString textSL_L;
extern QString textSL;
extern QString textSR_H;
extern QString textSR_M;
extern QString textSR_L;
extern QString textSR;

constexpr int DelayFractionCount = 48;
constexpr int BandwidthQCount = 296;
constexpr int DelayCmCount = 692;
constexpr int DelayInchCount = 273;

extern const QString delayFractionTexts[DelayFractionCount];
extern const QString bandwidthQTexts[BandwidthQCount];
extern QString delayCmTexts[DelayCmCount];
extern QString delayInchTexts[DelayInchCount];

class AllData
{
public:
    AllData() = delete;

    // The language setting lives under group "config" of this INI file.
    static constexpr char ConfigFile[] = "./translations/user.ini";
    static constexpr char LanguageKey[] = "language";

    // Fills the shared texts for languageIndex and remembers it in the settings file.
    static void setLanguageTexts();
    static bool readConfig(const QString &fileName, const QString &key, QString &value);
    static bool writeConfig(const QString &fileName, const QString &key, const QString &value);
    // The language stored in the settings file; anything but 0, 1 or 2 reads as 0.
    static int readLanguageIndex();

    // The 31 graphic-equaliser centre frequencies in Hz.
    static const int32_t geqFrequencies[BandCount];

    // Writes the defaults a record carries before the device reports anything.
    static void setRecordDefaults(ChannelRecord &record);
    // Every setting global and every record back to the value it has when the program loads.
    static void resetModel();

    // Device integers to display texts and typed values back.
    static float gainToDB(int raw);
    static int dBToGain(float dB);
    // Nothing in the program calls it.
    static int dBToGain600(float dB);
    static QString gainText600(int level);
    static QString gainText60(int volume);
    static QString attenuationText(int value);
    static QString delayToText(int delay);
    static int textToDelay(float value);
    static int delayIndexToUs(int step);
    static int usToDelayIndex(int delay);
    static QString qIndexToText(int index);
    static int qToIndex(double q);
    // Q as the device takes and reports it: the text's single-precision value times 1000, truncated.
    static int qIndexToDeviceQ(int index);
    // The index whose device Q this is; a value no index sends goes by qToIndex.
    static int deviceQToIndex(int deviceQ);
    static bool isStereoPair(int channelA, int channelB);
    static int scale(int a, int b, int c);
    static int scaledSize(int pixels);
    static void waitMs(int ms);
    // Both write the whole file or leave the old one as it was; true when the new one is in place.
    static bool writeFile(const QString &fileName, const QByteArray &data);
    // Nothing in the program calls it.
    static bool writeTextFile(const QString &fileName, const QString &text);
    static void initDelayTables();

    // Command frames to the device and the key of the reply they await.
    static QByteArray buildFrame(int command, int subCommand, int channel, int value, int extra, int spare);
    static QByteArray replyKey(int replyId);
};

#endif // ALLDATA_H
