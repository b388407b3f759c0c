#ifndef PTYPAIR_H
#define PTYPAIR_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <atomic>
#include <thread>

// Two linked pseudo-terminals made by socat: the link under test opens linkPath(),
// the test plays the device on the far side. Paths lie in the current (temporary) folder.
class PtyPair
{
public:
    explicit PtyPair(const QString &name);
    ~PtyPair();

    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Starts socat and opens the far side; false with errorString() when that fails.
    bool start();
    QString errorString() const { return m_error; }

    QString linkPath() const { return m_linkPath; }

    // Whenever the link has written trigger (again), the pieces go back, each
    // delayMs after the one before.
    void answerTo(const QByteArray &trigger, const QList<QPair<int, QByteArray>> &pieces);
    // Writes to the link at once.
    void send(const QByteArray &bytes);
    // Everything the link has written so far.
    QByteArray received() const;

    // Stops socat, which hangs up the link's side.
    void stopSocat();

private:
    void readLoop();

    QString m_linkPath;
    QString m_farPath;
    QString m_error;
    QProcess m_socat;
    int m_farFd = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_lock;
    QByteArray m_received;
    QByteArray m_trigger;
    QList<QPair<int, QByteArray>> m_pieces;
};

#endif // PTYPAIR_H
