#include "linkthreaddriver.h"

#include "devicesimulator.h"
#include "hidapidouble.h"

#include <QSignalSpy>
#include <QTest>

using communication::CommunicationThread;

LinkThreadDriver::LinkThreadDriver()
    : m_link(CommunicationThread::getInstance())
{
}

void LinkThreadDriver::call(const char *slot, QGenericArgument first, QGenericArgument second)
{
    if (!QMetaObject::invokeMethod(m_link, slot, Qt::BlockingQueuedConnection, first, second))
        qFatal("the link thread has no slot %s for these arguments", slot);
}

void LinkThreadDriver::onLinkThread(const std::function<void()> &work)
{
    if (!QMetaObject::invokeMethod(m_link, work, Qt::BlockingQueuedConnection))
        qFatal("cannot run work on the link thread");
}

void LinkThreadDriver::openUsb(quint16 vid, quint16 pid)
{
    // In one turn of the link thread, so no tick of the opened link's timers slips in.
    onLinkThread([this, vid, pid] {
        QMetaObject::invokeMethod(m_link, "UsbInit", Qt::DirectConnection, Q_ARG(quint16, vid), Q_ARG(quint16, pid));
        QMetaObject::invokeMethod(m_link, "setTime", Qt::DirectConnection, Q_ARG(int, Held), Q_ARG(int, Held));
    });
}

void LinkThreadDriver::holdTimers()
{
    setTime(Held, Held);
}

void LinkThreadDriver::setTime(int readMs, int writeMs)
{
    call("setTime", Q_ARG(int, readMs), Q_ARG(int, writeMs));
}

void LinkThreadDriver::writeTicks(int count)
{
    for (int i = 0; i < count; ++i)
        call("timerWrite");
}

void LinkThreadDriver::readTicks(int count)
{
    for (int i = 0; i < count; ++i)
        call("timerRead");
}

void LinkThreadDriver::request(const QByteArray &key, const QByteArray &frame)
{
    call("WriteData", Q_ARG(QByteArray, key), Q_ARG(QByteArray, frame));
}

void LinkThreadDriver::send(const QByteArray &frame)
{
    call("IOWrite", Q_ARG(QByteArray, frame));
}

void LinkThreadDriver::close()
{
    call("Close");
    // The dropped manager goes on the link thread's next turn; its device with it.
    if (!QTest::qWaitFor([] { return HidApiDouble::openDevices() == 0; }, 5000))
        qFatal("the dropped link manager kept its device open");
}

void LinkThreadDriver::reset()
{
    close();
    HidApiDouble::reset();
    DeviceSimulator device;
    openUsb();
    // Frames without reply survive a close: send them all.
    for (int written = -1; written != HidApiDouble::writtenReports().size();) {
        written = HidApiDouble::writtenReports().size();
        writeTicks();
    }
    // An answered request sets the re-send pacing back to its start.
    QSignalSpy replies(m_link, &CommunicationThread::ReadyRead);
    request(QByteArray::fromHex("55a841"), QByteArray::fromHex("aaa8024002 44"));
    readTicks();
    if (replies.count() != 1 || HidApiDouble::pendingInputs() != 0)
        qFatal("the link thread does not answer a heartbeat");
    close();
    HidApiDouble::reset();
}
