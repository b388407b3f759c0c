#include "SHOW/enterdialog.h"
#include "dialogprobes.h"
#include "keyboard.h"
#include "share/alldata.h"
#include "share/scenename.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCodec>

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

const QString SevenIdeographs = QStringLiteral("凤舞九天音乐厂");
const QString FourteenLatin = QStringLiteral("ABCDEFGHIJKLMN");
const QString Unstorable = QStringLiteral("名字含设备无法保存的字符");
const QString TooLong = QStringLiteral("名字过长");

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
    void aCharacterWithoutAGbkCodeIsRefusedUntilItIsDeleted_data();
    void aCharacterWithoutAGbkCodeIsRefusedUntilItIsDeleted();
    void everyCharacterTheDeviceSendsBackIsAccepted();
    void theNameItStartsFromGoesBackAsItIs_data();
    void theNameItStartsFromGoesBackAsItIs();
    void theEditTakesAtMostFourteenCharacters();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void everyWarningFitsItsLabel();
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
    QCOMPARE(warning(dialog)->text(), fits ? QString() : TooLong);
    QCOMPARE(button(dialog, 2)->isEnabled(), fits);
}

void tst_EnterDialog::typingOneCharacterTooManyWarnsAndDeletingItClears()
{
    EnterDialog dialog;
    dialog.setName(QString());
    Keyboard::type(edit(dialog), SevenIdeographs);
    QCOMPARE(edit(dialog)->text(), SevenIdeographs);
    QVERIFY(warning(dialog)->text().isEmpty());
    QVERIFY(button(dialog, 2)->isEnabled());

    Keyboard::type(edit(dialog), QStringLiteral("跳"));
    QCOMPARE(warning(dialog)->text(), TooLong);
    QVERIFY(!button(dialog, 2)->isEnabled());

    QTest::keyClick(edit(dialog), Qt::Key_Backspace);
    QCOMPARE(edit(dialog)->text(), SevenIdeographs);
    QVERIFY(warning(dialog)->text().isEmpty());
    QVERIFY(button(dialog, 2)->isEnabled());
}

void tst_EnterDialog::aCharacterWithoutAGbkCodeIsRefusedUntilItIsDeleted_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("accepted"); // typed first: the device holds it
    QTest::addColumn<QString>("typed");    // then typed key by key
    QTest::addColumn<QString>("committed"); // then committed by an input method
    QTest::addColumn<QString>("shown");    // the warning after all of it

    QTest::newRow("ASCII") << 2 << QStringLiteral("Scene 1 ~!@#$%") << QString() << QString() << QString();
    QTest::newRow("Chinese of GB2312 and of GBK's own") << 0 << QStringLiteral("凤舞龘龥丂") << QString()
                                                       << QStringLiteral("亍") << QString();
    QTest::newRow("full-width forms") << 1 << QStringLiteral("ＡＢ１，。！") << QString() << QString() << QString();
    QTest::newRow("a with umlaut") << 2 << QStringLiteral("B") << QStringLiteral("ä") << QString()
                                   << QStringLiteral("Characters the device cannot store");
    QTest::newRow("sharp s after a space") << 1 << QStringLiteral("B ") << QStringLiteral("ß") << QString()
                                           << QStringLiteral("名字含設備無法保存的字符");
    QTest::newRow("an emoji from the input method") << 0 << QStringLiteral("Road") << QString()
                                                    << QStringLiteral("🎵") << Unstorable;
    QTest::newRow("a Chinese character GBK lacks") << 0 << QStringLiteral("凤") << QString()
                                                   << QStringLiteral("𠀀") << Unstorable;
    QTest::newRow("an emoji cut in half by the edit's limit") << 0 << FourteenLatin.left(13) << QString()
                                                              << QStringLiteral("🎵") << Unstorable;
    QTest::newRow("too long") << 2 << SevenIdeographs << QStringLiteral("A") << QString()
                              << QStringLiteral("Name too long");
    QTest::newRow("too long and without a GBK code") << 0 << SevenIdeographs << QStringLiteral("ä") << QString()
                                                     << TooLong;
    QTest::newRow("an emoji too many") << 1 << SevenIdeographs << QString() << QStringLiteral("🎵")
                                       << QStringLiteral("名字過長");
}

void tst_EnterDialog::aCharacterWithoutAGbkCodeIsRefusedUntilItIsDeleted()
{
    QFETCH(int, language);
    QFETCH(QString, accepted);
    QFETCH(QString, typed);
    QFETCH(QString, committed);
    QFETCH(QString, shown);
    languageIndex = language;
    EnterDialog dialog;
    QSignalSpy names(&dialog, &EnterDialog::sigEnterName);
    const int answer = execAnswered(dialog, [&] {
        dialog.setName(QString());
        Keyboard::type(edit(dialog), accepted + typed);
        Keyboard::commit(edit(dialog), committed);
        QCOMPARE(warning(dialog)->text(), shown);
        QCOMPARE(button(dialog, 2)->isEnabled(), shown.isEmpty());
        // A refused name cannot be confirmed; deleting what made it so makes it confirmable again.
        QTest::mouseClick(button(dialog, 2), Qt::LeftButton);
        for (int key = 0; dialog.isVisible() && edit(dialog)->text() != accepted && key < 14; ++key)
            QTest::keyClick(edit(dialog), Qt::Key_Backspace);
        if (dialog.isVisible()) {
            QCOMPARE(edit(dialog)->text(), accepted);
            QVERIFY(warning(dialog)->text().isEmpty());
            QVERIFY(button(dialog, 2)->isEnabled());
            QTest::mouseClick(button(dialog, 2), Qt::LeftButton);
        }
    });
    QCOMPARE(answer, -1);
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.first().first().toString(), shown.isEmpty() ? accepted + typed + committed : accepted);
}

void tst_EnterDialog::everyCharacterTheDeviceSendsBackIsAccepted()
{
    // Every printable ASCII byte and every two-byte GBK code, as the device's names arrive.
    QByteArray codes;
    for (int byte = 0x20; byte < 0x7F; ++byte)
        codes += char(byte);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail != 0x7F)
                codes.append(char(lead)).append(char(trail));
        }
    }
    const QString characters = QTextCodec::codecForName("GBK")->toUnicode(codes).remove(QChar::ReplacementCharacter);
    QVERIFY(characters.size() > 21000);

    EnterDialog dialog;
    QString refused;
    // Seven at a time, 14 bytes at most.
    for (int at = 0; at < characters.size(); at += 7) {
        dialog.setName(QString());
        Keyboard::type(edit(dialog), characters.mid(at, 7));
        if (!button(dialog, 2)->isEnabled())
            refused += edit(dialog)->text();
    }
    QCOMPARE(refused, QString());
}

void tst_EnterDialog::theNameItStartsFromGoesBackAsItIs_data()
{
    QTest::addColumn<QByteArray>("field"); // a slot's name field as the device sends it
    QTest::newRow("Latin and a lead byte") << QByteArray("AB\xCE") + QByteArray(11, '\0');
    QTest::newRow("Chinese and a lead byte") << QByteArray("\xCE\xD2\xCE\xD2\xCE") + QByteArray(9, '\0');
    QTest::newRow("fourteen bytes ending in a lead byte") << QByteArray("ABCDEFGHIJKLM\xCE");
}

// Half a GBK pair at the end of the field shows as U+FFFD, which the device cannot store as
// typed: the slot's own name is confirmed as it is, while an edit that still cannot be stored
// is refused until it is undone.
void tst_EnterDialog::theNameItStartsFromGoesBackAsItIs()
{
    QFETCH(QByteArray, field);
    const QString name = SceneName::decode(field);
    QVERIFY(name.endsWith(QChar(QChar::ReplacementCharacter)));
    EnterDialog dialog;
    QSignalSpy names(&dialog, &EnterDialog::sigEnterName);
    QStringList warnings;
    QList<bool> confirmable;
    const auto note = [&] {
        warnings << warning(dialog)->text();
        confirmable << button(dialog, 2)->isEnabled();
    };
    const int answer = execAnswered(dialog, [&] {
        dialog.setName(name);
        note();
        QTest::keyClick(edit(dialog), Qt::Key_End);
        QTest::keyClick(edit(dialog), Qt::Key_Backspace);
        Keyboard::type(edit(dialog), QStringLiteral("ä"));
        note();
        QTest::mouseClick(button(dialog, 2), Qt::LeftButton);
        for (int key = 0; edit(dialog)->text() != name && key < 2; ++key)
            QTest::keyClick(edit(dialog), Qt::Key_Z, Qt::ControlModifier);
        note();
        QTest::mouseClick(button(dialog, 2), Qt::LeftButton);
        if (dialog.isVisible())
            QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    });
    QCOMPARE(answer, -1);
    QCOMPARE(warnings, (QStringList{QString(), Unstorable, QString()}));
    QCOMPARE(confirmable, (QList<bool>{true, false, true}));
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.first().first().toString(), name);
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
    QTest::addColumn<QStringList>("texts"); // title, cancel, confirm, too long, no GBK code
    QTest::newRow("Simplified Chinese") << 0 << QStringList{"预设重命名", "取消", "确认", "名字过长", Unstorable};
    QTest::newRow("Traditional Chinese")
        << 1 << QStringList{"預設重命名", "取消", "確認", "名字過長", "名字含設備無法保存的字符"};
    QTest::newRow("English") << 2
                             << QStringList{"Preset rename", "Cancel", "Yes", "Name too long",
                                            "Characters the device cannot store"};
}

void tst_EnterDialog::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    EnterDialog dialog;
    languageIndex = language;
    dialog.setName(QString());
    Keyboard::type(edit(dialog), QStringLiteral("Bäß 1"));
    QCOMPARE(warning(dialog)->text(), texts.at(4));
    dialog.setName(QStringLiteral("凤舞九天音乐工厂"));
    QCOMPARE((QStringList{dialog.windowTitle(), button(dialog, 1)->text(), button(dialog, 2)->text(),
                          warning(dialog)->text()}),
             texts.mid(0, 4));

    // Another index leaves every text as it was, the warning included.
    languageIndex = 3;
    edit(dialog)->end(false);
    Keyboard::type(edit(dialog), QStringLiteral("跳"));
    QCOMPARE(warning(dialog)->text(), texts.at(3));
    QVERIFY(!button(dialog, 2)->isEnabled());
    dialog.setName(QStringLiteral("AB"));
    QCOMPARE((QStringList{dialog.windowTitle(), button(dialog, 1)->text(), button(dialog, 2)->text()}),
             texts.mid(0, 3));
    QVERIFY(warning(dialog)->text().isEmpty());
}

void tst_EnterDialog::everyWarningFitsItsLabel()
{
    EnterDialog dialog;
    QStringList shown;
    QStringList clipped;
    for (int language = 0; language < LanguageCount; ++language) {
        languageIndex = language;
        const int answer = execAnswered(dialog, [&] {
            for (const QString &name : {QStringLiteral("凤舞九天音乐工厂"), QStringLiteral("Bäß 1")}) {
                dialog.setName(QString());
                Keyboard::type(edit(dialog), name);
                const QLabel *label = warning(dialog);
                shown << label->text();
                if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                    clipped << label->text();
            }
            QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
        });
        QCOMPARE(answer, -1);
    }
    QCOMPARE(shown.size(), 2 * LanguageCount);
    QVERIFY(!shown.contains(QString()));
    QCOMPARE(clipped, QStringList());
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
        Keyboard::type(edit(dialog), QStringLiteral("新"));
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
        Keyboard::type(edit(dialog), QStringLiteral("二"));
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
