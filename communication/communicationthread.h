#ifndef COMMUNICATIONTHREAD_H
#define COMMUNICATIONTHREAD_H

#include "sendorder.h"
#include "share/replyframereader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

class QTimer;

namespace communication {

class CommunicationManage;

// The one way the user interface talks to the device. Lives on a thread of its own:
// queues requests and frames, paces their sending, polls the link, reads the reply frames,
// re-sends what goes unanswered and reports the link's condition as a status code.
class CommunicationThread : public QObject
{
    Q_OBJECT
public:
    // Created on first use, on the user interface thread, before any slot can run.
    static CommunicationThread *getInstance();

    // Sends what is still queued, closes the link on its own thread and ends that thread.
    // Runs at the latest when the application object goes; ThreadClose is not involved.
    static void shutdown();

    // Nothing in the program calls it.
    int getCommunicationType() const;

    // Written on the link thread only; read by the user interface.
    static std::atomic<bool> isConnected;

signals:
    // 1, 3, 4, 5: that link kind opened; -2 link error; -3 no answer after the re-sends;
    // -4 USB, -6 serial, -7 and -9 firmware-update kinds failed to open.
    void CommunicationCheckout(int num);
    // The payload of one reply frame, reply id first.
    void ReadyRead(const QByteArray &data);
    // Nothing emits or connects it.
    void updataFile();
    // Everything queued before WriteMark(mark) has been written, or dropped by a close.
    void MarkWritten(int mark);
    // The request awaiting its reply went out again: the device may answer it twice.
    void RequestResent(const QByteArray &data);

public slots:
    void Close();

private slots:
    // Nothing connects it, and it does nothing.
    void NetInit();
    void UsbInit(quint16 VID, quint16 PID);
    void ComInit(const QString &PortName = QString(), int BaudRate = 115200);
    // The links for a firmware update; nothing in the program connects these.
    void UD_UsbInit();
    void UD_ComInit(const QString &PortName = QString(), int BaudRate = 115200);
    void setTime(int ms_R, int ms_W);
    void DataWrite();
    void OnWrite();
    void OnWriteIO();
    void timerRead();
    void timerWrite();
    void WriteData(const QByteArray &flag, const QByteArray &data);
    void IOWrite(const QByteArray &data);
    void WriteMark(int mark);
    // The window has stopped waiting for the reply of this key: the request is neither sent nor
    // sent again, and the next one goes.
    void Withdraw(const QByteArray &key);
    // Sends what is still queued at the transfers' pace, by the time since it began, and waits
    // for the answer of a request out; closes once all has gone, or when its time is up.
    void CloseWhenSent();

private:
    CommunicationThread();

    // Closed: no link in use. Failed: the link reported an error and neither reads nor
    // writes until it is closed.
    enum class Condition { Closed, Open, Failed };
    Condition condition() const;

    void openRequested(int kind, int failureCode);
    bool OpenCommunication();
    void dropManager();
    // Carries out what the send order chooses until it says wait; at most `frames` frames
    // without reply go.
    void sendInOrder(int frames, const char *requestLogText);
    // The write tick's frames without reply: one, or while closing those due by its clock.
    int framesDue() const;
    PendingRequest pending() const;
    void sendRequest(const QueuedEntry &request, const char *logText);
    // As after an answer: nothing pending, the re-send pacing from its start.
    void forgetPending();
    // Nothing pending; the re-send pacing goes on.
    void clearPending();
    void resendData();
    void closeIfSent();
    void linkReported(int code);
    // Queues an entry, or lets it replace a queued one that sets the same thing.
    void enqueue(const QueuedEntry &entry, const char *filterLogText);

    void DataProcess();
    void acknowledgeIfAwaited(const QByteArray &frameKey);

    CommunicationManage *communicationManage = nullptr;
    int communicationType = -1;
    int baudRate = 0;
    QString portName;
    quint16 vid = 0;
    quint16 pid = 0;
    QByteArray currentKey;
    QByteArray currentData;
    int retryCount = 0;
    int timeoutTicks = 0;
    int tickCount = 0;
    ReplyFrameReader replyFrames;
    QTimer *readTimer = nullptr;
    QTimer *writeTimer = nullptr;
    int resendCount = 1;
    bool closing = false;
    QElapsedTimer closingClock;
    int closingFramesSent = 0;
    bool quitWhenClosed = false;

    static CommunicationThread *instance;
    // Requests, frames without reply and marks, in the order they were asked for: the device
    // gets them in that order.
    static QList<QueuedEntry> SendQueue;
};

} // namespace communication

#endif // COMMUNICATIONTHREAD_H
