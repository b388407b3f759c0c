/*
 * Tests the log file writer, mostly by calling Loger::messageHandler() directly and reading the
 * bytes of the file back. Each message becomes one line with time, level and text, ended by CR LF,
 * in the file last named by setLogPath(). The cases cover line format, folder creation, the size
 * limit, parallel writers and a path that cannot be used; the last one goes through Qt's own
 * logging calls. The log path is shared state, so init() sets a new one for every row.
 */
#include "share/debugpos.h"
#include "share/loger.h"
#include "testenvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls the handler as a plain function, with an empty context. That also makes it possible to
// pass QtFatalMsg, which through qFatal() would end the program.
void log(QtMsgType type, const QString &text)
{
    Loger::messageHandler(type, QMessageLogContext(), text);
}

} // namespace

class tst_Loger : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lineCarriesTimeLevelAndText_data();
    void lineCarriesTimeLevelAndText();
    void firstMessageCreatesMissingFolders();
    void fileRestartsOnlyBeyondSizeLimit_data();
    void fileRestartsOnlyBeyondSizeLimit();
    void twoThreadsWriteWholeLines();
    void folderThatCannotBeCreatedLosesMessageQuietly();
    void qtMessagesReachFileThroughInstalledHandler();

private:
    QString m_path;
    // Raised before every row, so each one starts with a log file name that no earlier row has
    // used.
    int m_run = 0;
};

void tst_Loger::init()
{
    m_path = QStringLiteral("./log/run%1_Mirova.log").arg(++m_run);
    Loger::setLogPath(m_path);
}

void tst_Loger::lineCarriesTimeLevelAndText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("level");
    QTest::newRow("debug") << int(QtDebugMsg) << "Debug";
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
    QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
    QTest::newRow("fatal") << int(QtFatalMsg) << "Fatal";
    QTest::newRow("info") << int(QtInfoMsg) << "Info";
}

void tst_Loger::lineCarriesTimeLevelAndText()
{
    QFETCH(int, type);
    QFETCH(QString, level);
    // Chinese characters check the UTF-8 encoding, and backslashes and quotes must pass unchanged.
    // The trailing %1 must stay as it is: it would be replaced if the line were built by filling
    // placeholders after the text was inserted.
    const QString text = QStringLiteral("[ \"..\\mainwindow\" ] [ 42 ] MUC 上传的数据(已解析): 55a8 %1");
    log(QtMsgType(type), text);

    const QByteArray bytes = readAll(m_path);
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count('\n'), 1);
    // Removes the CR LF that was just checked, so the pattern can be tied to the end of the text.
    const QString line = QString::fromUtf8(bytes.chopped(2));
    const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[%1\\] (.*)$").arg(level));
    const QRegularExpressionMatch match = form.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    QCOMPARE(match.captured(1), text);
}

void tst_Loger::firstMessageCreatesMissingFolders()
{
    const QString path = QStringLiteral("deep/er/log/first.log");
    // Shows that the folders are really missing, since otherwise the message would prove nothing
    // about creating them.
    QVERIFY(!QFileInfo::exists(QStringLiteral("deep")));
    Loger::setLogPath(path);
    log(QtDebugMsg, QStringLiteral("first"));
    QVERIFY(readAll(path).endsWith(" [Debug] first\r\n"));

    // An existing folder counts as success, so makeDir() may be called again without checking
    // first.
    QVERIFY(Loger::makeDir(QStringLiteral("deep/er/log")));
    QVERIFY(Loger::makeDir(QStringLiteral("other/new")));
    QVERIFY(QFileInfo(QStringLiteral("other/new")).isDir());
}

void tst_Loger::fileRestartsOnlyBeyondSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("restarted");
    // 0x4FFFFF is 5242879 bytes. A file of exactly that size is still appended to, and the first
    // one restarted is a byte larger.
    QTest::newRow("at the limit") << qint64(0x4FFFFF) << false;
    QTest::newRow("one byte beyond") << qint64(0x500000) << true;
}

void tst_Loger::fileRestartsOnlyBeyondSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, restarted);
    // The prepared file needs its folder now, before any message has had the chance to create it.
    QVERIFY(Loger::makeDir(QStringLiteral("log")));
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    log(QtWarningMsg, QStringLiteral("next"));

    const QByteArray bytes = readAll(m_path);
    // The time stamp takes 23 characters and the rest 17, so a line has 40 bytes. The expected
    // size is 40 after a restart and 5242879 + 40 = 5242919 otherwise. The size is thus judged
    // before writing, and a file may pass the limit by the line that is added.
    const qint64 lineLength = QByteArray(" [Warning] next\r\n").size() + 23;
    QCOMPARE(qint64(bytes.size()), restarted ? lineLength : size + lineLength);
    QVERIFY(bytes.endsWith(" [Warning] next\r\n"));
}

void tst_Loger::twoThreadsWriteWholeLines()
{
    constexpr int LinesPerThread = 400;
    const auto writer = [](char tag) {
        return QThread::create([tag] {
            const QString text = QString(60, QLatin1Char(tag));
            for (int i = 0; i < LinesPerThread; ++i)
                log(QtDebugMsg, text);
        });
    };
    QScopedPointer<QThread> first(writer('a'));
    QScopedPointer<QThread> second(writer('b'));
    first->start();
    second->start();
    // Both threads must have finished before the file is read; the limit of a minute keeps a
    // deadlock from hanging the test.
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));

    const QList<QByteArray> lines = readAll(m_path).split('\n');
    // Splitting at the line feed leaves an empty piece after the last one, so 800 lines give 801
    // pieces.
    QCOMPARE(lines.size(), 2 * LinesPerThread + 1);
    QVERIFY(lines.last().isEmpty());
    // A line must hold 60 equal letters from one thread. Text mixed from both threads, or a line
    // broken by the other, does not match. The carriage return is still there because only the
    // line feed was split off.
    const QRegularExpression form(QStringLiteral("^[0-9: .-]{23} \\[Debug\\] (a{60}|b{60})\r$"));
    int a = 0;
    for (int i = 0; i < lines.size() - 1; ++i) {
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(lines.at(i)));
        QVERIFY2(match.hasMatch(), lines.at(i).constData());
        a += match.captured(1).startsWith(QLatin1Char('a'));
    }
    // With 800 matching lines in total, 400 of one letter mean 400 of the other, so no message was
    // lost or doubled.
    QCOMPARE(a, LinesPerThread);
}

void tst_Loger::folderThatCannotBeCreatedLosesMessageQuietly()
{
    {
        // A plain file stands where a folder is needed, so the path below it cannot be created.
        // The message is dropped, and the file in the way must keep its content.
        QFile blocker(QStringLiteral("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    QVERIFY(!Loger::makeDir(QStringLiteral("blocker/log")));
    Loger::setLogPath(QStringLiteral("blocker/log/lost.log"));
    log(QtCriticalMsg, QStringLiteral("lost"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("blocker/log/lost.log")));
    QCOMPARE(readAll(QStringLiteral("blocker")), QByteArray("not a folder"));
}

void tst_Loger::qtMessagesReachFileThroughInstalledHandler()
{
    const QtMessageHandler previous = qInstallMessageHandler(Loger::messageHandler);
    qDebug() << "[" << "share/loger" << "]" << "[" << 7 << "]" << "打开文件";
    qInfo("plain %d", 3);
    DEBUG_POS << "value" << 5;
    // Must stay directly below the DEBUG_POS line, because the expected source line number is
    // taken as one less than this one.
    const int logLine = __LINE__ - 1;
    // The previous handler returns before the checks, so later messages no longer reach the file.
    // Three messages and the empty piece after the last line feed make four entries.
    qInstallMessageHandler(previous);

    const QList<QByteArray> lines = readAll(m_path).split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).endsWith(QStringLiteral(" [Debug] [ share/loger ] [ 7 ] 打开文件\r").toUtf8()));
    QVERIFY(lines.at(1).endsWith(" [Info] plain 3\r"));
    QVERIFY2(lines.at(2).contains(QByteArray(" [Debug] [ tests/share/tst_loger.cpp ] [ ") + QByteArray::number(logLine) + " ] value 5\r"),
             lines.at(2).constData());
}

MIROVA_TEST_MAIN(QCoreApplication, tst_Loger)
#include "tst_loger.moc"
