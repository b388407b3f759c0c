#include "firmwaretransfer.h"

#include "firmwareimage.h"
#include "protocol.h"

#include <utility>

namespace {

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
    m_sends.clear();
    m_waiting = NoSlice;
}

FirmwareTransfer::Step FirmwareTransfer::ready()
{
    // The device answers the link's re-send of the start too.
    if (m_stage != Stage::Started)
        return {};
    m_stage = Stage::Slices;
    return {Step::SendCount};
}

FirmwareTransfer::Step FirmwareTransfer::request(int index, int slice)
{
    if (m_stage == Stage::Ending || m_stage == Stage::Finished)
        return {Step::Refuse, index, slice};
    if (m_stage != Stage::Slices)
        return {};
    if (index >= m_chunkCount) {
        m_waiting = NoSlice;
        m_stage = Stage::Ending;
        return {Step::SendEnd, index, slice};
    }
    const int asked = position(index, slice);
    const int sends = m_sends.value(asked);
    if (sends >= MaxSends)
        return {Step::Refuse, index, slice};
    if (sends == 0)
        return send(asked);
    // Sent before: a repeat or a stale request is followed at once by another one.
    m_waiting = asked;
    return {Step::AwaitQuiet, index, slice};
}

FirmwareTransfer::Step FirmwareTransfer::quiet()
{
    if (m_stage != Stage::Slices || m_waiting == NoSlice)
        return {};
    const int waiting = std::exchange(m_waiting, NoSlice);
    // The link may have sent it again meanwhile.
    if (m_sends.value(waiting) >= MaxSends)
        return stepAt(Step::Refuse, waiting);
    return send(waiting);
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
    int index = 0;
    int slice = 0;
    if (m_stage == Stage::Slices && readSliceFrame(frame, index, slice))
        ++m_sends[position(index, slice)];
}

QByteArray FirmwareTransfer::countFrame(int chunkCount)
{
    QByteArray body;
    body.append(char(Command::Firmware));
    body.append(char(FirmwareStep::Count));
    body.append(char(chunkCount / 256));
    body.append(char(chunkCount));
    return commandFrame(body);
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

FirmwareTransfer::Step FirmwareTransfer::send(int position)
{
    m_waiting = NoSlice;
    ++m_sends[position];
    return stepAt(Step::SendSlice, position);
}

FirmwareTransfer::Step FirmwareTransfer::stepAt(Step::Action action, int position)
{
    return {action, position >> SliceBits, position & ((1 << SliceBits) - 1)};
}
