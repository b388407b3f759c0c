#ifndef DEVICESIMULATOR_H
#define DEVICESIMULATOR_H

#include "devicescenes.h"
#include "devicestate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <functional>

namespace communication {
class UsbDeviceWatcher;
}

// The device at protocol level, behind the hidapi double: takes the command frame out of
// every report the program writes and answers with reply frames in 64-byte input reports.
// Replies come from a table of handlers by command byte; add handlers as tests need them.
// serve() gives it a whole device state to load from and to keep up to date. It never sends
// a reply frame equal to the one before, which the link would drop as a repeat; only the
// equaliser state reply goes as the device sends it, a repeat included.
class DeviceSimulator
{
public:
    enum class Mode {
        Normal,
        Silent,         // takes frames, answers nothing
        BadSum,         // every reply's sum is one off
        SplitFrames,    // every reply comes in two reads, cut in its middle
        GarbageBetween, // bytes that are no frame before and between the replies of one report
        FailingReads,   // the read that should deliver a reply fails
    };

    // Reply payloads (reply id first) for one command frame.
    using Handler = std::function<QList<QByteArray>(const QByteArray &frame)>;

    DeviceSimulator();
    ~DeviceSimulator();

    DeviceSimulator(const DeviceSimulator &) = delete;
    DeviceSimulator &operator=(const DeviceSimulator &) = delete;

    void setMode(Mode mode);
    void setHandler(quint8 command, Handler handler);
    void setFirmwareVersion(const QByteArray &version);
    // The next `count` answers to frames of this command are lost on the way; the device
    // takes the frames as ever.
    void loseAnswers(quint8 command, int count = 1);

    // Answers the model check and the three load phases from this state, applies the setting
    // commands to it and confirms an equaliser state; replaces the handlers of those commands.
    // Its scene side starts with six stored copies of the state and answers recalls, stores,
    // deletes and blocks; its scene memory holds the state and the scenes, and a scene-file load
    // brings what it wrote back into them.
    void serve(const DeviceState &state);
    DeviceState state() const;
    DeviceScenes &scenes() { return m_scenes; }
    // Whole reply frames share the 64-byte input reports, as many as fit.
    void setPacked(bool packed);
    // The next `answers` answers to load phase `phase` (1 to 3) leave out the last `count`
    // replies its request counts; -1 answers: every answer from now on.
    void shortenPhase(int phase, int count, int answers = 1);
    // The next answer to load phase `phase` breaks off halfway with a failing read.
    void failPhase(int phase);
    // Load requests answered: 0 the model check, 1 to 3 the phases.
    int loadRequests(int phase) const;

    // Good command frames taken from the reports, in order.
    QList<QByteArray> receivedFrames() const;
    // Reports whose bytes held no good command frame.
    int rejectedReports() const;
    int heartbeats() const;
    // Milliseconds since the last good command frame, or since the simulator was made.
    qint64 msSinceLastFrame() const;

    // Sends replies without being asked, as one answer; a late one comes lateMs from now, and
    // answers sent after it may come before it.
    void answer(const QList<QByteArray> &payloads, int lateMs = 0);

    static QByteArray replyFrame(const QByteArray &payload);
    static QByteArray garbage();

    // The device's hidraw node as udev reports it to the window's device watcher.
    static void plugIn(communication::UsbDeviceWatcher &watcher);
    static void unplug(communication::UsbDeviceWatcher &watcher);

private:
    struct Shortening
    {
        int count = 0;
        int answers = 0;
    };

    void serveScenes();
    void onReport(const QByteArray &report);
    QList<QByteArray> heartbeatReply();
    QList<QByteArray> eqStateReply(const QByteArray &frame);
    QList<QByteArray> loadReply(const QByteArray &frame);
    QList<QByteArray> phaseReplies(int phase);
    // A payload whose unused bytes change when it would repeat the last reply.
    QByteArray unrepeated(QByteArray payload, int unusedByte) const;
    QList<QByteArray> reportsFor(const QList<QByteArray> &frames, Mode mode) const;

    mutable QMutex m_lock;
    Mode m_mode = Mode::Normal;
    QHash<quint8, Handler> m_handlers;
    QHash<quint8, int> m_lostAnswers;
    QByteArray m_firmwareVersion = "V1.2.33";
    QList<QByteArray> m_received;
    int m_rejected = 0;
    int m_heartbeats = 0;
    DeviceState m_state;
    DeviceScenes m_scenes;
    bool m_packed = false;
    Shortening m_shortenings[4];
    int m_failingPhase = 0;
    int m_loadRequests[4] = {};
    QByteArray m_lastReply;
    QElapsedTimer m_sinceLastFrame;
};

#endif // DEVICESIMULATOR_H
