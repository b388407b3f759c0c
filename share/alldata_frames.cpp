/*
 * Builds the byte string for one device command and the leading bytes by which a reply is
 * recognised. buildFrame hands its arguments to frameBody, which starts with the command byte,
 * picks the layout by command and lets the append helpers add the rest, before commandFrame wraps
 * the result. Some fields come from the arguments and others from the shared model, such as
 * channelData, mainSource and sceneNames, so the model must be updated before the frame is built.
 * Building a scene write also consumes data from transferBlock.
 */
#include "alldata.h"
#include "debugpos.h"
#include "protocol.h"
#include "scenename.h"

namespace {

// Stands in each place that a command does not set, so one frame can change a single field and
// leave its neighbours alone.
constexpr char UnchangedByte = char(Protocol::Unchanged);

// Keeps the low eight bits and drops the rest without a check: 300 goes out as 44.
char low8(int value)
{
    return char(value & 0xFF);
}

// High byte first: 1000 becomes 3 and 232. Holds for 0 to 65535; larger numbers lose their upper
// bits in low8.
void appendWord(QByteArray &body, int value)
{
    body.append(low8(value / 256));
    body.append(low8(value));
}

// Logs a number that would index outside the model.
bool inModel(int number, int count)
{
    if (number >= 0 && number < count)
        return true;
    DEBUG_POS << "AllData::buildFrame Error:" << number;
    return false;
}

// Command::Channel and ChannelAlso: fourteen fields after the channel, positions counted from the command byte.
void appendChannelFields(QByteArray &body, int subCommand, int value, int extra)
{
    // Starts with no field set; the chosen case then overwrites one or two places.
    QByteArray fields(14, UnchangedByte);
    // Position 0 is the command and 1 the channel, so position 2 is the first element here and 15
    // the last of the fourteen.
    const auto put = [&fields](int position, int byte) { fields[position - 2] = low8(byte); };
    switch (subCommand) {
    case ChannelField::Level:
        // The level is split into tens and units to fit two bytes: 605 goes out as 60 and 5.
        put(2, value / 10);
        put(3, value % 10);
        break;
    case ChannelField::Delay:
        put(4, value);
        put(5, extra);
        break;
    case ChannelField::HighPassFrequency:
        put(6, value);
        put(7, extra);
        break;
    case ChannelField::HighPassSlope:
        put(8, value);
        break;
    case ChannelField::HighPassType:
        put(9, value);
        break;
    case ChannelField::LowPassFrequency:
        put(10, value);
        put(11, extra);
        break;
    case ChannelField::LowPassSlope:
        put(12, value);
        break;
    case ChannelField::LowPassType:
        put(13, value);
        break;
    case ChannelField::Phase:
        put(14, value);
        break;
    case ChannelField::Mute:
    case ChannelField::Position:
        put(15, value);
        break;
    default:
        // An unknown field adds nothing, which leaves a body of command and channel only.
        return;
    }
    body.append(fields);
}

// Command::Routing and RoutingAlso; false when the channel lies outside the model.
bool appendRouting(QByteArray &body, int subCommand, int channel, int value)
{
    switch (subCommand) {
    case RoutingField::Sources:
        body.append(char(RoutingGroup::Sources));
        if (value == SourceChoice::Main) {
            // The value only tells which source changed. The number sent comes from the model, so
            // mainSource, or mixSource below, must be set before this call.
            body.append(low8(mainSource));
            body.append(UnchangedByte);
        } else if (value == SourceChoice::Mix) {
            body.append(UnchangedByte);
            body.append(low8(mixSource));
        }
        return true;
    case RoutingField::FirstInputs: {
        if (!inModel(channel, ChannelRecordCount))
            return false;
        body.append(char(RoutingGroup::FirstInputs));
        body.append(low8(channel));
        QByteArray levels(10, UnchangedByte);
        // Here the value is the input whose level changed, and the level itself is read from the
        // model. An input outside 0 to 9 leaves all ten places unchanged.
        if (value >= 0 && value < 10)
            levels[value] = char(channelData[channel].mix[value]);
        body.append(levels);
        return true;
    }
    case RoutingField::OtherInputs: {
        if (!inModel(channel, ChannelRecordCount))
            return false;
        body.append(char(RoutingGroup::OtherInputs));
        body.append(low8(channel));
        // Inputs 13, 14, 15, 16, 11, 12 in this order.
        static constexpr int inputs[6] = {12, 13, 14, 15, 10, 11};
        // The value is again an input index: 12 fills the first of the six places, 10 the fifth.
        // An index missing from the list leaves all six unchanged.
        for (int input : inputs)
            body.append(input == value ? char(channelData[channel].mix[input]) : UnchangedByte);
        return true;
    }
    default:
        return true;
    }
}

// Command::Band; false when the channel or band lies outside the model.
bool appendBand(QByteArray &body, int subCommand, int channel, int band)
{
    // Relies on All being the lowest and Frequency the highest of the band fields. Other fields
    // return true with nothing added, so the bare command goes out without a log entry.
    if (subCommand < BandField::All || subCommand > BandField::Frequency)
        return true;
    // Both numbers are checked before the curve is read, since they index arrays directly.
    if (!inModel(channel, ChannelRecordCount) || !inModel(band, BandCount))
        return false;
    const CurveBlock &curve = channelData[channel].curve;
    // The model keeps an index into the Q table, while the device takes Q times 1000: "2.201"
    // becomes 2200, sent as 8 and 152.
    const int q = AllData::qIndexToDeviceQ(curve.qIndex[band]);
    const bool frequency = subCommand == BandField::All || subCommand == BandField::Frequency;
    const bool quality = subCommand == BandField::All || subCommand == BandField::Q;
    const bool gain = subCommand == BandField::All || subCommand == BandField::Gain;

    // The layout has seven bytes whichever field changed: channel, band, two for frequency, two
    // for Q and one for gain. Skipped fields are filled so that later ones keep their place.
    body.append(low8(channel));
    body.append(low8(band));
    if (frequency)
        appendWord(body, curve.freq[band]);
    else
        body.append(2, UnchangedByte);
    if (quality)
        appendWord(body, q);
    else
        body.append(2, UnchangedByte);
    body.append(gain ? char(curve.gain[band]) : UnchangedByte);
    return true;
}

// Command::DeviceSetting: one device setting among eleven places.
void appendDeviceSetting(QByteArray &body, int subCommand, int value)
{
    int index = -1;
    // Cases that set content send the model's number instead of the argument, so that global must
    // already hold the new setting.
    int content = value;
    switch (subCommand) {
    case SettingField::DeleteScene:
        index = 0;
        break;
    case SettingField::LinkMode:
        index = 3;
        break;
    case SettingField::GateValue:
        index = 4;
        break;
    case SettingField::DynamicBass:
        index = 5;
        content = dynamicBass;
        break;
    case SettingField::WorkMode:
        index = 6;
        content = workMode;
        break;
    case SettingField::MainSourceAttenuation:
        index = 7;
        content = mainSrcDec;
        break;
    case SettingField::OutputPreset:
        index = 8;
        break;
    case SettingField::BridgeMode:
        index = 10;
        content = bridgeMode;
        break;
    default:
        return;
    }
    // Places 1, 2 and 9 have no case above and stay unchanged in every frame built here.
    QByteArray settings(11, UnchangedByte);
    settings[index] = low8(content);
    body.append(settings);
}

// Command::SceneName; false when the scene lies outside the model.
bool appendSceneName(QByteArray &body, int scene)
{
    if (!inModel(scene, SceneCount))
        return false;
    body.append(low8(scene));
    // Shorter names are filled up with zero bytes to MaxBytes, so the length after the scene
    // number is fixed for them.
    QByteArray name = SceneName::encode(sceneNames[scene]);
    // A longer name goes out whole.
    if (name.size() < SceneName::MaxBytes)
        name.append(SceneName::MaxBytes - name.size(), '\0');
    body.append(name);
    return true;
}

// Command::WriteSceneBlock and ReadSceneBlock: the address of scene block v.
void appendBlockAddress(QByteArray &body, int block)
{
    // Splits the block number into slot, group within the slot and block within the group, with a
    // zero byte after each of the first two. Block s * BlocksPerSlot + g * BlocksPerGroup + r
    // gives s, 0, g, 0, r as long as a slot holds whole groups.
    body.append(low8(block / BlocksPerSlot));
    body.append(char(0x00));
    body.append(low8((block / BlocksPerGroup) % (BlocksPerSlot / BlocksPerGroup)));
    body.append(char(0x00));
    body.append(low8(block % BlocksPerGroup));
}

// Takes the next block of scene data off the front of transferBlock, padded with FF.
void appendTransferData(QByteArray &body)
{
    QByteArray data = transferBlock.left(SceneBlockBytes);
    // Removes what was really taken, so a short tail empties the buffer. A second call for the
    // same block therefore gets the following data; a frame that may be sent again has to be kept,
    // not rebuilt.
    transferBlock.remove(0, data.size());
    data.append(SceneBlockBytes - data.size(), UnchangedByte);
    body.append(data);
}

QByteArray frameBody(int command, int subCommand, int channel, int value, int extra)
{
    // The answer when a routing, band or scene name number lies outside the model: the command
    // byte with no fields.
    const QByteArray commandOnly(1, low8(command));
    QByteArray body = commandOnly;
    switch (command) {
    case Command::Channel:
    case Command::ChannelAlso:
        // The master channel has its own number in the model and goes out as the code for all
        // channels. Other channels are not checked against the model here.
        body.append(channel == MasterChannel ? char(Protocol::AllChannels) : low8(channel));
        appendChannelFields(body, subCommand, value, extra);
        break;
    case Command::Routing:
    case Command::RoutingAlso:
        if (!appendRouting(body, subCommand, channel, value))
            return commandOnly;
        break;
    case Command::Sync:
        if (subCommand == SyncField::Member) {
            body.append(low8(channel));
            body.append(UnchangedByte);
            body.append(low8(value));
        }
        break;
    case Command::Band:
        if (!appendBand(body, subCommand, channel, value))
            return commandOnly;
        break;
    case Command::Heartbeat:
        body.append(char(HeartbeatPoll));
        break;
    case Command::DeviceSetting:
        appendDeviceSetting(body, subCommand, value);
        break;
    case Command::EqState:
        if (subCommand == EqField::State || subCommand == EqField::Mode) {
            body.append(low8(channel));
            // Only the place that belongs to the field gets the value; the other one tells the
            // device to keep what it has.
            body.append(subCommand == EqField::State ? low8(value) : UnchangedByte);
            body.append(subCommand == EqField::Mode ? low8(value) : UnchangedByte);
        }
        break;
    case Command::SceneName:
        if (!appendSceneName(body, value))
            return commandOnly;
        break;
    case Command::FactoryReset:
        body.append(low8(value));
        body.append(low8(extra));
        break;
    case Command::WriteSceneBlock:
        // The address comes from the value, but the data is whatever stands at the front of
        // transferBlock. Write frames must be built in the order in which the blocks lie in that
        // buffer.
        appendBlockAddress(body, value);
        appendTransferData(body);
        break;
    case Command::ReadSceneBlock:
        appendBlockAddress(body, value);
        break;
    case Command::Scene:
        // Recall and store share one byte, and the offset added for a store tells them apart.
        // Other actions send the command alone.
        if (subCommand == SceneAction::Recall)
            body.append(low8(value));
        else if (subCommand == SceneAction::Store)
            body.append(low8(value + StoredSceneOffset));
        break;
    case Command::SceneFileTransfer:
        body.append(low8(value));
        break;
    case Command::DataRequest:
        body.append(low8(value));
        // Two load phases carry their own request bytes; the others are filled to the same length,
        // so each request has PhaseRequest::Bytes bytes after the phase number.
        if (value == LoadPhase::ChannelBlocks)
            body.append(PhaseRequest::ChannelBlocks, PhaseRequest::Bytes);
        else if (value == LoadPhase::Bands)
            body.append(PhaseRequest::Bands, PhaseRequest::Bytes);
        else
            body.append(PhaseRequest::Bytes, UnchangedByte);
        break;
    default:
        break;
    }
    return body;
}

} // namespace

QByteArray AllData::buildFrame(int command, int subCommand, int channel, int value, int extra, int)
{
    return commandFrame(frameBody(command, subCommand, channel, value, extra));
}

QByteArray AllData::replyKey(int replyId)
{
    // The length is passed explicitly, so a zero byte inside the head would not cut it short.
    QByteArray key(Protocol::ReplyHead, Protocol::HeadBytes);
    key.append(low8(replyId));
    return key;
}
