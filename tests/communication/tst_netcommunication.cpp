/*
 * Checks a TCP link against real loopback sockets rather than a fake. init() puts m_server on a
 * newly chosen port before a test runs; the test points a NetCommunication at that port and uses
 * connectLink() to hold both ends, so bytes written on one side can be compared on the other. The
 * failure cases aim the link at a closed port or at a listener that accepts nobody. An expected
 * debug message has to be announced before the call that logs it, because QTest fails a test whose
 * announced message does not come.
 */
#include "communication/netcommunication.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using communication::NetCommunication;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

// A loopback listener whose accept queue is already full, so the next connect stays pending.
class FullListener
{
public:
    // The zeroed address asks for port 0, so the kernel picks a free one, and getsockname() writes
    // that choice back into the same struct, which the filler then connects to. With a backlog of
    // 0 Linux still queues one connection; the filler takes that place and nobody calls accept(),
    // so the next connect gets no answer.
    FullListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            qFatal("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&address), size) != 0)
            qFatal("cannot fill the accept queue");
    }
    ~FullListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};

// A loopback port on which nothing listens.
int closedPort()
{
    // Listening makes the system choose a free port. The server is destroyed on return, which
    // closes the port again, so a connect to the returned number is refused instead of left
    // pending.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

class tst_NetCommunication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void openNeedsHostAndPort_data();
    void openNeedsHostAndPort();
    void openConnectsAndLogs();
    void refusedConnectGivesFalse();
    void connectStillPendingAfterTheWaitIsNoLink();
    void writeLogsAndSendsTheBytes();
    void readWaitsBrieflyAndGivesWhatArrived();
    void closeAbortsAndClosedLinkDoesNothing();
    void secondOpenReplacesTheConnection();
    void defaultAddressIsADottedIpv4OnPort8080();

private:
    // Opens the link to the server and gives the server's side of the connection.
    QTcpSocket *connectLink(NetCommunication &link);

    QTcpServer m_server;
};

void tst_NetCommunication::init()
{
    // listen() fails on a server that is already listening, so the one from the previous test has
    // to be closed first.
    m_server.close();
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
}

QTcpSocket *tst_NetCommunication::connectLink(NetCommunication &link)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("connect to network")));
    if (!link.Open() || !m_server.waitForNewConnection(2000))
        return nullptr;
    // The socket is a child of m_server, so tests use it without deleting it.
    return m_server.nextPendingConnection();
}

void tst_NetCommunication::openNeedsHostAndPort_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("no host") << QString() << 8080;
    QTest::newRow("no port") << Loopback << -1;
}

void tst_NetCommunication::openNeedsHostAndPort()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    NetCommunication link(host, port);
    QVERIFY(!link.Open());
    QVERIFY(!link.IsOpen());

    // A default-made link has neither part of its address. Open() has to fail until both setters
    // have run; the host alone is not enough.
    NetCommunication unset;
    QVERIFY(!unset.Open());
    unset.setHost(Loopback);
    QVERIFY(!unset.Open());
    unset.setPort(m_server.serverPort());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("connect to network")));
    QVERIFY(unset.Open());
}

void tst_NetCommunication::openConnectsAndLogs()
{
    NetCommunication link(Loopback, m_server.serverPort());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("netcommunication\\.cpp.*  connect to network $")));
    QVERIFY(link.Open());
    QVERIFY(link.IsOpen());
    QVERIFY(m_server.waitForNewConnection(2000));
}

void tst_NetCommunication::refusedConnectGivesFalse()
{
    NetCommunication link(Loopback, closedPort());
    QVERIFY(!link.Open());
    QVERIFY(!link.IsOpen());
}

void tst_NetCommunication::connectStillPendingAfterTheWaitIsNoLink()
{
    FullListener listener;
    NetCommunication link(Loopback, listener.port());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!link.Open());
    // Open() has to sit out its wait of about 2 s: 1960 ms passes and 1900 ms fails. The upper
    // bound leaves room for a slow machine.
    QVERIFY2(clock.elapsed() >= 2000 - 50 && clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!link.IsOpen());
    // fromHex() skips characters that are not hex digits, so the blank only sets the last byte
    // apart: 44 is the sum 02 + 40 + 02.
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QVERIFY(link.Read().isEmpty());
}

void tst_NetCommunication::writeLogsAndSendsTheBytes()
{
    NetCommunication link(Loopback, m_server.serverPort());
    QTcpSocket *device = connectLink(link);
    QVERIFY(device);

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("netcommunication\\.cpp.* data aaa802400244$")));
    link.Write(QByteArray::fromHex("aaa8024002 44"));
    QByteArray got;
    // TCP keeps no message borders, so the six bytes may come in pieces. The loop collects them
    // and ends early if 2 s pass without new data.
    while (got.size() < 6 && device->waitForReadyRead(2000))
        got += device->readAll();
    QCOMPARE(got, QByteArray::fromHex("aaa8024002 44"));
}

void tst_NetCommunication::readWaitsBrieflyAndGivesWhatArrived()
{
    NetCommunication link(Loopback, m_server.serverPort());
    QTcpSocket *device = connectLink(link);
    QVERIFY(device);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(link.Read().isEmpty());
    // About 80 ms: neither no wait nor the write's long one.
    QVERIFY2(clock.elapsed() >= 80 - 5 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

    const QByteArray reply = QByteArray::fromHex("55a803410102 47");
    device->write(reply);
    // No event loop runs between these lines, so the wait is what pushes the reply out of the
    // device's buffer.
    QVERIFY(device->waitForBytesWritten(2000));
    QByteArray got;
    // One Read() may return a part or nothing; twenty rounds of about 80 ms allow roughly 1.6 s.
    for (int i = 0; i < 20 && got.size() < reply.size(); ++i)
        got += link.Read();
    QCOMPARE(got, reply);
}

void tst_NetCommunication::closeAbortsAndClosedLinkDoesNothing()
{
    NetCommunication link(Loopback, m_server.serverPort());
    link.Close();
    link.Write("x");
    QVERIFY(link.Read().isEmpty());

    QTcpSocket *device = connectLink(link);
    QVERIFY(device);
    link.Close();
    QVERIFY(!link.IsOpen());
    // The state is tested first because waitForDisconnected() returns false on a socket that is
    // already unconnected.
    QVERIFY(device->state() == QAbstractSocket::UnconnectedState || device->waitForDisconnected(2000));
}

void tst_NetCommunication::secondOpenReplacesTheConnection()
{
    NetCommunication link(Loopback, m_server.serverPort());
    QTcpSocket *first = connectLink(link);
    QTcpSocket *second = connectLink(link);
    QVERIFY(first && second);

    QVERIFY(first->state() == QAbstractSocket::UnconnectedState || first->waitForDisconnected(2000));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("data 01")));
    link.Write(QByteArray::fromHex("01"));
    // Bytes that are already buffered raise no further readyRead, so they are looked for before
    // waiting.
    QVERIFY(second->bytesAvailable() > 0 || second->waitForReadyRead(2000));
    QCOMPARE(second->readAll(), QByteArray::fromHex("01"));
}

void tst_NetCommunication::defaultAddressIsADottedIpv4OnPort8080()
{
    QHostAddress address;
    // setAddress() parses a literal address and looks up no names, so a host name as the default
    // would fail here.
    QVERIFY(address.setAddress(QString::fromLatin1(NetCommunication::DefaultHostName)));
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QCOMPARE(NetCommunication::DefaultHostPort, 8080);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_NetCommunication)
#include "tst_netcommunication.moc"
