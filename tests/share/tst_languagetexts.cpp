/*
 * Tests how the interface texts follow languageIndex and how that index is kept in
 * translations/user.ini. Most cases set the global index, call AllData::setLanguageTexts() and
 * then compare text variables and the exact bytes of the file; others write the file first and
 * read it back through AllData. The text variables and languageIndex are globals that outlive a
 * case, so a case that depends on a starting language applies it itself. The file does not carry
 * over, because each case runs in its own folder. Expected log lines are announced before the call
 * that prints them.
 */
#include "share/alldata.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// Lets a test data column hold a pointer to a text variable. The row then names the variable
// itself, and its value can be read again after each language change.
Q_DECLARE_METATYPE(QString *)

namespace {

// The path is relative, so it follows the current folder that init() sets. An absolute path would
// make the cases share one file.
const QString settingsFile = QStringLiteral("translations/user.ini");

// A file that cannot be opened gives the same empty array as an empty file. Where that difference
// matters, the case checks for existence separately.
QByteArray settingsBytes()
{
    QFile file(settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeSettings(const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QStringLiteral("translations")));
    QFile file(settingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The index has to be set before the call, since setLanguageTexts() takes no argument and works
// from the global. The call both changes the texts and writes the settings file.
void applyLanguage(int index)
{
    languageIndex = index;
    AllData::setLanguageTexts();
}

// Announces one debug line that must follow; QtTest fails the case if it never comes. Each call
// covers one message, so code that logs twice needs two calls. The pattern is tied to the start of
// the line but not to its end, so "AllData::setLanguageTexts Error:" also matches a line that goes
// on with the value. The text is escaped because it is matched literally, while the source line
// number in the prefix may be any digits.
void expectLogLine(const char *source)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[ share/alldata_texts\\.cpp \\] \\[ \\d+ \\] ")
                                                        + QRegularExpression::escape(QString::fromLatin1(source))));
}

} // namespace

class tst_LanguageTexts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void settingsFileHoldsTheLanguageAfterEveryCall_data();
    void settingsFileHoldsTheLanguageAfterEveryCall();
    void switchingToTraditionalChineseRewritesTextsAndFile();
    void unknownLanguageKeepsTextsAndIsStillWritten();
    void missingFileReadsAsSimplifiedChineseWithoutCreatingIt();
    void storedLanguageIsReadBack_data();
    void storedLanguageIsReadBack();
    void damagedValueReadsAsZeroAndIsMendedKeepingTheRest_data();
    void damagedValueReadsAsZeroAndIsMendedKeepingTheRest();
    void emptyFileNameOrKeyIsRefused_data();
    void emptyFileNameOrKeyIsRefused();
    void unwritableSettingsFileGoesUnreported();

private:
    // Counts up over the whole run and is never set back, which keeps the folder names distinct.
    int m_case = 0;
};

// QtTest calls this before every data row as well as before every plain test, so two rows of one
// test do not share a folder either. The folder must exist before setCurrent() can enter it.
void tst_LanguageTexts::init()
{
    // Qt caches settings files by path and trusts size and time stamp; a folder per case keeps them apart.
    const QString folder = QStringLiteral("%1/case%2").arg(QDir::tempPath()).arg(++m_case);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
}

void tst_LanguageTexts::textsFollowTheLanguage_data()
{
    QTest::addColumn<QString *>("variable");
    QTest::addColumn<QStringList>("texts");
    const auto row = [](const char *name, QString *variable, const char *simplified, const char *traditional,
                        const char *english) {
        // The position in the list is the language index: 0 simplified, 1 traditional, 2 English.
        // The test looks texts up with at(language), so this order must match the values of
        // languageIndex.
        QTest::newRow(name) << variable
                            << QStringList{QString::fromUtf8(simplified), QString::fromUtf8(traditional),
                                           QString::fromUtf8(english)};
    };
    row("textError", &textError, "错误", "錯誤", "Error");
    row("textPrompt", &textPrompt, "提示", "提示", "Prompted");
    row("textWarning", &textWarning, "警告", "警告", "Warning");
    row("textCancel", &textCancel, "取消", "取消", "Cancel");
    row("textOK", &textOK, "确认", "確認", "OK");
    row("textOut", &textOut, "输出", "輸出", "OUT");
    row("textSync", &textSync, "同步", "同步", "Sync");
    row("textPhase0", &textPhase0, "正相", "正相", "0°");
    row("textPhase180", &textPhase180, "反相", "反相", "180°");
    row("textBridging", &textBridging, "桥接", "橋接", "Bridging");
    row("textStereo", &textStereo, "立体声", "立體聲", "Stereo");
    row("textPEQ", &textPEQ, "参量", "參量", "PEQ");
    row("textGEQ", &textGEQ, "图示", "圖示", "GEQ");
    row("textProcessor", &textProcessor, "处理器模式", "處理器模式", "Processor");
    row("textAmpProcessor", &textAmpProcessor, "功放+处理器模式", "功放+處理器模式", "AMP+Processor");
    row("textOff", &textOff, "关闭", "關閉", "OFF");
    row("textFront", &textFront, "前置", "前置", "Front");
    row("textRear", &textRear, "后置", "後置", "Rear");
    row("textCenter", &textCenter, "中置", "中置", "Center");
    row("textSubwoofer", &textSubwoofer, "超低", "超低", "Subwoofer");
    row("textSurround", &textSurround, "环绕", "環繞", "Surround");
    row("textLeft", &textLeft, "左", "左", "L");
    row("textRight", &textRight, "右", "右", "R");
    row("textHigh", &textHigh, "高频", "高頻", "High");
    row("textMid", &textMid, "中频", "中頻", "Mid");
    row("textLow", &textLow, "低频", "低頻", "Low");
    row("textMidHigh", &textMidHigh, "中高频", "中高頻", "Mid-High");
    row("textMidLow", &textMidLow, "中低频", "中低頻", "Mid-Low");
    row("textAll", &textAll, "全频", "全頻", "All");
    row("textFL_H", &textFL_H, "前左高频", "前左高頻", "FL-H");
    row("textFL_M", &textFL_M, "前左中频", "前左中頻", "FL-M");
    row("textFL_L", &textFL_L, "前左低频", "前左低頻", "FL-L");
    row("textFL_MH", &textFL_MH, "前左中高", "前左中高", "FL-MH");
    row("textFL_ML", &textFL_ML, "前左中低", "前左中低", "FL-ML");
    row("textFL", &textFL, "前左全频", "前左全頻", "FL");
    row("textFR_H", &textFR_H, "前右高频", "前右高頻", "FR-H");
    row("textFR_M", &textFR_M, "前右中频", "前右中頻", "FR-M");
    row("textFR_L", &textFR_L, "前右低频", "前右低頻", "FR-L");
    row("textFR_MH", &textFR_MH, "前右中高", "前右中高", "FR-MH");
    row("textFR_ML", &textFR_ML, "前右中低", "前右中低", "FR-ML");
    row("textFR", &textFR, "前右全频", "前右全頻", "FR");
    row("textRL_H", &textRL_H, "后左高频", "後左高頻", "RL-H");
    row("textRL_L", &textRL_L, "后左低频", "後左低頻", "RL-L");
    row("textRL", &textRL, "后左全频", "後左全頻", "RL");
    row("textRR_H", &textRR_H, "后右高频", "後右高頻", "RR-H");
    row("textRR_L", &textRR_L, "后右低频", "後右低頻", "RR-L");
    row("textRR", &textRR, "后右全频", "後右全頻", "RR");
    row("textC_H", &textC_H, "中置高频", "中置高頻", "C-H");
    row("textC_L", &textC_L, "中置低频", "中置低頻", "C-L");
    row("textC", &textC, "中置全频", "中置全頻", "C");
    row("textSWL", &textSWL, "左超低频", "左超低頻", "SWL");
    row("textSWR", &textSWR, "右超低频", "右超低頻", "SWR");
    row("textSW", &textSW, "超低频", "超低頻", "SW");
    row("textRL_M", &textRL_M, "后左中频", "後左中頻", "RL-M");
    row("textRR_M", &textRR_M, "后右中频", "後右中頻", "RR-M");
    row("textSL_H", &textSL_H, "环左高频", "環左高頻", "SL-H");
    row("textSL_M", &textSL_M, "环左中频", "環左中頻", "SL-M");
    row("textSL_L", &textSL_L, "环左低频", "環左低頻", "SL-L");
    row("textSL", &textSL, "环左全频", "環左全頻", "SL");
    row("textSR_H", &textSR_H, "环右高频", "環右高頻", "SR-H");
    row("textSR_M", &textSR_M, "环右中频", "環右中頻", "SR-M");
    row("textSR_L", &textSR_L, "环右低频", "環右低頻", "SR-L");
    row("textSR", &textSR, "环右全频", "環右全頻", "SR");
}

void tst_LanguageTexts::textsFollowTheLanguage()
{
    QFETCH(QString *, variable);
    QFETCH(QStringList, texts);
    // The sequence starts and ends with English and passes through both Chinese forms, so every
    // later step is a real switch. For textOK it expects OK, 确认, 確認, OK. Where both Chinese texts
    // are equal, as for textPrompt, only the steps from and to English can show a change.
    for (int language : {2, 0, 1, 2}) {
        applyLanguage(language);
        QCOMPARE(*variable, texts.at(language));
    }
}

void tst_LanguageTexts::settingsFileHoldsTheLanguageAfterEveryCall_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("simplified chinese") << 0;
    QTest::newRow("traditional chinese") << 1;
    QTest::newRow("english") << 2;
    QTest::newRow("unknown") << 3;
    QTest::newRow("negative") << -1;
}

void tst_LanguageTexts::settingsFileHoldsTheLanguageAfterEveryCall()
{
    QFETCH(int, language);
    // Only 0 to 2 are known languages. The rows 3 and -1 must log an error and yet be written to
    // the file like the others.
    if (language < 0 || language > 2)
        expectLogLine("AllData::setLanguageTexts Error:");
    applyLanguage(language);
    const QByteArray expected = "[config]\nlanguage=" + QByteArray::number(language) + "\n";
    QCOMPARE(settingsBytes(), expected);
    // The folder may hold nothing besides user.ini, so a leftover lock or temporary file from the
    // write would fail here.
    QCOMPARE(QDir(QStringLiteral("translations")).entryList(QDir::Files), QStringList{QStringLiteral("user.ini")});

    // The file is now changed behind the program's back while languageIndex stays as it was. The
    // next call must write the index again although it has not changed: with language 2, the
    // stored 1 has to become 2.
    writeSettings("[config]\nlanguage=1\n");
    // The second call logs again, and the first expectation is already used up.
    if (language < 0 || language > 2)
        expectLogLine("AllData::setLanguageTexts Error:");
    AllData::setLanguageTexts();
    QCOMPARE(settingsBytes(), expected);
}

void tst_LanguageTexts::switchingToTraditionalChineseRewritesTextsAndFile()
{
    applyLanguage(2);
    QCOMPARE(textOK, QStringLiteral("OK"));
    QCOMPARE(textPrompt, QStringLiteral("Prompted"));
    QCOMPARE(settingsBytes(), QByteArray("[config]\nlanguage=2\n"));

    applyLanguage(1);
    QCOMPARE(textOK, QStringLiteral("確認"));
    QCOMPARE(textPrompt, QStringLiteral("提示"));
    QCOMPARE(settingsBytes(), QByteArray("[config]\nlanguage=1\n"));
    // Reads the index back through AllData as well, so writing and reading are shown to agree on
    // file, group and key.
    QCOMPARE(AllData::readLanguageIndex(), 1);
}

void tst_LanguageTexts::unknownLanguageKeepsTextsAndIsStillWritten()
{
    // Sets English first so that there are known texts to keep. With index 3 none of them may
    // change, while the index and the file both take the 3.
    applyLanguage(2);
    expectLogLine("AllData::setLanguageTexts Error: 3");
    applyLanguage(3);
    QCOMPARE(languageIndex, 3);
    QCOMPARE(textCancel, QStringLiteral("Cancel"));
    QCOMPARE(textSR, QStringLiteral("SR"));
    QCOMPARE(settingsBytes(), QByteArray("[config]\nlanguage=3\n"));
}

void tst_LanguageTexts::missingFileReadsAsSimplifiedChineseWithoutCreatingIt()
{
    // The stale text shows that readConfig() empties the value when there is nothing to read. A
    // missing file still counts as success, so the caller sees true with an empty value, which
    // readLanguageIndex() turns into 0.
    QString value = QStringLiteral("stale");
    QVERIFY(AllData::readConfig(QString::fromLatin1(AllData::ConfigFile), QStringLiteral("language"), value));
    QVERIFY(value.isEmpty());
    QCOMPARE(AllData::readLanguageIndex(), 0);
    // Reading must not create even the folder. It appears only with the first write, which the
    // next step triggers.
    QVERIFY(!QFileInfo::exists(QStringLiteral("translations")));

    applyLanguage(AllData::readLanguageIndex());
    QCOMPARE(textError, QStringLiteral("错误"));
    QCOMPARE(settingsBytes(), QByteArray("[config]\nlanguage=0\n"));
}

void tst_LanguageTexts::storedLanguageIsReadBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("language");
    QTest::newRow("english") << QByteArray("[config]\nlanguage=2\n") << 2;
    // Line ends and spaces around the equals sign must not reach the parsed value, which has to be
    // exactly 1.
    QTest::newRow("traditional chinese, CR LF and spaces") << QByteArray("[config]\r\nlanguage = 1 \r\n") << 1;
    // The other group holds 2 and comes first, so a search that ignored groups would return 2
    // instead of 0.
    QTest::newRow("simplified chinese among other groups")
            << QByteArray("[other]\nlanguage=2\n\n[config]\nlanguage=0\nwidth=3\n") << 0;
    QTest::newRow("no language key") << QByteArray("[config]\nwidth=3\n") << 0;
    // A key above any group header does not belong to [config], so the 2 is not taken and the
    // result is 0.
    QTest::newRow("key outside the group") << QByteArray("language=2\n") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
}

void tst_LanguageTexts::storedLanguageIsReadBack()
{
    QFETCH(QByteArray, file);
    QFETCH(int, language);
    writeSettings(file);
    QCOMPARE(AllData::readLanguageIndex(), language);
    // Reading leaves the file byte for byte as it was, including the CR LF line ends that a
    // rewrite could change.
    QCOMPARE(settingsBytes(), file);
}

void tst_LanguageTexts::damagedValueReadsAsZeroAndIsMendedKeepingTheRest_data()
{
    // The three columns are the file before, the log line expected while reading (empty for none)
    // and the file after the language is applied. Other groups and keys, such as key=kept and
    // width=3, must survive the rewrite.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QByteArray>("mended");
    const QString badValue = QStringLiteral("AllData::readLanguageIndex Error: ");
    QTest::newRow("out of range") << QByteArray("[config]\nlanguage=7\n\n[other]\nkey=kept\n") << badValue + "\"7\""
                                  << QByteArray("[config]\nlanguage=0\n\n[other]\nkey=kept\n");
    // Pins the upper edge of the range: 2 is the last index accepted, 3 already reads as 0.
    QTest::newRow("one past the last language") << QByteArray("[config]\nlanguage=3\n") << badValue + "\"3\""
                                                << QByteArray("[config]\nlanguage=0\n");
    QTest::newRow("negative") << QByteArray("[config]\nlanguage=-1\n") << badValue + "\"-1\""
                              << QByteArray("[config]\nlanguage=0\n");
    QTest::newRow("not a number") << QByteArray("[config]\nlanguage=english\nwidth=3\n") << badValue + "\"english\""
                                  << QByteArray("[config]\nlanguage=0\nwidth=3\n");
    // The value must be plain decimal. A parser that detected the base from the prefix would
    // accept 0x2 as 2.
    QTest::newRow("hexadecimal") << QByteArray("[config]\nlanguage=0x2\n") << badValue + "\"0x2\""
                                 << QByteArray("[config]\nlanguage=0\n");
    // Here the error comes from readConfig(), since the lines break the INI format itself. The
    // unclosed header still opens the config group, as the result shows: the "==" line stays in it
    // as an empty key with the value "=", while the bare word is dropped.
    QTest::newRow("unreadable lines") << QByteArray("language\n[config\n==\n") << "AllData::readConfig Error:"
                                      << QByteArray("[config]\n=\"=\"\nlanguage=0\n");
    // The length is passed because the data begins with a zero byte; measured as a C string it
    // would be empty. No log line is expected, since the reader finds entries it can accept and
    // simply no language among them.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[[[=\n=\x01\n", 12) << QString()
                                    << QByteArray("[General]\n=\\x1\n%00%FF%FE%5B%5B%5B=\n\n[config]\nlanguage=0\n");
}

void tst_LanguageTexts::damagedValueReadsAsZeroAndIsMendedKeepingTheRest()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, logged);
    QFETCH(QByteArray, mended);
    writeSettings(file);
    if (!logged.isEmpty())
        expectLogLine(qPrintable(logged));
    const int language = AllData::readLanguageIndex();
    QCOMPARE(language, 0);
    // The read reports the damage but does not touch the file. Mending happens only when the
    // language is applied, which writes 0 over the bad value.
    QCOMPARE(settingsBytes(), file);

    applyLanguage(language);
    QCOMPARE(textWarning, QStringLiteral("警告"));
    QCOMPARE(settingsBytes(), mended);
}

void tst_LanguageTexts::emptyFileNameOrKeyIsRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("key");
    QTest::newRow("no file name") << QString() << "language";
    QTest::newRow("no key") << QString::fromLatin1(AllData::ConfigFile) << QString();
}

void tst_LanguageTexts::emptyFileNameOrKeyIsRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, key);
    writeSettings("[config]\nlanguage=2\n");
    // Even a refused read must clear the output, so a caller that ignores the result does not go
    // on with an old value.
    QString value = QStringLiteral("stale");
    QVERIFY(!AllData::readConfig(fileName, key, value));
    QVERIFY(value.isEmpty());
    QVERIFY(!AllData::writeConfig(fileName, key, QStringLiteral("1")));
    QCOMPARE(settingsBytes(), QByteArray("[config]\nlanguage=2\n"));
    // Only files directly in the case folder are listed, so the translations folder does not
    // count. A write under an empty name must not have left a file here.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void tst_LanguageTexts::unwritableSettingsFileGoesUnreported()
{
    {
        // A plain file takes the name the folder needs, so user.ini can be neither created nor
        // opened. The inner block closes the file, and so flushes it, before AllData is called.
        QFile blocker(QStringLiteral("translations"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    expectLogLine("AllData::writeConfig Error:");
    // The result is true although nothing was stored; the log line is the only sign of the
    // failure. A caller cannot tell from the return value that the setting was lost.
    QVERIFY(AllData::writeConfig(QString::fromLatin1(AllData::ConfigFile), QStringLiteral("language"),
                                 QStringLiteral("2")));
    // applyLanguage() runs into the same obstacle and logs once more. The texts must still change
    // to English, while a later read falls back to 0.
    expectLogLine("AllData::writeConfig Error:");
    applyLanguage(2);
    QCOMPARE(textStereo, QStringLiteral("Stereo"));
    QCOMPARE(AllData::readLanguageIndex(), 0);

    QFile blocker(QStringLiteral("translations"));
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("not a folder"));
}

MIROVA_TEST_MAIN(QCoreApplication, tst_LanguageTexts)
#include "tst_languagetexts.moc"
