/*
 * Turns one device reply into changes of the shared model globals and a small summary for the
 * caller. decode picks a handler by the reply id; a handler checks the reply's length and the
 * bytes that will index the model, stores the values, and returns what was counted, what to show
 * and which follow-up remains. A default result asks nothing of the caller, though the reply may
 * have changed the model, as heartbeat, sync and scene name replies do. Settings that arrive with
 * a scene event are not stored by decode: the caller hands the same payload to storeSettings
 * later.
 */
#include "replydecoder.h"

#include "alldata.h"
#include "debugpos.h"
#include "payload.h"
#include "protocol.h"
#include "scenename.h"

#include <iterator>
#include <utility>

namespace {

// Where the bytes of the two mixer groups go in `mix`, in payload order.
constexpr int FirstInputs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// The payload order differs from the model order: the first byte of this group goes to mix[12],
// the fifth to mix[10].
constexpr int OtherInputs[] = {12, 13, 14, 15, 10, 11};
constexpr int FirstInputCount = int(std::size(FirstInputs));
constexpr int OtherInputCount = int(std::size(OtherInputs));

// A channel byte that names a record, or Unchanged for none where the reply allows it.
bool knownChannel(int channel, bool noneAllowed)
{
    // refuse stands last because it logs: it runs only when both other tests fail, and its false
    // is then the answer.
    return isRecord(channel) || (noneAllowed && channel == Protocol::Unchanged) || Payload::refuse(channel);
}

// The device's texts end at their first zero byte.
QString deviceText(const QByteArray &bytes)
{
    // Without a zero byte indexOf gives -1, and the whole text is taken.
    const int end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

// The number written with the digits of `high` followed by those of `low`.
int joinedDigits(int high, int low)
{
    // The shift ends as the first power of ten above low, and at least 10: 60 and 5 give 605, 6
    // and 25 give 625, 60 and 0 give 600.
    int shift = 10;
    while (shift <= low)
        shift *= 10;
    return high * shift + low;
}

// A reply that ends before the index also leaves the field alone, as a missing byte reads as
// Unchanged.
void storeUnlessUnchanged(uint8_t &field, const Payload &reply, int index)
{
    if (reply.isSet(index))
        field = uint8_t(reply.byte(index));
}

// A run of neighbouring bands: the index of the first in the curve arrays, and how many follow
// each other in the payload.
struct BandRange
{
    int first;
    int count;
};

// The bands a band reply carries, by its selector byte; any selector it does not know reads
// as the first pair.
BandRange bandsOf(int selector)
{
    // A small selector is the band index itself, so this test comes before the coded selectors.
    if (selector < BandCount)
        return {selector, 1};
    if (selector == BandSelector::LastBand)
        return {BandCount - 1, 1};
    if (selector == BandSelector::AllBands)
        return {0, BandCount};
    // Each step of the selector moves on by two bands: 0x50 gives bands 0 and 1, 0x51 bands 2 and
    // 3, 0x5E bands 28 and 29.
    const bool pair = selector >= BandSelector::FirstPair && selector <= BandSelector::LastPair;
    return {pair ? 2 * (selector - BandSelector::FirstPair) : 0, 2};
}

// A mixer group that names a record (or all, or none) and holds every byte it needs.
bool mixGroupFits(const Payload &reply)
{
    if (!reply.holds(ReplyLength::MixGroupHead))
        return false;
    const int channel = reply.byte(2);
    if (channel != Protocol::AllChannels && !knownChannel(channel, true))
        return false;
    if (reply.byte(1) == RoutingGroup::FirstInputs)
        return reply.holds(ReplyLength::FirstMixGroup);
    // The other group brings six bytes a channel: one channel needs 3 + 6 = 9 bytes, all of them 3
    // + 60 = 63 when channelCount is 10.
    return reply.holds(ReplyLength::MixGroupHead
                       + ReplyLength::OtherMixGroup * (channel == Protocol::AllChannels ? channelCount : 1));
}

// Spreads `count` payload bytes from `first` over the places `inputs` names. The caller has
// checked the length; an FF keeps the old level of that input alone.
void storeMixLevels(ChannelRecord &record, const Payload &reply, int first, const int *inputs, int count)
{
    for (int i = 0; i < count; ++i)
        storeUnlessUnchanged(record.mix[inputs[i]], reply, first + i);
}

// Expects a reply that mixGroupFits has accepted: the channel byte indexes the model here without
// another check.
void storeMixGroup(const Payload &reply)
{
    const bool firstInputs = reply.byte(1) == RoutingGroup::FirstInputs;
    const int *inputs = firstInputs ? FirstInputs : OtherInputs;
    const int count = firstInputs ? FirstInputCount : OtherInputCount;
    const int channel = reply.byte(2);
    if (channel == Protocol::Unchanged)
        return;
    const int first = ReplyLength::MixGroupHead;
    if (channel != Protocol::AllChannels) {
        storeMixLevels(channelData[channel], reply, first, inputs, count);
        return;
    }
    // The first group holds one set for all; the other one set per record, in channel order.
    for (int ch = 0; ch < channelCount && ch < ChannelRecordCount; ++ch)
        storeMixLevels(channelData[ch], reply, firstInputs ? first : first + ReplyLength::OtherMixGroup * ch, inputs,
                       count);
}

DecodedReply heartbeat(const Payload &reply)
{
    // The version text starts after the four fixed bytes, so a reply of just four bytes empties
    // it.
    if (reply.holds(ReplyLength::Heartbeat))
        deviceVersion = deviceText(reply.bytes().mid(ReplyLength::Heartbeat));
    return {};
}

// The master keeps whole steps only: the bytes 60 and 5 join to 605, and the division by ten
// leaves 60. With FF as the low byte the high byte is the level itself, and with FF as the high
// byte the level stays. Of these paths only the joined one can ask for the fader to be shown.
void storeMasterLevel(const Payload &reply, DecodedReply &decoded)
{
    const int high = reply.byte(2);
    const int low = reply.byte(3);
    if (high == Protocol::Unchanged)
        return;
    int &volume = channelData[MasterChannel].level;
    if (low == Protocol::Unchanged) {
        volume = high;
        return;
    }
    volume = joinedDigits(high, low) / 10;
    // Only the device's own report moves the fader.
    if (reply.id() == Reply::ChannelReport)
        decoded.shown |= DecodedReply::MasterLevel;
}

DecodedReply channelBlock(const Payload &reply)
{
    if (!reply.holds(ReplyLength::ChannelBlock))
        return {};
    const int channel = reply.byte(1);
    // The master may come under its record index or as F0, the byte that stands for it in channel
    // frames.
    const bool master = channel == MasterChannel || channel == Protocol::AllChannels;
    if (!master && !Protocol::isOutput(channel) && channel != Protocol::Unchanged) {
        Payload::refuse(channel);
        return {};
    }
    DecodedReply decoded;
    // The block counts for the load once its length and channel are accepted, even if every
    // setting in it is marked unchanged.
    decoded.counted = DecodedReply::ChannelBlock;
    const int ch = master ? MasterChannel : channel == Protocol::Unchanged ? 0 : channel;
    ChannelRecord &record = channelData[ch];

    // An output's level travels as two digit bytes, not as a word: either one FF leaves it.
    if (master)
        storeMasterLevel(reply, decoded);
    else if (reply.isSet(2) && reply.isSet(3))
        record.level = joinedDigits(reply.byte(2), reply.byte(3));
    if (reply.wordSet(4))
        record.delay = uint16_t(reply.word(4));
    if (reply.wordSet(6))
        record.curve.hpFreq = reply.word(6);
    if (reply.wordSet(10))
        record.curve.lpFreq = reply.word(10);
    storeUnlessUnchanged(record.curve.hpSlope, reply, 8);
    storeUnlessUnchanged(record.curve.hpType, reply, 9);
    storeUnlessUnchanged(record.curve.lpSlope, reply, 12);
    storeUnlessUnchanged(record.curve.lpType, reply, 13);
    storeUnlessUnchanged(record.phase, reply, 14);

    // The byte 45 hex is mute 1 and position 5. FF changes neither, so that case returns before a
    // mute is announced, and `channel` stays -1.
    const int muteAndPosition = reply.byte(15);
    if (muteAndPosition == Protocol::Unchanged)
        return decoded;
    // Mute bits 2 and 3 leave the mute as it is.
    const int mute = muteAndPosition >> MuteShift;
    if (mute < 2)
        record.mute = uint8_t(mute);
    // Codes 35 to 63 keep the old position; the value with all position bits set is among them.
    const int position = muteAndPosition & KeepPosition;
    if (position <= Protocol::LastPosition)
        record.position = uint8_t(position);
    decoded.shown |= DecodedReply::Mute;
    decoded.channel = ch;
    return decoded;
}

DecodedReply mixBlock(const Payload &reply)
{
    if (!reply.holds(ReplyLength::MixBlock))
        return {};
    const int group = reply.byte(1);
    const bool levels = group == RoutingGroup::FirstInputs || group == RoutingGroup::OtherInputs;
    // A known group that is too short or names a wrong channel returns here, before it is counted,
    // so the load does not take it for a received block. A group of another kind passes, counts
    // and stores nothing.
    if ((levels && !mixGroupFits(reply)) || (group == RoutingGroup::Sources && !reply.holds(ReplyLength::Sources)))
        return {};
    DecodedReply decoded;
    decoded.counted = DecodedReply::MixBlock;
    if (levels) {
        storeMixGroup(reply);
    } else if (group == RoutingGroup::Sources) {
        mainSource = reply.byte(2);
        mixSource = reply.byte(3);
        decoded.shown = DecodedReply::Sources;
    }
    return decoded;
}

DecodedReply bands(const Payload &reply)
{
    if (!reply.holds(ReplyLength::BandsHead))
        return {};
    const int channel = reply.byte(1);
    if (!knownChannel(channel, true))
        return {};
    // The range must be known before the length can be checked: a pair needs 3 + 2 * 5 = 13 bytes.
    // Nothing is stored or counted until all of them are there.
    const BandRange range = bandsOf(reply.byte(2));
    if (!reply.holds(ReplyLength::BandsHead + ReplyLength::Band * range.count))
        return {};
    DecodedReply decoded;
    decoded.counted = DecodedReply::Band;
    // A reply for no channel still counts as an answer of the load.
    if (channel == Protocol::Unchanged)
        return decoded;
    CurveBlock &curve = curveOf(channel);
    for (int i = 0; i < range.count; ++i) {
        // Five bytes a band: frequency in two, Q in two, gain in one. The second band of a pair
        // starts at byte 8.
        const int first = ReplyLength::BandsHead + ReplyLength::Band * i;
        const int band = range.first + i;
        if (reply.wordSet(first))
            curve.freq[band] = reply.word(first);
        if (reply.wordSet(first + 2))
            curve.qIndex[band] = AllData::deviceQToIndex(reply.word(first + 2));
        curve.gain[band] = uint8_t(reply.byte(first + 4));
    }
    return decoded;
}

DecodedReply sync(const Payload &reply)
{
    if (!reply.holds(ReplyLength::Sync))
        return {};
    const int channel = reply.byte(1);
    // The channel is no optional field here: FF is refused with the error line, unlike in the band
    // and equaliser replies.
    if (knownChannel(channel, false))
        storeUnlessUnchanged(channelData[channel].sync, reply, 3);
    return {};
}

DecodedReply eqState(const Payload &reply)
{
    if (!reply.holds(ReplyLength::EqState))
        return {};
    const int channel = reply.byte(1);
    // FF as the channel passes knownChannel and so leaves without an error line; another unknown
    // channel is logged first.
    if (!knownChannel(channel, true) || channel == Protocol::Unchanged)
        return {};
    ChannelRecord &record = channelData[channel];
    DecodedReply decoded;
    // Only a reply that carries a bypass state ends the recovery; one with the mode alone stores
    // it and asks for nothing.
    if (reply.isSet(2)) {
        decoded.followUp = DecodedReply::NormalLinkPace;
        record.eqBypass = reply.byte(2);
    }
    if (reply.isSet(3))
        record.eqMode = reply.byte(3);
    return decoded;
}

// Reads fixed places up to byte 11, so both callers check the settings length first. The scene
// event in byte 1 is not looked at, which lets storeSettings use the same payload without starting
// the scene again.
void storeSettingsOf(const Payload &reply)
{
    // Each model variable stands with the index of its payload byte; a new setting needs a pair
    // here and a length that covers it.
    const std::pair<int *, int> settings[] = {{&linkMode, 4},   {&gateValue, 5},  {&dynamicBass, 6},
                                              {&workMode, 7},   {&mainSrcDec, 8}, {&bridgeMode, 11}};
    for (const auto &setting : settings) {
        if (reply.isSet(setting.second))
            *setting.first = reply.byte(setting.second);
    }
    // The default preset sets the first nine outputs and leaves the rest as they are; the cleared
    // one sets every record to 0, the master's too. Other values touch no position.
    if (reply.byte(9) == OutputPreset::Default) {
        for (int ch = 0; ch < DefaultPositionCount; ++ch)
            channelData[ch].position = uint8_t(DefaultPositions[ch]);
    } else if (reply.byte(9) == OutputPreset::Cleared) {
        for (ChannelRecord &record : channelData)
            record.position = 0;
    }
}

DecodedReply settings(const Payload &reply)
{
    if (!reply.holds(ReplyLength::Settings))
        return {};
    // Three cases share this byte: a small value n recalls scene n, 40 + n reports scene n as
    // stored, so 43 means scene 3, and other values, FF among them, bring plain settings that are
    // stored at once.
    const int sceneEvent = reply.byte(1);
    if (sceneEvent < SceneCount)
        return DecodedReply::withFollowUp(DecodedReply::RecallScene, sceneEvent);
    if (sceneEvent >= StoredSceneEvent && sceneEvent < StoredSceneEvent + SceneCount)
        return DecodedReply::withFollowUp(DecodedReply::StoreScene, sceneEvent - StoredSceneEvent);
    storeSettingsOf(reply);
    return {};
}

DecodedReply sceneName(const Payload &reply)
{
    if (!reply.holds(ReplyLength::SceneName))
        return {};
    const int scene = reply.byte(1);
    // FF names no scene and is passed over quietly; other numbers past the last scene are logged.
    if (scene == Protocol::Unchanged)
        return {};
    if (scene >= SceneCount) {
        Payload::refuse(scene);
        return {};
    }
    // The last byte is no part of the name.
    sceneNames[scene] = SceneName::decode(reply.bytes().mid(2, reply.size() - 3));
    return {};
}

DecodedReply modelCheck(const Payload &reply)
{
    if (!reply.holds(ReplyLength::ModelCheck))
        return {};
    // On a mismatch the old model text stays, as the return comes before the store.
    if (reply.byte(1) != modelIndex)
        return DecodedReply::withFollowUp(DecodedReply::ModelMismatch);
    deviceModelText = deviceText(reply.bytes().mid(ReplyLength::ModelCheck));
    return DecodedReply::withFollowUp(DecodedReply::ModelMatched);
}

DecodedReply phaseEnd(const Payload &reply)
{
    // In phase order, so that phase 1 reads entry 0. The range test below stands before the lookup
    // and keeps the index within the table.
    static constexpr int statuses[] = {PhaseEndStatus::ChannelBlocks, PhaseEndStatus::MixBlocks,
                                       PhaseEndStatus::Bands};
    if (!reply.holds(ReplyLength::PhaseEnd))
        return {};
    const int phase = reply.byte(1);
    // Other status bytes end no phase.
    if (phase < LoadPhase::ChannelBlocks || phase > LoadPhase::Bands || reply.word(2) != statuses[phase - 1])
        return {};
    return DecodedReply::withFollowUp(DecodedReply::PhaseEnded, phase);
}

DecodedReply resetDone(const Payload &reply)
{
    // Only a zero after the id reports the reset as done; other values are dropped without a
    // follow-up.
    if (!reply.holds(ReplyLength::ResetDone) || reply.byte(1) != 0)
        return {};
    return DecodedReply::withFollowUp(DecodedReply::ResetDone);
}

DecodedReply progress(const Payload &reply)
{
    if (!reply.holds(ReplyLength::Progress))
        return {};
    const int kind = reply.byte(1);
    if (kind != ProgressKind::Store && kind != ProgressKind::Delete)
        return {};
    return DecodedReply::withFollowUp(DecodedReply::Progress, kind, reply.byte(2));
}

DecodedReply firmware(const Payload &reply)
{
    // Reading the step before the length check is harmless: a missing byte reads as FF, which is
    // no step, and the size test then refuses the reply.
    const int step = reply.byte(1);
    if (reply.size() < ReplyLength::FirmwareStatus
        || (step == FirmwareStep::Slice && reply.size() < ReplyLength::FirmwareRequest)) {
        DEBUG_POS << Payload::ErrorLine << reply.size() << reply.bytes().toHex(' ');
        return {};
    }
    // The same two bytes are the chunk number in a slice request and a status code in a status
    // message, so the step decides how they are read.
    const int status = reply.word(2);
    if (step == FirmwareStep::Slice)
        return DecodedReply::withFollowUp(DecodedReply::FirmwareRequest, status, reply.byte(4));
    if (step == FirmwareStep::Status && status == FirmwareStatus::Ready)
        return DecodedReply::withFollowUp(DecodedReply::FirmwareReady);
    if (step == FirmwareStep::Status && status == FirmwareStatus::End)
        return DecodedReply::withFollowUp(DecodedReply::FirmwareWritten);
    return DecodedReply::withFollowUp(DecodedReply::FirmwareOther);
}

} // namespace

// The other fields keep their defaults: nothing counted, nothing shown, channel -1.
DecodedReply DecodedReply::withFollowUp(FollowUp followUp, int value, int extra)
{
    DecodedReply decoded;
    decoded.followUp = followUp;
    decoded.value = value;
    decoded.extra = extra;
    return decoded;
}

// A new field must be added here and in toString, or two results that differ in it alone would
// compare equal.
bool DecodedReply::operator==(const DecodedReply &other) const
{
    return counted == other.counted && shown == other.shown && followUp == other.followUp && channel == other.channel
           && value == other.value && extra == other.extra;
}

QString DecodedReply::toString() const
{
    return QStringLiteral("counted %1 shown %2 follow-up %3 channel %4 value %5 extra %6")
        .arg(counted)
        .arg(shown)
        .arg(followUp)
        .arg(channel)
        .arg(value)
        .arg(extra);
}

DecodedReply ReplyDecoder::decode(const QByteArray &payload)
{
    const Payload reply(payload);
    // An empty payload stops here, so the id below is a byte that was received.
    if (!reply.holds(1))
        return {};
    switch (reply.id()) {
    case Reply::Heartbeat:
        return heartbeat(reply);
    case Reply::ChannelBlock:
    case Reply::ChannelReport:
        return channelBlock(reply);
    case Reply::MixBlock:
    case Reply::MixBlockAlso:
        return mixBlock(reply);
    case Reply::Sync:
        return sync(reply);
    case Reply::Bands:
        return bands(reply);
    case Reply::Firmware:
        return firmware(reply);
    case Reply::Settings:
        return settings(reply);
    case Reply::EqState:
        return eqState(reply);
    case Reply::SceneName:
        return sceneName(reply);
    case Reply::ResetDone:
        return resetDone(reply);
    case Reply::Progress:
        return progress(reply);
    case Reply::SceneBlock:
        // The block's bytes are not read or checked here; the follow-up only tells the caller that
        // one has come.
        return DecodedReply::withFollowUp(DecodedReply::SceneBlock);
    case Reply::SceneBlockWritten:
        return DecodedReply::withFollowUp(DecodedReply::SceneBlockWritten);
    case Reply::ModelCheck:
        return modelCheck(reply);
    case Reply::PhaseEnd:
        return phaseEnd(reply);
    default:
        return {};
    }
}

void ReplyDecoder::storeSettings(const QByteArray &payload)
{
    const Payload reply(payload);
    if (reply.holds(ReplyLength::Settings))
        storeSettingsOf(reply);
}
