#ifndef DEVICEFIRMWARE_H
#define DEVICEFIRMWARE_H

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>

class DeviceSimulator;

// The device's side of a firmware upgrade, answering command 0x23 on a simulator: the start
// with ready, the count with the first request, each slice with the next request (slices 0,
// 1, 2 of chunks 0 to N - 1, then chunk N), the end with written, the final acknowledgement
// with nothing. Then the device restarts: USB opens fail until finishRestart(). A start
// begins a new image.
class DeviceFirmware
{
public:
    static const QByteArray Ready;
    static const QByteArray Written;

    explicit DeviceFirmware(DeviceSimulator &device);
    ~DeviceFirmware();

    DeviceFirmware(const DeviceFirmware &) = delete;
    DeviceFirmware &operator=(const DeviceFirmware &) = delete;

    // Answers nothing more once the running slice number (chunk x 3 + slice) k has come;
    // -1 never. A silent device talks again.
    void setSilentAfter(int k);
    // Asks for this slice first, before chunk 0; the answer is kept like any other.
    void setFirstRequest(int index, int slice);

    // The chunk count the window announced; -1 before the count frame.
    int chunkCount() const;
    // Slices 0 to 2 of chunks 0 to N - 1 as they came, one after the other.
    QByteArray image() const;
    // Every slice frame's chunk, slice and data bytes, in order.
    QList<QPair<QPair<int, int>, QByteArray>> slices() const;
    bool restarting() const;
    // The device is up again: opens succeed. The image stays until the next start.
    void finishRestart();

    static QByteArray request(int index, int slice);
    // An image file of 300 bytes for this model: it carries the model marker and a version.
    static QByteArray modelImage();
    // The image as the upgrade dialog sends it, filled up with 0xFF to a multiple of 256 bytes.
    static QByteArray filled(const QByteArray &image);

private:
    QList<QByteArray> onFrame(const QByteArray &frame);
    QList<QByteArray> nextRequest();

    DeviceSimulator &m_device;
    mutable QMutex m_lock;
    int m_silentAfter = -1;
    bool m_silent = false;
    QList<QPair<int, int>> m_firstRequests;
    QList<QPair<int, int>> m_plan;
    int m_chunkCount = -1;
    QList<QPair<QPair<int, int>, QByteArray>> m_slices;
    bool m_restarting = false;
};

#endif // DEVICEFIRMWARE_H
