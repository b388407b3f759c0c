/*
 * Exercises the upgrade dialog through child widgets looked up by object name and through the
 * result codes of its modal runs. Tests build a fresh dialog on the stack, and Qt Test calls
 * init() before each test and each data row, so none relies on another's order. The modal tests
 * pass execAnswered a lambda that acts on the open dialog and ends it. The drag test shows the
 * dialog without a modal run and sends mouse events with fixed positions.
 */
#include "SHOW/updatingdialog.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

// The lookup is recursive and by object name; findChild gives null when the name in the form
// changes.
QProgressBar *bar(UpdatingDialog &dialog)
{
    return dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

QPushButton *cancelButton(UpdatingDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
}


} // namespace

// Qt Test runs the private slots as tests, apart from init() and the _data slot, which fills the
// rows for the test of the same name. The class sits in a source file, so its moc output has to be
// included at the end.
class tst_UpdatingDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsTheSlotsInOrder();
    void constructionGivesTheFrameAndAnEmptyBar();
    void onlyTheCloseButtonAndEscapeEndTheDialog_data();
    void onlyTheCloseButtonAndEscapeEndTheDialog();
    void everyOpeningStartsWithAnEmptyBar();
    void titleBarDragsTheDialog();
};

void tst_UpdatingDialog::init()
{
    resetDialogGlobals();
}

void tst_UpdatingDialog::metaObjectHoldsTheSlotsInOrder()
{
    // List equality takes order into account, so a slot that is added, dropped, renamed or moved
    // fails the second check.
    QCOMPARE(UpdatingDialog::staticMetaObject.superClass(), &QDialog::staticMetaObject);
    QCOMPARE(ownMethods(UpdatingDialog::staticMetaObject), (QStringList{
        "slot setLoad(int)",
        "slot setText(QString)",
        "slot on_pushButton_clicked()",
        "slot on_toolButton_Close_clicked()"}));
}

void tst_UpdatingDialog::constructionGivesTheFrameAndAnEmptyBar()
{
    UpdatingDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QCOMPARE(dialog.size(), QSize(340, 225));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(bar(dialog)->value(), 0);
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("label_T"))->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_tip"))->text(), QStringLiteral("升级中"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("升级中...请勿断开机器连接..."));
    QCOMPARE(cancelButton(dialog)->text(), QStringLiteral("取消升级"));
    QCOMPARE(cancelButton(dialog)->focusPolicy(), Qt::NoFocus);
    // An ampersand in the button's text would give it a mnemonic shortcut, and this check would
    // then fail.
    QVERIFY(cancelButton(dialog)->shortcut().isEmpty());
}

void tst_UpdatingDialog::onlyTheCloseButtonAndEscapeEndTheDialog_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("result");
    QTest::newRow("close button") << "toolButton_Close" << true << -1;
    // Escape reaches QDialog's own reject(), whose code is 0, while the close button ends with -1.
    // In the rows that do not end the dialog, the 0 comes from the Escape that the test sends
    // afterwards.
    QTest::newRow("Escape, the base dialog's") << "Escape" << true << 0;
    QTest::newRow("cancel button does nothing") << "pushButton" << false << 0;
    QTest::newRow("Return does nothing") << "Return" << false << 0;
    QTest::newRow("Enter does nothing") << "Enter" << false << 0;
}

void tst_UpdatingDialog::onlyTheCloseButtonAndEscapeEndTheDialog()
{
    QFETCH(QString, first);
    QFETCH(bool, ends);
    QFETCH(int, result);
    UpdatingDialog dialog;
    // Starts false so that a row expecting an open dialog fails if the lambda never runs.
    bool openAfterFirst = false;
    const int answer = execAnswered(dialog, [&] {
        if (first == QLatin1String("Escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (first == QLatin1String("Return"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (first == QLatin1String("Enter"))
            QTest::keyClick(&dialog, Qt::Key_Enter);
        else
            QTest::mouseClick(dialog.findChild<QAbstractButton *>(first), Qt::LeftButton);
        openAfterFirst = dialog.isVisible();
        // A key the dialog must still hear: a half-typed key chord would swallow it.
        if (openAfterFirst)
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(openAfterFirst, !ends);
    QCOMPARE(answer, result);
    QVERIFY(!dialog.isVisible());
}

void tst_UpdatingDialog::everyOpeningStartsWithAnEmptyBar()
{
    UpdatingDialog dialog;
    dialog.setLoad(70);
    dialog.setText(QStringLiteral("Upgrading"));
    QCOMPARE(bar(dialog)->value(), 70);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Upgrading"));
    QList<int> shown;
    for (int opening = 0; opening < 2; ++opening) {
        execAnswered(dialog, [&] {
            shown.append(bar(dialog)->value());
            dialog.setLoad(55);
            QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButton_Close")), Qt::LeftButton);
        });
    }
    // Each opening sees 0, although 70 was set before the first and 55 during it. The 55 left
    // after the last close shows that the bar is emptied on opening, not on closing.
    QCOMPARE(shown, (QList<int>{0, 0}));
    QCOMPARE(bar(dialog)->value(), 55);
}

void tst_UpdatingDialog::titleBarDragsTheDialog()
{
    UpdatingDialog dialog;
    dialog.show();
    QWidget *titleBar = dialog.findChild<QWidget *>(QStringLiteral("widget_T"));
    // The press puts the window at (250 - 20, 197 - 10) = (230, 187). The move adds (10, 20),
    // which gives (240, 207).
    sendMouse(titleBar, QEvent::MouseButtonPress, {20, 10}, {250, 197}, Qt::LeftButton);
    sendMouse(titleBar, QEvent::MouseMove, {20, 10}, {260, 217}, Qt::LeftButton);
    QCOMPARE(dialog.pos(), QPoint(240, 207));
    sendMouse(titleBar, QEvent::MouseButtonRelease, {20, 10}, {260, 217}, Qt::NoButton);
    // Hiding and showing again brings back (230, 187): the dragged position is not kept.
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(230, 187));
}

MIROVA_TEST_MAIN(QApplication, tst_UpdatingDialog)
#include "tst_updatingdialog.moc"
