/*
 * Drives a TipDialog through its real widgets and checks the result code, texts, icon, geometry,
 * fonts and dragging that come out. Widgets are looked up by object name, so the names in the form
 * are part of what these tests depend on. Many tests fill the dialog with setThreeButtons, then
 * either read its widgets directly or hand execAnswered a callback that acts on the open dialog
 * and get the dialog's result back. Global settings such as isMaxWindow change how the dialog is
 * shown, so init resets the shared state before a test body runs.
 */
#include "SHOW/tipdialog.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Callers pass 1 to 3, the numbers in the form's object names, and use the pointer directly.
// findChild gives null for a name that does not exist, so renaming a button in the form has to be
// followed here.
QPushButton *button(TipDialog &dialog, int number)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("pushButton_%1").arg(number));
}

QLabel *label(TipDialog &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name));
}

// isVisibleTo asks whether a button would show if the dialog did. isVisible would be false for all
// three here, because the type test never shows the dialog.
QList<bool> visibleButtons(TipDialog &dialog)
{
    return {button(dialog, 1)->isVisibleTo(&dialog), button(dialog, 2)->isVisibleTo(&dialog),
            button(dialog, 3)->isVisibleTo(&dialog)};
}

// All three texts are passed whatever the type, so a test can change the number of visible buttons
// without touching anything else.
void setThreeButtons(TipDialog &dialog, int type = 3)
{
    dialog.setTip(type, QStringLiteral(":/prefix/image/warn.png"), QStringLiteral("提示"), QStringLiteral("是否删除"),
                  QStringLiteral("取消"), QStringLiteral("确定"), QStringLiteral("关闭"));
}

// A picture of two colours side by side, written into the working folder.
QString writePicture(const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, which ends the painting
    // before the image is saved. The blue part takes the width that is left over, so an odd width
    // would still be covered: 5 gives 2 red and 3 blue columns.
    QPainter(&image).fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
    image.save(name);
    return name;
}


} // namespace

// Qt Test runs the private slots as test functions, calls init before each of them and again
// before each data row, and pairs a function with its table through the _data suffix.
class tst_TipDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsTheSlotsInOrder();
    void constructionGivesTheFramelessFrameAndDesignTexts();
    void everyWayOutGivesItsResult_data();
    void everyWayOutGivesItsResult();
    void otherKeysAreSwallowedAndKeepTheDialogOpen();
    void typeSetsTheVisibleButtonsAndOtherValuesKeepThem();
    void setTipFillsTitleTextsAndButtons();
    void iconIsStretchedToSixtyBySixty_data();
    void iconIsStretchedToSixtyBySixty();
    void anIconThatDoesNotLoadLeavesNoIcon();
    void messageTextIsNeverReadAsRichText();
    void setTipClearsTheHoverLeftFromTheLastShowing();
    void textCanChangeWhileTheMessageIsOpen();
    void showSizesCentresAndSetsFonts_data();
    void showSizesCentresAndSetsFonts();
    void titleBarDragsAndTheNextShowCentresAgain();
};

// showSizesCentresAndSetsFonts leaves isMaxWindow true after its last row, and the drag test that
// follows expects the restored position 230, 187. Without this reset the order of the tests would
// matter.
void tst_TipDialog::init()
{
    resetDialogGlobals();
}

void tst_TipDialog::metaObjectHoldsTheSlotsInOrder()
{
    QCOMPARE(TipDialog::staticMetaObject.superClass(), &QDialog::staticMetaObject);
    // The whole list is compared, so a slot that is added, renamed or moved fails here. The
    // on_..._clicked names have the form that Qt's connection by name looks for, with the object
    // name in the middle.
    QCOMPARE(ownMethods(TipDialog::staticMetaObject), (QStringList{
        "slot onTipSetText(QString)",
        "slot on_pushButton_1_clicked()",
        "slot on_pushButton_2_clicked()",
        "slot on_pushButton_3_clicked()",
        "slot on_toolButton_Close_clicked()"}));
}

void tst_TipDialog::constructionGivesTheFramelessFrameAndDesignTexts()
{
    TipDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QCOMPARE(dialog.size(), QSize(340, 225));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Form"));
    QVERIFY(!label(dialog, "label_T")->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label(dialog, "label_tip")->text(), QStringLiteral("提示"));
    QCOMPARE(label(dialog, "label_text")->text(), QStringLiteral("是否恢复出厂设置"));
    for (int number = 1; number <= 3; ++number) {
        // A button with neither focus nor a shortcut cannot take a key press for itself, so
        // Return, Space and Escape are left to the dialog's own key handling. The key rows of
        // everyWayOutGivesItsResult build on this.
        QCOMPARE(button(dialog, number)->focusPolicy(), Qt::NoFocus);
        QVERIFY(button(dialog, number)->shortcut().isEmpty());
    }
}

// The action is either "key", "close" or the object name of a button to click, and the key column
// counts only for "key". The results to tell apart are 0 for the first button, 1 for the second
// and -1 for the ways of leaving without an answer.
void tst_TipDialog::everyWayOutGivesItsResult_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("first button") << true << 3 << "pushButton_1" << 0 << 0;
    QTest::newRow("second button") << true << 3 << "pushButton_2" << 0 << 1;
    QTest::newRow("third button") << true << 3 << "pushButton_3" << 0 << -1;
    QTest::newRow("close button") << true << 3 << "toolButton_Close" << 0 << -1;
    QTest::newRow("Return with the first button visible") << true << 3 << "key" << int(Qt::Key_Return) << 0;
    QTest::newRow("Enter with the first button visible") << true << 3 << "key" << int(Qt::Key_Enter) << 0;
    QTest::newRow("Space with one button") << true << 1 << "key" << int(Qt::Key_Space) << 0;
    // Type 0 hides all the buttons, so this row shows that Return gives 0 by itself and not by
    // clicking a visible button.
    QTest::newRow("Return without buttons") << true << 0 << "key" << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape") << true << 3 << "key" << int(Qt::Key_Escape) << -1;
    QTest::newRow("Escape without buttons") << true << 0 << "key" << int(Qt::Key_Escape) << -1;
    QTest::newRow("closed by the system") << true << 2 << "close" << 0 << -1;
    // The form's own state, before any setTip: no shortcut of the form may swallow the key.
    QTest::newRow("Return before any setTip") << false << 0 << "key" << int(Qt::Key_Return) << 0;
}

void tst_TipDialog::everyWayOutGivesItsResult()
{
    QFETCH(bool, filled);
    QFETCH(int, type);
    QFETCH(QString, action);
    QFETCH(int, key);
    QFETCH(int, result);
    TipDialog dialog;
    if (filled)
        setThreeButtons(dialog, type);
    // The callback runs while the dialog is open, and whatever it does has to end the dialog, or
    // there is no result to return. The click looks for a QAbstractButton because that base covers
    // both the push buttons and the tool button in the title bar.
    const int answer = execAnswered(dialog, [&] {
        if (action == QLatin1String("key"))
            QTest::keyClick(&dialog, Qt::Key(key));
        else if (action == QLatin1String("close"))
            dialog.close();
        else
            QTest::mouseClick(dialog.findChild<QAbstractButton *>(action), Qt::LeftButton);
    });
    QCOMPARE(answer, result);
    QVERIFY(!dialog.isVisible());
}

void tst_TipDialog::otherKeysAreSwallowedAndKeepTheDialogOpen()
{
    TipDialog dialog;
    setThreeButtons(dialog);
    QList<bool> accepted;
    const int answer = execAnswered(dialog, [&] {
        for (const int key : {int(Qt::Key_A), int(Qt::Key_Tab), int(Qt::Key_Down), int(Qt::Key_F1)}) {
            // The event is built by hand because QTest::keyClick does not hand back whether it was
            // accepted. A plain QDialog ignores a key like A, so an accepted event shows that this
            // dialog took it itself.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &press);
            accepted.append(press.isAccepted() && dialog.isVisible());
        }
        // None of the keys above ends the dialog, so Escape has to, and its -1 also proves that no
        // earlier key had already given a result.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(answer, -1);
    QCOMPARE(accepted, (QList<bool>{true, true, true, true}));
}

void tst_TipDialog::typeSetsTheVisibleButtonsAndOtherValuesKeepThem()
{
    TipDialog dialog;
    setThreeButtons(dialog, 3);
    QCOMPARE(visibleButtons(dialog), (QList<bool>{true, true, true}));
    setThreeButtons(dialog, 2);
    QCOMPARE(visibleButtons(dialog), (QList<bool>{true, true, false}));
    // Going back to three first makes the next check meaningful: if 5 changed nothing, three
    // buttons remain, while the two-button state set before would look different.
    setThreeButtons(dialog, 3);
    setThreeButtons(dialog, 5);
    QCOMPARE(visibleButtons(dialog), (QList<bool>{true, true, true}));
    setThreeButtons(dialog, 1);
    QCOMPARE(visibleButtons(dialog), (QList<bool>{true, false, false}));
    // The state to keep is now one button, so an unknown value is seen to keep the last state and
    // not to fall back to a fixed one.
    setThreeButtons(dialog, -1);
    QCOMPARE(visibleButtons(dialog), (QList<bool>{true, false, false}));
    setThreeButtons(dialog, 0);
    QCOMPARE(visibleButtons(dialog), (QList<bool>{false, false, false}));
}

void tst_TipDialog::setTipFillsTitleTextsAndButtons()
{
    TipDialog dialog;
    dialog.setTip(1, QStringLiteral(":/prefix/image/error.png"), QStringLiteral("Error"),
                  QStringLiteral("The device is disconnected!"), QStringLiteral("OK"), QStringLiteral("hidden 2"),
                  QStringLiteral("hidden 3"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Error"));
    QCOMPARE(label(dialog, "label_tip")->text(), QStringLiteral("Error"));
    QCOMPARE(label(dialog, "label_text")->text(), QStringLiteral("The device is disconnected!"));
    QCOMPARE(button(dialog, 1)->text(), QStringLiteral("OK"));
    // The texts of buttons 2 and 3 are set even though type 1 hides them.
    QCOMPARE(button(dialog, 2)->text(), QStringLiteral("hidden 2"));
    QCOMPARE(button(dialog, 3)->text(), QStringLiteral("hidden 3"));
    QVERIFY(!dialog.isVisible());
}

void tst_TipDialog::iconIsStretchedToSixtyBySixty_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("32 x 32 stretched") << QSize(32, 32);
    // This row tells stretching from fitting: with the aspect ratio kept, 120 x 60 would come out
    // as 60 x 30.
    QTest::newRow("120 x 60 squeezed") << QSize(120, 60);
    QTest::newRow("60 x 60 kept") << QSize(60, 60);
}

void tst_TipDialog::iconIsStretchedToSixtyBySixty()
{
    QFETCH(QSize, size);
    TipDialog dialog;
    // A relative name puts the file in the working folder, and each row overwrites the one before
    // it.
    const QString file = writePicture(QStringLiteral("icon.png"), size);
    dialog.setTip(1, file, QString(), QString(), QString(), QString(), QString());
    const QImage shown = label(dialog, "label_icon")->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QSize(60, 60));
    // Both colour halves fill their half: the aspect ratio is not kept.
    QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::red));
    // The sampled points lie 5 pixels in from the edges, well away from the colour border at x =
    // 30, where scaling may blend red and blue.
    QCOMPARE(shown.pixelColor(5, 55), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(55, 5), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(55, 55), QColor(Qt::blue));
    QCOMPARE(label(dialog, "label_icon")->alignment(), Qt::AlignCenter);
}

void tst_TipDialog::anIconThatDoesNotLoadLeavesNoIcon()
{
    TipDialog dialog;
    // A good icon goes in first, so that the null pixmap below means the old icon was removed and
    // not just that none was ever set.
    dialog.setTip(1, QStringLiteral(":/prefix/image/remind.png"), QString(), QString(), QString(), QString(), QString());
    QCOMPARE(label(dialog, "label_icon")->pixmap(Qt::ReturnByValue).size(), QSize(60, 60));
    dialog.setTip(1, QStringLiteral(":/prefix/image/not_connected.png"), QString(), QString(), QString(), QString(),
                  QString());
    QVERIFY(label(dialog, "label_icon")->pixmap(Qt::ReturnByValue).isNull());
}

void tst_TipDialog::messageTextIsNeverReadAsRichText()
{
    TipDialog dialog;
    QCOMPARE(label(dialog, "label_text")->textFormat(), Qt::PlainText);
    const QString deviceName = QStringLiteral("<img src=\"/etc/hostname\">");
    dialog.setTip(2, QString(), QString(), deviceName, QString(), QString(), QString());
    // text() returns the string as it was set in either format, so the textFormat checks are the
    // ones that matter. With QLabel's default, AutoText, a string that starts with a tag like this
    // would be rendered as markup.
    QCOMPARE(label(dialog, "label_text")->text(), deviceName);
    QCOMPARE(label(dialog, "label_text")->textFormat(), Qt::PlainText);
}

void tst_TipDialog::setTipClearsTheHoverLeftFromTheLastShowing()
{
    TipDialog dialog;
    setThreeButtons(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *first = button(dialog, 1);
    // Near the left edge at half height, to sample the face of the button and not its caption.
    const QPoint inside(4, first->height() / 2);
    const QColor plain = first->grab().toImage().pixelColor(inside);
    // Only the relation between the channels is tested, not exact shades: equal red and blue when
    // plain, blue ahead by more than 100 when hovered.
    QCOMPARE(plain.red(), plain.blue());
    QTest::mouseMove(first, first->rect().center());
    QVERIFY(first->underMouse());
    const QColor hovered = first->grab().toImage().pixelColor(inside);
    QVERIFY2(hovered.blue() > hovered.red() + 100, qPrintable(hovered.name()));

    // The pointer has not moved: only setTip takes the hover colours away.
    setThreeButtons(dialog);
    // Qt normally clears this state when the pointer leaves, and no such event comes here. The
    // pixel check after the loop then covers the painting as well as the flag.
    for (int number = 1; number <= 3; ++number)
        QVERIFY(!button(dialog, number)->underMouse());
    QCOMPARE(first->grab().toImage().pixelColor(inside), plain);
}

void tst_TipDialog::textCanChangeWhileTheMessageIsOpen()
{
    TipDialog dialog;
    setThreeButtons(dialog, 1);
    QString shownWhileOpen;
    const int answer = execAnswered(dialog, [&] {
        dialog.onTipSetText(QStringLiteral("Firmware upgrade succeeded,Waiting for the machine to restart..."));
        // Copied out so that it can be compared after the dialog has closed.
        shownWhileOpen = label(dialog, "label_text")->text();
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QCOMPARE(answer, 0);
    QCOMPARE(shownWhileOpen, QStringLiteral("Firmware upgrade succeeded,Waiting for the machine to restart..."));
}

void tst_TipDialog::showSizesCentresAndSetsFonts_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QRect>("geometry");
    // Both rectangles are centred in an 800 x 600 area: (800 - 340) / 2 = 230 and (600 - 225) / 2
    // = 187.5, cut to 187. Scaled by 1.5, 225 becomes 337.5 and is rounded up to 338, which gives
    // 145 and 131.
    QTest::newRow("restored") << false << QRect(230, 187, 340, 225);
    QTest::newRow("maximised by 1.5") << true << QRect(145, 131, 510, 338);
}

void tst_TipDialog::showSizesCentresAndSetsFonts()
{
    QFETCH(bool, maximised);
    QFETCH(QRect, geometry);
    isMaxWindow = maximised;
    // Set for both rows, so the restored row also shows that the factor has no effect while
    // isMaxWindow is false.
    scaleFactor = 1.5f;
    TipDialog dialog;
    setThreeButtons(dialog);
    QList<FontChangeRecorder *> recorders;
    for (int number = 1; number <= 3; ++number)
        recorders.append(new FontChangeRecorder(button(dialog, number)));
    QRect shownAt;
    const int answer = execAnswered(dialog, [&] {
        shownAt = dialog.geometry();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(answer, -1);
    QCOMPARE(shownAt, geometry);
    // Equal minimum and maximum sizes mean that the shown dialog has a fixed size.
    QCOMPARE(dialog.minimumSize(), geometry.size());
    QCOMPARE(dialog.maximumSize(), geometry.size());
    const QFont text = label(dialog, "label_text")->font();
    QCOMPARE(text.family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(text.pixelSize(), 18);
    // pixelSize is -1 for a font whose size was given in points, so the title has not been given a
    // pixel size. The 18 of the message text holds for both rows and does not grow with the
    // factor.
    QCOMPARE(label(dialog, "label_tip")->font().pixelSize(), -1);
    for (int number = 1; number <= 3; ++number) {
        QCOMPARE(button(dialog, number)->font().family(), QStringLiteral("Microsoft YaHei"));
        // Half the height the button had when the dialog was shown.
        const QList<QPair<int, int>> changes = recorders.at(number - 1)->heightsAndSizes;
        // Exactly one font change per button is allowed. Each record holds the button's height and
        // the font's pixel size at that moment, so a height of 25 has to go with 12.
        QCOMPARE(changes.size(), 1);
        QVERIFY(changes.first().first >= 25);
        QCOMPARE(changes.first().second, changes.first().first / 2);
    }
}

void tst_TipDialog::titleBarDragsAndTheNextShowCentresAgain()
{
    TipDialog dialog;
    setThreeButtons(dialog);
    dialog.show();
    QWidget *titleBar = dialog.findChild<QWidget *>(QStringLiteral("widget_T"));
    QLabel *title = label(dialog, "label_tip");
    const QPoint titleInBar = title->mapTo(titleBar, QPoint(0, 0));
    // The press lands on the title label, not on the bar, so this also proves that the label does
    // not block dragging. The pointer goes from 3, 3 to 53, 23, which moves the dialog by 50, 20
    // from 230, 187 to 280, 207.
    sendMouse(title, QEvent::MouseButtonPress, {3, 3}, QPointF(dialog.pos() + titleInBar + QPoint(3, 3)), Qt::LeftButton);
    sendMouse(title, QEvent::MouseMove, {53, 23}, QPointF(dialog.pos() + titleInBar + QPoint(53, 23)), Qt::LeftButton);
    QCOMPARE(dialog.pos(), QPoint(280, 207));
    sendMouse(title, QEvent::MouseButtonRelease, {53, 23}, QPointF(280, 207), Qt::NoButton);
    sendMouse(titleBar, QEvent::MouseButtonPress, {10, 10}, QPointF(290, 217), Qt::LeftButton);
    // The local position stays 10, 10 and just the global one moves by 10, 10, as it does when a
    // window follows the pointer. The dialog therefore has to work from global coordinates to
    // reach 290, 217.
    sendMouse(titleBar, QEvent::MouseMove, {10, 10}, QPointF(300, 227), Qt::LeftButton);
    QCOMPARE(dialog.pos(), QPoint(290, 217));
    sendMouse(titleBar, QEvent::MouseButtonRelease, {10, 10}, QPointF(300, 227), Qt::NoButton);
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(230, 187));
}

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included below it.
MIROVA_TEST_MAIN(QApplication, tst_TipDialog)
#include "tst_tipdialog.moc"
