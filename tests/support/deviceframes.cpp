#include "deviceframes.h"

#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Rounds without a new frame or answer after which the link has nothing left to send.
constexpr int QuietRounds = 3;

} // namespace

DeviceFrames::DeviceFrames(LoadedWindow &window)
    : m_window(window)
{
    m_window.probe().heartbeatTimer()->stop();
    m_window.link().holdTimers();
    take();
}

QList<QByteArray> DeviceFrames::take()
{
    DeviceSimulator &device = m_window.device();
    for (int quiet = 0; quiet < QuietRounds;) {
        const int before = device.receivedFrames().size();
        // The window's queued frames reach the link thread before its tick.
        QCoreApplication::processEvents();
        m_window.link().writeTicks();
        m_window.link().readTicks();
        QCoreApplication::processEvents();
        const bool idle = device.receivedFrames().size() == before && HidApiDouble::pendingInputs() == 0;
        quiet = idle ? quiet + 1 : 0;
    }
    // A retuning of the timers by the window (and the fixture's fast reads after it) is undone.
    QCoreApplication::processEvents();
    m_window.link().holdTimers();

    QList<QByteArray> frames;
    const QList<QByteArray> received = device.receivedFrames();
    for (int i = m_seen; i < received.size(); ++i) {
        if (received.at(i) != CommandFrames::Heartbeat)
            frames << received.at(i);
    }
    m_seen = received.size();
    return frames;
}
