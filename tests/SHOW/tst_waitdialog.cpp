/*
 * Exercises the wait dialog: its title by language, its bar, its fading during a stall and its
 * refusal to be closed by the user. No test waits for real time; onTimeoutHide() is called
 * directly, one call for each 3000 ms period without progress. Tests that ask whether a call
 * starts the timer stop it first, so that an active timer can have only one cause. Because close
 * requests are refused, modal runs end through dialogHide() or the twelfth stalled period.
 */
#include "SHOW/waitdialog.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

QProgressBar *bar(WaitDialog &dialog)
{
    return dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

// The timer is found like a widget because it is a named child object of the dialog.
QTimer *hideTimer(WaitDialog &dialog)
{
    return dialog.findChild<QTimer *>(QStringLiteral("hideTimer"));
}

// Builds the exact style sheet text, so spacing counts in comparisons. Only the alpha varies:
// chunk(150) ends in "230, 150);}".
QString chunk(int alpha)
{
    return QStringLiteral("QProgressBar::chunk{background-color: rgba(0, 160, 230, %1);}").arg(alpha);
}

// Lets the given number of stall periods pass, noting the bar's style sheet after each.
QStringList stall(WaitDialog &dialog, int periods)
{
    QStringList sheets;
    for (int i = 0; i < periods; ++i) {
        // The sheet is read after the call, so the first entry is the look after one full period,
        // not the starting look.
        dialog.onTimeoutHide();
        sheets.append(bar(dialog)->styleSheet());
    }
    return sheets;
}

} // namespace

class tst_WaitDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsTheSlotsInOrder();
    void constructionGivesABareFramelessDialogWithItsTimer();
    void showingSetsTheTitleByLanguage_data();
    void showingSetsTheTitleByLanguage();
    void showingEmptiesTheBarAndStartsTheTimer();
    void aStallFadesTheBarAndClosesAtTheTwelfthPeriod();
    void theFadedChunkStaysUntilNewProgress();
    void userCloseRequestsAreRefused();
    void onlyANewValueRestartsTheTimerAndClearsTheFading();
    void progressWhileHiddenDoesNotShortenTheNextWait();
    void dialogHideOnAHiddenDialogLeavesCloseRefused();
    void textIsShown();
};

void tst_WaitDialog::init()
{
    resetDialogGlobals();
}

void tst_WaitDialog::metaObjectHoldsTheSlotsInOrder()
{
    QCOMPARE(WaitDialog::staticMetaObject.superClass(), &QDialog::staticMetaObject);
    QCOMPARE(ownMethods(WaitDialog::staticMetaObject), (QStringList{
        "slot setLoad(int)",
        "slot setText(QString)",
        "slot onTimeoutHide()",
        "slot dialogHide()"}));
}

void tst_WaitDialog::constructionGivesABareFramelessDialogWithItsTimer()
{
    WaitDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    QCOMPARE(dialog.size(), QSize(600, 150));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(bar(dialog)->value(), 0);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("加载设备数据中，请稍等。"));
    QTimer *timer = hideTimer(dialog);
    QVERIFY(timer);
    QCOMPARE(timer->parent(), &dialog);
    QVERIFY(!timer->isActive());
    // The timer has to repeat: closing takes twelve timeouts, and nothing restarts it during a
    // stall.
    QVERIFY(!timer->isSingleShot());
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("widget_T")));
}

void tst_WaitDialog::showingSetsTheTitleByLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("Simplified Chinese") << 0 << QStringLiteral("进度");
    QTest::newRow("Traditional Chinese") << 1 << QStringLiteral("進度");
    QTest::newRow("English") << 2 << QStringLiteral("Progress bar");
    // An index outside 0 to 2 leaves the title as it was, here the "kept" set before showing.
    QTest::newRow("another index keeps the title") << 3 << QStringLiteral("kept");
}

void tst_WaitDialog::showingSetsTheTitleByLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    WaitDialog dialog;
    dialog.setWindowTitle(QStringLiteral("kept"));
    // Set after construction and before show(), which proves that the title is chosen on showing.
    languageIndex = language;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), title);
    dialog.dialogHide();
}

void tst_WaitDialog::showingEmptiesTheBarAndStartsTheTimer()
{
    WaitDialog dialog;
    dialog.setLoad(70);
    // setLoad(70) has started the timer. Stopping it means that the active timer seen inside the
    // modal run was started by showing the dialog.
    hideTimer(dialog)->stop();
    const int answer = execAnswered(dialog, [&] {
        QCOMPARE(bar(dialog)->value(), 0);
        QVERIFY(hideTimer(dialog)->isActive());
        QCOMPARE(hideTimer(dialog)->interval(), 3000);
        dialog.dialogHide();
    });
    QCOMPARE(answer, 0);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!hideTimer(dialog)->isActive());
}

void tst_WaitDialog::aStallFadesTheBarAndClosesAtTheTwelfthPeriod()
{
    WaitDialog dialog;
    QStringList sheets;
    bool openAfterEleven = false;
    const int answer = execAnswered(dialog, [&] {
        // Eleven periods, 33 seconds of real time, leave the dialog open; the next call, at 36
        // seconds, closes it with result 0.
        sheets = stall(dialog, 11);
        openAfterEleven = dialog.isVisible();
        dialog.onTimeoutHide();
    });
    QCOMPARE(answer, 0);
    QVERIFY(openAfterEleven);
    QStringList expected = {chunk(200), chunk(150)};
    // The alpha goes 200, 150, 100 and then stays at 100, so periods 3 to 11 add nine equal
    // entries to the first two.
    for (int period = 3; period <= 11; ++period)
        expected.append(chunk(100));
    QCOMPARE(sheets, expected);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!hideTimer(dialog)->isActive());
}

void tst_WaitDialog::theFadedChunkStaysUntilNewProgress()
{
    WaitDialog dialog;
    // The first run ends by itself at the twelfth period and leaves the bar faded for the second
    // opening.
    execAnswered(dialog, [&] { stall(dialog, 12); });
    QString shownWith;
    const int answer = execAnswered(dialog, [&] {
        shownWith = bar(dialog)->styleSheet();
        // Showing has emptied the bar, so 5 is a new value and clears the sheet; a repeated value
        // would not.
        dialog.setLoad(5);
        QVERIFY(bar(dialog)->styleSheet().isEmpty());
        dialog.dialogHide();
    });
    QCOMPARE(answer, 0);
    QCOMPARE(shownWith, chunk(100));
}

void tst_WaitDialog::userCloseRequestsAreRefused()
{
    WaitDialog dialog;
    QList<bool> openAfter;
    // Starts true, so the test fails if the lambda never runs.
    bool closeResult = true;
    const int answer = execAnswered(dialog, [&] {
        closeResult = dialog.close();
        openAfter.append(dialog.isVisible());
        // Close events are accepted by default, so an unaccepted one shows that the dialog itself
        // refused it.
        QCloseEvent fromTheSystem;
        QApplication::sendEvent(&dialog, &fromTheSystem);
        openAfter.append(dialog.isVisible() && !fromTheSystem.isAccepted());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        openAfter.append(dialog.isVisible());
        dialog.dialogHide();
    });
    QCOMPARE(answer, 0);
    QVERIFY(!closeResult);
    QCOMPARE(openAfter, (QList<bool>{true, true, true}));
}

void tst_WaitDialog::onlyANewValueRestartsTheTimerAndClearsTheFading()
{
    WaitDialog dialog;
    dialog.show();
    QTimer *timer = hideTimer(dialog);
    timer->stop();
    // The bar already stands at 0, so this is no new value and the stopped timer stays stopped.
    dialog.setLoad(0);
    QVERIFY(!timer->isActive());
    dialog.setLoad(40);
    QVERIFY(timer->isActive());
    QCOMPARE(bar(dialog)->value(), 40);

    // Three periods bring the chunk to its final alpha of 100. Repeating 40 must then neither
    // restart the timer nor clear that sheet, while 41 does both.
    stall(dialog, 3);
    timer->stop();
    dialog.setLoad(40);
    dialog.setLoad(40);
    QVERIFY(!timer->isActive());
    QCOMPARE(bar(dialog)->styleSheet(), chunk(100));

    dialog.setLoad(41);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(bar(dialog)->styleSheet().isEmpty());
    // The count starts again: eleven more periods still leave the dialog open.
    stall(dialog, 11);
    QVERIFY(dialog.isVisible());
    dialog.onTimeoutHide();
    QVERIFY(!dialog.isVisible());
}

void tst_WaitDialog::progressWhileHiddenDoesNotShortenTheNextWait()
{
    WaitDialog dialog;
    dialog.setLoad(40);
    QVERIFY(hideTimer(dialog)->isActive());
    // Ten periods pass while hidden. Were they carried over, the second period of the opening
    // would be the twelfth and close the dialog; instead it stays open through eleven.
    stall(dialog, 10);
    bool openAfterEleven = false;
    const int answer = execAnswered(dialog, [&] {
        stall(dialog, 11);
        openAfterEleven = dialog.isVisible();
        dialog.onTimeoutHide();
    });
    QCOMPARE(answer, 0);
    QVERIFY(openAfterEleven);
}

void tst_WaitDialog::dialogHideOnAHiddenDialogLeavesCloseRefused()
{
    WaitDialog dialog;
    // With nothing to hide, this call must not leave a lasting permission to close behind: close()
    // in the next opening is still refused.
    dialog.dialogHide();
    QVERIFY(!dialog.isVisible());
    bool openAfterClose = false;
    const int answer = execAnswered(dialog, [&] {
        dialog.close();
        openAfterClose = dialog.isVisible();
        dialog.dialogHide();
    });
    QCOMPARE(answer, 0);
    QVERIFY(openAfterClose);
}

void tst_WaitDialog::textIsShown()
{
    WaitDialog dialog;
    dialog.setText(QStringLiteral("Loading scene"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Loading scene"));
}

MIROVA_TEST_MAIN(QApplication, tst_WaitDialog)
#include "tst_waitdialog.moc"
