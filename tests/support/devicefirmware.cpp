#include "devicefirmware.h"

#include "devicesimulator.h"
#include "hidapidouble.h"

namespace {

constexpr quint8 Command = 0x23;
constexpr int SlicesPerChunk = 3;

int byteAt(const QByteArray &bytes, int at)
{
    return at < bytes.size() ? quint8(bytes.at(at)) : -1;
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
    m_device.setHandler(Command, nullptr);
}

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

int DeviceFirmware::chunkCount() const
{
    QMutexLocker locker(&m_lock);
    return m_chunkCount;
}

QByteArray DeviceFirmware::image() const
{
    QMutexLocker locker(&m_lock);
    QByteArray image;
    for (int index = 0; index < m_chunkCount; ++index) {
        for (int slice = 0; slice < SlicesPerChunk; ++slice) {
            for (const auto &received : m_slices) {
                if (received.first == qMakePair(index, slice)) {
                    image += received.second;
                    break;
                }
            }
        }
    }
    return image;
}

QList<QPair<QPair<int, int>, QByteArray>> DeviceFirmware::slices() const
{
    QMutexLocker locker(&m_lock);
    return m_slices;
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

QByteArray DeviceFirmware::request(int index, int slice)
{
    QByteArray payload = QByteArray::fromHex("2303");
    payload.append(char(index / 256));
    payload.append(char(index));
    payload.append(char(slice));
    return payload;
}

QByteArray DeviceFirmware::modelImage()
{
    QByteArray image;
    for (int i = 0; i < 300; ++i)
        image.append(char(i * 7 + 1));
    image.replace(20, 14, "KV-40M V1.2.40");
    return image;
}

QByteArray DeviceFirmware::filled(const QByteArray &image)
{
    return image + QByteArray((256 - image.size() % 256) % 256, char(0xFF));
}

// Runs on the link thread, inside hid_write.
QList<QByteArray> DeviceFirmware::onFrame(const QByteArray &frame)
{
    const QByteArray body = frame.mid(3, byteAt(frame, 2));
    QMutexLocker locker(&m_lock);
    if (m_silent)
        return {};
    const int form = byteAt(body, 1);
    if (form == 1 && byteAt(body, 2) == 0x00 && byteAt(body, 3) == 0x01) {
        m_plan.clear();
        m_chunkCount = -1;
        m_slices.clear();
        return {Ready};
    }
    if (form == 1 && byteAt(body, 2) == 0x01 && byteAt(body, 3) == 0xBB)
        return {Written};
    if (form == 1 && byteAt(body, 2) == 0x02 && byteAt(body, 3) == 0xAA) {
        m_restarting = true;
        HidApiDouble::setOpenSucceeds(false);
        return {};
    }
    if (form == 2 && body.size() >= 4) {
        m_chunkCount = byteAt(body, 2) * 256 + byteAt(body, 3);
        m_plan = m_firstRequests;
        for (int index = 0; index < m_chunkCount; ++index) {
            for (int slice = 0; slice < SlicesPerChunk; ++slice)
                m_plan << qMakePair(index, slice);
        }
        m_plan << qMakePair(m_chunkCount, 0);
        return nextRequest();
    }
    if (form == 3 && body.size() >= 5) {
        const int index = byteAt(body, 2) * 256 + byteAt(body, 3);
        const int slice = byteAt(body, 4);
        m_slices << qMakePair(qMakePair(index, slice), body.mid(5));
        if (m_silentAfter >= 0 && index * SlicesPerChunk + slice >= m_silentAfter) {
            m_silent = true;
            return {};
        }
        return nextRequest();
    }
    return {};
}

QList<QByteArray> DeviceFirmware::nextRequest()
{
    if (m_plan.isEmpty())
        return {};
    const QPair<int, int> next = m_plan.takeFirst();
    return {request(next.first, next.second)};
}
