#include "mainwindowprobe.h"
#include "testenvironment.h"

#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QSet>

class tst_MainWindowTexts : public QObject
{
    Q_OBJECT

private slots:
    void selectLanguageChecksOnlyTheLanguageInUse_data();
    void selectLanguageChecksOnlyTheLanguageInUse();
    void everyOutputHasItsOwnCurveColour();
};

void tst_MainWindowTexts::selectLanguageChecksOnlyTheLanguageInUse_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QVector<bool>>("checked");
    QTest::newRow("simplified") << 0 << QVector<bool>{true, false, false};
    QTest::newRow("traditional") << 1 << QVector<bool>{false, true, false};
    QTest::newRow("english") << 2 << QVector<bool>{false, false, true};
    QTest::newRow("past the languages") << 3 << QVector<bool>{false, false, false};
    QTest::newRow("negative") << -1 << QVector<bool>{false, false, false};
}

void tst_MainWindowTexts::selectLanguageChecksOnlyTheLanguageInUse()
{
    QFETCH(int, language);
    QFETCH(QVector<bool>, checked);
    MainWindow window;
    MainWindowProbe probe(window);
    const QVector<QAction *> actions{probe.actionChineseS(), probe.actionChineseT(), probe.actionEnglish()};
    for (QAction *action : actions)
        action->setChecked(true);

    languageIndex = language;
    window.SelectLanguage();
    QVector<bool> now;
    for (QAction *action : actions)
        now << action->isChecked();
    QCOMPARE(now, checked);
    languageIndex = 0;
}

void tst_MainWindowTexts::everyOutputHasItsOwnCurveColour()
{
    QSet<QString> colours;
    for (int ch = 0; ch < 16; ++ch) {
        const QStringList parts = MainWindowProbe::getColor(ch).split(QLatin1Char(','));
        QCOMPARE(parts.size(), 3);
        for (const QString &part : parts) {
            bool number = false;
            const int component = part.toInt(&number);
            QVERIFY(number && component >= 0 && component <= 255);
        }
        colours.insert(MainWindowProbe::getColor(ch));
    }
    QCOMPARE(colours.size(), 16);
    QCOMPARE(MainWindowProbe::getColor(0), QStringLiteral("211,28,74"));
    QCOMPARE(MainWindowProbe::getColor(15), QStringLiteral("0,0,117"));
    QCOMPARE(MainWindowProbe::getColor(16), QStringLiteral("0, 0, 0"));
    QCOMPARE(MainWindowProbe::getColor(-1), QStringLiteral("0, 0, 0"));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowTexts)
#include "tst_mainwindow_texts.moc"
