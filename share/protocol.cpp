#include "protocol.h"

QByteArray commandFrame(const QByteArray &body)
{
    const char length = char(body.size() & 0xFF);
    quint8 sum = quint8(length);
    for (char byte : body)
        sum += quint8(byte);
    QByteArray frame;
    frame.reserve(HeadBytes + body.size() + 2);
    frame.append(CommandHead, HeadBytes);
    frame.append(length);
    frame.append(body);
    frame.append(char(sum));
    return frame;
}
