#ifndef PROTOCOL_H
#define PROTOCOL_H

#include <QByteArray>

// The words of the device protocol. Frames carry them as bytes; the code says them by these
// names, so one search finds every use of a command, a reply or a code.

namespace Protocol {

// A field byte that leaves its setting as it is, in a command body and in a reply.
constexpr int Unchanged = 0xFF;
// The reply id of a request that awaits no reply.
constexpr int NoReply = 0xFF;
// Output channels 0 to 15; the master is the record after them.
constexpr int OutputCount = 16;
// The channel byte of the master in a channel frame, and of every shown output in a mixer reply.
constexpr int AllChannels = 0xF0;
// Speaker position codes run from 0 (none) to this.
constexpr int LastPosition = 34;

inline bool isOutput(int channel)
{
    return channel >= 0 && channel < OutputCount;
}

// A command frame: AA A8, the body's length, the body (the command first), the 8-bit sum of
// the length and the body. A reply frame starts 55 A8 and carries the reply id first.
constexpr char CommandHead[] = "\xAA\xA8";
constexpr char ReplyHead[] = "\x55\xA8";
constexpr int HeadBytes = 2;

} // namespace Protocol

// The frame of a body; a body of 256 bytes or more gets the low 8 bits of its length.
QByteArray commandFrame(const QByteArray &body);

// The first byte of a command body.
namespace Command {
enum : int {
    Channel = 0x01,     // one setting of an output or the master
    ChannelAlso = 0x02, // the same body; never sent
    Routing = 0x10,     // input sources and mix levels of an output
    RoutingAlso = 0x11, // the same body; never sent
    Sync = 0x16,
    Band = 0x20,
    Firmware = 0x23,
    Heartbeat = 0x40,
    DeviceSetting = 0x42,
    EqState = 0x44,
    SceneName = 0x45,
    FactoryReset = 0x46,
    WriteSceneBlock = 0x50,
    ReadSceneBlock = 0x51,
    Scene = 0x5A,
    SceneFileTransfer = 0x90,
    DataRequest = 0xF0,
};
}

// Sub-commands: which field of its command a frame sets.
namespace ChannelField {
enum : int {
    Level = 0,
    Mute = 1,
    Phase = 2,
    Delay = 4,
    Position = 5,
    LowPassSlope = 13,
    HighPassSlope = 14,
    LowPassFrequency = 15,
    HighPassFrequency = 16,
    HighPassType = 17,
    LowPassType = 18,
};
}

namespace RoutingField {
enum : int {
    Sources = 19,
    OtherInputs = 21, // inputs 11 to 16
    FirstInputs = 22, // inputs 1 to 10
};
}

namespace SyncField {
enum : int { Member = 3 };
}

namespace BandField {
enum : int { All = 6, Gain = 7, Q = 8, Frequency = 9 };
}

namespace SettingField {
enum : int {
    OutputPreset = 5,
    MainSourceAttenuation = 23,
    GateValue = 24,
    DynamicBass = 25,
    BridgeMode = 26,
    WorkMode = 27,
    LinkMode = 28,
    DeleteScene = 31,
};
}

namespace EqField {
enum : int { State = 10, Mode = 12 };
}

namespace SceneAction {
enum : int { Store = 29, Recall = 30 };
}

// Values some fields carry.
namespace SourceChoice {
enum : int { Main = 0, Mix = 1 };
}

// The state EqField::State sends and reply 0x44 reports.
namespace EqBypass {
enum : int { Reset = 0, Restored = 1, Flat = 2 };
}

namespace OutputPreset {
enum : int { Default = 1, Cleared = 2 };
}

// The value of Command::DataRequest: the model check and the three phases of the load.
namespace LoadPhase {
enum : int { ModelCheck = 0, ChannelBlocks = 1, MixBlocks = 2, Bands = 3 };
}

// The two bytes after the phase in a data request that asks for the channel blocks or the bands;
// the other requests carry two Unchanged bytes there.
namespace PhaseRequest {
constexpr char ChannelBlocks[] = "\xF1\xFF";
constexpr char Bands[] = "\xF1\xA0";
constexpr int Bytes = 2;
}

// The value of Command::SceneFileTransfer.
namespace SceneFileMarker {
enum : int { BeginAll = 1, EndAll = 2, BeginSingle = 3, EndSingle = 4 };
}

// The output preset the device also knows, for CH1 to CH9: SWL, SWR, FL, FR, RL-L, RR-L, RL-H,
// RR-H, C. The outputs after them have none.
constexpr int DefaultPositions[] = {22, 23, 6, 12, 14, 17, 13, 16, 21};
constexpr int DefaultPositionCount = int(sizeof DefaultPositions / sizeof DefaultPositions[0]);

// Byte 15 of a channel frame or block: the mute in bits 7-6, the speaker position in bits 5-0.
// All position bits set leave the position as it is, both mute bits set the mute.
constexpr int MuteShift = 6;
constexpr int KeepPosition = 0x3F;
constexpr int KeepMute = 0xC0;

// The group byte of a mixer frame or block.
namespace RoutingGroup {
enum : int { FirstInputs = 0x00, OtherInputs = 0x01, Sources = 0xF1 };
}

// Scene memory: blocks of 50 bytes, 84 a scene slot, each addressed by its slot, its group of
// four and its index in the group.
constexpr int SceneBlockBytes = 50;
constexpr int BlocksPerSlot = 84;
constexpr int BlocksPerGroup = 4;

// The body of every heartbeat after its command.
constexpr int HeartbeatPoll = 0x02;

// The store of scene n goes to the device as this plus n.
constexpr int StoredSceneOffset = 17;
// A settings reply reports a recalled scene n as n, a stored one as this plus n.
constexpr int StoredSceneEvent = 40;

// Byte 2 of a band reply: which bands follow.
namespace BandSelector {
enum : int { FirstPair = 0x50, LastPair = 0x5E, LastBand = 0x5F, AllBands = 0xA0 };
}

// Bytes 2 and 3 of the reply that ends each load phase.
namespace PhaseEndStatus {
enum : int { ChannelBlocks = 0xF100, MixBlocks = 0xFFFF, Bands = 0xF100 };
}

// Byte 1 of a progress reply: the device's long operation.
namespace ProgressKind {
enum : int { Store = 0, Delete = 1 };
}

// The firmware transfer: every frame and reply carries Command::Firmware, its step next.
namespace FirmwareStep {
enum : int { Status = 0x01, Count = 0x02, Slice = 0x03 };
}
// The two bytes after FirmwareStep::Status.
namespace FirmwareStatus {
enum : int { Start = 0x0001, Ready = 0x0002, End = 0x01BB, Final = 0x02AA };
}

// The first payload byte of a reply.
namespace Reply {
enum : int {
    ChannelBlock = 0x01,
    ChannelReport = 0x02, // the device's own report: it moves the master fader
    MixBlock = 0x10,
    MixBlockAlso = 0x11,
    Sync = 0x16,
    Bands = 0x20,
    Firmware = 0x23,
    Heartbeat = 0x41,
    Settings = 0x42,
    EqState = 0x44,
    SceneName = 0x45,
    ResetDone = 0x46,
    Progress = 0x48,
    SceneBlock = 0x50,
    SceneBlockWritten = 0x53,
    ModelCheck = 0x70,
    PhaseEnd = 0xF0,
};
}

// The bytes each reply layout needs, its reply id included.
namespace ReplyLength {
enum : int {
    ChannelBlock = 16,
    MixBlock = 2,     // id, group
    MixGroupHead = 3, // id, group, channel
    FirstMixGroup = MixGroupHead + 10,
    OtherMixGroup = 6, // bytes a channel
    Sources = 4,
    BandsHead = 3, // id, channel, selector
    Band = 5,      // bytes a band
    Sync = 4,
    EqState = 4,
    Settings = 12,
    SceneName = 3,
    Heartbeat = 4,
    ModelCheck = 5,
    PhaseEnd = 4,
    ResetDone = 2,
    Progress = 3,
    FirmwareStatus = 4,
    FirmwareRequest = 5,
    SceneBlock = 4 + SceneBlockBytes,
    SceneBlockWritten = 6,
};
}

// The link a link thread opens; an open link's status code is its kind.
namespace LinkKind {
enum : int { Serial = 1, Network = 2, Usb = 3, UpdateSerial = 4, UpdateUsb = 5 };
}

// What CommunicationCheckout reports.
namespace LinkStatus {
enum : int {
    SerialOpened = LinkKind::Serial,
    UsbOpened = LinkKind::Usb,
    UpdateSerialOpened = LinkKind::UpdateSerial,
    UpdateUsbOpened = LinkKind::UpdateUsb,
    LinkError = -2,
    NoAnswer = -3,
    UsbFailed = -4,
    NetworkFailed = -5,
    SerialFailed = -6,
    UpdateUsbFailed = -7,
    UpdateNetworkFailed = -8,
    UpdateSerialFailed = -9,
    DataError = -10,
};
}

// What the program knows of each device model, by modelIndex.
struct DeviceModel
{
    int maxFrequency;
    int channels;
    bool bridgeShown;
    // Saved scene files carry it in their names.
    const char *token;

    static bool isKnown(int index);
    // The limits of a model: an index no model has gets the last one's.
    static const DeviceModel &limitsOf(int index);
};

// The name the window shows for every model, and the marker of its firmware images. Inline, as the
// table below: one object in every library, which the table may point to.
inline constexpr char ModelName[] = "KV-40M";

inline constexpr DeviceModel DeviceModels[] = {
    {40000, 10, false, "VK300"},
    {40000, 12, true, "VK320"},
    {20000, 16, true, ModelName},
};
constexpr int DeviceModelCount = int(sizeof DeviceModels / sizeof DeviceModels[0]);

inline bool DeviceModel::isKnown(int index)
{
    return index >= 0 && index < DeviceModelCount;
}

inline const DeviceModel &DeviceModel::limitsOf(int index)
{
    return DeviceModels[isKnown(index) ? index : DeviceModelCount - 1];
}

#endif // PROTOCOL_H
