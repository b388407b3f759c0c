/*
 * Implements the hid_* functions of hidapi in memory, so the link code runs without hardware. A
 * test queues input reports and failures through HidApiDouble, and hid_read_timeout takes them out
 * again, while hid_open, hid_write and hid_close record what the caller did for the getters to
 * return. Both sides meet in one State object, read and changed only under one mutex.
 */
#include "hidapidouble.h"

#include "monotonicclock.h"

#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <hidapi.h>

// hidapi declares this struct without a body and hands out pointers to it, so the double can
// define its own.
struct hid_device_
{
    int serial;
};

namespace {

constexpr qint64 NsPerMs = 1000000;

struct InputEntry
{
    QByteArray bytes;
    // An entry with this set carries no bytes and makes the read that takes it return -1.
    bool error;
    // On the monotonic clock: not delivered before then.
    qint64 dueNs;
};

struct State
{
    bool openSucceeds = true;
    bool readsFail = false;
    QList<InputEntry> inputs;
    HidApiDouble::WriteHandler writeHandler;
    QList<HidApiDouble::OpenCall> openCalls;
    QList<QByteArray> written;
    int readCalls = 0;
    int closeCalls = 0;
    int misuses = 0;
    int nextSerial = 0;
    bool nonBlocking = false;
    QSet<hid_device *> devices;
};

// Not recursive: code that holds it must not call a HidApiDouble method, which would lock it again
// and hang.
QMutex lock;

State &state()
{
    static State instance;
    return instance;
}

// Checks the handle under the lock; a bad one is counted.
bool isOpenDevice(hid_device *device)
{
    if (state().devices.contains(device))
        return true;
    ++state().misuses;
    return false;
}

} // namespace

void HidApiDouble::reset()
{
    QMutexLocker locker(&lock);
    // Frees the handles that were never closed; the assignment below then drops the set of
    // dangling pointers.
    qDeleteAll(state().devices);
    // The handler belongs to whoever installed it.
    HidApiDouble::WriteHandler handler = std::move(state().writeHandler);
    state() = State();
    state().writeHandler = std::move(handler);
}

void HidApiDouble::setOpenSucceeds(bool succeeds)
{
    QMutexLocker locker(&lock);
    state().openSucceeds = succeeds;
}

void HidApiDouble::queueInput(const QByteArray &report, int lateMs)
{
    // Without a delay the report is due at 0, so it is ready at once; a lateMs of 20 makes it due
    // 20,000,000 ns from now.
    const qint64 due = lateMs > 0 ? monotonicNs() + lateMs * NsPerMs : 0;
    QMutexLocker locker(&lock);
    state().inputs.append({report, false, due});
}

void HidApiDouble::setReadsFail(bool fail)
{
    QMutexLocker locker(&lock);
    state().readsFail = fail;
}

void HidApiDouble::queueReadError()
{
    QMutexLocker locker(&lock);
    state().inputs.append({QByteArray(), true, 0});
}

// Late reports and queued errors count too, due or not.
int HidApiDouble::pendingInputs()
{
    QMutexLocker locker(&lock);
    return state().inputs.size();
}

void HidApiDouble::setWriteHandler(WriteHandler handler)
{
    QMutexLocker locker(&lock);
    state().writeHandler = std::move(handler);
}

QList<HidApiDouble::OpenCall> HidApiDouble::openCalls()
{
    QMutexLocker locker(&lock);
    return state().openCalls;
}

QList<QByteArray> HidApiDouble::writtenReports()
{
    QMutexLocker locker(&lock);
    return state().written;
}

int HidApiDouble::readCalls()
{
    QMutexLocker locker(&lock);
    return state().readCalls;
}

int HidApiDouble::closeCalls()
{
    QMutexLocker locker(&lock);
    return state().closeCalls;
}

int HidApiDouble::openDevices()
{
    QMutexLocker locker(&lock);
    return state().devices.size();
}

bool HidApiDouble::nonBlocking()
{
    QMutexLocker locker(&lock);
    return state().nonBlocking;
}

int HidApiDouble::misuses()
{
    QMutexLocker locker(&lock);
    return state().misuses;
}

extern "C" {

int hid_init(void)
{
    return 0;
}

int hid_exit(void)
{
    return 0;
}

hid_device *hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t *serial_number)
{
    QMutexLocker locker(&lock);
    // Recorded before the outcome is decided, so refused attempts are listed as well.
    state().openCalls.append({vendor_id, product_id, serial_number != nullptr});
    if (!state().openSucceeds)
        return nullptr;
    hid_device *device = new hid_device{++state().nextSerial};
    state().devices.insert(device);
    return device;
}

int hid_set_nonblocking(hid_device *device, int nonblock)
{
    QMutexLocker locker(&lock);
    if (!isOpenDevice(device))
        return -1;
    state().nonBlocking = nonblock != 0;
    return 0;
}

int hid_write(hid_device *device, const unsigned char *data, size_t length)
{
    const QByteArray report(reinterpret_cast<const char *>(data), int(length));
    HidApiDouble::WriteHandler handler;
    {
        QMutexLocker locker(&lock);
        if (!isOpenDevice(device))
            return -1;
        state().written.append(report);
        // Copied under the lock, so setWriteHandler can replace the handler on another thread
        // while this copy runs.
        handler = state().writeHandler;
    }
    // Outside the lock: the handler answers by queueing input.
    if (handler)
        handler(report);
    return int(length);
}

// The timeout is ignored: with nothing due it returns 0 at once, hidapi's result for no data.
int hid_read_timeout(hid_device *device, unsigned char *data, size_t length, int)
{
    QMutexLocker locker(&lock);
    if (!isOpenDevice(device))
        return -1;
    ++state().readCalls;
    // Checked before the queue, so the entries stay there for when the flag is cleared.
    if (state().readsFail)
        return -1;
    QList<InputEntry> &inputs = state().inputs;
    const qint64 now = monotonicNs();
    // Takes the first entry that is due, not the first in the queue: a report due in 50 ms is
    // overtaken by one behind it that is due now.
    const auto due = std::find_if(inputs.begin(), inputs.end(), [now](const InputEntry &each) { return each.dueNs <= now; });
    if (due == inputs.end())
        return 0;
    const InputEntry entry = *due;
    inputs.erase(due);
    if (entry.error)
        return -1;
    // The rest of a longer report is lost: 64 bytes read into a buffer of 32 deliver 32, and the
    // entry is already gone.
    const size_t count = qMin(length, size_t(entry.bytes.size()));
    std::memcpy(data, entry.bytes.constData(), count);
    return int(count);
}

int hid_read(hid_device *device, unsigned char *data, size_t length)
{
    return hid_read_timeout(device, data, length, 0);
}

void hid_close(hid_device *device)
{
    QMutexLocker locker(&lock);
    // Counted before the handle is checked, so closing a handle twice raises both closeCalls and
    // misuses.
    ++state().closeCalls;
    if (!isOpenDevice(device))
        return;
    state().devices.remove(device);
    delete device;
}

const wchar_t *hid_error(hid_device *)
{
    return L"hidapi test double";
}

} // extern "C"
