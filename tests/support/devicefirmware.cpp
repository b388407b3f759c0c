/*
 * Plays the receiving end of a firmware upload, steering it by requesting slices. A handler for
 * command 0x23 takes frames through onFrame to answerTo; slice frames go on to onSlice, which
 * stores the data, finds the next gap with wanted and builds the reply in requestWanted. The
 * setters arm deviations from that course, and several disarm themselves once played. Setters,
 * getters and handler share state under m_lock, so the helpers below onFrame do not lock again.
 */
#include "devicefirmware.h"

#include "devicesimulator.h"
#include "hidapidouble.h"

#include "share/firmwareimage.h"

#include <utility>

namespace {

constexpr quint8 Command = 0x23;
constexpr int SlicesPerChunk = 3;

// Gives -1 past the end, which equals no byte value, so a short frame fails the comparisons in
// answerTo instead of reading out of range.
int byteAt(const QByteArray &bytes, int at)
{
    return at < bytes.size() ? quint8(bytes.at(at)) : -1;
}

QByteArray requestAt(int position)
{
    return DeviceFirmware::request(position / SlicesPerChunk, position % SlicesPerChunk);
}

} // namespace

const QByteArray DeviceFirmware::Ready = QByteArray::fromHex("23010002");
const QByteArray DeviceFirmware::Written = QByteArray::fromHex("230101bb");

DeviceFirmware::DeviceFirmware(DeviceSimulator &device)
    : m_device(device)
{
    m_device.setHandler(Command, [this](const QByteArray &frame) { return onFrame(frame); });
}

DeviceFirmware::~DeviceFirmware()
{
    // The handler captures this, so it has to go before the object does.
    m_device.setHandler(Command, nullptr);
}

// Positions below k are still answered. With k = 4, slice 1 of chunk 1 (1 * 3 + 1) is logged but
// not stored, and onFrame then drops every frame until m_silent is cleared.
void DeviceFirmware::setSilentAfter(int k)
{
    QMutexLocker locker(&m_lock);
    m_silentAfter = k;
    m_silent = false;
}

void DeviceFirmware::setFirstRequest(int index, int slice)
{
    QMutexLocker locker(&m_lock);
    m_firstRequests << qMakePair(index, slice);
}

void DeviceFirmware::setRepeated(int position, int ms)
{
    QMutexLocker locker(&m_lock);
    m_repeated = position;
    m_repeatMs = ms;
}

void DeviceFirmware::setAskedEarly(int position, int ms)
{
    QMutexLocker locker(&m_lock);
    m_askedEarly = position;
    m_earlyMs = ms;
}

void DeviceFirmware::setHeldBack(int position, int ms)
{
    QMutexLocker locker(&m_lock);
    m_heldBack = position;
    m_heldMs = ms;
    m_holding = false;
}

// A negative times refuses the slice on every arrival, since onSlice only counts positive values
// down.
void DeviceFirmware::setRefused(int position, int times)
{
    QMutexLocker locker(&m_lock);
    m_refused = position;
    m_refusals = times;
}

void DeviceFirmware::setAskedBack(int position)
{
    QMutexLocker locker(&m_lock);
    m_askedBack = position;
}

void DeviceFirmware::setEachRequestTwice(int ms)
{
    QMutexLocker locker(&m_lock);
    m_twice = true;
    m_twiceMs = ms;
}

void DeviceFirmware::setLate(int ms)
{
    QMutexLocker locker(&m_lock);
    m_lateMs = ms;
}

void DeviceFirmware::setEndLost(int ms)
{
    QMutexLocker locker(&m_lock);
    m_endLostMs = ms;
}

void DeviceFirmware::setSkipped(int position, int ms)
{
    QMutexLocker locker(&m_lock);
    m_skipped = position;
    m_skippedMs = ms;
}

void DeviceFirmware::setOnFinal(std::function<void()> onFinal)
{
    QMutexLocker locker(&m_lock);
    m_onFinal = std::move(onFinal);
}

int DeviceFirmware::chunkCount() const
{
    QMutexLocker locker(&m_lock);
    return m_chunkCount;
}

QByteArray DeviceFirmware::image() const
{
    QMutexLocker locker(&m_lock);
    return assembled();
}

// The caller holds m_lock. Joins slices from position 0 and stops at the first gap: with 0, 1 and
// 3 stored, only 0 and 1 are returned.
QByteArray DeviceFirmware::assembled() const
{
    QByteArray image;
    int position = 0;
    for (auto slice = m_taken.cbegin(); slice != m_taken.cend() && slice.key() == position; ++slice, ++position)
        image += slice.value();
    return image;
}

QList<QPair<QPair<int, int>, QByteArray>> DeviceFirmware::slices() const
{
    QMutexLocker locker(&m_lock);
    return m_slices;
}

int DeviceFirmware::countFrames() const
{
    QMutexLocker locker(&m_lock);
    return m_countFrames;
}

int DeviceFirmware::endFrames() const
{
    QMutexLocker locker(&m_lock);
    return m_endFrames;
}

int DeviceFirmware::finalFrames() const
{
    QMutexLocker locker(&m_lock);
    return m_finalFrames;
}

bool DeviceFirmware::restarting() const
{
    QMutexLocker locker(&m_lock);
    return m_restarting;
}

void DeviceFirmware::finishRestart()
{
    {
        QMutexLocker locker(&m_lock);
        m_restarting = false;
        m_silent = false;
    }
    HidApiDouble::setOpenSucceeds(true);
}

// The index goes high byte first: chunk 300, slice 2 becomes 23 03 01 2C 02.
QByteArray DeviceFirmware::request(int index, int slice)
{
    QByteArray payload = QByteArray::fromHex("2303");
    payload.append(char(index / 256));
    payload.append(char(index));
    payload.append(char(slice));
    return payload;
}

QByteArray DeviceFirmware::modelImage(int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image.append(char(i * 7 + 1));
    // A version the upgrade dialog reads whole: twelve bytes from the model name, then a zero.
    image.replace(20, 13, QByteArray("KV-40M V1.40", 13));
    return image;
}

QByteArray DeviceFirmware::filled(const QByteArray &image)
{
    // The outer remainder leaves a whole multiple of 256 unchanged; 300 bytes gain 212 and become
    // 512.
    return image + QByteArray((256 - image.size() % 256) % 256, char(0xFF));
}

// Runs on the link thread, inside hid_write.
QList<QByteArray> DeviceFirmware::onFrame(const QByteArray &frame)
{
    const QByteArray body = frame.mid(3, byteAt(frame, 2));
    QMutexLocker locker(&m_lock);
    if (m_silent)
        return {};
    const QList<QByteArray> answers = answerTo(body);
    if (m_lateMs == 0)
        return answers;
    // Each is due later than the one before, so late answers keep their order.
    m_device.answer(answers, m_lateMs);
    return {};
}

QList<QByteArray> DeviceFirmware::answerTo(const QByteArray &body)
{
    const int form = byteAt(body, 1);
    if (form == 1 && byteAt(body, 2) == 0x00 && byteAt(body, 3) == 0x01) {
        // A start frame forgets the previous upload but keeps the armed deviations. With a count
        // of -1 no slice lies inside the image until a count frame comes.
        m_chunkCount = -1;
        m_taken.clear();
        m_slices.clear();
        m_countFrames = 0;
        m_endFrames = 0;
        m_finalFrames = 0;
        return {Ready};
    }
    if (form == 1 && byteAt(body, 2) == 0x01 && byteAt(body, 3) == 0xBB) {
        ++m_endFrames;
        if (m_endLostMs >= 0) {
            // The exchange disarms the deviation, so the next end frame gets Written. The request
            // names one past the last chunk, as after the final slice.
            m_device.answer({request(m_chunkCount, 0)}, std::exchange(m_endLostMs, -1));
            return {};
        }
        return {Written};
    }
    if (form == 1 && byteAt(body, 2) == 0x02 && byteAt(body, 3) == 0xAA) {
        ++m_finalFrames;
        // It restarts into the image it took, whose version it finds where the upgrade dialog does.
        QByteArray version;
        if (FirmwareImage::targetVersion(assembled(), version))
            m_device.setFirmwareVersion(version);
        m_restarting = true;
        HidApiDouble::setOpenSucceeds(false);
        if (m_onFinal)
            m_onFinal();
        return {};
    }
    if (form == 2 && body.size() >= 4) {
        m_chunkCount = byteAt(body, 2) * 256 + byteAt(body, 3);
        ++m_countFrames;
        // Requests are taken from a copy, so a repeated count frame plays them again.
        m_requestsFirst = m_firstRequests;
        return requestWanted(wanted(0));
    }
    if (form == 3 && body.size() >= 5)
        return onSlice(byteAt(body, 2) * 256 + byteAt(body, 3), byteAt(body, 4), body.mid(5));
    return {};
}

QList<QByteArray> DeviceFirmware::onSlice(int index, int slice, const QByteArray &data)
{
    m_slices << qMakePair(qMakePair(index, slice), data);
    const int position = index * SlicesPerChunk + slice;
    if (m_silentAfter >= 0 && position >= m_silentAfter) {
        m_silent = true;
        return {};
    }
    const bool inImage = slice < SlicesPerChunk && index < m_chunkCount;
    bool taken = inImage && !m_taken.contains(position);
    if (taken && position == m_refused && m_refusals != 0) {
        if (m_refusals > 0)
            --m_refusals;
        taken = false;
    }
    if (taken)
        m_taken.insert(position, data);
    // Searching from the slice itself asks for it again if it was refused and moves past it once
    // it is stored.
    int next = wanted(inImage ? position : 0);
    if (taken && position == m_askedBack) {
        m_askedBack = -1;
        // With 5 asked back, storing 5 drops 4 and requests it; once 4 returns, the search passes
        // the stored 5 and goes on to 6.
        m_taken.remove(position - 1);
        next = position - 1;
    }
    // wanted passes over m_skipped, so the end is reached with that gap open. Clearing m_skipped
    // makes it count as missing again; a negative delay sends no late request.
    if (m_skipped >= 0 && next == m_chunkCount * SlicesPerChunk) {
        if (m_skippedMs >= 0)
            m_device.answer({requestAt(m_skipped)}, m_skippedMs);
        m_skipped = -1;
    }
    if (m_heldBack == next) {
        // The answer to the slice before is held; the link's re-send of that slice is answered.
        if (taken) {
            m_holding = true;
            return {};
        }
        // The re-sent slice is already stored, so taken is false here. The held request goes out
        // after m_heldMs, besides the one returned below.
        if (m_holding) {
            m_holding = false;
            m_heldBack = -1;
            m_device.answer({requestAt(next)}, m_heldMs);
        }
    }
    return requestWanted(next);
}

// Looks from the given position to the end, then wraps to the start. With 2 chunks and only
// position 1 missing, wanted(4) gives 1; with none missing it gives 6, which requestAt turns into
// chunk 2, slice 0.
int DeviceFirmware::wanted(int from) const
{
    const int slices = m_chunkCount * SlicesPerChunk;
    for (int position = from; position < slices; ++position) {
        if (!m_taken.contains(position) && position != m_skipped)
            return position;
    }
    for (int position = 0; position < from; ++position) {
        if (!m_taken.contains(position) && position != m_skipped)
            return position;
    }
    return slices;
}

QList<QByteArray> DeviceFirmware::requestWanted(int next)
{
    QList<QByteArray> requests = requestsOnce(next);
    if (!m_twice)
        return requests;
    if (m_twiceMs > 0) {
        m_device.answer(requests, m_twiceMs);
        return requests;
    }
    // Going backwards keeps the inserts from shifting entries not yet visited: A, B becomes A, A,
    // B, B.
    for (int at = requests.size() - 1; at >= 0; --at)
        requests.insert(at, requests.at(at));
    return requests;
}

QList<QByteArray> DeviceFirmware::requestsOnce(int next)
{
    if (!m_requestsFirst.isEmpty()) {
        const QPair<int, int> first = m_requestsFirst.takeFirst();
        return {request(first.first, first.second)};
    }
    const QByteArray wantedRequest = requestAt(next);
    if (next == m_repeated) {
        m_repeated = -1;
        m_device.answer({wantedRequest}, m_repeatMs);
    }
    // With 5 asked early, wanting 4 sends 5 first, then 4 right behind it or m_earlyMs later.
    if (next + 1 == m_askedEarly) {
        m_askedEarly = -1;
        if (m_earlyMs == 0)
            return {requestAt(next + 1), wantedRequest};
        m_device.answer({wantedRequest}, m_earlyMs);
        return {requestAt(next + 1)};
    }
    return {wantedRequest};
}
