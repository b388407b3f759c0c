#include "devicesimulator.h"

#include "hidapidouble.h"

namespace {

constexpr int ReportSize = 64;

// The 64-byte reports that carry bytes: the last one is filled with zeros.
QList<QByteArray> reportsOf(const QByteArray &bytes)
{
    QList<QByteArray> reports;
    for (int start = 0; start < bytes.size(); start += ReportSize)
        reports << bytes.mid(start, ReportSize).leftJustified(ReportSize, '\0');
    return reports;
}

quint8 bodySum(const QByteArray &frame, int length)
{
    quint8 sum = quint8(length);
    for (int i = 0; i < length; ++i)
        sum += quint8(frame.at(3 + i));
    return sum;
}

} // namespace

DeviceSimulator::DeviceSimulator()
{
    m_handlers.insert(0x40, [this](const QByteArray &) { return heartbeatReply(); });
    HidApiDouble::setWriteHandler([this](const QByteArray &report) { onReport(report); });
}

DeviceSimulator::~DeviceSimulator()
{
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

QByteArray DeviceSimulator::replyFrame(const QByteArray &payload)
{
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

// Runs inside hid_write, on the link thread.
void DeviceSimulator::onReport(const QByteArray &report)
{
    // hidraw takes the report id 0 off the front; the device sees the 64 bytes after it.
    const QByteArray bytes = report.mid(1);
    const int length = bytes.size() > 2 ? quint8(bytes.at(2)) : -1;
    if (!bytes.startsWith(QByteArray::fromHex("aaa8")) || length < 1 || length + 4 > bytes.size()
        || bodySum(bytes, length) != quint8(bytes.at(3 + length))) {
        QMutexLocker locker(&m_lock);
        ++m_rejected;
        return;
    }
    const QByteArray frame = bytes.left(length + 4);
    Handler handler;
    {
        QMutexLocker locker(&m_lock);
        m_received << frame;
        handler = m_handlers.value(quint8(frame.at(3)));
    }
    if (handler)
        answer(handler(frame));
}

void DeviceSimulator::answer(const QList<QByteArray> &payloads)
{
    Mode mode;
    {
        QMutexLocker locker(&m_lock);
        mode = m_mode;
    }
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
    QList<QByteArray> reads;
    if (mode == Mode::GarbageBetween) {
        QByteArray stream;
        for (const QByteArray &frame : frames)
            stream += garbage() + frame;
        reads = reportsOf(stream);
    } else {
        for (const QByteArray &frame : frames) {
            // A report per frame, as the device answers; split mode cuts the frame over two reads.
            if (mode == Mode::SplitFrames) {
                reads << frame.left(frame.size() / 2);
                reads << reportsOf(frame.mid(frame.size() / 2));
            } else {
                reads << reportsOf(frame);
            }
        }
    }
    for (const QByteArray &read : reads)
        HidApiDouble::queueInput(read);
}

QList<QByteArray> DeviceSimulator::heartbeatReply()
{
    QMutexLocker locker(&m_lock);
    ++m_heartbeats;
    return {QByteArray::fromHex("41000000") + m_firmwareVersion + QByteArray(1, '\0')};
}
