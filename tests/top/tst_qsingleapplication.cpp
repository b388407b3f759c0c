/*
 * Runs the helper program as separate processes and judges it by its printed lines, exit codes and
 * socket file. init() picks a fresh folder for each case, Instance hands it to its child as
 * TMPDIR, and socketPath() names the socket expected there. A case starts the first instance and
 * waits for its "listening" line before it calls expectHandOverTo(); without that wait the second
 * instance could find no server. That function runs the second instance to its end, then expects
 * the first to print "activated" and exit by itself.
 */
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Names the socket file; the expected "box" lines below spell the same name out, so they must
// change together with it.
const QString serverName = QStringLiteral("MixMin");

// The socket folder of the current case, inside this test's own TMPDIR.
QString &socketFolder()
{
    static QString folder;
    return folder;
}

// One helper instance with everything it has printed so far.
class Instance
{
public:
    // start() does not wait, so a helper that cannot be started shows up later, as an empty
    // waitForLine() or a false finish().
    explicit Instance(const QStringList &arguments, const QString &workingFolder = QDir::currentPath())
    {
        // Both instances of a case must meet in its socket folder, and no one else.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), socketFolder());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workingFolder);
        // Errors go straight to the test's own error output, which keeps m_output down to the
        // lines that are compared.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SINGLE_APPLICATION_HELPER), arguments);
    }

    ~Instance()
    {
        // A failed check leaves the case early, possibly with the child still running.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Reads until a line starting with prefix has arrived; returns that line.
    QString waitForLine(const QString &prefix)
    {
        // One deadline covers the whole wait, so a child that keeps printing other lines cannot
        // extend it.
        const QDeadlineTimer deadline(20000);
        for (;;) {
            for (const QString &line : lines()) {
                if (line.startsWith(prefix))
                    return line;
            }
            // An empty result means that time ran out or that the child ended without such a line.
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return QString();
            m_output += m_process.readAllStandardOutput();
        }
    }

    // True only for an ordinary exit in time; a crash gives false. The exit code is left to the
    // caller.
    bool finish()
    {
        const bool finished = m_process.waitForFinished(20000);
        m_output += m_process.readAllStandardOutput();
        return finished && m_process.exitStatus() == QProcess::NormalExit;
    }

    int exitCode() const { return m_process.exitCode(); }
    // Empty parts are dropped, so the final newline adds no entry: "a\nb\n" gives two lines.
    QStringList lines() const { return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

private:
    QProcess m_process;
    QByteArray m_output;
};

QString socketPath()
{
    return socketFolder() + QLatin1Char('/') + serverName;
}

// What a crashed first instance leaves behind: a bound socket nobody listens on.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for a closing zero, which the zeroed address supplies: with 108 bytes on
    // Linux, 107 still fit.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // bind() creates the socket file and close() does not remove it, so the file outlives its
    // descriptor.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

void expectHandOverTo(Instance &first)
{
    Instance second({QStringLiteral("scene.ktss")});
    QVERIFY(second.finish());
    QCOMPARE(second.exitCode(), 0);
    // The whole output is compared, so a second instance that also printed "listening" would fail
    // here.
    QCOMPARE(second.lines(), QStringList({QStringLiteral("box\t提示\tconnect MixMin"), QStringLiteral("running 1")}));

    QCOMPARE(first.waitForLine(QStringLiteral("activated")), QStringLiteral("activated"));
    QVERIFY(first.finish());
    QCOMPARE(first.exitCode(), 0);
}

} // namespace

class tst_QSingleApplication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void secondInstanceHandsOverAndFirstIsActivated();
    void onlyTheOwnerMayConnect();
    void leftoverSocketIsReplacedAndWorkingFolderIsLeftAlone();

private:
    int m_case = 0;
};

// Qt Test calls this before each case, so the folders count up from sockets1.
void tst_QSingleApplication::init()
{
    // A case that failed may leave its socket behind; the next one starts afresh.
    socketFolder() = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/sockets%1").arg(++m_case);
    QVERIFY(QDir().mkpath(socketFolder()));
}

void tst_QSingleApplication::secondInstanceHandsOverAndFirstIsActivated()
{
    Instance first({});
    QCOMPARE(first.waitForLine(QStringLiteral("listening")), QStringLiteral("listening ") + socketPath());
    // No server yet: the first instance reports the socket's "server not found" error.
    QCOMPARE(first.lines().mid(0, 2),
             QStringList({QStringLiteral("box\t提示\tm_pServerMixMin2"), QStringLiteral("running 0")}));

    expectHandOverTo(first);
    // The first instance has exited by now and must have removed its socket file.
    QVERIFY(!QFileInfo::exists(socketPath()));
}

void tst_QSingleApplication::onlyTheOwnerMayConnect()
{
    Instance first({});
    QVERIFY(!first.waitForLine(QStringLiteral("listening")).isEmpty());
    // Read while the first instance still listens, since the file is gone after the hand-over.
    const QFile::Permissions permissions = QFileInfo(socketPath()).permissions();
    QVERIFY(permissions.testFlag(QFile::WriteOwner));
    QCOMPARE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                            | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    expectHandOverTo(first);
}

void tst_QSingleApplication::leftoverSocketIsReplacedAndWorkingFolderIsLeftAlone()
{
    QVERIFY(leaveStaleSocket(socketPath()));
    QVERIFY(QDir().mkpath(QStringLiteral("work")));
    {
        // The inner block closes the file, and so writes it out, before the helper starts in that
        // folder. It bears the socket's name, so removing the leftover by bare name would hit it.
        QFile own(QStringLiteral("work/") + serverName);
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("the user's own file");
    }

    Instance first({}, QDir::current().filePath(QStringLiteral("work")));
    QCOMPARE(first.waitForLine(QStringLiteral("listening")), QStringLiteral("listening ") + socketPath());
    // The leftover socket refuses the connection.
    QCOMPARE(first.lines().first(), QStringLiteral("box\t提示\tm_pServerMixMin0"));
    expectHandOverTo(first);

    QFile own(QStringLiteral("work/") + serverName);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("the user's own file"));
}

MIROVA_TEST_MAIN(QCoreApplication, tst_QSingleApplication)
#include "tst_qsingleapplication.moc"
