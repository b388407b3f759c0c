/*
 * Decides, from the device's requests and the times they arrive, which firmware frame goes next,
 * and packs and unpacks those frames. A transfer runs through begin(), ready(), then request() and
 * quiet() as often as needed, then written(); a device message that comes in another stage yields
 * Ignore or Refuse. m_wentAt is the shared memory: an item missing from it has not gone, and the
 * time stored for an item sets when it may go again. The state counts an item as sent when its
 * Step is returned, so the caller has to carry the Step out.
 */
#include "firmwaretransfer.h"

#include "firmwareimage.h"
#include "protocol.h"

#include <QtGlobal>
#include <algorithm>

namespace {

constexpr int SliceBits = 8;
// An item keeps the slice number in its low eight bits and the chunk index above them.
constexpr int SliceMask = (1 << SliceBits) - 1;
constexpr int SliceSize = 50;
constexpr int LastSliceSize = FirmwareImage::ChunkSize - 2 * SliceSize;
// Command, step, chunk index (two bytes), slice number.
constexpr int SliceHeadBytes = 5;

QByteArray bodyOf(const QByteArray &frame)
{
    if (frame.size() < Protocol::HeadBytes + 1)
        return QByteArray();
    // The byte after the head is the body length, read unsigned so that 128 and above do not turn
    // negative. mid() clips, so a cut-off frame gives a shorter body, which is why the callers
    // check its size before reading.
    return frame.mid(Protocol::HeadBytes + 1, quint8(frame.at(Protocol::HeadBytes)));
}

bool isEndFrame(const QByteArray &frame)
{
    const QByteArray body = bodyOf(frame);
    return body.size() == 4 && quint8(body.at(0)) == Command::Firmware && quint8(body.at(1)) == FirmwareStep::Status
           && quint8(body.at(2)) * 256 + quint8(body.at(3)) == FirmwareStatus::End;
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
    // m_chunkCount is left alone, so chunkCount() still answers for the ended transfer.
    m_stage = Stage::Idle;
    m_wentAt.clear();
    m_imageSlicesSent = 0;
    m_waiting = NoItem;
    m_sentAgain = 0;
    m_smoothedMs = -1;
}

FirmwareTransfer::Step FirmwareTransfer::ready(qint64 nowMs)
{
    // The device answers the link's re-send of the start too.
    if (m_stage != Stage::Started)
        return {};
    m_stage = Stage::Slices;
    m_progressAt = nowMs;
    return {Step::SendCount};
}

FirmwareTransfer::Step FirmwareTransfer::request(int index, int slice, qint64 nowMs)
{
    if (m_stage == Stage::Finished)
        return {Step::Refuse, index, slice};
    if (m_stage != Stage::Slices)
        return {};
    const int item = itemOf(index, slice);
    // This test comes before the refusals below, so a slice that has not gone is still served
    // after the end frame or when the repeats are used up.
    if (!m_wentAt.contains(item)) {
        progress(nowMs);
        if (item != End)
            return send(item, nowMs);
        // The time stored lies ahead, when the frame will really go. With a request at 1000 it is
        // 1200, so a repeat at 1100 with a quiet time of 50 is due at 1250 and waits 150 ms, not
        // 50.
        m_wentAt.insert(End, nowMs + EndWaitMs);
        return {Step::SendEnd, index, slice, EndWaitMs};
    }
    // Past the end the device has said that it holds every slice it asked for.
    if ((item != End && m_wentAt.contains(End)) || m_sentAgain >= MaxSendsAgain)
        return {Step::Refuse, index, slice};
    // Further requests for the same item keep the first time, otherwise a device that repeats
    // itself quickly would push the due time away for good.
    if (item != m_waiting) {
        m_waiting = item;
        m_waitingSince = nowMs;
    }
    const qint64 due = std::max(m_waitingSince, m_wentAt.value(item)) + quietMs();
    return {Step::AwaitQuiet, index, slice, int(std::max<qint64>(due - nowMs, 0))};
}

FirmwareTransfer::Step FirmwareTransfer::quiet(qint64 nowMs)
{
    if (m_stage != Stage::Slices || m_waiting == NoItem)
        return {};
    // The link may have sent it again meanwhile, and a timer may run out early.
    const qint64 due = std::max(m_waitingSince, m_wentAt.value(m_waiting)) + quietMs();
    if (nowMs < due)
        return stepAt(Step::AwaitQuiet, m_waiting, int(due - nowMs));
    ++m_sentAgain;
    if (m_waiting != End)
        return send(m_waiting, nowMs);
    // The end frame is recorded here because send() returns a SendSlice step. The quiet time has
    // already passed, so it goes without EndWaitMs.
    m_waiting = NoItem;
    m_wentAt.insert(End, nowMs);
    return stepAt(Step::SendEnd, End);
}

FirmwareTransfer::Step FirmwareTransfer::written()
{
    if (m_stage != Stage::Slices || !m_wentAt.contains(End))
        return {};
    // Comparing the count keeps the usual case cheap; the search through the whole image is needed
    // just to name the missing slice.
    if (m_imageSlicesSent < m_chunkCount * SlicesPerChunk)
        return stepAt(Step::Unfinished, firstSliceNeverSent());
    m_stage = Stage::Finished;
    return {Step::SendFinal};
}

void FirmwareTransfer::frameResent(const QByteArray &frame, qint64 nowMs)
{
    if (m_stage != Stage::Slices)
        return;
    int index = 0;
    int slice = 0;
    int item = NoItem;
    if (readSliceFrame(frame, index, slice))
        item = itemOf(index, slice);
    else if (isEndFrame(frame))
        item = End;
    // Only an item already recorded gets a new time. Any other frame leaves item at NoItem, which
    // is not a key of the table.
    if (m_wentAt.contains(item))
        m_wentAt.insert(item, nowMs);
}

QByteArray FirmwareTransfer::countFrame(int chunkCount)
{
    QByteArray body;
    body.append(char(Command::Firmware));
    body.append(char(FirmwareStep::Count));
    // 300 chunks go out as the bytes 1 and 44; the cast to char keeps the low eight bits.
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

int FirmwareTransfer::itemOf(int index, int slice) const
{
    // Chunk 2, slice 1 becomes 513. Any index at or past the count becomes End whatever its slice
    // number, so all requests past the last chunk share one entry. A slice number must stay below
    // 256, or it would run into the next chunk's items.
    return index >= m_chunkCount ? End : (index << SliceBits) + slice;
}

FirmwareTransfer::Step FirmwareTransfer::send(int item, qint64 nowMs)
{
    m_waiting = NoItem;
    // The test has to come before the insert below, which would make every item look sent before.
    // Slice numbers of 3 and above are answered but not counted, since the image has no such
    // slices.
    if (!m_wentAt.contains(item) && (item & SliceMask) < SlicesPerChunk)
        ++m_imageSlicesSent;
    m_wentAt.insert(item, nowMs);
    return stepAt(Step::SendSlice, item);
}

void FirmwareTransfer::progress(qint64 nowMs)
{
    // Smoothed as a retransmission timer smooths its round trips: the first sample sets it.
    const qint64 sample = nowMs - m_progressAt;
    // With 80 ms so far and a sample of 160 the result is (560 + 160) / 8 = 90, so one slow answer
    // shifts the quiet time only a little.
    m_smoothedMs = m_smoothedMs < 0 ? sample : (7 * m_smoothedMs + sample) / 8;
    m_progressAt = nowMs;
    m_waiting = NoItem;
    m_sentAgain = 0;
}

int FirmwareTransfer::quietMs() const
{
    // A smoothed 90 ms gives 180; 10 ms is raised to 50, and 2000 ms is cut to 3000.
    return int(qBound<qint64>(MinQuietMs, 2 * std::max<qint64>(m_smoothedMs, 0), MaxQuietMs));
}

int FirmwareTransfer::firstSliceNeverSent() const
{
    for (int index = 0; index < m_chunkCount; ++index) {
        for (int slice = 0; slice < SlicesPerChunk; ++slice) {
            if (!m_wentAt.contains(itemOf(index, slice)))
                return itemOf(index, slice);
        }
    }
    return NoItem;
}

FirmwareTransfer::Step FirmwareTransfer::stepAt(Step::Action action, int item, int delayMs) const
{
    // End is negative and holds no chunk or slice, so it is reported as the first slice past the
    // image instead of being unpacked like the others.
    if (item == End)
        return {action, m_chunkCount, 0, delayMs};
    return {action, item >> SliceBits, item & SliceMask, delayMs};
}
