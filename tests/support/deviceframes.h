#ifndef DEVICEFRAMES_H
#define DEVICEFRAMES_H

#include <QByteArray>
#include <QList>

class LoadedWindow;

// The frames a loaded window sends, step by step. The link's timers are held and ticked here,
// so a step's frames are all out, and answered, before the next step queues its own: the
// link merges only frames that one step queues together. The heartbeat is stopped and left out.
class DeviceFrames
{
public:
    explicit DeviceFrames(LoadedWindow &window);

    // Lets the link send what the window queued and the window handle the answers; returns the
    // frames the device received since the last call.
    QList<QByteArray> take();

private:
    LoadedWindow &m_window;
    int m_seen = 0;
};

#endif // DEVICEFRAMES_H
