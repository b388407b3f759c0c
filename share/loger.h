#ifndef LOGER_H
#define LOGER_H

#include <QObject>
#include <QString>
#include <QtGlobal>

// Writes every Qt message of every thread as one time-stamped line to the log file.
class Loger : public QObject
{
    Q_OBJECT
public:
    static void setLogPath(const QString &path);
    static bool makeDir(const QString &folderPath);
    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // Past this size the next message starts the file again.
    static constexpr qint64 MaxLogSize = 0x4FFFFF;
};

#endif // LOGER_H
