/*
 * Plays a serial device over two pseudo-terminals joined by socat. start() brings up socat, opens
 * the far side and only then starts the reader thread, which collects what the link writes and
 * sends back the set pieces when the trigger appears. The collected bytes, trigger and pieces are
 * shared between threads under m_lock.
 */
#include "ptypair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PtyPair::PtyPair(const QString &name)
    : m_linkPath(QDir::current().absoluteFilePath(name + QStringLiteral("-link")))
    , m_farPath(QDir::current().absoluteFilePath(name + QStringLiteral("-far")))
{
}

// The reader is joined before the descriptor is closed, so it never polls a closed or reused
// number.
PtyPair::~PtyPair()
{
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_farFd >= 0)
        ::close(m_farFd);
    stopSocat();
}

bool PtyPair::start()
{
    const QString options = QStringLiteral("pty,raw,echo=0,link=");
    m_socat.start(QStringLiteral("socat"), {options + m_linkPath, options + m_farPath});
    if (!m_socat.waitForStarted(5000)) {
        m_error = QStringLiteral("socat does not start: ") + m_socat.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // socat creates the links some time after its start, so they are polled for up to 5 seconds,
    // or until socat exits.
    while (!(QFileInfo::exists(m_linkPath) && QFileInfo::exists(m_farPath))) {
        if (clock.elapsed() > 5000 || m_socat.state() != QProcess::Running) {
            m_error = QStringLiteral("socat made no pseudo-terminals: ") + QString::fromLocal8Bit(m_socat.readAllStandardError());
            return false;
        }
        QThread::msleep(2);
    }
    m_farFd = ::open(QFile::encodeName(m_farPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_farFd < 0) {
        m_error = QStringLiteral("cannot open the far side: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    m_reader = std::thread(&PtyPair::readLoop, this);
    return true;
}

// Replaces the earlier trigger and pieces; an empty trigger turns answering off.
void PtyPair::answerTo(const QByteArray &trigger, const QList<QPair<int, QByteArray>> &pieces)
{
    QMutexLocker locker(&m_lock);
    m_trigger = trigger;
    m_pieces = pieces;
}

void PtyPair::send(const QByteArray &bytes)
{
    if (m_farFd >= 0 && ::write(m_farFd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qWarning("PtyPair: the far side took only part of the bytes");
}

QByteArray PtyPair::received() const
{
    QMutexLocker locker(&m_lock);
    return m_received;
}

void PtyPair::stopSocat()
{
    if (m_socat.state() == QProcess::NotRunning)
        return;
    m_socat.terminate();
    if (!m_socat.waitForFinished(5000)) {
        m_socat.kill();
        m_socat.waitForFinished(5000);
    }
}

void PtyPair::readLoop()
{
    // Where the search for the next trigger starts.
    int answeredUpTo = 0;
    while (!m_stop) {
        pollfd far{m_farFd, POLLIN, 0};
        const int ready = ::poll(&far, 1, 5);
        if (ready <= 0)
            continue;
        // poll() reports a hang-up at once, so without the sleep the loop would spin until m_stop
        // is set.
        if (!(far.revents & POLLIN)) {
            // Hung up: socat is gone.
            QThread::msleep(2);
            continue;
        }
        char buffer[256];
        const ssize_t count = ::read(m_farFd, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        // The pieces are copied out so that the delays below run without the lock and received()
        // need not wait for them.
        QList<QPair<int, QByteArray>> pieces;
        {
            QMutexLocker locker(&m_lock);
            m_received.append(buffer, int(count));
            // Searching all collected bytes finds a trigger split over two reads. A 4-byte trigger
            // found at 10 moves the next search to 14, so it is not answered twice.
            const int found = m_trigger.isEmpty() ? -1 : m_received.indexOf(m_trigger, answeredUpTo);
            if (found >= 0) {
                answeredUpTo = found + m_trigger.size();
                pieces = m_pieces;
            }
        }
        // With delays of 20 and 30 ms, the second piece leaves about 50 ms after the trigger was
        // found.
        for (const auto &piece : pieces) {
            QThread::msleep(ulong(piece.first));
            send(piece.second);
        }
    }
}
