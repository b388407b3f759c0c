#include "communicationthread.h"

#include "communicationmanage.h"
#include "netcommunication.h"
#include "share/debugpos.h"
#include "share/protocol.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace communication {

std::atomic<bool> CommunicationThread::isConnected{false};
CommunicationThread *CommunicationThread::instance = nullptr;
QList<QueuedEntry> CommunicationThread::SendQueue;

namespace {

constexpr int UsbReadPeriodMs = 10;
constexpr int SerialReadPeriodMs = 20;
constexpr int WritePeriodMs = 100;
constexpr int PendingTimeoutTicks = 5;
constexpr int ResendPacing = 400;
constexpr int MaxRequestSends = 5;
constexpr int ShutdownWaitMs = 3000;
// Closing gives what is left this many write ticks, at the pace the device takes during the
// transfers: a thousand frames fit, in 1.5 s.
constexpr int CloseWhenSentTicks = 1500;
constexpr int ClosingPeriodMs = 1;

constexpr char RequestLogText[] = "PC 发送数据(等待回复):";

} // namespace

CommunicationThread *CommunicationThread::getInstance()
{
    if (!instance) {
        instance = new CommunicationThread;
        // No tick may run while the process tears its statics down.
        qAddPostRoutine(shutdown);
    }
    return instance;
}

CommunicationThread::CommunicationThread()
{
    QThread *thread = new QThread;
    moveToThread(thread);
    readTimer = new QTimer;
    writeTimer = new QTimer;
    readTimer->moveToThread(thread);
    writeTimer->moveToThread(thread);
    thread->start(QThread::TimeCriticalPriority);
    connect(readTimer, &QTimer::timeout, this, &CommunicationThread::timerRead);
    connect(writeTimer, &QTimer::timeout, this, &CommunicationThread::timerWrite);
}

void CommunicationThread::shutdown()
{
    if (!instance)
        return;
    QThread *thread = instance->thread();
    if (thread->isFinished())
        return;
    QMetaObject::invokeMethod(instance, [] {
        instance->quitWhenClosed = true;
        instance->CloseWhenSent();
    });
    // Bounded: a device that hangs in a call must not hold up the exit.
    if (!thread->wait(ShutdownWaitMs))
        DEBUG_POS << "CommunicationThread::shutdown Error: the link thread did not stop";
}

int CommunicationThread::getCommunicationType() const
{
    return communicationType;
}

void CommunicationThread::NetInit()
{
}

void CommunicationThread::UsbInit(quint16 VID, quint16 PID)
{
    DEBUG_POS << "USB通信初始化>>>>>";
    vid = VID;
    pid = PID;
    openRequested(LinkKind::Usb, LinkStatus::UsbFailed);
}

void CommunicationThread::ComInit(const QString &PortName, int BaudRate)
{
    DEBUG_POS << "串口通信初始化>>>>>";
    portName = PortName;
    baudRate = BaudRate;
    openRequested(LinkKind::Serial, LinkStatus::SerialFailed);
}

void CommunicationThread::UD_UsbInit()
{
    DEBUG_POS << "固件更新USB通信初始化>>>>>";
    openRequested(LinkKind::UpdateUsb, LinkStatus::UpdateUsbFailed);
}

void CommunicationThread::UD_ComInit(const QString &PortName, int BaudRate)
{
    DEBUG_POS << "固件更新串口通信初始化>>>>>" << PortName << BaudRate;
    portName = PortName;
    baudRate = BaudRate;
    openRequested(LinkKind::UpdateSerial, LinkStatus::UpdateSerialFailed);
}

void CommunicationThread::openRequested(int kind, int failureCode)
{
    communicationType = kind;
    if (!OpenCommunication()) {
        emit CommunicationCheckout(failureCode);
        dropManager();
        return;
    }
    isConnected = true;
    readTimer->start(kind == LinkKind::Usb ? UsbReadPeriodMs : SerialReadPeriodMs);
    writeTimer->start(WritePeriodMs);
    emit CommunicationCheckout(kind);
}

bool CommunicationThread::OpenCommunication()
{
    if (communicationManage)
        Close();
    communicationManage = new CommunicationManage;
    connect(communicationManage, &CommunicationManage::Exception, this, &CommunicationThread::linkReported,
            Qt::DirectConnection);
    switch (communicationType) {
    case LinkKind::Usb:
        return communicationManage->OpenUsb(vid, pid);
    case LinkKind::Network:
        return communicationManage->OpenNet(QString::fromLatin1(NetCommunication::DefaultHostName),
                                            NetCommunication::DefaultHostPort);
    case LinkKind::Serial:
    case LinkKind::UpdateSerial:
        return communicationManage->OpenSerial(portName, baudRate);
    case LinkKind::UpdateUsb:
        return communicationManage->Open();
    default:
        return false;
    }
}

// Later: a dropped manager may still be on the stack of the link call that failed.
void CommunicationThread::dropManager()
{
    if (!communicationManage)
        return;
    communicationManage->Close();
    communicationManage->deleteLater();
    communicationManage = nullptr;
}

CommunicationThread::Condition CommunicationThread::condition() const
{
    if (!isConnected || !communicationManage)
        return Condition::Closed;
    // The manager's state is the kind of its open link.
    const int state = communicationManage->getState();
    return state >= LinkKind::Serial && state <= LinkKind::UpdateUsb ? Condition::Open : Condition::Failed;
}

void CommunicationThread::linkReported(int code)
{
    // Closing was asked for: a failure only ends it sooner, at the next write tick.
    if (!closing)
        emit CommunicationCheckout(code);
}

void CommunicationThread::setTime(int ms_R, int ms_W)
{
    // Closing keeps its own pace: what is left must go in the time it has.
    if (closing) {
        ms_R = ClosingPeriodMs;
        ms_W = ClosingPeriodMs;
    }
    readTimer->start(ms_R);
    writeTimer->start(ms_W);
}

void CommunicationThread::CloseWhenSent()
{
    // A link that failed sends nothing more.
    if (condition() != Condition::Open) {
        Close();
        return;
    }
    if (!closing) {
        closing = true;
        closingTicksLeft = CloseWhenSentTicks;
        setTime(readTimer->interval(), writeTimer->interval());
    }
    closeIfSent();
}

void CommunicationThread::closeIfSent()
{
    if (!closing)
        return;
    // A heartbeat left over asks for nothing the device needs; a request out waits for its answer,
    // which tells the window what the device did with it.
    const bool sent = std::all_of(SendQueue.cbegin(), SendQueue.cend(),
                                  [](const QueuedEntry &entry) {
                                      return entry.isHeartbeat() || entry.kind == QueuedEntry::Mark;
                                  })
                      && (!pending().out || pending().heartbeat);
    if (sent || closingTicksLeft <= 0 || condition() != Condition::Open)
        Close();
}

void CommunicationThread::Close()
{
    // Requests go with the link; frames without reply wait for the next one. A mark tells its
    // waiter that what stood before it will not be written now.
    QList<int> marks;
    for (auto entry = SendQueue.begin(); entry != SendQueue.end();) {
        if (entry->kind == QueuedEntry::Frame) {
            ++entry;
            continue;
        }
        if (entry->kind == QueuedEntry::Mark)
            marks << entry->mark;
        entry = SendQueue.erase(entry);
    }
    replyFrames.clear();
    currentKey.clear();
    currentData.clear();
    retryCount = 0;
    timeoutTicks = 0;
    tickCount = 0;
    readTimer->stop();
    writeTimer->stop();
    dropManager();
    isConnected = false;
    closing = false;
    for (int mark : marks)
        emit MarkWritten(mark);
    if (quitWhenClosed)
        QThread::currentThread()->quit();
}

void CommunicationThread::WriteData(const QByteArray &flag, const QByteArray &data)
{
    if (condition() == Condition::Closed)
        return;
    // An empty or headless frame must never become the pending request.
    if (data.size() < 4) {
        DEBUG_POS << "CommunicationThread::WriteData Error:" << data.toHex().constData();
        return;
    }
    enqueue({QueuedEntry::Request, flag, data}, "1数据过滤:");
    OnWrite();
}

void CommunicationThread::OnWrite()
{
    sendInOrder(false, RequestLogText);
}

void CommunicationThread::DataWrite()
{
    sendInOrder(false, "PC 还有缓存数据，继续发送:");
}

void CommunicationThread::IOWrite(const QByteArray &data)
{
    if (condition() == Condition::Closed)
        return;
    enqueue({QueuedEntry::Frame, QByteArray(), data}, "2数据过滤:");
}

void CommunicationThread::WriteMark(int mark)
{
    // Without a link nothing before it is written any more.
    if (condition() == Condition::Closed) {
        emit MarkWritten(mark);
        return;
    }
    SendQueue.append({QueuedEntry::Mark, QByteArray(), QByteArray(), mark});
    sendInOrder(false, RequestLogText);
}

void CommunicationThread::Withdraw(const QByteArray &key)
{
    if (key.isEmpty())
        return;
    for (auto entry = SendQueue.begin(); entry != SendQueue.end();) {
        if (entry->kind == QueuedEntry::Request && entry->key == key) {
            DEBUG_POS << "PC 撤回请求:" << entry->data.toHex().constData();
            entry = SendQueue.erase(entry);
        } else {
            ++entry;
        }
    }
    if (currentKey == key) {
        DEBUG_POS << "PC 撤回请求:" << currentData.toHex().constData();
        forgetPending();
    }
    sendInOrder(false, "PC 还有缓存数据，继续发送:");
}

void CommunicationThread::OnWriteIO()
{
    sendInOrder(true, RequestLogText);
}

void CommunicationThread::sendInOrder(bool frameAllowed, const char *requestLogText)
{
    // A link that failed takes nothing: what is queued waits for the next one.
    while (condition() == Condition::Open) {
        const SendOrder::Choice choice = SendOrder::next(SendQueue, pending(), frameAllowed);
        if (choice.action == SendOrder::Choice::Wait)
            return;
        const QueuedEntry entry = SendQueue.takeAt(choice.index);
        switch (choice.action) {
        case SendOrder::Choice::ReportMark:
            emit MarkWritten(entry.mark);
            break;
        case SendOrder::Choice::SendRequest:
            sendRequest(entry, requestLogText);
            break;
        case SendOrder::Choice::SendFrame:
            frameAllowed = false;
            communicationManage->Write(entry.data);
            DEBUG_POS << "PC 发送数据(无回复):" << entry.data.toHex().constData();
            break;
        case SendOrder::Choice::Wait:
            return;
        }
    }
}

PendingRequest CommunicationThread::pending() const
{
    PendingRequest out;
    out.out = !currentData.isEmpty();
    out.heartbeat = out.out && QueuedEntry{QueuedEntry::Request, currentKey, currentData}.isHeartbeat();
    out.overdue = out.out && (tickCount == -1 || retryCount > 1);
    return out;
}

void CommunicationThread::sendRequest(const QueuedEntry &request, const char *logText)
{
    // A heartbeat given up goes as if it had been answered.
    if (pending().heartbeat)
        forgetPending();
    timeoutTicks = PendingTimeoutTicks;
    currentKey = request.key;
    currentData = request.data;
    retryCount = 1;
    tickCount = 0;
    communicationManage->Write(currentData);
    if (!request.isHeartbeat())
        DEBUG_POS << logText << currentData.toHex().constData();
}

void CommunicationThread::forgetPending()
{
    currentKey.clear();
    currentData.clear();
    retryCount = 0;
    timeoutTicks = 0;
    tickCount = 0;
    resendCount = 1;
}

void CommunicationThread::enqueue(const QueuedEntry &entry, const char *filterLogText)
{
    const int replaced = SendOrder::replaced(SendQueue, entry);
    if (replaced >= 0) {
        DEBUG_POS << filterLogText << SendQueue.at(replaced).data.toHex().constData();
        SendQueue.removeAt(replaced);
    }
    SendQueue.append(entry);
}

void CommunicationThread::timerWrite()
{
    if (condition() == Condition::Closed)
        return;
    if (currentData.isEmpty())
        tickCount = 0;
    else if (tickCount == -1 || tickCount > timeoutTicks)
        tickCount = -1;
    else
        tickCount += 1;
    resendData();
    // The re-send rule may have given up and dropped the manager; the frames wait.
    OnWriteIO();
    if (closing)
        --closingTicksLeft;
    closeIfSent();
}

void CommunicationThread::resendData()
{
    if (tickCount != -1 || currentKey.isEmpty() || currentData.isEmpty())
        return;
    if (resendCount > ResendPacing) {
        resendCount = 2;
        return;
    }
    if (resendCount % ResendPacing != 0) {
        resendCount += 1;
        return;
    }
    tickCount = 0;
    retryCount += 1;
    if ((retryCount & 0xFF) > MaxRequestSends) {
        Close();
        emit CommunicationCheckout(LinkStatus::NoAnswer);
        return;
    }
    resendCount += 1;
    // A link that failed sends nothing; the count goes on, so the link still gives up.
    if (condition() != Condition::Open)
        return;
    communicationManage->Write(currentData);
    DEBUG_POS << "PC 数据重发：" << currentData.toHex().constData();
    emit RequestResent(currentData);
}

void CommunicationThread::timerRead()
{
    if (condition() == Condition::Open)
        DataProcess();
}

void CommunicationThread::DataProcess()
{
    replyFrames.feed(
        communicationManage->Read(), [this](const QByteArray &frameKey) { acknowledgeIfAwaited(frameKey); },
        [this](const QByteArray &payload) { emit ReadyRead(payload); });
}

void CommunicationThread::acknowledgeIfAwaited(const QByteArray &frameKey)
{
    if (currentKey.isEmpty() || !frameKey.contains(currentKey))
        return;
    forgetPending();
    DataWrite();
}

} // namespace communication
