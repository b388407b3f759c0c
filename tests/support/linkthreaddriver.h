#ifndef LINKTHREADDRIVER_H
#define LINKTHREADDRIVER_H

#include "communication/communicationthread.h"

#include <QByteArray>
#include <functional>

// Drives the link thread tick by tick: every call runs on the link thread and returns
// when it is done, so signal spies and the hidapi double can be read right after.
class LinkThreadDriver
{
public:
    static constexpr quint16 DeviceVid = 0x28E9;
    static constexpr quint16 DevicePid = 0x128A;
    // A timer period no test lives to see.
    static constexpr int Held = 1 << 30;

    LinkThreadDriver();

    communication::CommunicationThread *link() const { return m_link; }

    // The singleton outlives every test: no link, no queued frame, the re-send
    // pacing as after an answer, the hidapi double forgotten.
    void reset();

    // Opens the USB link through the double and holds the timers.
    void openUsb(quint16 vid = DeviceVid, quint16 pid = DevicePid);
    void holdTimers();
    void setTime(int readMs, int writeMs);
    void writeTicks(int count = 1);
    void readTicks(int count = 1);
    void request(const QByteArray &key, const QByteArray &frame);
    void send(const QByteArray &frame);
    void close();
    // Runs a slot by name, with up to two arguments.
    void call(const char *slot, QGenericArgument first = QGenericArgument(), QGenericArgument second = QGenericArgument());
    // Runs work on the link thread and waits for it.
    void onLinkThread(const std::function<void()> &work);

private:
    communication::CommunicationThread *m_link;
};

#endif // LINKTHREADDRIVER_H
