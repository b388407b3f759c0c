/*
 * Builds command frames byte by byte: channelSetting passes its body through frame, and report
 * pads a finished frame.
 */
#include "commandframes.h"

namespace CommandFrames {

QByteArray frame(const QByteArray &body)
{
    QByteArray bytes = QByteArray::fromHex("aaa8");
    bytes.append(char(body.size()));
    bytes.append(body);
    // The sum covers length and body, not AA A8, modulo 256: for body 40 02 it is 02+40+02 = 44.
    quint8 sum = quint8(body.size());
    for (char byte : body)
        sum += quint8(byte);
    bytes.append(char(sum));
    return bytes;
}

QByteArray channelSetting(int channel, const QList<QPair<int, int>> &positions)
{
    QByteArray body(16, char(0xFF));
    body[0] = 0x01;
    body[1] = char(channel);
    for (const auto &position : positions)
        body[position.first] = char(position.second);
    return frame(body);
}

QByteArray report(const QByteArray &frame)
{
    return QByteArray(1, '\0') + frame.leftJustified(64, '\0');
}

} // namespace CommandFrames
