#include "SHOW/enterdialog.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

QLineEdit *edit(EnterDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
}

QLabel *warning(EnterDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("label"));
}

QPushButton *button(EnterDialog &dialog, int number)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("pushButton_%1").arg(number));
}

// One key press per character, the way an input method delivers Chinese;
// QTest::keyClicks cannot send characters without a key code.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

const QString SevenIdeographs = QStringLiteral("凤舞九天音乐厂");
const QString FourteenLatin = QStringLiteral("ABCDEFGHIJKLMN");

} // namespace

class tst_EnterDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsTheSignalAndSlotsInOrder();
    void constructionKeepsTheSystemFrameAndTheForm();
    void namesAreMeasuredInGbkBytes_data();
    void namesAreMeasuredInGbkBytes();
    void typingOneCharacterTooManyWarnsAndDeletingItClears();
    void theEditTakesAtMostFourteenCharacters();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void setNameSelectsTheNameInTheFocusedEdit();
    void setNameClearsTheButtonsHover();
    void everyWayOutEndsTheDialog_data();
    void everyWayOutEndsTheDialog();
    void showSizesCentresAndSetsFonts_data();
    void showSizesCentresAndSetsFonts();
};

void tst_EnterDialog::init()
{
    resetDialogGlobals();
}

void tst_EnterDialog::metaObjectHoldsTheSignalAndSlotsInOrder()
{
    QCOMPARE(EnterDialog::staticMetaObject.superClass(), &QDialog::staticMetaObject);
    QCOMPARE(ownMethods(EnterDialog::staticMetaObject), (QStringList{
        "signal sigEnterName(QString)",
        "slot on_pushButton_1_clicked()",
        "slot on_pushButton_2_clicked()",
        "slot on_lineEdit_textChanged(QString)"}));
}

void tst_EnterDialog::constructionKeepsTheSystemFrameAndTheForm()
{
    EnterDialog dialog;
    // Qt gives a framed window its title and system menu hints beside the close button.
    QCOMPARE(dialog.windowFlags(),
             Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.size(), QSize(340, 200));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(edit(dialog)->maxLength(), 14);
    QCOMPARE(edit(dialog)->text(), QStringLiteral("凤舞九天，音乐工厂，跳舞大典"));
    QCOMPARE(warning(dialog)->text(), QStringLiteral("名字过长"));
    QCOMPARE(button(dialog, 1)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button(dialog, 2)->focusPolicy(), Qt::NoFocus);
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("widget_T")));
}

void tst_EnterDialog::namesAreMeasuredInGbkBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("seven Chinese, 14 bytes") << SevenIdeographs << true;
    QTest::newRow("seven Chinese and a Latin, 15 bytes") << SevenIdeographs + "A" << false;
    QTest::newRow("fourteen Latin") << FourteenLatin << true;
    QTest::newRow("thirteen Latin and a Chinese, 15 bytes") << FourteenLatin.left(13) + QStringLiteral("凤") << false;
    QTest::newRow("six Chinese and two Latin, 14 bytes") << SevenIdeographs.left(6) + "AB" << true;
    QTest::newRow("nine Chinese at once") << QStringLiteral("凤舞九天音乐工厂跳") << false;
    QTest::newRow("eight Chinese") << QStringLiteral("凤舞九天音乐工厂") << false;
    QTest::newRow("full-width punctuation counts two") << QStringLiteral("凤舞九天，音乐") << true;
    QTest::newRow("the design text, 28 bytes") << QStringLiteral("凤舞九天，音乐工厂，跳舞大典") << false;
}

void tst_EnterDialog::namesAreMeasuredInGbkBytes()
{
    QFETCH(QString, name);
    QFETCH(bool, fits);
    EnterDialog dialog;
    dialog.setName(QStringLiteral("凤舞九天，音乐工厂，跳舞大典"));
    dialog.setName(name);
    QCOMPARE(edit(dialog)->text(), name);
    QCOMPARE(warning(dialog)->text(), fits ? QString() : QStringLiteral("名字过长"));
    QCOMPARE(button(dialog, 2)->isEnabled(), fits);
}

void tst_EnterDialog::typingOneCharacterTooManyWarnsAndDeletingItClears()
{
    EnterDialog dialog;
    dialog.setName(QString());
    type(edit(dialog), SevenIdeographs);
    QCOMPARE(edit(dialog)->text(), SevenIdeographs);
    QVERIFY(warning(dialog)->text().isEmpty());
    QVERIFY(button(dialog, 2)->isEnabled());

    type(edit(dialog), QStringLiteral("跳"));
    QCOMPARE(warning(dialog)->text(), QStringLiteral("名字过长"));
    QVERIFY(!button(dialog, 2)->isEnabled());

    QTest::keyClick(edit(dialog), Qt::Key_Backspace);
    QCOMPARE(edit(dialog)->text(), SevenIdeographs);
    QVERIFY(warning(dialog)->text().isEmpty());
    QVERIFY(button(dialog, 2)->isEnabled());
}

void tst_EnterDialog::theEditTakesAtMostFourteenCharacters()
{
    EnterDialog dialog;
    dialog.setName(QString());
    QTest::keyClicks(edit(dialog), FourteenLatin + "O");
    QCOMPARE(edit(dialog)->text(), FourteenLatin);
    QVERIFY(button(dialog, 2)->isEnabled());
    dialog.setName(FourteenLatin + "OP");
    QCOMPARE(edit(dialog)->text(), FourteenLatin);
}

void tst_EnterDialog::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // title, cancel, confirm, warning
    QTest::newRow("Simplified Chinese") << 0 << QStringList{"预设重命名", "取消", "确认", "名字过长"};
    QTest::newRow("Traditional Chinese") << 1 << QStringList{"預設重命名", "取消", "確認", "名字過長"};
    QTest::newRow("English") << 2 << QStringList{"Preset rename", "Cancel", "Yes", "Name too long"};
}

void tst_EnterDialog::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    EnterDialog dialog;
    languageIndex = language;
    dialog.setName(QStringLiteral("凤舞九天音乐工厂"));
    QCOMPARE((QStringList{dialog.windowTitle(), button(dialog, 1)->text(), button(dialog, 2)->text(),
                          warning(dialog)->text()}),
             texts);

    // Another index leaves every text as it was, the warning included.
    languageIndex = 3;
    edit(dialog)->end(false);
    type(edit(dialog), QStringLiteral("跳"));
    QCOMPARE(warning(dialog)->text(), texts.at(3));
    QVERIFY(!button(dialog, 2)->isEnabled());
    dialog.setName(QStringLiteral("AB"));
    QCOMPARE((QStringList{dialog.windowTitle(), button(dialog, 1)->text(), button(dialog, 2)->text()}),
             texts.mid(0, 3));
    QVERIFY(warning(dialog)->text().isEmpty());
}

void tst_EnterDialog::setNameSelectsTheNameInTheFocusedEdit()
{
    EnterDialog dialog;
    QString selected;
    QWidget *focused = nullptr;
    const int answer = execAnswered(dialog, [&] {
        dialog.setName(QStringLiteral("场景1"));
        selected = edit(dialog)->selectedText();
        focused = QApplication::focusWidget();
        type(edit(dialog), QStringLiteral("新"));
        QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    });
    QCOMPARE(answer, -1);
    QCOMPARE(selected, QStringLiteral("场景1"));
    QCOMPARE(focused, edit(dialog));
    // The selection is replaced by what the user types.
    QCOMPARE(edit(dialog)->text(), QStringLiteral("新"));
}

void tst_EnterDialog::setNameClearsTheButtonsHover()
{
    EnterDialog dialog;
    dialog.setName(QStringLiteral("A"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int number = 1; number <= 2; ++number) {
        QTest::mouseMove(button(dialog, number), button(dialog, number)->rect().center());
        QVERIFY(button(dialog, number)->underMouse());
        dialog.setName(QStringLiteral("B"));
        QVERIFY(!button(dialog, number)->underMouse());
    }
}

void tst_EnterDialog::everyWayOutEndsTheDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("emits");
    QTest::newRow("confirm") << "pushButton_2" << -1 << true;
    QTest::newRow("cancel") << "pushButton_1" << -1 << false;
    QTest::newRow("closed by the system") << "close" << -1 << false;
    QTest::newRow("Escape through the base dialog") << "Escape" << 0 << false;
}

void tst_EnterDialog::everyWayOutEndsTheDialog()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(bool, emits);
    EnterDialog dialog;
    dialog.setName(QStringLiteral("场景"));
    QStringList names;
    QList<bool> visibleAtEmit;
    connect(&dialog, &EnterDialog::sigEnterName, this, [&](const QString &name) {
        names.append(name);
        visibleAtEmit.append(dialog.isVisible());
    });
    const int answer = execAnswered(dialog, [&] {
        type(edit(dialog), QStringLiteral("二"));
        if (action == QLatin1String("close"))
            dialog.close();
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(edit(dialog), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(action), Qt::LeftButton);
    });
    QCOMPARE(answer, result);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(names, emits ? QStringList{QStringLiteral("二")} : QStringList());
    QCOMPARE(visibleAtEmit, emits ? QList<bool>{false} : QList<bool>());
}

void tst_EnterDialog::showSizesCentresAndSetsFonts_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("restored") << false << QRect(230, 200, 340, 200);
    QTest::newRow("maximised by 1.5") << true << QRect(145, 150, 510, 300);
}

void tst_EnterDialog::showSizesCentresAndSetsFonts()
{
    QFETCH(bool, maximised);
    QFETCH(QRect, geometry);
    isMaxWindow = maximised;
    scaleFactor = 1.5f;
    EnterDialog dialog;
    dialog.setName(QStringLiteral("场景"));
    auto *editFonts = new FontChangeRecorder(edit(dialog));
    auto *cancelFonts = new FontChangeRecorder(button(dialog, 1));
    QRect shownAt;
    const int answer = execAnswered(dialog, [&] {
        shownAt = QRect(dialog.pos(), dialog.size());
        QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    });
    QCOMPARE(answer, -1);
    // The place is the system frame's; the size is the dialog's own.
    QCOMPARE(shownAt, geometry);
    QCOMPARE(dialog.maximumSize(), geometry.size());
    QCOMPARE(editFonts->heightsAndSizes.size(), 1);
    QVERIFY(editFonts->heightsAndSizes.first().first >= 30);
    QCOMPARE(editFonts->heightsAndSizes.first().second, int(0.6 * editFonts->heightsAndSizes.first().first));
    QCOMPARE(cancelFonts->heightsAndSizes.size(), 1);
    const int cancelSize = cancelFonts->heightsAndSizes.first().first / 2;
    QCOMPARE(cancelFonts->heightsAndSizes.first().second, cancelSize);
    QCOMPARE(button(dialog, 2)->font().pixelSize(), cancelSize);
    QCOMPARE(button(dialog, 2)->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(warning(dialog)->font().pixelSize(), -1);
}

MIROVA_TEST_MAIN(QApplication, tst_EnterDialog)
#include "tst_enterdialog.moc"
