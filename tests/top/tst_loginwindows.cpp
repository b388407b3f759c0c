/*
 * Drives the model selection dialog as a user would, with key presses, and watches what it does to
 * the main window it creates. Before each test, init builds a fresh dialog, looks up its main
 * window and attaches a spy to the signal that starts communication. Tests then show the dialog
 * through open() and check visibility, the recorded signals and the globals modelIndex,
 * languageIndex and textOK. Those globals outlive a dialog, so they are reset before each one is
 * built.
 */
#include "loginwindows.h"
#include "communication/communicationthread.h"
#include "controls/dcombobox.h"
#include "dialogprobes.h"
#include "mainwindow.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <memory>

namespace {

// The one the dialog made: it has no parent, so it is a top-level widget of its own.
MainWindow *findMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    // Null makes the check in init fail before a test can use the pointer.
    return nullptr;
}

void writeLanguageFile(const QByteArray &contents)
{
    QDir().mkpath(QStringLiteral("translations"));
    QFile file(QString::fromLatin1(AllData::ConfigFile));
    // Truncating drops older contents; the file is closed when the function returns, so the text
    // is on disk before initLanguage reads it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

} // namespace

class tst_LoginWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void metaObjectHoldsTheSlotsInOrder();
    void constructionKeepsTheMainWindowHiddenAndChoosesTheFirstModel();
    void chosenModelStartsTheMainWindow_data();
    void chosenModelStartsTheMainWindow();
    void otherKeysAreSwallowed_data();
    void otherKeysAreSwallowed();
    void shortcutClicksOKAfterItsAnimation_data();
    void shortcutClicksOKAfterItsAnimation();
    void closingTheDialogStartsNothing();
    void dialogClosesWhenTheMainWindowCloses();
    void enterIDSelectRetitlesAndShows_data();
    void enterIDSelectRetitlesAndShows();
    void sizeIsAFifthOfTheScreenButNeverBelowTheMinimum();
    void initLanguageAppliesTheSettingsFile_data();
    void initLanguageAppliesTheSettingsFile();

private:
    bool open();
    // Looked up by object name, so renaming the widget in the form makes this return null.
    DComboBox *models() const { return dialog->findChild<DComboBox *>(QStringLiteral("comboBox_Mode")); }
    QPushButton *ok() const { return dialog->findChild<QPushButton *>(QStringLiteral("pushButton_OK")); }

    std::unique_ptr<LoginWindows> dialog;
    // Not owned here; init looks it up again for each new dialog.
    MainWindow *window = nullptr;
    std::unique_ptr<QSignalSpy> starts;
};

void tst_LoginWindows::init()
{
    resetDialogGlobals();
    // A value other than 0, so that finding 0 after construction proves the dialog chose the first
    // model itself.
    modelIndex = 2;
    dialog = std::make_unique<LoginWindows>();
    window = findMainWindow();
    QVERIFY(window);
    starts = std::make_unique<QSignalSpy>(window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart));
}

void tst_LoginWindows::cleanup()
{
    // The spy goes first, while the window it watches still exists.
    starts.reset();
    dialog.reset();
    // A settings file left behind would decide the language in a later test, such as the "no file"
    // row.
    QFile::remove(QString::fromLatin1(AllData::ConfigFile));
}

// As the main window's signal does: retitled, shown and active.
bool tst_LoginWindows::open()
{
    emit window->enterIDSelect();
    dialog->activateWindow();
    // Keyboard focus and shortcuts need an active window, so tests that send keys wait for it
    // here.
    return QTest::qWaitForWindowActive(dialog.get());
}

void tst_LoginWindows::metaObjectHoldsTheSlotsInOrder()
{
    // Names, parameter types and order are all compared, so moving or adding a slot fails as well
    // as renaming one.
    QCOMPARE(ownMethods(LoginWindows::staticMetaObject), (QStringList{
        "slot enterIDSelect()",
        "slot on_pushButton_OK_clicked()",
        "slot on_comboBox_Mode_currentIndexChanged(int)"}));
}

void tst_LoginWindows::constructionKeepsTheMainWindowHiddenAndChoosesTheFirstModel()
{
    QCOMPARE(modelIndex, 0);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->parent());
    QVERIFY(!dialog->isVisible());
    QVERIFY(starts->isEmpty());

    QStringList entries;
    for (int index = 0; index < models()->count(); ++index)
        entries << models()->itemText(index);
    // The order matters: the position of an entry is the number that ends up in modelIndex.
    QCOMPARE(entries, (QStringList{"D-VK300", "D-VK320", "D-VK360"}));
    QCOMPARE(models()->currentIndex(), 0);

    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & (Qt::WindowMaximizeButtonHint | Qt::FramelessWindowHint)));
    for (QWidget *widget : QList<QWidget *>{dialog.get(), models(), ok()}) {
        // QFont::family() returns the requested name, so this holds even where another installed
        // font does the drawing.
        QCOMPARE(widget->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(widget->font().pixelSize(), AllData::scaledSize(15));
    }
}

void tst_LoginWindows::chosenModelStartsTheMainWindow_data()
{
    // steps counts the Down presses from the first entry, so two presses lead to model 2.
    QTest::addColumn<int>("steps");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("model");
    QTest::newRow("Return untouched") << 0 << Qt::Key_Return << 0;
    QTest::newRow("the second, Enter") << 1 << Qt::Key_Enter << 1;
    QTest::newRow("the third, Return") << 2 << Qt::Key_Return << 2;
}

void tst_LoginWindows::chosenModelStartsTheMainWindow()
{
    QFETCH(int, steps);
    QFETCH(Qt::Key, key);
    QFETCH(int, model);
    // Attached before the key is pressed, so the link thread's answer cannot be missed.
    QSignalSpy linkStatus(communication::CommunicationThread::getInstance(),
                          &communication::CommunicationThread::CommunicationCheckout);
    // No device answers here, so the window's load would wait out its time in a modal dialog.
    QObject::disconnect(communication::CommunicationThread::getInstance(), nullptr, window, nullptr);
    QVERIFY(open());
    QVERIFY(models()->hasFocus());
    for (int step = 0; step < steps; ++step)
        QTest::keyClick(models(), Qt::Key_Down);
    // The choice is stored as soon as the selection moves, before it is confirmed.
    QCOMPARE(modelIndex, model);

    // The box passes Return and Enter on to the dialog.
    QTest::keyClick(models(), key);
    QVERIFY(!dialog->isVisible());
    QVERIFY(window->isVisible());
    QCOMPARE(modelIndex, model);
    // The outer list holds the emissions and the inner one their arguments, so this demands
    // exactly one start with these two values.
    QCOMPARE(*starts, (QList<QList<QVariant>>{{quint16(0x28E9), quint16(0x128A)}}));
    // The hidapi stand-in opens the device for the link thread.
    QTRY_COMPARE(linkStatus.count(), 1);
    QCOMPARE(linkStatus.first().first().toInt(), 3);
}

void tst_LoginWindows::otherKeysAreSwallowed_data()
{
    QTest::addColumn<Qt::Key>("key");
    // QDialog by itself would reject on Escape, which would hide it and emit finished().
    QTest::newRow("Escape") << Qt::Key_Escape;
    QTest::newRow("a letter") << Qt::Key_Q;
}

void tst_LoginWindows::otherKeysAreSwallowed()
{
    QFETCH(Qt::Key, key);
    QVERIFY(open());
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // Sent to the box and then to the dialog itself, so both ways in are covered: through the
    // focused child and directly.
    QTest::keyClick(models(), key);
    QTest::keyClick(dialog.get(), key);
    QVERIFY(dialog->isVisible());
    QVERIFY(finished.isEmpty());
    QVERIFY(!window->isVisible());
    QVERIFY(starts->isEmpty());
}

void tst_LoginWindows::shortcutClicksOKAfterItsAnimation_data()
{
    // The language of each enterIDSelect before the keys.
    QTest::addColumn<QList<int>>("languages");
    QTest::newRow("simplified") << QList<int>{0};
    QTest::newRow("traditional") << QList<int>{1};
    QTest::newRow("english") << QList<int>{2};
    // Setting a button's text replaces its shortcut in Qt, so the keys must still work after the
    // texts have changed twice.
    QTest::newRow("english, then simplified") << QList<int>{2, 0};
}

void tst_LoginWindows::shortcutClicksOKAfterItsAnimation()
{
    QFETCH(QList<int>, languages);
    // No device answers here, so the window's load would wait out its time in a modal dialog.
    QObject::disconnect(communication::CommunicationThread::getInstance(), nullptr, window, nullptr);
    for (int language : languages) {
        // Set before open(), because the dialog picks its texts when enterIDSelect arrives.
        languageIndex = language;
        QVERIFY(open());
    }
    QCOMPARE(ok()->text(), (QStringList{"确认", "確認", "OK"}[languages.last()]));

    QTest::keyClick(dialog.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // The button shows itself pressed first and clicks when its 100 ms animation ends.
    QVERIFY(ok()->isDown());
    // Checked at once, before the event loop can run the animation to its end; the next line then
    // waits for the click.
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!dialog->isVisible());
    // One start, even where the dialog was opened twice before the keys.
    QCOMPARE(starts->count(), 1);
    QCOMPARE(modelIndex, 0);
}

void tst_LoginWindows::closingTheDialogStartsNothing()
{
    QVERIFY(open());
    QVERIFY(dialog->close());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!window->isVisible());
    QVERIFY(starts->isEmpty());
}

void tst_LoginWindows::dialogClosesWhenTheMainWindowCloses()
{
    QVERIFY(open());
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // The dialog reacts within the emit, so the checks that follow need no waiting.
    emit window->LogClose();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(finished.count(), 1);
}

void tst_LoginWindows::enterIDSelectRetitlesAndShows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::newRow("simplified") << 0 << "型号选择"
                                << "确认";
    QTest::newRow("traditional") << 1 << "型號選擇"
                                 << "確認";
    QTest::newRow("english") << 2 << "Model Selection"
                             << "OK";
    // init makes a new dialog for each row, so the texts seen here are those from construction,
    // not what the English row left.
    QTest::newRow("another index keeps the form's texts") << 3 << "型号选择"
                                                          << "确认";
}

void tst_LoginWindows::enterIDSelectRetitlesAndShows()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, button);
    languageIndex = language;
    QVERIFY(open());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(ok()->text(), button);
}

void tst_LoginWindows::sizeIsAFifthOfTheScreenButNeverBelowTheMinimum()
{
    // A fifth of the 800 x 600 offscreen screen is below the minimum. The position is the system frame's.
    QVERIFY(open());
    // A fifth would be 160 x 120, so the minimum of 300 x 145 applies. Centred, that gives (800 -
    // 300) / 2 = 250 and (600 - 145) / 2 = 227.5, cut to 227.
    QCOMPARE(dialog->size(), QSize(300, 145));
    QCOMPARE(dialog->pos(), QPoint(250, 227));
    dialog->move(10, 10);
    dialog->resize(600, 400);
    // The dialog must undo both the move and the resize; the retrying comparison allows the
    // correction to come through the event loop.
    QTRY_COMPARE(dialog->size(), QSize(300, 145));
    QCOMPARE(dialog->pos(), QPoint(250, 227));
}

void tst_LoginWindows::initLanguageAppliesTheSettingsFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("traditional") << QByteArray("[config]\nlanguage=1\n") << 1 << "型號選擇";
    QTest::newRow("english") << QByteArray("[config]\nlanguage=2\n") << 2 << "Model Selection";
    // Empty contents mean that no file is written at all, rather than an empty one.
    QTest::newRow("no file") << QByteArray() << 0 << "型号选择";
    QTest::newRow("not a number") << QByteArray("[config]\nlanguage=two\n") << 0 << "型号选择";
    QTest::newRow("out of range") << QByteArray("[config]\nlanguage=7\n") << 0 << "型号选择";
}

void tst_LoginWindows::initLanguageAppliesTheSettingsFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, language);
    QFETCH(QString, title);
    if (!contents.isEmpty())
        writeLanguageFile(contents);
    // In the rows that end at language 0 the title could already be right, so a wrong one is set
    // first to prove that initLanguage writes it.
    dialog->setWindowTitle(QStringLiteral("stale"));
    dialog->initLanguage();
    QCOMPARE(languageIndex, language);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(textOK, (QStringList{"确认", "確認", "OK"}[language]));
    // The file must agree with the language in use. The row with 7 shows a rewrite, since it has
    // to read back 0; a missing or non-numeric value converts to 0 anyway.
    QCOMPARE(QSettings(QString::fromLatin1(AllData::ConfigFile), QSettings::IniFormat).value("config/language").toInt(),
             language);
}

// Widgets need a full QApplication, not just a QCoreApplication.
MIROVA_TEST_MAIN(QApplication, tst_LoginWindows)
#include "tst_loginwindows.moc"
