#include "firmwaretransfer.h"

#include "firmwareimage.h"
#include "protocol.h"

#include <algorithm>

namespace {

constexpr int CountPosition = -1;
constexpr int SlicesPerChunk = 3;
constexpr int SliceBits = 8;
constexpr int SliceSize = 50;
constexpr int LastSliceSize = FirmwareImage::ChunkSize - 2 * SliceSize;
// Command, step, chunk index (two bytes), slice number.
constexpr int SliceHeadBytes = 5;

QByteArray bodyOf(const QByteArray &frame)
{
    if (frame.size() < Protocol::HeadBytes + 1)
        return QByteArray();
    return frame.mid(Protocol::HeadBytes + 1, quint8(frame.at(Protocol::HeadBytes)));
}

} // namespace

void FirmwareTransfer::begin(int chunkCount)
{
    abandon();
    m_chunkCount = chunkCount;
    m_stage = Stage::Started;
}

void FirmwareTransfer::abandon()
{
    m_stage = Stage::Idle;
    m_confirmed = 0;
    m_onTheWay.clear();
    m_owed.clear();
    m_lastSent.clear();
}

FirmwareTransfer::Step FirmwareTransfer::ready()
{
    // The device answers the link's re-send of the start too.
    if (m_stage != Stage::Started)
        return {};
    m_stage = Stage::Slices;
    sent(CountPosition);
    return {Step::SendCount};
}

FirmwareTransfer::Step FirmwareTransfer::request(int index, int slice)
{
    if (m_stage == Stage::Ending || m_stage == Stage::Finished)
        return {Step::Echo, index, slice};
    if (m_stage != Stage::Slices)
        return {};
    const int asked = position(index, slice);
    // Asked for before the device moved on: it has that slice.
    if (asked < m_confirmed)
        return {Step::Echo, index, slice};
    bool movedOn = false;
    const Frame answered = takeAnswered(index, slice, movedOn);
    if (movedOn)
        m_confirmed = std::max(m_confirmed, asked);
    // A slice sent after the frame this request answers has answered it already; one asked for
    // ahead of its turn, owed by no frame, still goes once.
    const int lastSent = m_lastSent.value(asked, 0);
    if (answered.serial != 0 ? lastSent > answered.serial : lastSent != 0)
        return {Step::Echo, index, slice};
    if (index >= m_chunkCount) {
        m_stage = Stage::Ending;
        return {Step::SendEnd, index, slice};
    }
    sent(asked);
    return {Step::SendSlice, index, slice};
}

FirmwareTransfer::Step FirmwareTransfer::written()
{
    if (m_stage != Stage::Ending)
        return {};
    m_stage = Stage::Finished;
    return {Step::SendFinal};
}

void FirmwareTransfer::queuedAfter(int mark)
{
    if (!m_onTheWay.isEmpty() && m_onTheWay.last().mark == 0)
        m_onTheWay.last().mark = mark;
}

void FirmwareTransfer::markReached(int mark)
{
    while (!m_onTheWay.isEmpty() && m_onTheWay.first().mark != 0 && m_onTheWay.first().mark <= mark)
        m_owed.append(m_onTheWay.takeFirst());
}

void FirmwareTransfer::frameResent(const QByteArray &frame)
{
    if (m_stage != Stage::Slices)
        return;
    const QByteArray body = bodyOf(frame);
    int index = 0;
    int slice = 0;
    int resent = 0;
    if (body.size() >= 2 && quint8(body.at(0)) == Command::Firmware && quint8(body.at(1)) == FirmwareStep::Count)
        resent = CountPosition;
    else if (readSliceFrame(frame, index, slice))
        resent = position(index, slice);
    else
        return;
    // The re-send is written as it is reported.
    m_owed.append({resent, ++m_serial, 0});
    m_lastSent[resent] = m_serial;
}

QByteArray FirmwareTransfer::sliceFrame(const QList<QByteArray> &chunks, int index, int slice)
{
    QByteArray body;
    body.append(char(Command::Firmware));
    body.append(char(FirmwareStep::Slice));
    body.append(char(index / 256));
    body.append(char(index));
    body.append(char(slice));
    if (index >= 0 && index < chunks.size()) {
        const QByteArray &chunk = chunks.at(index);
        if (slice == 0 || slice == 1)
            body.append(chunk.mid(slice * SliceSize, SliceSize));
        else if (slice == 2)
            body.append(chunk.mid(2 * SliceSize, LastSliceSize));
    }
    return commandFrame(body);
}

bool FirmwareTransfer::readSliceFrame(const QByteArray &frame, int &index, int &slice)
{
    const QByteArray body = bodyOf(frame);
    if (body.size() < SliceHeadBytes || quint8(body.at(0)) != Command::Firmware
        || quint8(body.at(1)) != FirmwareStep::Slice)
        return false;
    index = quint8(body.at(2)) * 256 + quint8(body.at(3));
    slice = quint8(body.at(4));
    return true;
}

int FirmwareTransfer::position(int index, int slice)
{
    return (index << SliceBits) + slice;
}

int FirmwareTransfer::positionBefore(int index, int slice)
{
    if (slice > 0)
        return position(index, slice - 1);
    return index > 0 ? position(index - 1, SlicesPerChunk - 1) : CountPosition;
}

void FirmwareTransfer::sent(int position)
{
    m_onTheWay.append({position, ++m_serial, 0});
    m_lastSent[position] = m_serial;
}

// The device answers the frames in the order it gets them: the oldest frame before the slice it
// asks for (it moved on), else the oldest of that slice or after it (it asks again, or wants
// this one rather than a slice that came out of turn).
FirmwareTransfer::Frame FirmwareTransfer::takeAnswered(int index, int slice, bool &movedOn)
{
    const int position = FirmwareTransfer::position(index, slice);
    const int before = positionBefore(index, slice);
    auto found =
        std::find_if(m_owed.begin(), m_owed.end(), [before](const Frame &frame) { return frame.position == before; });
    movedOn = found != m_owed.end();
    if (!movedOn)
        found = std::find_if(m_owed.begin(), m_owed.end(),
                             [position](const Frame &frame) { return frame.position >= position; });
    if (found == m_owed.end())
        return {};
    const Frame answered = *found;
    m_owed.erase(found);
    return answered;
}
