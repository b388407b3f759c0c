#ifndef COMMUNICATIONTHREAD_H
#define COMMUNICATIONTHREAD_H

#include "share/replyframereader.h"

#include <QByteArray>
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

    // Closes the link on its own thread and ends that thread. Runs at the latest when
    // the application object goes; ThreadClose is not involved.
    static void shutdown();

    int getCommunicationType() const;

    // Written on the link thread only; read by the user interface.
    static std::atomic<bool> isConnected;

signals:
    // 1, 3, 4, 5: that link kind opened; -2 link error; -3 no answer after the re-sends;
    // -4 USB, -6 serial, -7 and -9 firmware-update kinds failed to open.
    void CommunicationCheckout(int num);
    // The payload of one reply frame, reply id first.
    void ReadyRead(const QByteArray &data);
    void updataFile();

public slots:
    void Close();

private slots:
    void NetInit();
    void UsbInit(quint16 VID, quint16 PID);
    void ComInit(const QString &PortName = QString(), int BaudRate = 115200);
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

private:
    CommunicationThread();

    void openRequested(int kind, int failureCode);
    bool OpenCommunication();
    void dropManager();
    bool isWorking() const;
    void sendNextRequest(const char *logText);
    void resendData();
    // Whether a queue ends in a frame that incoming replaces; logs the replaced frame.
    static bool replacesLast(const QList<QByteArray> &queue, const QByteArray &incoming, const char *logText);
    static bool setsTheSameThing(const QByteArray &queued, const QByteArray &incoming);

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

    static CommunicationThread *instance;
    // Reply keys and frames of the requests awaiting a reply, kept parallel; frames without reply.
    static QList<QByteArray> WriteKeyList;
    static QList<QByteArray> WriteDataList;
    static QList<QByteArray> IOWriteList;
};

} // namespace communication

#endif // COMMUNICATIONTHREAD_H
