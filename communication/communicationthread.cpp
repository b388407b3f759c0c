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
QList<CommunicationThread::Queued> CommunicationThread::SendQueue;

namespace {

// It goes out every two seconds and is not logged. Told by the whole frame: a scene block or a
// firmware slice may hold its bytes.
const QByteArray HeartbeatFrame = commandFrame(QByteArray(1, char(Command::Heartbeat)) + char(HeartbeatPoll));

constexpr int UsbReadPeriodMs = 10;
constexpr int SerialReadPeriodMs = 20;
constexpr int WritePeriodMs = 100;
constexpr int PendingTimeoutTicks = 5;
constexpr int ResendPacing = 400;
constexpr int MaxSends = 5;
constexpr int ShutdownWaitMs = 3000;
// Closing gives what is left this long, at a pace that sends a hundred frames in it.
constexpr int CloseWhenSentMs = 1000;
constexpr int ClosingWritePeriodMs = 10;

constexpr char RequestLogText[] = "PC 发送数据(等待回复):";

} // namespace

bool CommunicationThread::Queued::isPoll() const
{
    return kind == Request && data == HeartbeatFrame;
}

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
    connect(communicationManage, &CommunicationManage::Exception, this, &CommunicationThread::CommunicationCheckout,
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

void CommunicationThread::setTime(int ms_R, int ms_W)
{
    // Closing keeps its own pace: what is left must go in the time it has.
    if (closing) {
        ms_R = qMin(ms_R, UsbReadPeriodMs);
        ms_W = qMin(ms_W, ClosingWritePeriodMs);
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
        closeBy.setRemainingTime(CloseWhenSentMs);
        setTime(readTimer->interval(), writeTimer->interval());
    }
    closeIfSent();
}

void CommunicationThread::closeIfSent()
{
    if (!closing)
        return;
    // A heartbeat left over asks for nothing the device needs.
    const bool sent = std::all_of(SendQueue.cbegin(), SendQueue.cend(), [](const Queued &entry) {
        return entry.isPoll() || entry.kind == Queued::Mark;
    });
    if (sent || closeBy.hasExpired())
        Close();
}

void CommunicationThread::Close()
{
    // Requests go with the link; frames without reply wait for the next one. A mark tells its
    // waiter that what stood before it will not be written now.
    QList<int> marks;
    for (auto entry = SendQueue.begin(); entry != SendQueue.end();) {
        if (entry->kind == Queued::Frame) {
            ++entry;
            continue;
        }
        if (entry->kind == Queued::Mark)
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
    enqueue({Queued::Request, flag, data}, "1数据过滤:");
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
    enqueue({Queued::Frame, QByteArray(), data}, "2数据过滤:");
}

void CommunicationThread::WriteMark(int mark)
{
    // Without a link nothing before it is written any more.
    if (condition() == Condition::Closed) {
        emit MarkWritten(mark);
        return;
    }
    SendQueue.append({Queued::Mark, QByteArray(), QByteArray(), mark});
    sendInOrder(false, RequestLogText);
}

void CommunicationThread::OnWriteIO()
{
    sendInOrder(true, RequestLogText);
}

// A request waits until every frame queued before it has gone and no other request awaits its
// reply; what is queued after a request waits for it while the device answers in time. Once the
// awaited answer is overdue, frames pass the requests that wait for it, which wait for the
// re-send; a heartbeat is given up then, as if it had been answered. A queued heartbeat holds
// nothing back while a request is out: it reads nothing the others change. A link that failed
// takes nothing: what is queued waits for the next one.
void CommunicationThread::sendInOrder(bool frameAllowed, const char *requestLogText)
{
    if (condition() != Condition::Open)
        return;
    bool requestWaits = false;
    for (int index = 0; index < SendQueue.size();) {
        const Queued entry = SendQueue.at(index);
        if (entry.isPoll() && !currentData.isEmpty()) {
            ++index;
        } else if (entry.kind == Queued::Mark) {
            if (requestWaits) {
                ++index;
                continue;
            }
            SendQueue.removeAt(index);
            emit MarkWritten(entry.mark);
        } else if (entry.kind == Queued::Request) {
            const bool heartbeatGivenUp = heartbeatPending() && answerOverdue();
            if (requestWaits || (!currentData.isEmpty() && !heartbeatGivenUp)) {
                if (!answerOverdue())
                    return;
                requestWaits = true;
                ++index;
                continue;
            }
            SendQueue.removeAt(index);
            sendRequest(entry, requestLogText);
        } else {
            if (!frameAllowed)
                return;
            frameAllowed = false;
            SendQueue.removeAt(index);
            communicationManage->Write(entry.data);
            DEBUG_POS << "PC 发送数据(无回复):" << entry.data.toHex().constData();
        }
    }
}

void CommunicationThread::sendRequest(const Queued &request, const char *logText)
{
    // A heartbeat given up goes as if it had been answered.
    if (heartbeatPending())
        forgetPending();
    timeoutTicks = PendingTimeoutTicks;
    currentKey = request.key;
    currentData = request.data;
    retryCount = 1;
    tickCount = 0;
    communicationManage->Write(currentData);
    if (!request.isPoll())
        DEBUG_POS << logText << currentData.toHex().constData();
}

bool CommunicationThread::heartbeatPending() const
{
    return currentData == HeartbeatFrame;
}

bool CommunicationThread::answerOverdue() const
{
    return !currentData.isEmpty() && (tickCount == -1 || retryCount > 1);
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

void CommunicationThread::enqueue(const Queued &entry, const char *filterLogText)
{
    // A request replaces only the queue's last entry; a frame also one further back past other
    // frames, never past a request or a mark. The newest goes to the end, so nothing it sets
    // passes what was queued between. A single entry of its kind is about to go and stays.
    const auto sameKind = std::count_if(SendQueue.cbegin(), SendQueue.cend(),
                                        [&entry](const Queued &queued) { return queued.kind == entry.kind; });
    if (sameKind >= 2) {
        for (int index = SendQueue.size() - 1; index >= 0 && SendQueue.at(index).kind == entry.kind; --index) {
            const QByteArray &queued = SendQueue.at(index).data;
            const bool last = index == SendQueue.size() - 1;
            if (setsTheSameThing(queued, entry.data) && (last || isSetting(entry.data))) {
                DEBUG_POS << filterLogText << queued.toHex().constData();
                SendQueue.removeAt(index);
                break;
            }
            if (entry.kind == Queued::Request)
                break;
        }
    }
    SendQueue.append(entry);
}

// Requests for data, transfers and one-off actions: two alike are two, unless side by side.
bool CommunicationThread::isSetting(const QByteArray &frame)
{
    if (frame.size() < 4)
        return false;
    switch (quint8(frame.at(3))) {
    case Command::DataRequest: case Command::Scene: case Command::SceneName: case Command::FactoryReset:
    case Command::WriteSceneBlock: case Command::ReadSceneBlock: case Command::SceneFileTransfer:
    case Command::Firmware:
        return false;
    default:
        return true;
    }
}

// A newer frame replaces the queued one only when it sets exactly the same thing,
// so a dragged fader collapses to its newest value and nothing else is lost.
bool CommunicationThread::setsTheSameThing(const QByteArray &queued, const QByteArray &incoming)
{
    if (queued == incoming)
        return true;
    if (queued.size() != incoming.size() || incoming.size() < 4)
        return false;
    const int size = incoming.size();
    auto byteAt = [](const QByteArray &frame, int index) { return quint8(frame.at(index)); };
    if (byteAt(queued, 2) != byteAt(incoming, 2) || byteAt(queued, 3) != byteAt(incoming, 3))
        return false;

    if (!isSetting(incoming))
        return false;
    const quint8 command = byteAt(incoming, 3);
    int addressBytes = 0;
    switch (command) {
    case Command::Channel: case Command::ChannelAlso: case Command::Sync: case Command::EqState:
        addressBytes = 1;
        break;
    case Command::DeviceSetting:
        // Its first setting byte names the scene a delete removes: two deletes are two scenes.
        addressBytes = 1;
        break;
    case Command::Band:
        addressBytes = 2;
        break;
    case Command::Routing: case Command::RoutingAlso:
        // The source group carries no channel.
        addressBytes = size > 4 && byteAt(incoming, 4) == RoutingGroup::Sources ? 1 : 2;
        break;
    default:
        break;
    }
    // Bytes 4 on up to the sum: the address, then fields that are 0xFF where unchanged.
    const int firstField = 4 + addressBytes;
    for (int index = 4; index < size - 1; ++index) {
        const quint8 a = byteAt(queued, index);
        const quint8 b = byteAt(incoming, index);
        if (index < firstField) {
            if (a != b)
                return false;
        } else if ((a == Protocol::Unchanged) != (b == Protocol::Unchanged)) {
            return false;
        }
    }
    // Command::Channel position 15 holds either a mute (bits 7-6 not both set) or a speaker position.
    constexpr int MuteOrPosition = 3 + 15;
    if ((command == Command::Channel || command == Command::ChannelAlso) && size - 1 > MuteOrPosition) {
        const quint8 a = byteAt(queued, MuteOrPosition);
        const quint8 b = byteAt(incoming, MuteOrPosition);
        if (a != Protocol::Unchanged && ((a & KeepMute) == KeepMute) != ((b & KeepMute) == KeepMute))
            return false;
    }
    return true;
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
    if ((retryCount & 0xFF) > MaxSends) {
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
