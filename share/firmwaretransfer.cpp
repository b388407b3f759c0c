#include "firmwaretransfer.h"

#include "protocol.h"

namespace {

constexpr int CountPosition = -1;
constexpr int SlicesPerChunk = 3;
constexpr int SliceBits = 8;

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
    // The device moved on from the frame before, or asks for this one again.
    int answered = takeOwed(positionBefore(index, slice));
    if (answered == 0)
        answered = takeOwed(asked);
    // A slice sent after the frame this request answers has answered it already; one asked for
    // ahead of its turn, owed by no frame, still goes once.
    const int lastSent = m_lastSent.value(asked, 0);
    if (answered != 0 ? lastSent > answered : lastSent != 0)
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

void FirmwareTransfer::frameResent(const QByteArray &frame)
{
    if (m_stage != Stage::Slices || frame.size() < Protocol::HeadBytes + 3)
        return;
    const QByteArray body = frame.mid(Protocol::HeadBytes + 1, quint8(frame.at(Protocol::HeadBytes)));
    if (body.size() < 2 || quint8(body.at(0)) != Command::Firmware)
        return;
    if (quint8(body.at(1)) == FirmwareStep::Count)
        sent(CountPosition);
    else if (quint8(body.at(1)) == FirmwareStep::Slice && body.size() >= 5)
        sent(position(quint8(body.at(2)) * 256 + quint8(body.at(3)), quint8(body.at(4))));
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
    ++m_serial;
    m_owed[position].append(m_serial);
    m_lastSent[position] = m_serial;
}

int FirmwareTransfer::takeOwed(int position)
{
    auto owed = m_owed.find(position);
    if (owed == m_owed.end() || owed->isEmpty())
        return 0;
    return owed->takeFirst();
}
