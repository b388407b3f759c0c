#ifndef COMMANDFRAMES_H
#define COMMANDFRAMES_H

#include <QByteArray>
#include <QList>
#include <QPair>

// Command frames and reports as the link layer's tests write them by hand.
namespace CommandFrames {

// AA A8, the length, the body, the sum.
QByteArray frame(const QByteArray &body);
inline QByteArray fromHex(const char *bodyHex)
{
    return frame(QByteArray::fromHex(bodyHex));
}
// Command 0x01 for one channel: the given positions set, all others unchanged (FF).
QByteArray channelSetting(int channel, const QList<QPair<int, int>> &positions);
// What the USB link hands to hid_write for a frame: report id 0, the 64 report bytes.
QByteArray report(const QByteArray &frame);

const QByteArray Heartbeat = QByteArray::fromHex("aaa8024002 44");
const QByteArray HeartbeatKey = QByteArray::fromHex("55a841");

// The device data load: the model check, then the channel, mixer and equaliser phases.
namespace Load {
const QByteArray ModelCheck = QByteArray::fromHex("aaa804f000fffff2");
const QByteArray ChannelPhase = QByteArray::fromHex("aaa804f001f1ffe5");
const QByteArray MixPhase = QByteArray::fromHex("aaa804f002fffff4");
const QByteArray EqPhase = QByteArray::fromHex("aaa804f003f1a088");
} // namespace Load

} // namespace CommandFrames

#endif // COMMANDFRAMES_H
