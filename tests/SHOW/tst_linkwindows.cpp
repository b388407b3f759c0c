#include "SHOW/linkwindows.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

const QString ChosenStyle = QStringLiteral("QToolButton{border: 2px solid rgb(2, 136, 255);}");

} // namespace

class tst_LinkWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void metaObjectHoldsTheSlotsInOrder();
    void answersGiveTheirResultAndLinkMode_data();
    void answersGiveTheirResultAndLinkMode();
    void everyOpeningStartsWithLeftToRightChosen();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void rightButtonOnTheTitleBarDrags();
    void showingFixesTheSizeAndTheFonts();
    void theButtonThatClosedItShowsNoHoverAtTheNextOpening();

private:
    bool open();
    QWidget *child(const QString &name) const { return dialog->findChild<QWidget *>(name); }

    std::unique_ptr<LinkWindows> dialog;
};

void tst_LinkWindows::init()
{
    resetDialogGlobals();
}

void tst_LinkWindows::cleanup()
{
    dialog.reset();
}

bool tst_LinkWindows::open()
{
    if (!dialog)
        dialog = std::make_unique<LinkWindows>();
    dialog->setTextUI();
    return showActive(*dialog);
}

void tst_LinkWindows::metaObjectHoldsTheSlotsInOrder()
{
    QCOMPARE(ownMethods(LinkWindows::staticMetaObject), (QStringList{
        "slot on_toolButton_ToR_clicked()",
        "slot on_toolButton_ToL_clicked()",
        "slot on_pushButton_1_clicked()",
        "slot on_pushButton_2_clicked()",
        "slot on_toolButton_Close_clicked()"}));
}

void tst_LinkWindows::answersGiveTheirResultAndLinkMode_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mode");
    // linkMode is 2 before each answer, so an answer that leaves it shows.
    QTest::newRow("OK untouched copies left to right") << QStringList{"pushButton_2"} << 1 << 1;
    QTest::newRow("right to left, then OK") << QStringList{"toolButton_ToL", "pushButton_2"} << 1 << 2;
    QTest::newRow("back to left to right, then OK")
        << QStringList{"toolButton_ToL", "toolButton_ToR", "pushButton_2"} << 1 << 1;
    QTest::newRow("cancel switches the link off") << QStringList{"toolButton_ToL", "pushButton_1"} << -1 << 0;
    QTest::newRow("the close button leaves linkMode") << QStringList{"toolButton_ToL", "toolButton_Close"} << -1 << 2;
    QTest::newRow("Escape leaves linkMode") << QStringList{"toolButton_ToL", "Escape"} << 0 << 2;
    QTest::newRow("Return answers nothing") << QStringList{"Return", "pushButton_2"} << 1 << 1;
}

void tst_LinkWindows::answersGiveTheirResultAndLinkMode()
{
    QFETCH(QStringList, answers);
    QFETCH(int, result);
    QFETCH(int, mode);
    linkMode = 2;
    QVERIFY(open());
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    for (const QString &answer : answers) {
        if (answer == QLatin1String("Escape"))
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else if (answer == QLatin1String("Return"))
            QTest::keyClick(dialog.get(), Qt::Key_Return);
        else
            QTest::mouseClick(child(answer), Qt::LeftButton);
    }
    QCOMPARE(finished, QList<QList<QVariant>>{{result}});
    QVERIFY(!dialog->isVisible());
    QCOMPARE(linkMode, mode);
}

void tst_LinkWindows::everyOpeningStartsWithLeftToRightChosen()
{
    QVERIFY(open());
    QCOMPARE(child("toolButton_ToR")->styleSheet(), ChosenStyle);
    QCOMPARE(child("toolButton_ToL")->styleSheet(), QString());
    QTest::mouseClick(child("toolButton_ToL"), Qt::LeftButton);
    QCOMPARE(child("toolButton_ToL")->styleSheet(), ChosenStyle);
    QCOMPARE(child("toolButton_ToR")->styleSheet(), QString());
    QTest::mouseClick(child("toolButton_Close"), Qt::LeftButton);

    QVERIFY(open());
    QCOMPARE(child("toolButton_ToR")->styleSheet(), ChosenStyle);
    QCOMPARE(child("toolButton_ToL")->styleSheet(), QString());
    QTest::mouseClick(child("pushButton_2"), Qt::LeftButton);
    QCOMPARE(linkMode, 1);
}

void tst_LinkWindows::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    // Title, question, the two directions, cancel, OK.
    const QStringList simplified{
        "联调", "联调前需要同步左右通道数据,请选择同步方式:", "从左复制到右", "从右复制到左", "取消", "确认"};
    QTest::newRow("simplified") << 0 << simplified;
    QTest::newRow("traditional") << 1 << QStringList{
        "聯調", "聯調前需要同步左右通道數據,請選擇同步方式:", "從左複製到右", "從右複製到左", "取消", "確認"};
    QTest::newRow("english") << 2 << QStringList{
        "L/R Link", "Need to synchronize the data transfer,please select sync mode:", "Copy from L to R",
        "Copy from R to L", "cancel", "OK"};
    QTest::newRow("another index keeps the last texts") << 3 << simplified;
}

void tst_LinkWindows::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QVERIFY(open());
    languageIndex = language;
    dialog->setTextUI();
    const auto button = [this](const char *name) { return dialog->findChild<QAbstractButton *>(name)->text(); };
    QCOMPARE(dialog->windowTitle(), texts[0]);
    QCOMPARE((QStringList{dialog->findChild<QLabel *>("label_tip")->text(),
                          dialog->findChild<QLabel *>("label")->text(), button("toolButton_ToR"),
                          button("toolButton_ToL"), button("pushButton_1"), button("pushButton_2")}),
             texts);
}

void tst_LinkWindows::rightButtonOnTheTitleBarDrags()
{
    QVERIFY(open());
    QCOMPARE(dragBy(child("widget_T"), Qt::RightButton, QPoint(15, 35)), QPoint(15, 35));
    QCOMPARE(dragBy(child("label_tip"), Qt::LeftButton, QPoint(-15, -35)), QPoint(-15, -35));
}

void tst_LinkWindows::showingFixesTheSizeAndTheFonts()
{
    QVERIFY(open());
    QCOMPARE(dialog->geometry(), QRect(230, 187, 340, 225));
    QCOMPARE(dialog->findChild<QLabel *>("label")->font().pixelSize(), 18);
    const int buttonSize = child("pushButton_1")->height() / 2;
    QVERIFY(buttonSize >= 12);
    for (const char *name : {"pushButton_1", "pushButton_2", "toolButton_ToR", "toolButton_ToL"}) {
        QCOMPARE(child(name)->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(child(name)->font().pixelSize(), buttonSize);
    }
}

void tst_LinkWindows::theButtonThatClosedItShowsNoHoverAtTheNextOpening()
{
    QVERIFY(open());
    auto *ok = qobject_cast<QPushButton *>(child(QStringLiteral("pushButton_2")));
    QTest::mouseMove(ok, ok->rect().center());
    QVERIFY(ok->underMouse());
    QVERIFY(drawnHovered(ok));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());

    // The pointer has not moved.
    QVERIFY(open());
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        QVERIFY2(!button->underMouse(), qPrintable(button->objectName()));
    QVERIFY(!drawnHovered(ok));
}

MIROVA_TEST_MAIN(QApplication, tst_LinkWindows)
#include "tst_linkwindows.moc"
