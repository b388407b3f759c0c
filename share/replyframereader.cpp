#include "replyframereader.h"

#include "debugpos.h"
#include "protocol.h"

#include <QVarLengthArray>
#include <algorithm>

ReplyFrameReader::ReplyFrameReader()
    : m_key(3, '\0')
    , m_frameHead(Protocol::ReplyHead, Protocol::HeadBytes)
{
}

void ReplyFrameReader::clear()
{
    m_lastFrame.clear();
    m_readBuffer.clear();
}

void ReplyFrameReader::feed(const QByteArray &bytes, const Report &frameKey, const Report &payload)
{
    // An empty read keeps a frame that waits for its rest, and does not report its key again.
    if (bytes.isEmpty())
        return;
    m_readBuffer.append(bytes);
    while (m_readBuffer.size() > 2) {
        const int pos = m_readBuffer.indexOf(m_frameHead);
        if (pos < 0)
            break;
        const int available = m_readBuffer.size() - pos;
        // The key goes before length and sum: a broken or repeated answer still acknowledges.
        if (available >= 4) {
            // Detaches, and so allocates, only when a receiver kept the key before.
            char *bytes = m_key.data();
            bytes[0] = m_readBuffer.at(pos);
            bytes[1] = m_readBuffer.at(pos + 1);
            bytes[2] = m_readBuffer.at(pos + 3);
            frameKey(m_key);
        }
        const int length = available >= 3 ? qint8(m_readBuffer.at(pos + 2)) : 0;
        if (available >= 3 && length >= 1 && available >= length + 4) {
            takeFrame(pos, length, payload);
        } else if (m_readBuffer.indexOf(m_frameHead, pos + 2) >= 0) {
            DEBUG_POS << "=========== data error 2 ===========";
            qDebug() << pos << "[1]data error 2:" << m_readBuffer.toHex().constData();
            m_readBuffer.remove(0, pos + 2);
            qDebug() << pos << "[2]data error 2:" << m_readBuffer.toHex().constData();
        } else {
            // The rest of this frame may come with the next read.
            return;
        }
    }
    m_readBuffer.clear();
}

int ReplyFrameReader::frameSum(int start, int length) const
{
    int sum = length;
    for (int i = 0; i < length; ++i)
        sum += quint8(m_readBuffer.at(start + 3 + i));
    return sum;
}

void ReplyFrameReader::takeFrame(int pos, int length, const Report &payload)
{
    const int sum = frameSum(pos, length);
    if (quint8(sum) == quint8(m_readBuffer.at(pos + 3 + length))) {
        if (!m_lastFrame.isEmpty() && removeRepeats(pos)) {
            m_lastFrame.clear();
            return;
        }
        // A device that could not take a firmware slice asks for it again with the same bytes;
        // the firmware exchange tells repeats apart itself.
        const bool remembered = quint8(m_readBuffer.at(pos + 3)) != Reply::Firmware;
        payload(m_readBuffer.mid(pos + 3, length));
        m_lastFrame = remembered ? m_readBuffer.mid(pos, length + 4) : QByteArray();
        m_readBuffer.remove(0, pos + length + 4);
    } else if (m_readBuffer.indexOf(m_frameHead, pos + 2) >= 0) {
        DEBUG_POS << "=========== data error 1 ===========";
        m_readBuffer.remove(0, pos + 2);
        DEBUG_POS << pos << sum << "data error 1:" << m_readBuffer.toHex().constData();
    } else {
        qDebug() << "======================error 1" << m_readBuffer.toHex().constData();
        m_readBuffer.remove(0, pos + length + 4);
        qDebug() << "======================error 2" << m_readBuffer.toHex().constData();
    }
}

// Only whole copies that start where the reader would take a frame: a copy of the
// last frame inside another frame's bytes is that frame's data, not a repeat.
bool ReplyFrameReader::removeRepeats(int pos)
{
    // This runs for every frame taken, at up to 1000 reports a second: most buffers hold no
    // copy at all, and one search says so before the walk from frame to frame.
    if (m_readBuffer.indexOf(m_lastFrame, pos) < 0)
        return false;
    QVarLengthArray<int, 8> copies;
    for (int start = pos; start >= 0; start = nextFrameStart(start)) {
        if (holdsLastFrameAt(start))
            copies.append(start);
    }
    // Back to front, so the places still to remove stay where they are.
    for (int i = copies.size() - 1; i >= 0; --i)
        m_readBuffer.remove(copies.at(i), m_lastFrame.size());
    return !copies.isEmpty();
}

bool ReplyFrameReader::holdsLastFrameAt(int start) const
{
    const int length = m_lastFrame.size();
    return m_readBuffer.size() - start >= length
           && std::equal(m_lastFrame.constData(), m_lastFrame.constData() + length, m_readBuffer.constData() + start);
}

// Where the reader takes its next frame after the one at start: past a good frame,
// otherwise past the header it drops.
int ReplyFrameReader::nextFrameStart(int start) const
{
    const int available = m_readBuffer.size() - start;
    const int length = available >= 3 ? qint8(m_readBuffer.at(start + 2)) : 0;
    if (available >= 3 && length >= 1 && available >= length + 4
        && quint8(frameSum(start, length)) == quint8(m_readBuffer.at(start + 3 + length)))
        return m_readBuffer.indexOf(m_frameHead, start + length + 4);
    return m_readBuffer.indexOf(m_frameHead, start + 2);
}
