#include "sendorder.h"

#include "share/protocol.h"

#include <algorithm>

namespace communication {

namespace {

const QByteArray HeartbeatFrame = commandFrame(QByteArray(1, char(Command::Heartbeat)) + char(HeartbeatPoll));

int byteAt(const QByteArray &frame, int index)
{
    return index < frame.size() ? quint8(frame.at(index)) : Protocol::Unchanged;
}

// Command::DeviceSetting: eleven setting bytes after the command, one of them set.
constexpr int FirstSettingByte = 4;
constexpr int DeleteSceneByte = FirstSettingByte + 0;
constexpr int LinkModeByte = FirstSettingByte + 3;
constexpr int OutputPresetByte = FirstSettingByte + 8;
constexpr int LinkOff = 0;
// Command::EqState: the channel, then the state, then the mode.
constexpr int EqStateByte = 5;

bool deviceSettingActs(const QByteArray &frame)
{
    // Linking copies the pairs; a preset resets the outputs; a delete removes a scene.
    const int linkMode = byteAt(frame, LinkModeByte);
    return byteAt(frame, DeleteSceneByte) != Protocol::Unchanged
           || (linkMode != Protocol::Unchanged && linkMode != LinkOff)
           || byteAt(frame, OutputPresetByte) != Protocol::Unchanged;
}

// A newer frame replaces the queued one only when it sets exactly the same thing,
// so a dragged fader collapses to its newest value and nothing else is lost.
bool setsTheSameThing(const QByteArray &queued, const QByteArray &incoming)
{
    if (queued == incoming)
        return true;
    if (queued.size() != incoming.size() || incoming.size() < 4)
        return false;
    if (!SendOrder::isSetting(queued) || !SendOrder::isSetting(incoming))
        return false;
    const int size = incoming.size();
    if (byteAt(queued, 2) != byteAt(incoming, 2) || byteAt(queued, 3) != byteAt(incoming, 3))
        return false;
    const int command = byteAt(incoming, 3);
    int addressBytes = 0;
    switch (command) {
    case Command::Channel: case Command::ChannelAlso: case Command::Sync: case Command::EqState:
        addressBytes = 1;
        break;
    case Command::Band:
        addressBytes = 2;
        break;
    case Command::Routing: case Command::RoutingAlso:
        // The source group carries no channel.
        addressBytes = size > 4 && byteAt(incoming, 4) == RoutingGroup::Sources ? 1 : 2;
        break;
    default:
        break;
    }
    // Bytes 4 on up to the sum: the address, then fields that are 0xFF where unchanged.
    const int firstField = 4 + addressBytes;
    for (int index = 4; index < size - 1; ++index) {
        const int a = byteAt(queued, index);
        const int b = byteAt(incoming, index);
        if (index < firstField) {
            if (a != b)
                return false;
        } else if ((a == Protocol::Unchanged) != (b == Protocol::Unchanged)) {
            return false;
        }
    }
    // Command::Channel position 15 holds either a mute (bits 7-6 not both set) or a speaker position.
    constexpr int MuteOrPosition = 3 + 15;
    if ((command == Command::Channel || command == Command::ChannelAlso) && size - 1 > MuteOrPosition) {
        const int a = byteAt(queued, MuteOrPosition);
        const int b = byteAt(incoming, MuteOrPosition);
        if (a != Protocol::Unchanged && ((a & KeepMute) == KeepMute) != ((b & KeepMute) == KeepMute))
            return false;
    }
    return true;
}

} // namespace

bool QueuedEntry::isHeartbeat() const
{
    return kind == Request && data == HeartbeatFrame;
}

namespace SendOrder {

Choice next(const QList<QueuedEntry> &queue, const PendingRequest &pending, bool frameAllowed)
{
    const bool requestMayGo = !pending.out || (pending.heartbeat && pending.overdue);
    // A request queued earlier waits for the re-send of the one out.
    bool requestWaits = false;
    for (int index = 0; index < queue.size(); ++index) {
        const QueuedEntry &entry = queue.at(index);
        switch (entry.kind) {
        case QueuedEntry::Mark:
            if (!requestWaits)
                return {Choice::ReportMark, index};
            break;
        case QueuedEntry::Request:
            if (entry.isHeartbeat()) {
                if (!pending.out)
                    return {Choice::SendRequest, index};
                break;
            }
            if (!requestWaits && requestMayGo)
                return {Choice::SendRequest, index, pending.out};
            if (!pending.overdue)
                return {};
            requestWaits = true;
            break;
        case QueuedEntry::Frame:
            if (!frameAllowed)
                return {};
            return {Choice::SendFrame, index};
        }
    }
    return {};
}

int replaced(const QList<QueuedEntry> &queue, const QueuedEntry &incoming)
{
    const auto sameKind = std::count_if(queue.cbegin(), queue.cend(),
                                        [&incoming](const QueuedEntry &queued) { return queued.kind == incoming.kind; });
    if (sameKind < 2)
        return -1;
    for (int index = queue.size() - 1; index >= 0 && queue.at(index).kind == incoming.kind; --index) {
        const QByteArray &queued = queue.at(index).data;
        const bool last = index == queue.size() - 1;
        if (setsTheSameThing(queued, incoming.data) && (last || isSetting(incoming.data)))
            return index;
        // The device acts on what it holds when an action arrives: no setting passes one.
        if (incoming.kind == QueuedEntry::Request || !isSetting(queued))
            break;
    }
    return -1;
}

bool isSetting(const QByteArray &frame)
{
    if (frame.size() < 4)
        return false;
    switch (byteAt(frame, 3)) {
    case Command::DataRequest: case Command::Scene: case Command::SceneName: case Command::FactoryReset:
    case Command::WriteSceneBlock: case Command::ReadSceneBlock: case Command::SceneFileTransfer:
    case Command::Firmware:
        return false;
    case Command::DeviceSetting:
        return !deviceSettingActs(frame);
    case Command::EqState:
        // A reset, a bypass and a restore act on every band.
        return byteAt(frame, EqStateByte) == Protocol::Unchanged;
    default:
        return true;
    }
}

} // namespace SendOrder

} // namespace communication
