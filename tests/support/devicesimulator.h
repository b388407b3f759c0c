#ifndef DEVICESIMULATOR_H
#define DEVICESIMULATOR_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <functional>

// The device at protocol level, behind the hidapi double: takes the command frame out of
// every report the program writes and answers with reply frames in 64-byte input reports.
// Replies come from a table of handlers by command byte; add handlers as tests need them.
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

    // Good command frames taken from the reports, in order.
    QList<QByteArray> receivedFrames() const;
    // Reports whose bytes held no good command frame.
    int rejectedReports() const;
    int heartbeats() const;

    // Sends replies without being asked, as one answer.
    void answer(const QList<QByteArray> &payloads);

    static QByteArray replyFrame(const QByteArray &payload);
    static QByteArray garbage();

private:
    void onReport(const QByteArray &report);
    QList<QByteArray> heartbeatReply();

    mutable QMutex m_lock;
    Mode m_mode = Mode::Normal;
    QHash<quint8, Handler> m_handlers;
    QByteArray m_firmwareVersion = "V1.2.33";
    QList<QByteArray> m_received;
    int m_rejected = 0;
    int m_heartbeats = 0;
};

#endif // DEVICESIMULATOR_H
