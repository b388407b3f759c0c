/*
 * Plays the device behind the hidapi double. onReport() checks each written report, records its
 * command frame and runs the handler for the command byte; answer() turns the returned payloads
 * into reply frames, applies the mode and queues them as input reads. serve() installs the
 * handlers that work on m_state and m_scenes. m_lock guards the simulator's own members and is not
 * recursive, so it must be free whenever a handler, answer() or setHandler() is called. Where both
 * locks are needed, m_lock is taken before the one inside m_scenes.
 */
#include "devicesimulator.h"

#include "hidapidouble.h"

#include "communication/usbdevicewatcher.h"

namespace {

constexpr int ReportSize = 64;

// Shared by plugIn() and unplug(), so the removal names the node that was added.
const QString DeviceNode = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/0003:28E9:128A.0001/hidraw/hidraw0");

// The 64-byte reports that carry bytes: the last one is filled with zeros.
QList<QByteArray> reportsOf(const QByteArray &bytes)
{
    // 70 bytes give two reports, the second with 6 bytes and 58 zeros. Empty input gives no
    // report, which reportsFor() relies on when it flushes.
    QList<QByteArray> reports;
    for (int start = 0; start < bytes.size(); start += ReportSize)
        reports << bytes.mid(start, ReportSize).leftJustified(ReportSize, '\0');
    return reports;
}

quint8 bodySum(const QByteArray &frame, int length)
{
    // Adds the length byte and the body modulo 256, leaving out the two header bytes: a body of 40
    // alone has length 1 and sum 41. The caller makes sure that the frame holds 3 + length bytes.
    quint8 sum = quint8(length);
    for (int i = 0; i < length; ++i)
        sum += quint8(frame.at(3 + i));
    return sum;
}

} // namespace

DeviceSimulator::DeviceSimulator()
{
    m_sinceLastFrame.start();
    m_handlers.insert(0x40, [this](const QByteArray &) { return heartbeatReply(); });
    HidApiDouble::setWriteHandler([this](const QByteArray &report) { onReport(report); });
}

DeviceSimulator::~DeviceSimulator()
{
    // The double's handler captures this object, so it must be gone before the members are.
    HidApiDouble::setWriteHandler(nullptr);
}

void DeviceSimulator::setMode(Mode mode)
{
    QMutexLocker locker(&m_lock);
    m_mode = mode;
}

void DeviceSimulator::setHandler(quint8 command, Handler handler)
{
    QMutexLocker locker(&m_lock);
    m_handlers.insert(command, std::move(handler));
}

void DeviceSimulator::setFirmwareVersion(const QByteArray &version)
{
    QMutexLocker locker(&m_lock);
    m_firmwareVersion = version;
}

void DeviceSimulator::loseAnswers(quint8 command, int count)
{
    QMutexLocker locker(&m_lock);
    m_lostAnswers[command] = count;
}

void DeviceSimulator::serve(const DeviceState &state)
{
    {
        // The inner scope frees the lock before setHandler() takes it again.
        QMutexLocker locker(&m_lock);
        m_state = state;
    }
    setHandler(0xF0, [this](const QByteArray &frame) { return loadReply(frame); });
    for (quint8 command : {0x01, 0x02, 0x10, 0x11, 0x16, 0x20, 0x45}) {
        setHandler(command, [this](const QByteArray &frame) {
            QMutexLocker locker(&m_lock);
            m_state.apply(frame);
            return QList<QByteArray>();
        });
    }
    setHandler(0x44, [this](const QByteArray &frame) { return eqStateReply(frame); });
    serveScenes();
}

// An equaliser state taken is confirmed with reply 44 ch state FF; a mode is not answered.
QList<QByteArray> DeviceSimulator::eqStateReply(const QByteArray &frame)
{
    QMutexLocker locker(&m_lock);
    if (!m_state.apply(frame))
        return {};
    // The body starts after the two header bytes and the length, and ends before the sum.
    const QByteArray body = frame.mid(3, quint8(frame.at(2)));
    if (quint8(body.at(2)) == 0xFF)
        return {};
    return {body.left(3) + char(0xFF)};
}

void DeviceSimulator::serveScenes()
{
    // state() returns a copy and has released m_lock by the time the scenes take their own.
    m_scenes.reset(state());
    setHandler(0x42, [this](const QByteArray &frame) {
        QMutexLocker locker(&m_lock);
        m_state.apply(frame);
        return DeviceScenes::deleteProgress(frame);
    });
    setHandler(0x5A, [this](const QByteArray &frame) {
        QMutexLocker locker(&m_lock);
        return m_scenes.recallOrStore(frame, m_state);
    });
    for (quint8 command : {0x50, 0x51}) {
        setHandler(command, [this](const QByteArray &frame) {
            DeviceScenes::Answer blockAnswer;
            {
                // The lock covers the scene work alone, because answer() below takes it itself.
                QMutexLocker locker(&m_lock);
                blockAnswer = m_scenes.block(frame, m_state);
            }
            if (blockAnswer.failingRead)
                HidApiDouble::queueReadError();
            // An empty late list is dropped by answer(). Otherwise the held reply is queued with
            // its delay, while the prompt replies go out through onReport() after this handler
            // returns.
            answer(blockAnswer.late, blockAnswer.lateMs);
            return blockAnswer.replies;
        });
    }
    setHandler(0x90, [this](const QByteArray &frame) {
        QMutexLocker locker(&m_lock);
        m_scenes.marker(frame, m_state);
        return QList<QByteArray>();
    });
}

DeviceState DeviceSimulator::state() const
{
    QMutexLocker locker(&m_lock);
    return m_state;
}

void DeviceSimulator::setPacked(bool packed)
{
    QMutexLocker locker(&m_lock);
    m_packed = packed;
}

void DeviceSimulator::shortenPhase(int phase, int count, int answers)
{
    QMutexLocker locker(&m_lock);
    // phase indexes an array of four, so it must stay within 0 to 3; a new call replaces what was
    // left of the previous one.
    m_shortenings[phase] = {count, answers};
}

void DeviceSimulator::failPhase(int phase)
{
    QMutexLocker locker(&m_lock);
    m_failingPhase = phase;
}

int DeviceSimulator::loadRequests(int phase) const
{
    QMutexLocker locker(&m_lock);
    return m_loadRequests[phase];
}

QList<QByteArray> DeviceSimulator::receivedFrames() const
{
    QMutexLocker locker(&m_lock);
    return m_received;
}

int DeviceSimulator::rejectedReports() const
{
    QMutexLocker locker(&m_lock);
    return m_rejected;
}

int DeviceSimulator::heartbeats() const
{
    QMutexLocker locker(&m_lock);
    return m_heartbeats;
}

qint64 DeviceSimulator::msSinceLastFrame() const
{
    QMutexLocker locker(&m_lock);
    return m_sinceLastFrame.elapsed();
}

QByteArray DeviceSimulator::replyFrame(const QByteArray &payload)
{
    // Payload 41 00 becomes 55 A8 02 41 00 43. The length is a single byte, so a payload may have
    // at most 255 bytes.
    QByteArray frame = QByteArray::fromHex("55a8");
    frame.append(char(payload.size()));
    frame.append(payload);
    frame.append(char(bodySum(frame, payload.size())));
    return frame;
}

QByteArray DeviceSimulator::garbage()
{
    // Holds both header bytes, never side by side.
    return QByteArray::fromHex("5513a800");
}

void DeviceSimulator::plugIn(communication::UsbDeviceWatcher &watcher)
{
    watcher.nodeAdded(DeviceNode, QStringLiteral("0003:000028E9:0000128A"), QStringLiteral("1"));
}

void DeviceSimulator::unplug(communication::UsbDeviceWatcher &watcher)
{
    watcher.nodeRemoved(DeviceNode);
}

// Runs inside hid_write, on the link thread.
void DeviceSimulator::onReport(const QByteArray &report)
{
    // hidraw takes the report id 0 off the front; the device sees the 64 bytes after it.
    const QByteArray bytes = report.mid(1);
    const int length = bytes.size() > 2 ? quint8(bytes.at(2)) : -1;
    // A frame is its length plus 4 bytes: header, length byte and sum. The bounds are tested
    // before bodySum(), which would otherwise read past the report.
    if (!bytes.startsWith(QByteArray::fromHex("aaa8")) || length < 1 || length + 4 > bytes.size()
        || bodySum(bytes, length) != quint8(bytes.at(3 + length))) {
        QMutexLocker locker(&m_lock);
        ++m_rejected;
        return;
    }
    // Without the report's padding, so recorded frames compare equal to plain command frames.
    const QByteArray frame = bytes.left(length + 4);
    Handler handler;
    {
        QMutexLocker locker(&m_lock);
        m_received << frame;
        m_sinceLastFrame.restart();
        // The handler is copied out and called without the lock, since handlers take it
        // themselves. A command with no entry yields an empty handler; its frame is still
        // recorded.
        handler = m_handlers.value(quint8(frame.at(3)));
    }
    if (!handler)
        return;
    const QList<QByteArray> replies = handler(frame);
    {
        QMutexLocker locker(&m_lock);
        int &lost = m_lostAnswers[quint8(frame.at(3))];
        // Checked after the handler has run, so the command's effect on the state stands. A
        // command that has no reply does not use up a loss.
        if (lost > 0 && !replies.isEmpty()) {
            --lost;
            return;
        }
    }
    answer(replies);
}

void DeviceSimulator::answer(const QList<QByteArray> &payloads, int lateMs)
{
    Mode mode;
    {
        QMutexLocker locker(&m_lock);
        mode = m_mode;
    }
    // Leaving here on an empty list keeps frames.last() valid below and keeps FailingReads from
    // queueing an error for a command that has no answer.
    if (payloads.isEmpty() || mode == Mode::Silent)
        return;
    if (mode == Mode::FailingReads) {
        HidApiDouble::queueReadError();
        return;
    }
    QList<QByteArray> frames;
    for (const QByteArray &payload : payloads) {
        frames << replyFrame(payload);
        if (mode == Mode::BadSum)
            frames.last().back() = char(frames.last().back() + 1);
    }
    {
        QMutexLocker locker(&m_lock);
        // Kept as sent, sum included, for unrepeated() to compare with.
        m_lastReply = frames.last();
    }
    for (const QByteArray &read : reportsFor(frames, mode))
        HidApiDouble::queueInput(read, lateMs);
}

QList<QByteArray> DeviceSimulator::reportsFor(const QList<QByteArray> &frames, Mode mode) const
{
    QList<QByteArray> reads;
    if (mode == Mode::GarbageBetween) {
        QByteArray stream;
        // Frames run on through the stream here, so one may straddle two reports.
        for (const QByteArray &frame : frames)
            stream += garbage() + frame;
        return reportsOf(stream);
    }
    bool packed;
    {
        QMutexLocker locker(&m_lock);
        packed = m_packed;
    }
    QByteArray report;
    for (const QByteArray &frame : frames) {
        // A report per frame, as the device answers; split mode cuts the frame over two reads.
        if (mode == Mode::SplitFrames) {
            // The first half stays unpadded, as filling zeros would land inside the frame; the
            // second half ends it and can be padded.
            reads << frame.left(frame.size() / 2);
            reads << reportsOf(frame.mid(frame.size() / 2));
        } else if (!packed || frame.size() > ReportSize) {
            // The pending report goes first to keep the replies in order; it is empty when not
            // packing. A frame longer than a report is spread over several.
            reads << reportsOf(report) << reportsOf(frame);
            report.clear();
        } else {
            // Packed frames are not cut: of 20-byte frames three share a report and the fourth
            // opens the next.
            if (report.size() + frame.size() > ReportSize) {
                reads << reportsOf(report);
                report.clear();
            }
            report += frame;
        }
    }
    return reads << reportsOf(report);
}

QByteArray DeviceSimulator::unrepeated(QByteArray payload, int unusedByte) const
{
    // Call with m_lock held. Flipping the lowest bit is enough: equal heartbeats go out with 0,
    // then 1, then 0 again, because each fresh payload is compared with the frame last sent.
    // unusedByte must lie inside the payload.
    if (replyFrame(payload) == m_lastReply)
        payload[unusedByte] = char(payload.at(unusedByte) ^ 1);
    return payload;
}

QList<QByteArray> DeviceSimulator::heartbeatReply()
{
    QMutexLocker locker(&m_lock);
    ++m_heartbeats;
    return {unrepeated(QByteArray::fromHex("41000000") + m_firmwareVersion + QByteArray(1, '\0'), 3)};
}

QList<QByteArray> DeviceSimulator::loadReply(const QByteArray &frame)
{
    const int phase = quint8(frame.at(4));
    if (phase > 3)
        return {};
    QMutexLocker locker(&m_lock);
    ++m_loadRequests[phase];
    // The model check is a single reply with no phase end, and neither shortening nor failPhase()
    // reaches it.
    if (phase == 0)
        return {unrepeated(m_state.modelReply(), 2)};
    QList<QByteArray> replies = phaseReplies(phase);
    if (m_failingPhase != phase)
        return replies << DeviceState::phaseEnd(phase);
    // Phase 0 has returned above, so 0 serves as "none" and the failure happens once.
    m_failingPhase = 0;
    // answer() needs the lock. Half the replies go out, 2 of 5 for instance, then the read error
    // follows them; the empty return keeps onReport() from sending more.
    locker.unlock();
    answer(replies.mid(0, replies.size() / 2));
    HidApiDouble::queueReadError();
    return {};
}

// Runs under the lock.
QList<QByteArray> DeviceSimulator::phaseReplies(int phase)
{
    QList<QByteArray> replies = m_state.phaseReplies(phase);
    Shortening &shortening = m_shortenings[phase];
    // A count of 0 means off, a positive one is used up answer by answer, and -1 is never counted
    // down, so it lasts.
    if (shortening.answers == 0)
        return replies;
    if (shortening.answers > 0)
        --shortening.answers;
    // The phase's end always follows a data reply, so it never repeats the one before.
    for (int left = shortening.count, i = replies.size() - 1; left > 0 && i > 0; --i) {
        // Going backwards, a removal does not shift the replies still to be looked at. Those that
        // do not count in the phase are passed over, and the first reply stays even if fewer than
        // count were removed.
        if (DeviceState::countsInPhase(replies.at(i), phase)) {
            replies.removeAt(i);
            --left;
        }
    }
    return replies;
}
