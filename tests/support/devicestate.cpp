/*
 * Plays the device's side in tests: it holds a device state, answers the three load phases with
 * it, applies frames written to the device and lists where the program's global data differs. A
 * state starts from the record defaults, a seeded draw or a fixed car setup. Replies are built
 * from the fields, and frames change them by matching byte layouts, including the side effects a
 * frame has on other fields, such as a position bringing its crossover. The comparison reads the
 * globals as they are at that moment, so replies or frames must have been handled before it is
 * called.
 */
#include "devicestate.h"

#include <QTextCodec>
#include <algorithm>
#include <random>

namespace {

// In a frame this byte means that no value is given: the store helpers below leave the field as it
// was when they meet it. A single-byte field can therefore never be set to 255.
constexpr quint8 Unset = 0xFF;
// A channel block names the master by this byte instead of by its record index. channelBlock()
// writes it and apply() turns it back into MasterChannel.
constexpr int MasterByte = 0xF0;

// Inputs 13 to 16, 11 and 12: the order of the second mixer group.
constexpr int OtherInputs[] = {12, 13, 14, 15, 10, 11};
// By output, for output preset 1. An entry of 0 selects the first row of PositionTable: 20 to
// 20000 Hz and no mixer input.
constexpr int DefaultPositions[] = {22, 23, 6, 12, 14, 17, 13, 16, 21, 0, 0, 0, 0, 0, 0, 0};
constexpr int OutputCount = MasterChannel;
// The highest index into PositionTable. A channel block carries the position in six bits, so 35 to
// 63 can arrive and must be kept away from the table.
constexpr int LastPosition = 34;
// Serves as slope and as type alike: in the codes given at Filter, 2 is 12 dB/Oct as a slope and
// Bessel as a type.
constexpr quint8 DefaultFilterIndex = 2;

// The mixer levels a speaker position brings: the inputs set, at one level.
struct MixerGroup
{
    // Indexes into DeviceChannel::mix, counted from 0.
    QList<int> inputs;
    quint8 level;
};

// The values index MixerGroups, so the two lists must keep the same order.
enum Group { None, Left1, Right1, Left2, Right2, Centre, Subwoofer };

const MixerGroup MixerGroups[] = {
    {{}, 0},
    {{0, 10, 12, 14}, 100},
    {{1, 11, 13, 15}, 100},
    {{2, 10, 12, 14}, 100},
    {{3, 11, 13, 15}, 100},
    {{0, 1, 10, 11, 12, 13, 14, 15}, 50},
    {{0, 1, 10, 11, 12, 13, 14, 15}, 100},
};

// What the device sets when an output gets a speaker position, by code, and the position of
// the other side of a left/right pair (0: none). Kept apart from the window's own tables: the
// device's answers must not come from the code they check.
struct PositionDefaults
{
    quint16 highPass;
    quint16 lowPass;
    Group group;
    // The two sides name each other: row 1 holds 7 and row 7 holds 1. formStereoPair() reads only
    // the first output's row, so an entry without its counterpart would make pairing depend on
    // which output comes first.
    int partner;
};

// A row's place is its position code: row 14 is 70 to 320 Hz in group Left2, with row 17 as its
// other side. Inserting a row would shift all codes after it.
const PositionDefaults PositionTable[LastPosition + 1] = {
    {20, 20000, None, 0},       {3400, 20000, Left1, 7},   {600, 1900, Left1, 8},     {70, 320, Left1, 9},
    {600, 20000, Left1, 10},    {70, 1900, Left1, 11},     {70, 20000, Left1, 12},    {3400, 20000, Right1, 1},
    {600, 1900, Right1, 2},     {70, 320, Right1, 3},      {600, 20000, Right1, 4},   {70, 1900, Right1, 5},
    {70, 20000, Right1, 6},     {3400, 20000, Left2, 16},  {70, 320, Left2, 17},      {80, 20000, Left2, 18},
    {3400, 20000, Right2, 13},  {70, 320, Right2, 14},     {80, 20000, Right2, 15},   {3400, 20000, Centre, 0},
    {70, 320, Centre, 0},       {70, 20000, Centre, 0},    {27, 55, Left1, 23},       {27, 55, Right1, 22},
    {27, 55, Subwoofer, 0},     {600, 1900, Left2, 26},    {600, 1900, Right2, 25},   {3400, 20000, Left2, 31},
    {600, 1900, Left2, 32},     {70, 320, Left2, 33},      {80, 20000, Left2, 34},    {3400, 20000, Right2, 27},
    {600, 1900, Right2, 28},    {70, 320, Right2, 29},     {80, 20000, Right2, 30},
};

// The outputs of models 0, 1 and 2.
constexpr int OutputsByModel[] = {10, 12, 16};

// The name of seven Chinese characters takes 14 bytes in GBK, two for each character. It fills the
// name field of the reply exactly, so no zero byte ends it.
const char *const NamePool[] = {"", "Rock", "Car 2", "Bass+", "爵士", "我的场景", "流行音乐", "七个汉字的名字", "Club"};

int byteAt(const QByteArray &bytes, int index)
{
    // char may be signed, and 0xFF would then read as -1 and never equal Unset. The index is not
    // checked here: callers test the size first.
    return quint8(bytes.at(index));
}

void appendWord(QByteArray &bytes, int value)
{
    // High byte first: 3400 is 0x0D48 and goes out as 0D, 48. The cast to char keeps only the low
    // eight bits.
    bytes.append(char(value >> 8));
    bytes.append(char(value));
}

// Seeded pairs keep clear of an FF byte, so the states the tests were written against stay as
// drawn. The device sends a low byte FF all the same; only a high byte FF carries no value.
bool fitsPair(int value)
{
    // 511 is 0x01FF and fails on its low byte, while 512 is 0x0200 and passes.
    return (value >> 8) != Unset && (value & 0xFF) != Unset;
}

void storeUnlessUnset(quint8 &field, const QByteArray &bytes, int index)
{
    if (byteAt(bytes, index) != Unset)
        field = quint8(byteAt(bytes, index));
}

void storeUnlessUnset(int &field, const QByteArray &bytes, int index)
{
    if (byteAt(bytes, index) != Unset)
        field = byteAt(bytes, index);
}

void storePairUnlessUnset(quint16 &field, const QByteArray &bytes, int first)
{
    // Only the pair FF FF is skipped. One FF byte can belong to a real value: 00 FF is stored as
    // 255.
    if (byteAt(bytes, first) != Unset || byteAt(bytes, first + 1) != Unset)
        field = quint16(256 * byteAt(bytes, first) + byteAt(bytes, first + 1));
}

// A source of repeatable numbers: the same seed and the same order of calls give the same state.
class Draw
{
public:
    explicit Draw(quint32 seed)
        : m_random(seed)
    {
    }
    // Both ends are included. The standard fixes the output of mt19937 but not that of its
    // distributions, so the plain remainder gives the same numbers with every standard library.
    // high must not be below low.
    int between(int low, int high) { return low + int(m_random() % quint32(high - low + 1)); }
    int pair(int low, int high)
    {
        // Draws again until neither byte is FF, so one call may use up several random numbers. The
        // range must hold at least one value that fits, or the loop never ends.
        int value;
        do
            value = between(low, high);
        while (!fitsPair(value));
        return value;
    }

private:
    std::mt19937 m_random;
};

DeviceChannel defaultChannel()
{
    // The defaults come from the same function that fills the window's records, so an untouched
    // state agrees with an untouched model.
    ChannelRecord record{};
    AllData::setRecordDefaults(record);
    return DeviceChannel::of(record);
}

void drawChannelBlock(DeviceChannel &channel, Draw &draw, bool master)
{
    // The master's level is a volume from 0 to 66, an output's is in tenths of a dB with 600 as 0
    // dB. Mixing up the scales would break the master's block, which multiplies by 10.
    channel.level = master ? draw.between(0, 66) : draw.between(0, 600);
    channel.mute = quint8(draw.between(0, 1));
    channel.phase = quint8(draw.between(0, 1));
    channel.delay = quint16(draw.pair(0, 20000));
    // Drawn apart from the crossover below, so the two seldom match the position's defaults. A
    // reader that filled in those defaults instead of taking the frequencies from the reply would
    // show up as a difference.
    channel.position = quint8(draw.between(0, 34));
    channel.hpFreq = quint16(draw.pair(20, 20000));
    channel.lpFreq = quint16(draw.pair(20, 20000));
    channel.hpSlope = quint8(draw.between(0, 7));
    channel.hpType = quint8(draw.between(0, 2));
    channel.lpSlope = quint8(draw.between(0, 7));
    channel.lpType = quint8(draw.between(0, 2));
}

void drawOutput(DeviceChannel &channel, Draw &draw)
{
    drawChannelBlock(channel, draw, false);
    for (quint8 &level : channel.mix)
        level = quint8(draw.between(0, 100));
    for (int band = 0; band < BandCount; ++band) {
        // Drawn with between(), not pair(), so a low byte FF does occur here, as in 511, and tests
        // that a reader keeps such a value.
        channel.bandFreq[band] = quint16(draw.between(20, 20000));
        // Drawing the index gives a Q that the model can hold. The model stores only an index, so
        // a Q between two steps could never compare equal.
        channel.bandQ[band] = quint16(AllData::qIndexToDeviceQ(draw.between(0, BandwidthQCount - 1)));
        channel.bandGain[band] = quint8(draw.between(0, 240));
    }
    channel.sync = quint8(draw.between(0, 1));
    channel.eqState = quint8(draw.between(0, 2));
    channel.eqMode = quint8(draw.between(0, 1));
}

// A position brings its crossover and its mixer levels.
void takePosition(DeviceChannel &channel, int position)
{
    // The position indexes PositionTable unchecked, so callers must pass 0 to LastPosition.
    // Whatever crossover and mixer levels the channel had are lost, so settings meant to differ
    // from the defaults have to be written after this call.
    channel.position = quint8(position);
    const PositionDefaults &defaults = PositionTable[position];
    channel.hpFreq = defaults.highPass;
    channel.lpFreq = defaults.lowPass;
    channel.hpSlope = channel.lpSlope = channel.hpType = channel.lpType = DefaultFilterIndex;
    // Inputs outside the group must end at 0, not keep the levels of the earlier position.
    // Position 14, for example, leaves 100 on inputs 2, 10, 12 and 14 and 0 on the others.
    std::fill(std::begin(channel.mix), std::end(channel.mix), quint8(0));
    for (int input : MixerGroups[defaults.group].inputs)
        channel.mix[input] = MixerGroups[defaults.group].level;
}

bool formStereoPair(const DeviceChannel &left, const DeviceChannel &right)
{
    // Position 0 has partner 0, so without the first test two outputs with no speaker would count
    // as a pair. The bound guards the table index. Positions 1 and 7 pair in either order.
    return left.position != 0 && left.position <= LastPosition && PositionTable[left.position].partner == right.position;
}

void copyBands(const DeviceChannel &from, DeviceChannel &to)
{
    std::copy(std::begin(from.bandFreq), std::end(from.bandFreq), std::begin(to.bandFreq));
    std::copy(std::begin(from.bandQ), std::end(from.bandQ), std::begin(to.bandQ));
    std::copy(std::begin(from.bandGain), std::end(from.bandGain), std::begin(to.bandGain));
}

// What the link copies across a pair: the level, the crossover, the bands and the equaliser mode.
void copyLinked(const DeviceChannel &from, DeviceChannel &to)
{
    // Mute, phase, delay, position, mixer levels, sync and equaliser state stay each side's own.
    // Copying the position would give both outputs the same side and undo the pair.
    to.level = from.level;
    to.hpFreq = from.hpFreq;
    to.lpFreq = from.lpFreq;
    to.hpSlope = from.hpSlope;
    to.hpType = from.hpType;
    to.lpSlope = from.lpSlope;
    to.lpType = from.lpType;
    copyBands(from, to);
    to.eqMode = from.eqMode;
}

// The equaliser state 0, sent by a reset and a mode switch, puts every band to its default.
void resetBands(DeviceChannel &channel)
{
    // Frequency, Q and gain all go back, not the gain alone. The equaliser state and mode are left
    // to the caller.
    copyBands(defaultChannel(), channel);
}

// What a person sets for a speaker of one role in a car.
struct Filter
{
    quint16 freq;
    quint8 slope; // 0 off, then 6 to 48 dB/Oct
    quint8 type;  // 0 Linkwitz-Riley, 1 Butterworth, 2 Bessel
};

struct Bump
{
    // Index into the band arrays, counted from 0.
    int band;
    // Added to 120, the stored gain for 0 dB, so it has to stay within -120 to 120.
    int tenthsOfDB;
};

struct Role
{
    Filter highPass;
    Filter lowPass;
    QList<Bump> bumps;
};

constexpr quint8 Slope12 = 2;
constexpr quint8 Slope18 = 3;
constexpr quint8 Slope24 = 4;
constexpr quint8 LinkwitzRiley = 0;
constexpr quint8 Butterworth = 1;
// Slope 0 turns the filter off; the frequency is then just the top of the range.
constexpr Filter NoLowPass = {20000, 0, Butterworth};

// The values index Roles, so both must keep the same order.
enum class Kind { Tweeter, Mid, Woofer, RearTweeter, RearWoofer, CentreTweeter, CentreMid, Subwoofer, Surround };

// By kind. Bands by their centre frequency: 5 is 63 Hz, 17 is 1 kHz, 26 is 8 kHz.
const Role Roles[] = {
    {{3500, Slope24, LinkwitzRiley}, NoLowPass, {{26, -20}, {28, 15}}},                       // tweeter
    {{500, Slope24, LinkwitzRiley}, {3500, Slope24, LinkwitzRiley}, {{17, -25}, {21, 10}}},   // mid
    {{50, Slope12, Butterworth}, {500, Slope24, LinkwitzRiley}, {{5, 20}, {11, -30}}},        // woofer
    {{4000, Slope12, Butterworth}, NoLowPass, {{27, -10}}},                                   // rear tweeter
    {{80, Slope12, Butterworth}, {4000, Slope12, Butterworth}, {{12, -20}, {20, 10}}},        // rear woofer
    {{3000, Slope24, LinkwitzRiley}, NoLowPass, {{25, -15}}},                                 // centre tweeter
    {{250, Slope18, Butterworth}, {3000, Slope24, LinkwitzRiley}, {{16, -15}}},               // centre mid
    {{25, Slope12, Butterworth}, {80, Slope24, LinkwitzRiley}, {{2, 25}, {7, -20}}},          // subwoofer
    {{120, Slope12, Butterworth}, NoLowPass, {}},                                             // surround
};

struct Speaker
{
    // Also an index into PositionTable, by way of takePosition().
    int position;
    Kind kind;
    int level; // 600 is 0 dB
    bool muted;
    bool inverted;
    int cmFromDriver;
};

// A car with a three-way front, a two-way rear, a centre (muted), two subwoofers and
// surrounds; the driver sits on the left.
const Speaker Speakers[OutputCount] = {
    {1, Kind::Tweeter, 540, false, false, 75},        // FL-H
    {7, Kind::Tweeter, 535, false, false, 125},       // FR-H
    {2, Kind::Mid, 570, false, false, 70},            // FL-M
    {8, Kind::Mid, 565, false, false, 130},           // FR-M
    {3, Kind::Woofer, 600, false, false, 85},         // FL-L
    {9, Kind::Woofer, 595, false, true, 130},         // FR-L
    {13, Kind::RearTweeter, 520, false, false, 145},  // RL-H
    {16, Kind::RearTweeter, 520, false, false, 170},  // RR-H
    {14, Kind::RearWoofer, 530, false, false, 140},   // RL-L
    {17, Kind::RearWoofer, 530, false, false, 170},   // RR-L
    {19, Kind::CentreTweeter, 510, true, false, 95},  // C-H
    {20, Kind::CentreMid, 515, true, false, 95},      // C-L
    {22, Kind::Subwoofer, 580, false, true, 205},     // SWL
    {23, Kind::Subwoofer, 580, false, true, 215},     // SWR
    {30, Kind::Surround, 500, false, false, 120},     // SL
    {34, Kind::Surround, 500, false, false, 155},     // SR
};

constexpr int SpeedOfSoundMPerS = 343;
// A Q of 1.414, one octave wide.
constexpr double GentleQ = 1.414;

const char *const PlausibleSceneNames[SceneCount] = {"Daily", "Bass+", "Vocal", "Night", "爵士", ""};

// Every speaker's sound reaches the driver together with that of the farthest one.
quint16 alignedDelay(int cmFromDriver)
{
    // The result is in microseconds: a centimetre divided by metres per second is a hundredth of a
    // second, hence the factor 10000. The farthest speaker, at 215 cm, gets 0; one at 75 cm gets
    // 140 * 10000 / 343 = 4081, rounded down.
    int farthest = 0;
    for (const Speaker &speaker : Speakers)
        farthest = qMax(farthest, speaker.cmFromDriver);
    return quint16((farthest - cmFromDriver) * 10000 / SpeedOfSoundMPerS);
}

void setSpeaker(DeviceChannel &channel, const Speaker &speaker)
{
    // Must come first: it sets the mixer levels, which stay, and a default crossover, which the
    // role's own filters replace below. Called last, it would wipe out those filters.
    takePosition(channel, speaker.position);
    const Role &role = Roles[int(speaker.kind)];
    channel.level = speaker.level;
    channel.mute = speaker.muted;
    channel.phase = speaker.inverted;
    channel.delay = alignedDelay(speaker.cmFromDriver);
    channel.hpFreq = role.highPass.freq;
    channel.hpSlope = role.highPass.slope;
    channel.hpType = role.highPass.type;
    channel.lpFreq = role.lowPass.freq;
    channel.lpSlope = role.lowPass.slope;
    channel.lpType = role.lowPass.type;
    // Going through the index turns 1.414 into a Q that has an index of its own, so the model can
    // hold it and send back the same value.
    const int gentleQ = AllData::qIndexToDeviceQ(AllData::qToIndex(GentleQ));
    for (const Bump &bump : role.bumps) {
        // A bump of -25, which is -2.5 dB, becomes 95. Bands without a bump keep their default
        // gain and Q.
        channel.bandGain[bump.band] = quint8(120 + bump.tenthsOfDB);
        channel.bandQ[bump.band] = quint16(gentleQ);
    }
}

class Differences
{
public:
    // Taking qint64 lets byte, word and int fields share one check and print as numbers, not as
    // characters.
    void check(const QString &field, qint64 actual, qint64 device)
    {
        if (actual != device)
            lines << QStringLiteral("%1: model %2, device %3").arg(field).arg(actual).arg(device);
    }
    void check(const QString &field, const QString &actual, const QString &device)
    {
        // Passing all three texts to one arg() call fills the places in a single pass, so a scene
        // name that contains something like %1 is not itself replaced.
        if (actual != device)
            lines << QStringLiteral("%1: model \"%2\", device \"%3\"").arg(field, actual, device);
    }
    // One line for each mismatch, in the order checked; empty when all fields agree.
    QStringList lines;
};

void checkChannel(Differences &differences, int ch, const ChannelRecord &record, const DeviceChannel &channel,
                  bool withEqState)
{
    // The record number goes into each line, so a failed test shows which channel is off.
    const QString name = QStringLiteral("record %1 ").arg(ch);
    differences.check(name + QStringLiteral("level"), record.level, channel.level);
    differences.check(name + QStringLiteral("mute"), record.mute, channel.mute);
    differences.check(name + QStringLiteral("phase"), record.phase, channel.phase);
    differences.check(name + QStringLiteral("delay"), record.delay, channel.delay);
    differences.check(name + QStringLiteral("position"), record.position, channel.position);
    differences.check(name + QStringLiteral("hpFreq"), record.curve.hpFreq, channel.hpFreq);
    differences.check(name + QStringLiteral("lpFreq"), record.curve.lpFreq, channel.lpFreq);
    differences.check(name + QStringLiteral("hpSlope"), record.curve.hpSlope, channel.hpSlope);
    differences.check(name + QStringLiteral("hpType"), record.curve.hpType, channel.hpType);
    differences.check(name + QStringLiteral("lpSlope"), record.curve.lpSlope, channel.lpSlope);
    differences.check(name + QStringLiteral("lpType"), record.curve.lpType, channel.lpType);
    for (int input = 0; input < 16; ++input)
        differences.check(name + QStringLiteral("mix %1").arg(input), record.mix[input], channel.mix[input]);
    for (int band = 0; band < BandCount; ++band) {
        const QString bandName = name + QStringLiteral("band %1 ").arg(band);
        differences.check(bandName + QStringLiteral("freq"), record.curve.freq[band], channel.bandFreq[band]);
        // The model holds an index: it must send back what the device holds.
        differences.check(bandName + QStringLiteral("Q sent"), AllData::qIndexToDeviceQ(record.curve.qIndex[band]),
                          channel.bandQ[band]);
        differences.check(bandName + QStringLiteral("gain"), record.curve.gain[band], channel.bandGain[band]);
    }
    differences.check(name + QStringLiteral("sync"), record.sync, channel.sync);
    // Some comparisons leave the equaliser state out, and the caller decides. The mode below is
    // compared in every case.
    if (withEqState)
        differences.check(name + QStringLiteral("eqBypass"), record.eqBypass, channel.eqState);
    differences.check(name + QStringLiteral("eqMode"), record.eqMode, channel.eqMode);
}

// What no reply writes keeps the window's defaults.
void checkUnloaded(Differences &differences, int ch, const ChannelRecord &record)
{
    // A fresh default record is the yardstick here, since DeviceChannel has no fields for these
    // values. A load that touches one of them shows up as a difference.
    ChannelRecord defaults{};
    AllData::setRecordDefaults(defaults);
    const QString name = QStringLiteral("record %1 ").arg(ch);
    // The sync group's limits are no device data: the strips work them out when the window refreshes.
    differences.check(name + QStringLiteral("showCurve"), record.showCurve, defaults.showCurve);
    differences.check(name + QStringLiteral("bandCount"), record.curve.bandCount, defaults.curve.bandCount);
    for (int input = 0; input < 16; ++input)
        differences.check(name + QStringLiteral("mixSaved %1").arg(input), record.mixSaved[input], defaults.mixSaved[input]);
    for (int band = 0; band < BandCount; ++band)
        differences.check(name + QStringLiteral("band %1 savedGain").arg(band), record.curve.savedGain[band],
                          defaults.curve.savedGain[band]);
}

} // namespace

DeviceChannel DeviceChannel::of(const ChannelRecord &record)
{
    // The record holds the Q as an index and the device holds the Q itself, so the index is
    // translated on the way. The other fields are taken over as they are, some in a narrower type.
    DeviceChannel channel;
    channel.level = record.level;
    channel.mute = record.mute;
    channel.phase = record.phase;
    channel.delay = record.delay;
    channel.position = record.position;
    channel.hpFreq = quint16(record.curve.hpFreq);
    channel.lpFreq = quint16(record.curve.lpFreq);
    channel.hpSlope = record.curve.hpSlope;
    channel.hpType = record.curve.hpType;
    channel.lpSlope = record.curve.lpSlope;
    channel.lpType = record.curve.lpType;
    for (int input = 0; input < 16; ++input)
        channel.mix[input] = record.mix[input];
    for (int band = 0; band < BandCount; ++band) {
        channel.bandFreq[band] = quint16(record.curve.freq[band]);
        channel.bandQ[band] = quint16(AllData::qIndexToDeviceQ(record.curve.qIndex[band]));
        channel.bandGain[band] = record.curve.gain[band];
    }
    channel.sync = record.sync;
    channel.eqState = quint8(record.eqBypass);
    channel.eqMode = quint8(record.eqMode);
    return channel;
}

DeviceState::DeviceState()
{
    // The master gets the same defaults as the outputs, so the fields no reply carries for it,
    // such as its bands, still compare equal.
    for (DeviceChannel &channel : channels)
        channel = defaultChannel();
}

DeviceState DeviceState::seeded(quint32 seed)
{
    DeviceState state;
    // All values come from this one sequence, so their order is part of what a seed means: a draw
    // added, removed or moved changes everything drawn after it.
    Draw draw(seed);
    for (int ch = 0; ch < MasterChannel; ++ch)
        drawOutput(state.channels[ch], draw);
    drawChannelBlock(state.channels[MasterChannel], draw, true);
    state.linkMode = draw.between(0, 2);
    state.gateValue = draw.between(0, 70);
    state.dynamicBass = draw.between(0, 1);
    state.workMode = draw.between(0, 1);
    state.mainSrcDec = draw.between(0, 100);
    state.bridgeMode = draw.between(0, 1);
    static const int mainSources[] = {5, 4, 2, 6, 8};
    // 254 is the highest value that can be sent in this byte, as 255 would be taken for no value.
    static const int mixSources[] = {5, 4, 2, 6, 8, 254};
    state.mainSource = mainSources[draw.between(0, 4)];
    state.mixSource = mixSources[draw.between(0, 5)];
    for (QString &name : state.sceneNames)
        name = QString::fromUtf8(NamePool[draw.between(0, int(std::size(NamePool)) - 1)]);
    return state;
}

DeviceState DeviceState::plausible()
{
    DeviceState state;
    for (int ch = 0; ch < OutputCount; ++ch)
        setSpeaker(state.channels[ch], Speakers[ch]);
    // On the master's own scale of 0 to 66; channelBlock() multiplies it by 10. Fields not set
    // here keep the constructor's defaults.
    state.channels[MasterChannel].level = 54;
    state.workMode = 0;
    state.mainSrcDec = 50;
    state.mainSource = 5;
    state.mixSource = 2;
    for (int scene = 0; scene < SceneCount; ++scene)
        state.sceneNames[scene] = QString::fromUtf8(PlausibleSceneNames[scene]);
    return state;
}

QByteArray DeviceState::modelReply() const
{
    // The text starts at byte 5, after the command, the model index and three zeros, and a zero
    // byte ends it.
    return QByteArray(1, char(0x70)) + char(modelIndex) + QByteArray(3, '\0') + modelText + QByteArray(1, '\0');
}

QByteArray DeviceState::channelBlock(int record) const
{
    // Builds 16 bytes at the places where applyChannelBlock() reads them: level at 2, delay at 4,
    // high pass from 6, low pass from 10, phase at 14, mute with position at 15. The two must be
    // changed together.
    const DeviceChannel &channel = channels[record];
    const bool master = record == MasterChannel;
    QByteArray payload(1, char(0x02));
    payload.append(char(master ? MasterByte : record));
    // The master's volume travels as volume x 10, like every level: digits, then the last digit.
    const int level = master ? channel.level * 10 : channel.level;
    // A level of 535 goes out as 53 and 5, and a master volume of 54 as 540, so 54 and 0.
    payload.append(char(level / 10));
    payload.append(char(level % 10));
    appendWord(payload, channel.delay);
    appendWord(payload, channel.hpFreq);
    payload.append(char(channel.hpSlope));
    payload.append(char(channel.hpType));
    appendWord(payload, channel.lpFreq);
    payload.append(char(channel.lpSlope));
    payload.append(char(channel.lpType));
    payload.append(char(channel.phase));
    // Mute sits above the six position bits: muted at position 22 is 64 + 22 = 86.
    payload.append(char(channel.mute * 64 + channel.position));
    return payload;
}

QList<QByteArray> DeviceState::phaseReplies(int phase) const
{
    // The replies come in a fixed order, and a phase other than 1 to 3 gives an empty list. The
    // closing frame is not among them; phaseEnd() makes it.
    QList<QByteArray> replies;
    if (phase == 1) {
        for (int ch = 0; ch < MasterChannel; ++ch) {
            replies << channelBlock(ch);
            // The byte between channel and sync is sent as FF because nothing is reported in it;
            // apply() likewise reads the sync from byte 3.
            replies << QByteArray::fromHex("16") + char(ch) + char(Unset) + char(channels[ch].sync);
            replies << QByteArray::fromHex("44") + char(ch) + char(channels[ch].eqState) + char(channels[ch].eqMode);
        }
        replies << channelBlock(MasterChannel);
        // The fillers keep the 12-byte layout that apply() reads: the five values land on bytes 4
        // to 8 and the bridge mode on byte 11. FF in the preset byte 9 asks for no preset.
        QByteArray settings = QByteArray::fromHex("42ffffff");
        for (int value : {linkMode, gateValue, dynamicBass, workMode, mainSrcDec})
            settings.append(char(value));
        settings.append(QByteArray::fromHex("ffff"));
        settings.append(char(bridgeMode));
        replies << settings;
        for (int scene = 0; scene < SceneCount; ++scene) {
            QByteArray name = gbkOf(sceneNames[scene]);
            // Pads with zeros to 14 bytes: "Rock" gets ten, a name of 14 bytes none. qMin keeps
            // the count from going negative, but a longer name is not cut and would make the reply
            // longer.
            name.append(14 - qMin(14, name.size()), '\0');
            // The byte after the name is no part of it.
            replies << QByteArray::fromHex("45") + char(scene) + name + char(0x01);
        }
    } else if (phase == 2) {
        for (int ch = 0; ch < MasterChannel; ++ch) {
            const DeviceChannel &channel = channels[ch];
            // The 16 mixer inputs are split over two replies: ten in plain order here, then six in
            // the order of OtherInputs. The second byte, 0 or 1, tells the groups apart.
            QByteArray high = QByteArray::fromHex("1000") + char(ch);
            for (int input = 0; input < 10; ++input)
                high.append(char(channel.mix[input]));
            QByteArray other = QByteArray::fromHex("1101") + char(ch);
            for (int input : OtherInputs)
                other.append(char(channel.mix[input]));
            replies << high << other;
        }
        replies << QByteArray::fromHex("10f1") + char(mainSource) + char(mixSource);
    } else if (phase == 3) {
        for (int ch = 0; ch < MasterChannel; ++ch) {
            // One reply of 8 bytes for each band of each output: command, output, band, two words
            // and the gain. The master has no bands to send.
            for (int band = 0; band < BandCount; ++band) {
                QByteArray reply = QByteArray::fromHex("20") + char(ch) + char(band);
                appendWord(reply, channels[ch].bandFreq[band]);
                appendWord(reply, channels[ch].bandQ[band]);
                reply.append(char(channels[ch].bandGain[band]));
                replies << reply;
            }
        }
    }
    return replies;
}

QByteArray DeviceState::phaseEnd(int phase)
{
    // Phase 2 closes with FF FF, phases 1 and 3 with F1 00.
    return QByteArray::fromHex("f0") + char(phase) + (phase == 2 ? QByteArray::fromHex("ffff") : QByteArray::fromHex("f100"));
}

QString DeviceState::nameOf(const QByteArray &bytes)
{
    // Whatever follows the first zero is padding and must not reach the decoder. Without a zero
    // all the bytes belong to the name, so a caller passing a full 14-byte field has to leave off
    // the byte after it.
    const int end = bytes.indexOf('\0');
    return QTextCodec::codecForName("GBK")->toUnicode(end < 0 ? bytes : bytes.left(end));
}

QByteArray DeviceState::gbkOf(const QString &name)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(name);
}

bool DeviceState::countsInPhase(const QByteArray &payload, int phase)
{
    // Looks at the command byte alone. In phase 1 only channel blocks count, not the sync,
    // equaliser, settings or name replies sent along with them; in phase 2 the source reply counts
    // too. The payload must not be empty.
    const int id = byteAt(payload, 0);
    switch (phase) {
    case 1:
        return id == 0x01 || id == 0x02;
    case 2:
        return id == 0x10 || id == 0x11;
    case 3:
        return id == 0x20;
    default:
        return false;
    }
}

void DeviceState::applyChannelBlock(int record, const QByteArray &fields)
{
    // Expects at least 16 bytes, which apply() has checked. Each field is taken on its own, so a
    // frame can change one and send FF for the rest.
    DeviceChannel &channel = channels[record];
    if (record == MasterChannel) {
        // With both bytes, 54 and 0 give 540 / 10 = 54. With FF in the second, the first byte is
        // already the volume.
        if (byteAt(fields, 2) != Unset)
            channel.level = byteAt(fields, 3) == Unset ? byteAt(fields, 2) : (10 * byteAt(fields, 2) + byteAt(fields, 3)) / 10;
    } else if (byteAt(fields, 2) != Unset && byteAt(fields, 3) != Unset) {
        // An output's level needs both bytes, since either one alone gives only part of the
        // number.
        channel.level = 10 * byteAt(fields, 2) + byteAt(fields, 3);
    }
    storePairUnlessUnset(channel.delay, fields, 4);
    storePairUnlessUnset(channel.hpFreq, fields, 6);
    storePairUnlessUnset(channel.lpFreq, fields, 10);
    storeUnlessUnset(channel.hpSlope, fields, 8);
    storeUnlessUnset(channel.hpType, fields, 9);
    storeUnlessUnset(channel.lpSlope, fields, 12);
    storeUnlessUnset(channel.lpType, fields, 13);
    storeUnlessUnset(channel.phase, fields, 14);
    // 86 splits into mute 1 and position 22. FF gives mute 3 and position 63, both out of range,
    // so nothing changes. A mute of 0 or 1 over position bits of 63 changes the mute alone.
    const int muteAndPosition = byteAt(fields, 15);
    if ((muteAndPosition >> 6) < 2)
        channel.mute = quint8(muteAndPosition >> 6);
    // The master has no speaker position: its mute frame leaves those bits at 0.
    if (record != MasterChannel && (muteAndPosition & 0x3F) <= LastPosition)
        takePosition(channel, muteAndPosition & 0x3F);
}

bool DeviceState::apply(const QByteArray &frame)
{
    // True means that the frame was recognised and long enough, even if its FF bytes left
    // everything as it was. A frame turned down with false has changed nothing.
    if (frame.size() < 5)
        return false;
    // The body from the command byte on, as the reply layouts count their bytes.
    const QByteArray body = frame.mid(3, byteAt(frame, 2));
    // -1 stands for a body without a second byte. It fails the range checks below, so commands
    // that need a channel turn the frame down.
    const int channel = body.size() > 1 ? byteAt(body, 1) : -1;
    const bool record = channel >= 0 && channel < ChannelRecordCount;
    switch (byteAt(body, 0)) {
    case 0x01:
    case 0x02:
        // Byte 15 is the last one read, hence 16. The master's byte 0xF0 is no record index and
        // has to be let through by name.
        if (body.size() < 16 || (!record && channel != MasterByte))
            return false;
        applyChannelBlock(channel == MasterByte ? MasterChannel : channel, body);
        return true;
    case 0x10:
    case 0x11:
        // Has to come before the group check below, which would refuse 0xF1 as neither 0 nor 1.
        if (channel == 0xF1 && body.size() >= 4) {
            storeUnlessUnset(mainSource, body, 2);
            storeUnlessUnset(mixSource, body, 3);
            return true;
        }
        if ((channel != 0 && channel != 1) || body.size() < 3 || byteAt(body, 2) >= ChannelRecordCount)
            return false;
        // Both groups start at byte 3, so ten inputs need 13 bytes and six need 9. The second byte
        // picks the group; the command byte, 0x10 or 0x11, makes no difference here.
        if (channel == 0 && body.size() >= 13) {
            for (int input = 0; input < 10; ++input)
                storeUnlessUnset(channels[byteAt(body, 2)].mix[input], body, 3 + input);
            return true;
        }
        if (channel == 1 && body.size() >= 9) {
            for (int i = 0; i < 6; ++i)
                storeUnlessUnset(channels[byteAt(body, 2)].mix[OtherInputs[i]], body, 3 + i);
            return true;
        }
        return false;
    case 0x16:
        if (!record || body.size() < 4)
            return false;
        storeUnlessUnset(channels[channel].sync, body, 3);
        return true;
    case 0x20: {
        if (!record || body.size() < 8 || byteAt(body, 2) >= BandCount)
            return false;
        const int band = byteAt(body, 2);
        storePairUnlessUnset(channels[channel].bandFreq[band], body, 3);
        storePairUnlessUnset(channels[channel].bandQ[band], body, 5);
        storeUnlessUnset(channels[channel].bandGain[band], body, 7);
        return true;
    }
    case 0x42: {
        if (body.size() < 12)
            return false;
        // Byte 1 deletes a scene as 80 plus its index: 82 clears the name of scene 2. Values below
        // 80 turn negative and delete nothing.
        const int deleted = byteAt(body, 1) - 80;
        if (deleted >= 0 && deleted < SceneCount)
            sceneNames[deleted].clear();
        storeUnlessUnset(linkMode, body, 4);
        // Reads the frame and not the stored mode, so the copy happens each time a frame carries 1
        // or 2, even if the link was already on. It also runs before the preset below and so pairs
        // by the old positions.
        if (byteAt(body, 4) == 1 || byteAt(body, 4) == 2)
            copyLinkedPairs(byteAt(body, 4) == 1);
        storeUnlessUnset(gateValue, body, 5);
        storeUnlessUnset(dynamicBass, body, 6);
        storeUnlessUnset(workMode, body, 7);
        storeUnlessUnset(mainSrcDec, body, 8);
        storeUnlessUnset(bridgeMode, body, 11);
        // The output presets: the default positions, or none; each output of the model takes its
        // position's defaults, as the window writes them.
        if (byteAt(body, 9) == 1 || byteAt(body, 9) == 2) {
            // Preset 1 sets the default positions and 2 sets them all to 0. The loop covers all
            // outputs, including those the current model lacks.
            for (int ch = 0; ch < OutputCount; ++ch) {
                const int position = byteAt(body, 9) == 1 ? DefaultPositions[ch] : 0;
                // Outputs beyond the model's count get the position alone and keep their crossover
                // and mixer levels.
                if (ch < outputs())
                    takePosition(channels[ch], position);
                else
                    channels[ch].position = quint8(position);
            }
        }
        return true;
    }
    case 0x44:
        if (!record || body.size() < 4)
            return false;
        // State 0 is stored like any other value and then also resets the bands below. FF in
        // either byte leaves that field alone, so the mode can be changed without touching the
        // bands.
        storeUnlessUnset(channels[channel].eqState, body, 2);
        storeUnlessUnset(channels[channel].eqMode, body, 3);
        if (byteAt(body, 2) == 0)
            resetBands(channels[channel]);
        return true;
    case 0x45: {
        if (channel < 0 || channel >= SceneCount)
            return false;
        // The name starts after the command and the scene index. A zero right there gives an empty
        // name.
        sceneNames[channel] = nameOf(body.mid(2));
        return true;
    }
    default:
        return false;
    }
}

int DeviceState::outputs() const
{
    // An index outside the table takes the nearest entry: -1 counts as model 0 with 10 outputs, 7
    // as model 2 with 16.
    return OutputsByModel[qBound(0, modelIndex, int(std::size(OutputsByModel)) - 1)];
}

// As the window copies when the link goes on: neighbouring outputs, the first of each pair the left.
void DeviceState::copyLinkedPairs(bool leftToRight)
{
    // Steps by two, so outputs 0 and 1 or 2 and 3 can pair but never 1 and 2. The test on ch + 1
    // leaves out a last output without a neighbour.
    for (int ch = 0; ch + 1 < outputs(); ch += 2) {
        if (!formStereoPair(channels[ch], channels[ch + 1]))
            continue;
        copyLinked(channels[leftToRight ? ch : ch + 1], channels[leftToRight ? ch + 1 : ch]);
    }
}

QStringList DeviceState::differencesFromModel(Compared compared) const
{
    Differences differences;
    for (int ch = 0; ch < ChannelRecordCount; ++ch) {
        // Goes through the master as well as the outputs. The equaliser state is left out only
        // when the caller asks for that.
        checkChannel(differences, ch, channelData[ch], channels[ch], compared != Compared::DeviceDataWithoutEqState);
        if (compared == Compared::Load)
            checkUnloaded(differences, ch, channelData[ch]);
    }
    // The leading :: picks the program's global over the member of the same name. Without it the
    // member would be compared with itself and no difference could ever show.
    differences.check(QStringLiteral("linkMode"), ::linkMode, linkMode);
    differences.check(QStringLiteral("gateValue"), ::gateValue, gateValue);
    differences.check(QStringLiteral("dynamicBass"), ::dynamicBass, dynamicBass);
    differences.check(QStringLiteral("workMode"), ::workMode, workMode);
    differences.check(QStringLiteral("mainSrcDec"), ::mainSrcDec, mainSrcDec);
    differences.check(QStringLiteral("bridgeMode"), ::bridgeMode, bridgeMode);
    differences.check(QStringLiteral("mainSource"), ::mainSource, mainSource);
    differences.check(QStringLiteral("mixSource"), ::mixSource, mixSource);
    for (int scene = 0; scene < SceneCount; ++scene)
        differences.check(QStringLiteral("scene name %1").arg(scene), ::sceneNames[scene], sceneNames[scene]);
    // The model text is held as bytes and decoded with the system's local encoding before it is
    // compared.
    differences.check(QStringLiteral("deviceModelText"), deviceModelText, QString::fromLocal8Bit(modelText));
    return differences.lines;
}
