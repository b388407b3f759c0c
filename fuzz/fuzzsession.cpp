#include "fuzzsession.h"

#include "testenvironment.h"

#include "communication/communicationthread.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>

void FuzzSession::start(int *, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes the options it knows out of argv; libFuzzer's must stay.
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    // Both live as long as the process: libFuzzer never returns to a place that could end them.
    new TestEnvironment;
    new QApplication(qtArgc, qtArgv);
}

void FuzzSession::ready()
{
    // Handlers run in reverse order of registration: this one before the statics built so far are destroyed.
    std::atexit(communication::CommunicationThread::shutdown);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
}

QString FuzzSession::writeFile(const QString &name, const QByteArray &bytes)
{
    // A new file each time: truncating one that holds data makes ext4 write it back first.
    QFile::remove(name);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the input file");
    return file.fileName();
}

QByteArray FuzzSession::bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

void FuzzSession::fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
