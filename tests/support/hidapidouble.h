#ifndef HIDAPIDOUBLE_H
#define HIDAPIDOUBLE_H

#include <QByteArray>
#include <QList>
#include <functional>

// Stands in for hidapi in test programs: the hid_* functions of <hidapi.h> are defined
// against this state. Safe to drive from the test thread while the link thread calls hid_*.
class HidApiDouble
{
public:
    HidApiDouble() = delete;

    struct OpenCall
    {
        unsigned short vendorId;
        unsigned short productId;
        bool withSerialNumber;
    };

    // Forgets every call, handle and queued report; opening succeeds again. The write handler stays.
    static void reset();

    static void setOpenSucceeds(bool succeeds);
    // One hid_read delivers these bytes (cut to the buffer the caller passes); a late report
    // comes lateMs from now, and the reports queued behind it may come before it.
    static void queueInput(const QByteArray &report, int lateMs = 0);
    // The hid_read that reaches this place of the input queue fails with -1.
    static void queueReadError();
    // From now on every hid_read fails with -1, as when the device has left the bus.
    static void setReadsFail(bool fail);
    static int pendingInputs();

    // Runs on the caller's thread for every report written, after it is recorded.
    using WriteHandler = std::function<void(const QByteArray &report)>;
    static void setWriteHandler(WriteHandler handler);

    static QList<OpenCall> openCalls();
    // Every buffer passed to hid_write, with the length passed.
    static QList<QByteArray> writtenReports();
    static int readCalls();
    static int closeCalls();
    static int openDevices();
    static bool nonBlocking();
    // hid_* calls on a handle that is not open (closed twice, never opened).
    static int misuses();
};

#endif // HIDAPIDOUBLE_H
