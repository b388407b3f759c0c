/*
 * Appends each Qt message to a log file, opening and closing the file every time so that a line is
 * handed to the system before the handler returns. One mutex guards both the path and the file,
 * since messages arrive from several threads. The path should be set before the handler is
 * installed.
 */
#include "loger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QString &logFilePath()
{
    static QString path;
    return path;
}

QMutex &logMutex()
{
    // A function-local static is built on first use, so a message logged early in start-up still
    // finds it.
    static QMutex mutex;
    return mutex;
}

QString pattern(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("%1 [Debug] %2");
    case QtWarningMsg: return QStringLiteral("%1 [Warning] %2");
    case QtCriticalMsg: return QStringLiteral("%1 [Critical] %2");
    case QtFatalMsg: return QStringLiteral("%1 [Fatal] %2");
    case QtInfoMsg: return QStringLiteral("%1 [Info] %2");
    }
    return QString();
}

} // namespace

void Loger::setLogPath(const QString &path)
{
    QMutexLocker locker(&logMutex());
    logFilePath() = path;
}

bool Loger::makeDir(const QString &folderPath)
{
    QDir folder(folderPath);
    if (folder.exists())
        return true;
    return folder.mkpath(QStringLiteral("."));
}

void Loger::messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&logMutex());

    const QString form = pattern(type);
    // Both values go in through one arg() call, so a "%1" inside the message text is left as it
    // is.
    const QString line = form.isEmpty()
            ? QString()
            : form.arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), message);

    const QString path = logFilePath();
    if (!makeDir(QFileInfo(path).absolutePath()))
        return;

    QFile file(path);
    // The size is read before opening, so the file can pass the limit by one message; the next one
    // then discards the old contents.
    const QIODevice::OpenMode mode = file.size() > MaxLogSize
            ? QIODevice::WriteOnly | QIODevice::Truncate
            : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode))
        return;
    // The device's home platform ends lines with CR LF; write them on every platform.
    file.write(line.toUtf8());
    file.write("\r\n", 2);
    file.close();
}
