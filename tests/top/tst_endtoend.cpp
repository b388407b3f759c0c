/*
 * Starts a helper program once in a child process and judges the whole scenario by the lines it
 * prints. initTestCase writes the settings, runs the helper and fills runLines and runExitCode,
 * which the later slots just read. One slot compares the order of the steps, a table-driven one
 * matches the full text of single lines against patterns, and the last checks how the helper
 * closed. A failure in initTestCase makes Qt Test skip the other slots, so they do not work on a
 * partial run.
 */
#include "testenvironment.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The helper's own limit is lower: it reports where it hung.
constexpr int RunLimitMs = 220000;

// The lines of one scripted run, in the order the helper printed them.
QStringList runLines;
// Stays -1 until a run has ended normally, so the later comparison with 0 cannot pass on a value
// that was not set.
int runExitCode = -1;

// Returns each match rather than the first, so callers notice a missing line as well as a repeated
// one. A trailing space in the prefix matters: "changes " does not pick up the "change
// lineEdit_Vol" line.
QStringList linesStartingWith(const QString &prefix)
{
    QStringList found;
    for (const QString &line : runLines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theRunGoesThroughEveryStepInItsOrder();
    void everyStepEndsAsTheDeviceAndTheWindowShow_data();
    void everyStepEndsAsTheDeviceAndTheWindowShow();
    void theEventLoopEndsWithTheLinkClosedAndItsThreadFinished();
};

void tst_EndToEnd::initTestCase()
{
    // English texts; the program's log, settings and scene files stay in this folder.
    const QString folder = QDir::currentPath();
    // Opening a file for writing does not create its folder, so the path has to exist first.
    QDir().mkpath(folder + QStringLiteral("/translations"));
    QFile settings(folder + QStringLiteral("/translations/user.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[config]\nlanguage=2\n");
    // Closing flushes the text to disk before the child starts and can read it.
    settings.close();

    QProcess process;
    // setProcessEnvironment replaces the child's whole environment, so the new variable is added
    // to a copy of the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    // The child's error output goes straight to this test's own, so the standard output parsed
    // below holds no diagnostics.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ENDTOEND_HELPER), QStringList());
    // Also false when the helper could not be started, not just when the time runs out.
    const bool finished = process.waitForFinished(RunLimitMs);
    if (!finished) {
        process.kill();
        // kill() does not wait, so this second wait lets the process end before its remaining
        // output is read.
        process.waitForFinished();
    }
    runLines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked after the output is read, so a hang or a failed start is reported together with the
    // lines printed so far.
    QVERIFY2(finished, qPrintable(runLines.join(QLatin1Char('\n'))));
    // The exit code has a meaning after a normal exit alone, so the status is checked before the
    // code is taken.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    runExitCode = process.exitCode();
    QVERIFY2(linesStartingWith(QStringLiteral("fail ")).isEmpty(), qPrintable(runLines.join(QLatin1Char('\n'))));
}

void tst_EndToEnd::theRunGoesThroughEveryStepInItsOrder()
{
    QStringList steps;
    // Keeps the first two words of a line: "change lineEdit_Gain5 3.5 model 155 device 155"
    // becomes "change lineEdit_Gain5".
    for (const QString &line : runLines)
        steps << line.section(QLatin1Char(' '), 0, 1);
    const QStringList expected{
        "start visible",
        "change lineEdit_Vol",
        "change toolButton_Mute",
        "change verticalSlider_Vol",
        "change lineEdit_Gain5",
        "change comboBox_HS",
        "change comboBox_Main_Sound",
        "changes differences",
        "store frames",
        "recall frames",
        "save single",
        "save all",
        "load single",
        "load all",
        "files messages",
        "firmware frames",
        "firmware image",
        "firmware reconnect",
        "loss messages",
        "loss reconnect",
        "close clicked",
        "exit 0",
    };
    // Whole lists are compared, so an extra, missing, repeated or swapped line fails, and a new
    // step in the helper needs its entry here.
    QCOMPARE(steps, expected);
}

// Each row pairs a prefix that must select exactly one line with a regular expression for that
// entire line. Literal brackets need escaping in the patterns.
void tst_EndToEnd::everyStepEndsAsTheDeviceAndTheWindowShow_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("start") << "start " << "start visible 1 open 28e9:128a connection Connected loads 1 1 1 1 "
                                          "differences 0 heartbeat 1 messages 0";
    QTest::newRow("strip level") << "change lineEdit_Vol" << "change lineEdit_Vol -12.5dB model 475 device 475";
    // The state before the click is left open, but model and device must both show the opposite
    // one.
    QTest::newRow("strip mute") << "change toolButton_Mute"
                                << "change toolButton_Mute (from 0 model 1 device 1|from 1 model 0 device 0)";
    // \1 repeats the captured step: after "by -3" both model and device have to read -3.
    QTest::newRow("master fader") << "change verticalSlider_Vol" << "change verticalSlider_Vol by (-?3) model \\1 device \\1";
    QTest::newRow("band gain") << "change lineEdit_Gain5" << "change lineEdit_Gain5 3.5 model 155 device 155";
    // The lookahead rejects an unchanged index: "2 to 2 " fails, while "2 to 21 " passes because
    // of the space after \1. \2 then requires the device to hold the model's value.
    QTest::newRow("slope") << "change comboBox_HS" << "change comboBox_HS (\\d+) to (?!\\1 )\\d+ model (\\d+) device \\2";
    QTest::newRow("source") << "change comboBox_Main_Sound"
                            << "change comboBox_Main_Sound (\\d+) to (?!\\1 )\\d+ model (\\d+) device \\2";
    QTest::newRow("all changes") << "changes " << "changes differences 0 messages 0";
    const QString name = QStringLiteral("4502526f616420547269700000000000");
    // The name goes without reply, the store awaits one: they travel in different queues.
    QTest::newRow("store") << "store frames"
                           << QStringLiteral("store frames (5a13 %1|%1 5a13) progress 25 50 75 100 name Road Trip stored "
                                             "level 475 label Road Trip enabled 1")
                                  .arg(name);
    QTest::newRow("recall") << "recall frames"
                            << "recall frames 5a02 f001f1ff moved 300 level model 475 device 475 loads 0 1 1 1 label Road "
                               "Trip differences 0 messages 0";
    QTest::newRow("save single") << "save single"
                                 << "save single dialog Save scene file size 4203 header fd1201 blocks equal connection Connected";
    QTest::newRow("save all") << "save all"
                              << "save all dialog Save scene file size 29403 header fd1202 blocks equal connection Connected";
    QTest::newRow("load single") << "load single"
                                 << "load single dialog Select the open scene file blocks written markers 3 4 loads 0 1 1 1 "
                                    "label single_KV-40M differences 0";
    QTest::newRow("load all") << "load all"
                              << "load all dialog Select the open scene file blocks written markers 1 2 loads 0 1 1 1 label "
                                 "all_KV-40M differences 0";
    QTest::newRow("scene files") << "files " << "files messages 0";
    QTest::newRow("firmware frames") << "firmware frames"
                                     << "firmware frames start count4 0.0 0.1 0.2 1.0 1.1 1.2 2.0 2.1 2.2 3.0 3.1 3.2 end final";
    // The pairs run through groups 0 to 3 with entries 0 to 2 each; the four groups agree with
    // count4 here and with chunks 4 in the next row.
    QTest::newRow("firmware end") << "firmware image"
                                  << "firmware image equal chunks 4 closed 1 messages Warning: Firmware upgrade "
                                     "succeeded,Waiting for the machine to restart\\.* \\[OK\\]";
    QTest::newRow("firmware reconnect") << "firmware reconnect"
                                        << "firmware reconnect opens 1 connection Connected loads 1 1 1 1 differences 0";
    QTest::newRow("loss") << "loss messages"
                          << "loss messages Error: The device is disconnected! \\[OK\\] connected 0 connection "
                             "Not Connect enabled 1";
    QTest::newRow("loss reconnect") << "loss reconnect"
                                    << "loss reconnect opens 1 connection Connected loads 1 1 1 1 differences 0 messages 0";
}

void tst_EndToEnd::everyStepEndsAsTheDeviceAndTheWindowShow()
{
    QFETCH(QString, prefix);
    QFETCH(QString, pattern);
    const QStringList lines = linesStartingWith(prefix);
    // A failed count returns from the slot here, so first() below is not called on an empty list.
    QCOMPARE(lines.size(), 1);
    // Anchoring makes the pattern cover the whole line; otherwise "device 475" would also match
    // inside "device 4750".
    const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
    // An invalid expression matches nothing, so this tells a mistake in the table from a wrong
    // line.
    QVERIFY(expected.isValid());
    QVERIFY2(expected.match(lines.first()).hasMatch(), qPrintable(lines.first()));
}

void tst_EndToEnd::theEventLoopEndsWithTheLinkClosedAndItsThreadFinished()
{
    QCOMPARE(runExitCode, 0);
    // Three opens: the start, the return after the upgrade and after the loss; each closed.
    QCOMPARE(linesStartingWith(QStringLiteral("close ")), QStringList{QStringLiteral("close clicked visible 1")});
    // The step list compared just "exit 0"; here the rest of the line counts too, with as many
    // closes as opens.
    QCOMPARE(linesStartingWith(QStringLiteral("exit ")), QStringList{QStringLiteral("exit 0 opens 3 closes 3 open 0 thread 1")});
}

// A QCoreApplication is enough because the windows live in the child process.
MIROVA_TEST_MAIN(QCoreApplication, tst_EndToEnd)
#include "tst_endtoend.moc"
