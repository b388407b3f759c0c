/*
 * Starts the program as a separate process and judges it by its exit code, the lines it prints and
 * the files it leaves. start() makes one folder the home, temporary and working directory of the
 * process, so a test can put settings there beforehand and read the settings and log afterwards.
 * Arguments such as "nodevice" or "demo" select what the process does. Runs with "demo" must end
 * with 0, the others with 7, and each test checks the code first because a run that hung or
 * crashed has no dependable lines to compare.
 */
#include "testenvironment.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

namespace {

// One start of the program in a working folder and home of its own.
struct Run
{
    // Stays -1 after a timeout or a crash, which matches neither of the codes the tests expect.
    int exitCode = -1;
    QStringList lines;

    // Gives the first line with this prefix, prefix included, or a null string when there is none,
    // so comparing it with the expected line also fails when the line was never printed. Callers
    // end the prefix with a space, so that a word cannot match the beginning of a longer one.
    QString line(const QString &prefix) const
    {
        for (const QString &candidate : lines) {
            if (candidate.startsWith(prefix))
                return candidate;
        }
        return QString();
    }
};

// Variables with an empty value are taken out of the program's environment.
Run start(const QString &folder, const QStringList &arguments = {}, const QMap<QString, QString> &variables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
        // A null string counts as empty too, so the "not set" row of the OpenGL test removes a
        // value inherited from the shell running the tests.
        if (variable.value().isEmpty())
            environment.remove(variable.key());
        else
            environment.insert(variable.key(), variable.value());
    }
    // Set after the caller's variables, so these four win over both those and the inherited ones.
    // The offscreen platform lets the windows open without a display.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("TMPDIR"), folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    // Errors and debug output of the process go straight to the test's own error channel; standard
    // output keeps only what is parsed into lines below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(APPMAIN_HELPER), arguments);
    Run run;
    // Also false when the process could not be started. The second wait after kill() lets the
    // process end before QProcess is destroyed, and the untouched Run reports -1 with no lines.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode() has no valid meaning, so it is replaced by -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Returns an absolute path, which stays valid inside the process although its working directory
// differs from the test's. An existing folder is kept with its contents, hence a folder name of
// its own for each test and data row.
QString makeFolder(const QString &name)
{
    const QString folder = QDir::current().filePath(name);
    QDir().mkpath(folder);
    return folder;
}

// Creates the parent folders first, since the program has not run yet and could not have made
// them. The file is closed on return, so its bytes are on disk before the process starts.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps a file that does not exist apart from one that is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Holds no state between tests: each slot starts its own process in its own folder, so slots can
// run singly or in another order.
class tst_AppMain : public QObject
{
    Q_OBJECT
private slots:
    void languageFileChoosesTheFirstWindowsTexts_data();
    void languageFileChoosesTheFirstWindowsTexts();
    void languageChosenInTheMenuHoldsAtTheNextStart();
    void windowIsShownBeforeTheSilentFailedUsbOpen();
    void startWritesItsLogAndClearsItsStore();
    void exitClosesTheLinkAndStopsItsThread();
    void openGlIsLeftOutUnlessTheUserChoseIt_data();
    void openGlIsLeftOutUnlessTheUserChoseIt();
    void demoLoadsTheSimulatedDeviceAndEndsWhenItsWindowCloses();
    void aFadingWindowTakesNoInputAndTheProgramEnds();
};

// In "before", "<missing>" means that no settings file is written. An empty "after" means that the
// exact bytes are left open and only the line language=0 is required, as for the garbled file,
// whose other contents may survive. The out of range row expects 7 to be replaced by 0 in the file
// as well as in the window.
void tst_AppMain::languageFileChoosesTheFirstWindowsTexts_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QByteArray>("after");
    const QByteArray none("<missing>");
    QTest::newRow("english") << QByteArray("[config]\nlanguage=2\n") << 2 << "OK" << QByteArray("[config]\nlanguage=2\n");
    QTest::newRow("traditional") << QByteArray("[config]\nlanguage=1\n") << 1 << "確認" << QByteArray("[config]\nlanguage=1\n");
    QTest::newRow("no file") << none << 0 << "确认" << QByteArray("[config]\nlanguage=0\n");
    QTest::newRow("out of range") << QByteArray("[config]\nlanguage=7\n") << 0 << "确认" << QByteArray("[config]\nlanguage=0\n");
    QTest::newRow("garbled") << QByteArray("\x01\xfe[config\nlanguage=zz\n") << 0 << "确认" << QByteArray();
}

void tst_AppMain::languageFileChoosesTheFirstWindowsTexts()
{
    QFETCH(QByteArray, before);
    QFETCH(int, language);
    QFETCH(QString, okText);
    QFETCH(QByteArray, after);
    const QString folder = makeFolder(QString::fromLatin1(QTest::currentDataTag()));
    const QString settingsFile = folder + QStringLiteral("/translations/user.ini");
    if (before != "<missing>")
        writeFile(settingsFile, before);

    const Run run = start(folder, {QStringLiteral("nodevice")});
    QCOMPARE(run.exitCode, 7);
    const QString open = run.line(QStringLiteral("open "));
    // For the "english" row the line has to end with " language 2 ok OK"; what stands before that
    // is checked in windowIsShownBeforeTheSilentFailedUsbOpen().
    QVERIFY2(open.endsWith(QStringLiteral(" language %1 ok %2").arg(language).arg(okText)), qPrintable(open));
    const QByteArray written = readFile(settingsFile);
    if (after.isEmpty())
        QVERIFY2(written.contains("language=0\n"), written.constData());
    else
        QCOMPARE(written, after);
}

void tst_AppMain::languageChosenInTheMenuHoldsAtTheNextStart()
{
    const QString folder = makeFolder(QStringLiteral("chosen"));
    const QString settingsFile = folder + QStringLiteral("/translations/user.ini");
    writeFile(settingsFile, "[config]\nlanguage=1\n");

    // This start still prints the traditional text but saves language=2. The second start, in the
    // same folder and without "english", must pick that value up from the file.
    const Run traditional = start(folder, {QStringLiteral("nodevice"), QStringLiteral("english")});
    QCOMPARE(traditional.exitCode, 7);
    QCOMPARE(traditional.line(QStringLiteral("texts ")), QStringLiteral("texts 預置"));
    QCOMPARE(readFile(settingsFile), QByteArray("[config]\nlanguage=2\n"));

    const Run english = start(folder, {QStringLiteral("nodevice")});
    QCOMPARE(english.exitCode, 7);
    QCOMPARE(english.line(QStringLiteral("texts ")), QStringLiteral("texts Preset"));
}

void tst_AppMain::windowIsShownBeforeTheSilentFailedUsbOpen()
{
    const Run run = start(makeFolder(QStringLiteral("nodevice")), {QStringLiteral("nodevice")});
    QCOMPARE(run.exitCode, 7);
    // Only the beginning is compared, because the language and the OK text follow on the same
    // line. "visible 1" is the state printed with the open attempt.
    QVERIFY2(run.line(QStringLiteral("open ")).startsWith(QStringLiteral("open 28e9 128a visible 1 ")),
             qPrintable(run.lines.join(QLatin1Char('|'))));
    QCOMPARE(run.line(QStringLiteral("checkout ")), QStringLiteral("checkout -4"));
    // No modal window may be up: the failed open has to go without a message.
    QCOMPARE(run.line(QStringLiteral("modal ")), QStringLiteral("modal 0"));
}

void tst_AppMain::startWritesItsLogAndClearsItsStore()
{
    const QString folder = makeFolder(QStringLiteral("log"));
    // Lies below the .config folder that start() hands over as XDG_CONFIG_HOME.
    const QString store = folder + QStringLiteral("/.config/MIROVA/MIROVA.conf");
    writeFile(store, "[General]\nlastFilePath=/somewhere/scene.ktss\n");

    const Run run = start(folder, {QStringLiteral("nodevice")});
    QCOMPARE(run.exitCode, 7);
    // Holds as well if the program removed the whole file, since readFile() then returns its
    // marker.
    QVERIFY(!readFile(store).contains("lastFilePath"));

    const QStringList logs = QDir(folder + QStringLiteral("/log")).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d_Mirova\\.log$")).match(logs.first()).hasMatch(),
             qPrintable(logs.first()));
    // Split at the line feed alone, so each line keeps its carriage return, which the check of the
    // first line's end expects.
    const QList<QByteArray> lines = readFile(folder + QStringLiteral("/log/") + logs.first()).split('\n');
    QVERIFY(lines.first().contains(QStringLiteral("[Debug] [ mainwindow.cpp ] [ ").toUtf8()));
    QVERIFY(lines.first().endsWith(QStringLiteral("软件版本： \"TG KV40M V1.2.33\"\r").toUtf8()));
    // The status may stand on any line of the log, so all are searched. It is the same -4 that a
    // "nodevice" run prints as its checkout.
    bool statusLogged = false;
    for (const QByteArray &line : lines)
        statusLogged |= line.contains("MainWindow::CommunicationCheckout>>>> -4");
    QVERIFY(statusLogged);
}

void tst_AppMain::exitClosesTheLinkAndStopsItsThread()
{
    // Without "nodevice" the checkout gives 3 instead of -4, so there is a link for the exit to
    // close.
    const Run run = start(makeFolder(QStringLiteral("device")));
    QCOMPARE(run.exitCode, 7);
    QCOMPARE(run.line(QStringLiteral("checkout ")), QStringLiteral("checkout 3"));
    QCOMPARE(run.line(QStringLiteral("closed ")), QStringLiteral("closed 1 open 0 thread 1"));
}

void tst_AppMain::openGlIsLeftOutUnlessTheUserChoseIt_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("seen");
    // An empty value makes start() remove the variable, and the process must then report "none".
    QTest::newRow("not set") << QString() << "none";
    QTest::newRow("the user's choice") << "xcb_glx" << "xcb_glx";
}

void tst_AppMain::openGlIsLeftOutUnlessTheUserChoseIt()
{
    QFETCH(QString, given);
    QFETCH(QString, seen);
    const Run run = start(makeFolder(QStringLiteral("gl ") + QString::fromLatin1(QTest::currentDataTag())),
                          {QStringLiteral("nodevice")}, {{QStringLiteral("QT_XCB_GL_INTEGRATION"), given}});
    QCOMPARE(run.exitCode, 7);
    QCOMPARE(run.line(QStringLiteral("gl ")), QStringLiteral("gl ") + seen);
}

// The exit code is 0 here rather than 7, and the "closed" line must match the one from the run
// with a device, so both ways of ending have to take the link and its thread down alike.
void tst_AppMain::demoLoadsTheSimulatedDeviceAndEndsWhenItsWindowCloses()
{
    const QString folder = makeFolder(QStringLiteral("demo"));
    // The expected "demo" line contains an English text, so the language is fixed beforehand.
    writeFile(folder + QStringLiteral("/translations/user.ini"), "[config]\nlanguage=2\n");

    const Run run = start(folder, {QStringLiteral("demo")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.line(QStringLiteral("demo ")), QStringLiteral("demo Connected differences 0"));
    QCOMPARE(run.line(QStringLiteral("closed ")), QStringLiteral("closed 1 open 0 thread 1"));
    // Offered to the firmware dialog: an image for the device's model.
    QVERIFY(readFile(QStringLiteral(MIROVA_DEMO_FOLDER "/KV-40M_V1.40.bin")).contains("KV-40M"));
}

void tst_AppMain::aFadingWindowTakesNoInputAndTheProgramEnds()
{
    const QString folder = makeFolder(QStringLiteral("fading"));
    writeFile(folder + QStringLiteral("/translations/user.ini"), "[config]\nlanguage=2\n");

    const Run run = start(folder, {QStringLiteral("demo"), QStringLiteral("fading")});
    QCOMPARE(run.exitCode, 0);
    // Input given during the fade must open no menu and send nothing, and the run must still end
    // by itself with 0.
    QCOMPARE(run.line(QStringLiteral("fading ")), QStringLiteral("fading menu 0 sent 0"));
    QCOMPARE(run.line(QStringLiteral("closed ")), QStringLiteral("closed 1 open 0 thread 1"));
}

// A core application is enough here, because the windows live in the started process.
MIROVA_TEST_MAIN(QCoreApplication, tst_AppMain)
#include "tst_appmain.moc"
