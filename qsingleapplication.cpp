/*
 * Decides at start-up whether this process is the first instance, by way of a named local socket.
 * If the constructor can connect, another instance is listening: it sends its last argument and
 * sets m_bRunning. Otherwise it becomes the server, and each later connection reaches
 * newLocalConnection, which emits activateWindow.
 */
#include "qsingleapplication.h"

#include "share/debugpos.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTextStream>

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 30000;
constexpr int ReadTimeoutMs = 1000;

// The box is modal, so the caller goes on only once it is closed.
void showNotice(const QString &text)
{
    QMessageBox::information(nullptr, QStringLiteral("提示"), text);
}

} // namespace

QSingleApplication::QSingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Mix"));
    setApplicationName(QStringLiteral("Min"));
    setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    setAttribute(Qt::AA_EnableHighDpiScaling, true);

    // Both instances must build the same name, here MixMin, to find each other.
    const QString serverName = organizationName() + applicationName();
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    if (socket.waitForConnected(ConnectTimeoutMs)) {
        const QStringList args = arguments();
        QTextStream stream(&socket);
        // The first argument is the program itself, so a list of one sends an empty text.
        stream << (args.size() > 1 ? args.last() : QString());
        stream.flush();
        // The socket is destroyed on return, so the bytes have to leave before that.
        socket.waitForBytesWritten(WriteTimeoutMs);
        m_bRunning = true;
        showNotice(QStringLiteral("connect ") + serverName);
        return;
    }

    showNotice(QStringLiteral("m_pServer") + serverName + QString::number(socket.error()));
    m_pServer = new QLocalServer(this);
    connect(m_pServer, &QLocalServer::newConnection, this, &QSingleApplication::newLocalConnection);
    // Other users' processes must not reach the first instance.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    // The access option counts only because it is set before listen.
    if (m_pServer->listen(serverName))
        return;

    showNotice(QStringLiteral("m_pServer") + serverName + QString::number(m_pServer->serverError()));
    // A crashed first instance leaves its socket behind in the socket folder.
    if (m_pServer->serverError() == QAbstractSocket::AddressInUseError && QLocalServer::removeServer(serverName)
            && !m_pServer->listen(serverName))
        DEBUG_POS << "QSingleApplication::QSingleApplication Error:" << m_pServer->errorString();
}

void QSingleApplication::newLocalConnection()
{
    if (!m_pServer)
        return;
    QLocalSocket *socket = m_pServer->nextPendingConnection();
    if (!socket)
        return;
    // The text may arrive after the connection does; a silent client holds this up for one second
    // at most.
    if (socket->bytesAvailable() == 0)
        socket->waitForReadyRead(ReadTimeoutMs);
    QTextStream stream(socket);
    QString word;
    stream >> word;
    emit activateWindow();
    // The server owns the socket and would otherwise keep it until its own end.
    delete socket;
}
