#ifndef DEVICEFIRMWARE_H
#define DEVICEFIRMWARE_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <functional>

class DeviceSimulator;

// The device's side of a firmware upgrade, answering command 0x23 on a simulator: the start
// with ready, the count with the first request, the end with written, the final
// acknowledgement with nothing. It writes every slice it lacks where it belongs (slices 0, 1, 2
// of chunks 0 to N - 1) and answers every slice frame with a request for the first slice it
// lacks from that one on, else for the first it lacks, chunk N when it has them all. It answers
// every frame it gets, also the link's re-sends, at once unless it is set to answer late. After
// the final acknowledgement the device restarts into the image, which brings its version: USB
// opens fail until finishRestart(). A start begins a new image.
// Positions count slices over the image: chunk x 3 + slice.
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
    // Its request for `position` goes again `ms` later.
    void setRepeated(int position, int ms);
    // It asks for `position` early, before the slice before it: in one answer, or with the
    // request for the slice before `ms` later in a report of its own.
    void setAskedEarly(int position, int ms = 0);
    // It holds back its request for `position` until the link sends the slice before it again,
    // answers that at once and sends the held request `ms` later.
    void setHeldBack(int position, int ms);
    // It cannot take the slice at `position` the first `times` times it comes (-1: ever) and
    // asks for it again at once.
    void setRefused(int position, int times = 1);
    // Once it has taken the slice at `position`, it finds the one before unwritten and asks for
    // that again.
    void setAskedBack(int position);
    // Every request it sends goes twice: the copy in the same answer (in the same report when
    // the replies are packed), or `ms` later in a report of its own.
    void setEachRequestTwice(int ms = 0);
    // Every answer to a frame of the upgrade comes `ms` after the frame, in the order of the frames:
    // a device busy writing its flash.
    void setLate(int ms);
    // It loses the first end frame: it answers nothing and asks past the end again `ms` later.
    void setEndLost(int ms);
    // It skips the slice at `position`: it asks for the one after it instead, takes the rest,
    // asks past the end as if it had them all, and asks for the skipped one `ms` later (-1: never).
    void setSkipped(int position, int ms);
    // Runs on the link thread, inside the write of the final acknowledgement.
    void setOnFinal(std::function<void()> onFinal);

    // The chunk count the window announced; -1 before the count frame.
    int chunkCount() const;
    // The slices it took, each in its place, up to the first it lacks.
    QByteArray image() const;
    // Every slice frame's chunk, slice and data bytes, in order.
    QList<QPair<QPair<int, int>, QByteArray>> slices() const;
    // Count frames, end frames and final acknowledgements received.
    int countFrames() const;
    int endFrames() const;
    int finalFrames() const;
    bool restarting() const;
    // The device is up again: opens succeed. The image stays until the next start.
    void finishRestart();

    static QByteArray request(int index, int slice);
    // An image file of this model: it carries the model marker and a version.
    static QByteArray modelImage(int size = 300);
    // The image as the upgrade dialog sends it, filled up with 0xFF to a multiple of 256 bytes.
    static QByteArray filled(const QByteArray &image);

private:
    QList<QByteArray> onFrame(const QByteArray &frame);
    QList<QByteArray> answerTo(const QByteArray &body);
    QList<QByteArray> onSlice(int index, int slice, const QByteArray &data);
    // The first position it lacks from `from` on, else the first it lacks; the slice count when
    // it lacks none. A skipped slice counts as held until the device has asked past the end.
    int wanted(int from) const;
    QByteArray assembled() const;
    // The request for the slice it wants next, with what its faults add.
    QList<QByteArray> requestWanted(int next);
    QList<QByteArray> requestsOnce(int next);

    DeviceSimulator &m_device;
    mutable QMutex m_lock;
    int m_silentAfter = -1;
    bool m_silent = false;
    QList<QPair<int, int>> m_firstRequests;
    QList<QPair<int, int>> m_requestsFirst;
    int m_repeated = -1;
    int m_repeatMs = 0;
    int m_askedEarly = -1;
    int m_earlyMs = 0;
    int m_heldBack = -1;
    int m_heldMs = 0;
    bool m_holding = false;
    int m_refused = -1;
    int m_refusals = 0;
    int m_askedBack = -1;
    bool m_twice = false;
    int m_twiceMs = 0;
    int m_lateMs = 0;
    int m_endLostMs = -1;
    int m_skipped = -1;
    int m_skippedMs = -1;
    std::function<void()> m_onFinal;
    int m_chunkCount = -1;
    // The slices it took, by position.
    QMap<int, QByteArray> m_taken;
    QList<QPair<QPair<int, int>, QByteArray>> m_slices;
    int m_countFrames = 0;
    int m_endFrames = 0;
    int m_finalFrames = 0;
    bool m_restarting = false;
};

#endif // DEVICEFIRMWARE_H
