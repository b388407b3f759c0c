/*
 * Wraps a command body between head, length and sum: the body 01 02 becomes AA A8 02 01 02 05.
 */
#include "protocol.h"

QByteArray commandFrame(const QByteArray &body)
{
    const char length = char(body.size() & 0xFF);
    quint8 sum = quint8(length);
    for (char byte : body)
        sum += quint8(byte);
    QByteArray frame;
    frame.reserve(Protocol::HeadBytes + body.size() + 2);
    frame.append(Protocol::CommandHead, Protocol::HeadBytes);
    frame.append(length);
    frame.append(body);
    frame.append(char(sum));
    return frame;
}
