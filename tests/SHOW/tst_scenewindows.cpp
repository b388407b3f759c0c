/*
 * Exercises the SceneWindows dialog from inside its own event loop: a test sets the shared
 * globals, builds the dialog, calls SetMode and lets queued ModalSteps press buttons while exec
 * blocks. Language, scene names, current scene and connection state are globals, so they must be
 * set before SetMode or the click that reads them, and init puts them back before every test.
 * Outcomes are read from the returned code, the emitted signals, the sceneNames array and the
 * widgets themselves. A queue of steps has to end by closing the scene dialog, or exec would not
 * return.
 */
#include "SHOW/scenewindows.h"
#include "communication/communicationthread.h"
#include "dialogprobes.h"
#include "keyboard.h"
#include "logcapture.h"
#include "modalsteps.h"
#include "share/alldata.h"
#include "share/scenename.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Style sheets compared as exact text. SetMode gives the first to the current scene's slot in load
// mode, and a click on a slot gives the second, so the two also tell how a slot came to be framed.
const QString CurrentFrame = QStringLiteral("QToolButton{border: 1px solid rgb(77, 126, 237);}");
const QString SelectedFrame = QStringLiteral("border: 2px solid rgb(77, 126, 237);");

// Sets the index before refreshing the shared texts. In these tests 0 is simplified Chinese, 1
// traditional Chinese and 2 English. A test that wants the index changed without the refresh
// assigns languageIndex directly.
void setLanguage(int index)
{
    languageIndex = index;
    AllData::setLanguageTexts();
}

void setScenes(const QStringList &names, int current)
{
    // Writes every slot, not only the ones named: value() returns a null string past the end of
    // the list, so {"Rock"} leaves slots 1 to 5 empty and no name survives from an earlier call.
    for (int slot = 0; slot < SceneCount; ++slot)
        sceneNames[slot] = names.value(slot);
    currentScene = current;
}

// Slots count from 0 and the form's object names from 1, so slot 2 is toolButton_Mode3. The result
// is null if the form has no such button.
QToolButton *slotButton(QWidget *dialog, int slot)
{
    return dialog->findChild<QToolButton *>(QStringLiteral("toolButton_Mode%1").arg(slot + 1));
}

void click(QWidget *dialog, const char *name)
{
    // Looked up by the common base class so that one helper serves both the push buttons and the
    // tool buttons.
    auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
    // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // caller carries on with its next statement.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The label must exist in the form, as the result of the lookup is used directly.
QString labelText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// The action keeps the pointer, not a copy of the text, so the name must stay alive until the step
// has run. String literals do, and so does a QByteArray held by the test for the length of exec.
ModalSteps::Action clickOn(const char *name)
{
    return [name](QWidget *dialog) { click(dialog, name); };
}

// Runs the scene dialog and clicks one of its buttons from inside.
int execClicking(QDialog &dialog, const char *name)
{
    // Queued before exec, because exec does not return until the dialog closes and the click is
    // what closes it.
    ModalSteps steps;
    steps.then("SceneWindows", clickOn(name));
    const int result = dialog.exec();
    // NotAnswered keeps a step that never ran apart from a real result of exec, so a caller
    // comparing with -1 fails in that case.
    return steps.allAnswered() ? result : NotAnswered;
}

} // namespace

// Each slot whose name ends in _data fills the table for the test of the same name, which then
// runs once per row. The other slots run once.
class tst_SceneWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsTheSignalsAndSlotsInOrder();
    void openingShowsTheSlotsForTheMode_data();
    void openingShowsTheSlotsForTheMode();
    void textsFollowTheLanguageAndTheMode_data();
    void textsFollowTheLanguageAndTheMode();
    void anUnknownLanguageLeavesTheTexts();
    void refusalsShowTheirMessageAndEmitNothing_data();
    void refusalsShowTheirMessageAndEmitNothing();
    void loadClosesTheDialogBeforeItAsks();
    void aConfirmedRenameClosesWritesTheNameAndEmits_data();
    void aConfirmedRenameClosesWritesTheNameAndEmits();
    void aRenameNotConfirmedKeepsTheDialogOpenAndSavesNothing_data();
    void aRenameNotConfirmedKeepsTheDialogOpenAndSavesNothing();
    void aNameWithoutASelectedSlotWritesNothing();
    void aNameEndingInHalfAGbkPairIsStoredUnchanged_data();
    void aNameEndingInHalfAGbkPairIsStoredUnchanged();
    void deleteAsksAndEmitsTheSlotPlus80OnlyOnYes_data();
    void deleteAsksAndEmitsTheSlotPlus80OnlyOnYes();
    void clickingASlotMovesTheFrame();
    void theSelectionStaysWhileThereIsNoCurrentScene();
    void aBadSlotIndexLogsAndGivesTheFirstSlot_data();
    void aBadSlotIndexLogsAndGivesTheFirstSlot();
    void showTimeSetsTheTitleBarAndTheFonts_data();
    void showTimeSetsTheTitleBarAndTheFonts();
    void theFirstShowingPlacesTheButtonsForTheirFonts();
    void keysAndTheCloseButtonEndTheDialog();
    void theButtonThatClosedItShowsNoHoverAtTheNextOpening();
    void returnDeletesNothing();
    void theDialogsItOwnsGoWithIt();
};

// Qt Test calls this before each test and again before each row of a table, so rows cannot
// influence one another through the globals.
void tst_SceneWindows::init()
{
    resetDialogGlobals();
    setLanguage(0);
    setScenes({}, NoScene);
    // Connected is the starting state because load, save and delete refuse without a connection.
    // Tests of that refusal switch it off themselves.
    communication::CommunicationThread::isConnected = true;
}

void tst_SceneWindows::metaObjectHoldsTheSignalsAndSlotsInOrder()
{
    QCOMPARE(SceneWindows::staticMetaObject.superClass(), &QDialog::staticMetaObject);
    // sigSaveMode appears twice because its second argument has a default: moc lists a shortened
    // copy after the full signature. The list is compared whole, so an added, removed or reordered
    // method fails here.
    QCOMPARE(ownMethods(SceneWindows::staticMetaObject), (QStringList{
        "signal sigLoadMode(int)",
        "signal sigSaveMode(int,QString)",
        "signal sigSaveMode(int)",
        "signal sigDeleteMode(int)",
        "slot onEnterName(QString)",
        "slot onSelectModel(int)",
        "slot on_pushButton_Delete_clicked()",
        "slot on_pushButton_OK_clicked()",
        "slot on_toolButton_Close_clicked()"}));
}

// The enabled column has one digit per slot, so "101001" means slots 0, 2 and 5 can be clicked. In
// framed, -1 means that no slot has a frame; in loaded, that the action button finds no selection
// and refuses.
void tst_SceneWindows::openingShowsTheSlotsForTheMode_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("framed");
    QTest::addColumn<int>("loaded");

    const QStringList names{"Rock", "", "Jazz", "", "", "Pop"};
    QTest::newRow("load, no current scene") << 0 << 0 << names << NoScene
                                            << QStringList{"Rock", "空", "Jazz", "空", "空", "Pop"} << "101001" << -1
                                            << -1;
    // Slot 2 holds "Jazz", so it is enabled, carries the frame and is what the action button
    // loads.
    QTest::newRow("load, current scene framed and selected")
        << 2 << 0 << names << 2 << QStringList{"Rock", "Null", "Jazz", "Null", "Null", "Pop"} << "101001" << 2 << 2;
    // Save mode enables all six slots, since an empty one may be saved into. The current scene is
    // still selected, as loaded is 5, but gets no frame.
    QTest::newRow("save, current scene selected unframed")
        << 1 << 1 << names << 5 << QStringList{"Rock", "空", "Jazz", "空", "空", "Pop"} << "111111" << -1 << 5;
    QTest::newRow("save, every slot empty") << 2 << 1 << QStringList{} << NoScene
                                            << QStringList{"Null", "Null", "Null", "Null", "Null", "Null"}
                                            << "111111" << -1 << -1;
    // The slots are 0 to 5, so 6 is the first index past the end and must behave like no current
    // scene rather than select or frame anything.
    QTest::newRow("load, a current scene beyond the slots") << 0 << 0 << names << 6
                                                            << QStringList{"Rock", "空", "Jazz", "空", "空", "Pop"}
                                                            << "101001" << -1 << -1;
}

void tst_SceneWindows::openingShowsTheSlotsForTheMode()
{
    QFETCH(int, language);
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    QFETCH(int, current);
    QFETCH(QStringList, texts);
    QFETCH(QString, enabled);
    QFETCH(int, framed);
    QFETCH(int, loaded);
    setLanguage(language);
    setScenes(names, current);
    SceneWindows dialog;
    // A leftover frame is planted on the first slot, so the loop below also proves that SetMode
    // clears old frames and doesn't merely leave untouched buttons plain.
    slotButton(&dialog, 0)->setStyleSheet(SelectedFrame);

    dialog.SetMode(mode);
    for (int slot = 0; slot < SceneCount; ++slot) {
        QToolButton *button = slotButton(&dialog, slot);
        // The dialog's own lookup must agree with the object names, as both are used to reach the
        // same slots.
        QCOMPARE(dialog.getButtonObj(slot), button);
        QCOMPARE(button->text(), texts.at(slot));
        QCOMPARE(button->isEnabled(), enabled.at(slot) == QLatin1Char('1'));
        QCOMPARE(button->styleSheet(), slot == framed ? CurrentFrame : QString());
    }

    // The selection shows in what the action button acts on.
    QSignalSpy loads(&dialog, &SceneWindows::sigLoadMode);
    QSignalSpy saves(&dialog, &SceneWindows::sigSaveMode);
    ShownMessage message;
    ModalSteps steps;
    steps.then("SceneWindows", clickOn("pushButton_OK"));
    // The number of steps depends on the outcome. A refusal leaves the scene dialog open and needs
    // a message answered and then a close; a save needs the rename confirmed; a load closes the
    // dialog with the first click alone.
    if (loaded < 0)
        steps.then("TipDialog", answerMessage(message)).then("SceneWindows", clickOn("toolButton_Close"));
    else if (mode == 1)
        steps.then("EnterDialog", clickOn("pushButton_2"));
    // Loading, saving and the close button all end the dialog with -1, so the code alone can't
    // tell them apart and the signal counts below must.
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());
    if (loaded < 0) {
        QCOMPARE(message.text, (QStringList{"请选择场景", "請選擇場景", "Please select a scene"}.at(language)));
        QCOMPARE(loads.count() + saves.count(), 0);
    } else if (mode == 1) {
        QCOMPARE(saves.count(), 1);
        // The first emission's first argument is the slot number, counted from 0.
        QCOMPARE(saves.first().first().toInt(), loaded);
    } else {
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.first().first().toInt(), loaded);
    }
}

void tst_SceneWindows::textsFollowTheLanguageAndTheMode_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("deleteText");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QString>("title");
    QTest::newRow("simplified, load") << 0 << 0 << "删除" << "调用" << "场景调用";
    QTest::newRow("simplified, save") << 0 << 1 << "删除" << "保存" << "场景保存";
    QTest::newRow("traditional, load") << 1 << 0 << "刪除" << "調用" << "場景調用";
    QTest::newRow("traditional, save") << 1 << 1 << "刪除" << "保存" << "場景保存";
    QTest::newRow("english, load") << 2 << 0 << "Delete" << "Load" << "Load scene";
    QTest::newRow("english, save") << 2 << 1 << "Delete" << "Save" << "Save scene";
    // Mode is not checked against a list of known values: 0 loads and 7 gives the same texts as 1.
    QTest::newRow("any mode but 0 saves") << 2 << 7 << "Delete" << "Save" << "Save scene";
}

void tst_SceneWindows::textsFollowTheLanguageAndTheMode()
{
    QFETCH(int, language);
    QFETCH(int, mode);
    QFETCH(QString, deleteText);
    QFETCH(QString, okText);
    QFETCH(QString, title);
    setLanguage(language);
    SceneWindows dialog;
    // Before SetMode the dialog still shows the texts of its form, whatever the language, which
    // proves that the ones checked afterwards come from SetMode.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(labelText(&dialog, "label_tip"), QStringLiteral("场景调用/保存"));
    dialog.SetMode(mode);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Delete"))->text(), deleteText);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->text(), okText);
    QCOMPARE(labelText(&dialog, "label_tip"), title);
    QCOMPARE(dialog.windowTitle(), title);
}

void tst_SceneWindows::anUnknownLanguageLeavesTheTexts()
{
    setLanguage(2);
    SceneWindows dialog;
    dialog.SetMode(1);
    // Assigned directly, since setLanguage would also refresh the shared texts with an index
    // outside 0 to 2.
    languageIndex = 3;
    dialog.SetMode(0);
    // The second call asked for load mode, so "Load" here would mean that the unknown language had
    // fallen back to English. The texts of the earlier save mode stay instead.
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->text(), QStringLiteral("Save"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save scene"));
}

void tst_SceneWindows::refusalsShowTheirMessageAndEmitNothing_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("current");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasIcon");

    // The rows without a connection select slot 0, which holds "Rock" and could be loaded, saved
    // or deleted, so the missing connection is the one reason left for refusing. Their message
    // comes without an icon, unlike the other refusals.
    QTest::newRow("load, not connected") << 0 << false << 0 << 0 << QByteArray("pushButton_OK") << "未连接到设备"
                                         << false;
    QTest::newRow("save, not connected") << 1 << false << 1 << 0 << QByteArray("pushButton_OK") << "未连接到设备"
                                         << false;
    QTest::newRow("delete, not connected") << 2 << false << 0 << 0 << QByteArray("pushButton_Delete")
                                           << "Device not connect" << false;
    QTest::newRow("load, nothing selected") << 1 << true << 0 << NoScene << QByteArray("pushButton_OK")
                                            << "請選擇場景" << true;
    QTest::newRow("save, nothing selected") << 2 << true << 1 << NoScene << QByteArray("pushButton_OK")
                                            << "Please select a scene" << true;
    QTest::newRow("delete, nothing selected") << 0 << true << 0 << NoScene << QByteArray("pushButton_Delete")
                                              << "请选择场景" << true;
    // Slot 1 is empty and its button disabled, but it can still be selected by being the current
    // scene. Load has to check the name itself and can't rely on the disabled button. Saving has
    // no such row, because an empty slot may be saved.
    QTest::newRow("load of an empty slot") << 0 << true << 0 << 1 << QByteArray("pushButton_OK") << "场景数据为空"
                                           << true;
    QTest::newRow("load of an empty slot, traditional") << 1 << true << 0 << 1 << QByteArray("pushButton_OK")
                                                        << "場景數據為空" << true;
    QTest::newRow("load of an empty slot, english") << 2 << true << 0 << 1 << QByteArray("pushButton_OK")
                                                    << "The scene data is empty" << true;
}

void tst_SceneWindows::refusalsShowTheirMessageAndEmitNothing()
{
    QFETCH(int, language);
    QFETCH(bool, connected);
    QFETCH(int, mode);
    QFETCH(int, current);
    QFETCH(QByteArray, button);
    QFETCH(QString, text);
    QFETCH(bool, hasIcon);
    setLanguage(language);
    setScenes({"Rock", "", "Jazz"}, current);
    communication::CommunicationThread::isConnected = connected;
    SceneWindows dialog;
    dialog.SetMode(mode);
    QSignalSpy loads(&dialog, &SceneWindows::sigLoadMode);
    QSignalSpy saves(&dialog, &SceneWindows::sigSaveMode);
    QSignalSpy deletes(&dialog, &SceneWindows::sigDeleteMode);

    ShownMessage first;
    ShownMessage second;
    bool openAfterMessage = false;
    ModalSteps steps;
    // The button is pressed twice with a message answered after each press. That shows that a
    // refusal neither closes the dialog nor changes the selection.
    steps.then("SceneWindows", clickOn(button.constData()))
        .then("TipDialog", answerMessage(first))
        .then("SceneWindows",
              [&](QWidget *scene) {
                  // Read before the second click, while the dialog should still be showing after
                  // the first message was dismissed.
                  openAfterMessage = scene->isVisible();
                  click(scene, button.constData());
              })
        .then("TipDialog", answerMessage(second))
        .then("SceneWindows", clickOn("toolButton_Close"));
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());

    QVERIFY(openAfterMessage);
    QCOMPARE(first.text, text);
    QCOMPARE(first.title, textWarning);
    QCOMPARE(first.visibleButtons, QStringList{textOK});
    QCOMPARE(first.hasIcon, hasIcon);
    // Nothing changed, so the same refusal comes again.
    QCOMPARE(second.text, text);
    // All three signals are counted together, so a refused action that emitted a different signal
    // would fail as well.
    QCOMPARE(loads.count() + saves.count() + deletes.count(), 0);
}

void tst_SceneWindows::loadClosesTheDialogBeforeItAsks()
{
    setScenes({"Rock", "Jazz"}, 1);
    SceneWindows dialog;
    dialog.SetMode(0);
    QList<bool> visibleAtEmission;
    // The handler runs during the emission, so it sees whether the dialog is already hidden at
    // that moment. A spy records only the arguments, and after exec returns the dialog is hidden
    // in either order.
    connect(&dialog, &SceneWindows::sigLoadMode, this,
            [&](int) { visibleAtEmission << dialog.isVisible(); });
    QSignalSpy loads(&dialog, &SceneWindows::sigLoadMode);

    QCOMPARE(execClicking(dialog, "pushButton_OK"), -1);
    QCOMPARE(loads.count(), 1);
    QCOMPARE(loads.first().first().toInt(), 1);
    QCOMPARE(visibleAtEmission, QList<bool>{false});
}

// A null typed text leaves the field as the rename dialog opened it. Proposed is what the field
// shows first, and emitted is the name sent with the signal, empty when the proposal was accepted
// unchanged.
void tst_SceneWindows::aConfirmedRenameClosesWritesTheNameAndEmits_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("emitted");

    QTest::newRow("unchanged name") << 0 << 2 << QString() << "Jazz" << QString();
    QTest::newRow("new name") << 0 << 2 << "Blues" << "Jazz" << "Blues";
    // The placeholder becomes a real name: slot 3 is empty, the field proposes "Null", and
    // confirming stores the text "Null" while the signal carries no name.
    QTest::newRow("empty slot left unnamed") << 2 << 3 << QString() << "Null" << QString();
    QTest::newRow("empty slot named") << 1 << 3 << "爵士" << "空" << "爵士";
}

void tst_SceneWindows::aConfirmedRenameClosesWritesTheNameAndEmits()
{
    QFETCH(int, language);
    QFETCH(int, slot);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, emitted);
    setLanguage(language);
    setScenes({"Rock", "", "Jazz"}, NoScene);
    SceneWindows dialog;
    dialog.SetMode(1);
    QStringList namesAtEmission;
    QList<bool> visibleAtEmission;
    // Copies the stored name during the emission to prove the order: the name is already in
    // sceneNames and the dialog already hidden when receivers run.
    connect(&dialog, &SceneWindows::sigSaveMode, this, [&](int scene, const QString &) {
        namesAtEmission << sceneNames[scene];
        visibleAtEmission << dialog.isVisible();
    });
    QSignalSpy saves(&dialog, &SceneWindows::sigSaveMode);

    QString shownInRename;
    ModalSteps steps;
    steps.then("SceneWindows",
               [&](QWidget *scene) {
                   // The temporary byte array lives until the end of the full expression, which
                   // covers the call to click. Keeping its pointer for a later statement would
                   // leave it dangling.
                   click(scene, QStringLiteral("toolButton_Mode%1").arg(slot + 1).toLatin1().constData());
                   click(scene, "pushButton_OK");
               })
        .then("EnterDialog", [&](QWidget *rename) {
            auto *edit = rename->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
            shownInRename = edit->text();
            // Tests for null rather than empty, as null is how the table says that nothing is
            // typed.
            if (!typed.isNull())
                edit->setText(typed);
            click(rename, "pushButton_2");
        });
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());

    QCOMPARE(shownInRename, proposed);
    // The expected name is the typed one if there is one, otherwise the proposal, even when that
    // was only the placeholder of an empty slot.
    const QString stored = typed.isNull() ? proposed : typed;
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.first().at(0).toInt(), slot);
    QCOMPARE(saves.first().at(1).toString(), emitted);
    QCOMPARE(namesAtEmission, QStringList{stored});
    QCOMPARE(visibleAtEmission, QList<bool>{false});
    QCOMPARE(sceneNames[slot], stored);

    // A slot named this way shows as named the next time.
    dialog.SetMode(0);
    // Text alone would not be proof: an empty slot in English also reads "Null". The enabled state
    // checked next is what separates a slot really named "Null" from an empty one.
    QCOMPARE(slotButton(&dialog, slot)->text(), stored);
    QVERIFY(slotButton(&dialog, slot)->isEnabled());
}

void tst_SceneWindows::aRenameNotConfirmedKeepsTheDialogOpenAndSavesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused"); // the rename dialog refuses the name: confirm and Return are tried
    QTest::newRow("cancelled") << "Blues" << false;
    // ä has no GBK code, so this name can't be stored on the device, although its other letters
    // and the digit are ordinary.
    QTest::newRow("a name the device cannot hold") << "Bäß 1" << true;
}

void tst_SceneWindows::aRenameNotConfirmedKeepsTheDialogOpenAndSavesNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    setScenes({"Rock"}, 0);
    SceneWindows dialog;
    dialog.SetMode(1);
    QSignalSpy saves(&dialog, &SceneWindows::sigSaveMode);
    // The flags start as false so that the two checks for an open dialog can't pass unless their
    // step has really run.
    bool confirmable = false;
    bool renameOpen = false;
    bool openAfterCancel = false;
    ModalSteps steps;
    steps.then("SceneWindows", clickOn("pushButton_OK"))
        .then("EnterDialog",
              [&](QWidget *rename) {
                  auto *edit = rename->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
                  Keyboard::type(edit, typed);
                  confirmable = rename->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->isEnabled();
                  // A click and Return are separate ways to confirm, and a refused name must be
                  // stopped on both. The cancelled row skips them because its name is acceptable
                  // and would be saved.
                  if (refused) {
                      click(rename, "pushButton_2");
                      QTest::keyClick(edit, Qt::Key_Return);
                  }
                  // Read before cancelling, since the cancel button closes the rename dialog in
                  // both rows.
                  renameOpen = rename->isVisible();
                  click(rename, "pushButton_1");
              })
        .then("SceneWindows", [&](QWidget *scene) {
            openAfterCancel = scene->isVisible();
            click(scene, "toolButton_Close");
        });
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());
    QCOMPARE(confirmable, !refused);
    QVERIFY(renameOpen);
    QVERIFY(openAfterCancel);
    QCOMPARE(saves.count(), 0);
    // The stored name must survive too: writing it early and then not emitting would pass the
    // signal check alone.
    QCOMPARE(sceneNames[0], QStringLiteral("Rock"));
}

void tst_SceneWindows::aNameWithoutASelectedSlotWritesNothing()
{
    setScenes({"Rock"}, NoScene);
    SceneWindows dialog;
    dialog.SetMode(1);
    QSignalSpy saves(&dialog, &SceneWindows::sigSaveMode);
    // Called directly because the buttons can't get here: with nothing selected, the action button
    // shows its message and no rename dialog opens.
    dialog.onEnterName(QStringLiteral("Blues"));
    QCOMPARE(saves.count(), 0);
    QCOMPARE(sceneNames[0], QStringLiteral("Rock"));
}

void tst_SceneWindows::aNameEndingInHalfAGbkPairIsStoredUnchanged_data()
{
    QTest::addColumn<QString>("typed"); // after the name, then deleted again
    // The three rows cover no edit at all, an edit with a letter that is fine by itself, and an
    // edit with a character that is not. Both edits are undone before the final confirm.
    QTest::newRow("unchanged") << QString();
    QTest::newRow("a letter more") << QStringLiteral("1");
    QTest::newRow("a character without a GBK code more") << QStringLiteral("ä");
}

// The field ends in the lead byte of a pair, shown as U+FFFD: the device cannot store the name
// as typed, but stores its slot again under it unchanged, with no name sent.
void tst_SceneWindows::aNameEndingInHalfAGbkPairIsStoredUnchanged()
{
    QFETCH(QString, typed);
    // Builds 14 bytes: four letters, the lone lead byte 0xCE and nine zeros. The byte after 0xCE
    // is zero and completes no pair, so it decodes to U+FFFD and the zeros add nothing to the
    // name.
    const QString name = SceneName::decode(QByteArray("Rock\xCE") + QByteArray(9, '\0'));
    QCOMPARE(name, QStringLiteral("Rock\uFFFD"));
    setScenes({"Jazz", name}, 1);
    SceneWindows dialog;
    dialog.SetMode(1);
    QSignalSpy saves(&dialog, &SceneWindows::sigSaveMode);
    QList<bool> confirmable;
    ModalSteps steps;
    steps.then("SceneWindows", clickOn("pushButton_OK")).then("EnterDialog", [&](QWidget *rename) {
        auto *edit = rename->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        auto *confirm = rename->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
        // Moves the cursor behind the name and drops any selection, so that typing appends to the
        // name and one Backspace removes just the added character.
        QTest::keyClick(edit, Qt::Key_End);
        if (!typed.isEmpty()) {
            Keyboard::type(edit, typed);
            // Even "1" is refused here: the name now differs from the stored one and still
            // contains the half pair, which can't be encoded. Only the exact original is let
            // through.
            confirmable << confirm->isEnabled();
            click(rename, "pushButton_2");
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        confirmable << confirm->isEnabled();
        click(rename, "pushButton_2");
        // Still open means that the confirm was refused. Closing both dialogs here lets exec
        // return, so the test fails on its checks instead of hanging.
        if (rename->isVisible()) {
            click(rename, "pushButton_1");
            click(&dialog, "toolButton_Close");
        }
    });
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());
    // One entry is recorded without an edit. With one there are two: disabled while the extra
    // character is present, enabled again once it is deleted.
    QCOMPARE(confirmable, typed.isEmpty() ? QList<bool>{true} : (QList<bool>{false, true}));
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.first().at(0).toInt(), 1);
    QCOMPARE(saves.first().at(1).toString(), QString());
    QCOMPARE(sceneNames[1], name);
}

// Emitted is the slot plus 80, so the fourth slot, index 3, gives 83. A value of -1 means that no
// signal may come. The question names the slot by the text its button shows, including the
// placeholder.
void tst_SceneWindows::deleteAsksAndEmitsTheSlotPlus80OnlyOnYes_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("emitted");

    QTest::newRow("fourth slot, yes") << 0 << 0 << 3 << QByteArray("pushButton_2") << "确定删除内置音效 Pop" << 83;
    QTest::newRow("first slot, yes, traditional") << 1 << 0 << 0 << QByteArray("pushButton_2")
                                                  << "確定刪除内置音效 Rock" << 80;
    QTest::newRow("sixth slot, yes, english") << 2 << 0 << 5 << QByteArray("pushButton_2")
                                              << "Are you sure to delete the built-in sound Last?" << 85;
    QTest::newRow("cancel") << 0 << 0 << 3 << QByteArray("pushButton_1") << "确定删除内置音效 Pop" << -1;
    QTest::newRow("close button") << 0 << 0 << 3 << QByteArray("toolButton_Close") << "确定删除内置音效 Pop" << -1;
    // Uses save mode because load mode disables empty slots and the click on slot 1 would have no
    // effect. An empty slot can be deleted like any other, giving 1 + 80 = 81.
    QTest::newRow("empty slot in save mode") << 2 << 1 << 1 << QByteArray("pushButton_2")
                                             << "Are you sure to delete the built-in sound Null?" << 81;
}

void tst_SceneWindows::deleteAsksAndEmitsTheSlotPlus80OnlyOnYes()
{
    QFETCH(int, language);
    QFETCH(int, mode);
    QFETCH(int, slot);
    QFETCH(QByteArray, answer);
    QFETCH(QString, question);
    QFETCH(int, emitted);
    setLanguage(language);
    setScenes({"Rock", "", "Jazz", "Pop", "Soul", "Last"}, NoScene);
    SceneWindows dialog;
    dialog.SetMode(mode);
    QSignalSpy deletes(&dialog, &SceneWindows::sigDeleteMode);
    QSignalSpy loads(&dialog, &SceneWindows::sigLoadMode);

    ShownMessage message;
    bool openAfterQuestion = false;
    ModalSteps steps;
    // The slot is chosen by a click, as there is no current scene. After the question the dialog
    // stays open whatever the answer, so the last step has to close it.
    steps.then("SceneWindows",
               [&](QWidget *scene) {
                   click(scene, QStringLiteral("toolButton_Mode%1").arg(slot + 1).toLatin1().constData());
                   click(scene, "pushButton_Delete");
               })
        .then("TipDialog", answerMessage(message, answer.constData()))
        .then("SceneWindows", [&](QWidget *scene) {
            openAfterQuestion = scene->isVisible();
            click(scene, "toolButton_Close");
        });
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());

    QVERIFY(openAfterQuestion);
    QCOMPARE(message.text, question);
    QCOMPARE(message.title, textWarning);
    QCOMPARE(message.visibleButtons, (QStringList{textCancel, textOK}));
    QVERIFY(message.hasIcon);
    QCOMPARE(deletes.count(), emitted < 0 ? 0 : 1);
    // Guarded because first() must not be called on an empty list, which is what the declined rows
    // leave.
    if (emitted >= 0)
        QCOMPARE(deletes.first().first().toInt(), emitted);
    QCOMPARE(loads.count(), 0);
}

void tst_SceneWindows::clickingASlotMovesTheFrame()
{
    // Switched off to show that choosing a slot, unlike acting on it, needs no connection.
    communication::CommunicationThread::isConnected = false;
    setScenes({"Rock", "Jazz", "Pop"}, 0);
    SceneWindows dialog;
    dialog.SetMode(0);
    dialog.show();
    QCOMPARE(slotButton(&dialog, 0)->styleSheet(), CurrentFrame);

    QTest::mouseClick(slotButton(&dialog, 2), Qt::LeftButton);
    // The first click must also remove the frame that SetMode gave the current scene, not just one
    // left by an earlier click.
    QCOMPARE(slotButton(&dialog, 0)->styleSheet(), QString());
    QCOMPARE(slotButton(&dialog, 2)->styleSheet(), SelectedFrame);
    QTest::mouseClick(slotButton(&dialog, 1), Qt::LeftButton);
    QCOMPARE(slotButton(&dialog, 2)->styleSheet(), QString());
    QCOMPARE(slotButton(&dialog, 1)->styleSheet(), SelectedFrame);
    // A disabled empty slot takes no click.
    QTest::mouseClick(slotButton(&dialog, 4), Qt::LeftButton);
    QCOMPARE(slotButton(&dialog, 1)->styleSheet(), SelectedFrame);

    // With nothing selected yet, the first click clears the first slot through the lookup's fallback.
    SceneWindows fresh;
    // Changed after construction but before SetMode, which is the call that takes the current
    // scene into the selection.
    currentScene = NoScene;
    fresh.SetMode(1);
    fresh.show();
    // Marks the first slot so that its clearing becomes visible. The click looks up the previously
    // selected button, finds no valid index, logs it and gets the first slot's button, whose style
    // is then cleared.
    slotButton(&fresh, 0)->setStyleSheet(SelectedFrame);
    // Capturing starts just before the click, so the single expected line can come from nothing
    // earlier.
    LogCapture log;
    QTest::mouseClick(slotButton(&fresh, 3), Qt::LeftButton);
    QCOMPARE(log.linesWith(QStringLiteral("SceneWindows::getButtonObj Error:")).size(), 1);
    QCOMPARE(slotButton(&fresh, 0)->styleSheet(), QString());
    QCOMPARE(slotButton(&fresh, 3)->styleSheet(), SelectedFrame);
}

void tst_SceneWindows::theSelectionStaysWhileThereIsNoCurrentScene()
{
    // All six slots are named, so the slot chosen in save mode can still be loaded after the
    // switch to load mode.
    setScenes({"Rock", "Jazz", "Pop", "Soul", "Funk", "Last"}, NoScene);
    SceneWindows dialog;
    dialog.SetMode(1);
    ModalSteps chooser;
    chooser.then("SceneWindows", [](QWidget *scene) {
        click(scene, "toolButton_Mode5");
        click(scene, "toolButton_Close");
    });
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(chooser.allAnswered());

    // The same dialog is used again. Without a current scene SetMode keeps the remembered slot but
    // draws no frame for it, so the selection can be found only by pressing the action button.
    dialog.SetMode(0);
    for (int slot = 0; slot < SceneCount; ++slot)
        QCOMPARE(slotButton(&dialog, slot)->styleSheet(), QString());
    QSignalSpy loads(&dialog, &SceneWindows::sigLoadMode);
    QCOMPARE(execClicking(dialog, "pushButton_OK"), -1);
    QCOMPARE(loads.count(), 1);
    // toolButton_Mode5 is slot 4, chosen during the previous opening.
    QCOMPARE(loads.first().first().toInt(), 4);

    // A current scene takes over the selection.
    currentScene = 1;
    dialog.SetMode(0);
    QCOMPARE(execClicking(dialog, "pushButton_OK"), -1);
    QCOMPARE(loads.count(), 2);
    QCOMPARE(loads.last().first().toInt(), 1);
}

// Tries both sides of the range 0 to 5: 6 is the first index past the end, 7 lies beyond it and -1
// is below the start.
void tst_SceneWindows::aBadSlotIndexLogsAndGivesTheFirstSlot_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("seven") << 7;
    QTest::newRow("six") << 6;
    QTest::newRow("none") << -1;
}

void tst_SceneWindows::aBadSlotIndexLogsAndGivesTheFirstSlot()
{
    QFETCH(int, index);
    SceneWindows dialog;
    LogCapture log;
    // A bad index still gives a usable button, so callers can use the result without a null check.
    QCOMPARE(dialog.getButtonObj(index), slotButton(&dialog, 0));
    const QStringList lines = log.linesWith(QStringLiteral("SceneWindows::getButtonObj Error:"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("[ SHOW/scenewindows.cpp ]")));
    QVERIFY(lines.first().endsWith(QStringLiteral("Error: ") + QString::number(index)));
    // 5 is the last valid index. It returns its own button and adds no log line, so the total
    // checked next remains 1.
    QCOMPARE(dialog.getButtonObj(5), slotButton(&dialog, 5));
    QCOMPARE(log.lines().size(), 1);
}

// The scale factor is 1.5 in both rows but changes only the maximised size: 400 x 1.5 = 600, and
// 225 x 1.5 = 337.5, expected as 338. The title bar grows from 25 to 35, which is not the same
// ratio.
void tst_SceneWindows::showTimeSetsTheTitleBarAndTheFonts_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("titleBar");
    QTest::addColumn<QSize>("size");
    QTest::newRow("restored") << false << 30 << 25 << QSize(400, 225);
    QTest::newRow("maximised") << true << 31 << 35 << QSize(600, 338);
}

void tst_SceneWindows::showTimeSetsTheTitleBarAndTheFonts()
{
    QFETCH(bool, maximised);
    QFETCH(int, base);
    QFETCH(int, titleBar);
    QFETCH(QSize, size);
    isMaxWindow = maximised;
    scaleFactor = 1.5f;
    fontBaseHeight = base;
    SceneWindows dialog;
    dialog.SetMode(0);
    QList<FontChangeRecorder *> recorders;
    // The recorders are attached before show, because showing is what sets the fonts. Attached
    // later, they would miss the change.
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        recorders.append(new FontChangeRecorder(button));
    dialog.show();
    auto *bar = dialog.findChild<QWidget *>(QStringLiteral("widget_T"));
    // Equal minimum and maximum heights fix the title bar, so the layout can neither stretch nor
    // squeeze it.
    QCOMPARE(bar->minimumHeight(), titleBar);
    QCOMPARE(bar->maximumHeight(), titleBar);
    QCOMPARE(dialog.size(), size);

    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    for (QLabel *label : labels) {
        // The product is truncated, not rounded: a base of 31 gives 21.7 and so 21, the same as a
        // base of 30.
        QCOMPARE(label->font().pixelSize(), int(0.7 * base));
        QCOMPARE(label->font().family(), QStringLiteral("Microsoft YaHei"));
    }
    // Six slots plus the delete, action and close buttons.
    QCOMPARE(recorders.size(), 9);
    for (FontChangeRecorder *recorder : recorders) {
        QVERIFY(!recorder->heightsAndSizes.isEmpty());
        // Uses the height noted together with the font change, since the layout may resize a
        // button afterwards. The last entry counts, and the halving drops the remainder: a height
        // of 25 gives a font size of 12.
        const QPair<int, int> atShow = recorder->heightsAndSizes.last();
        QCOMPARE(atShow.second, atShow.first / 2);
    }
}

// The show gives the buttons their fonts: the layout must follow them at once, not at a later
// layout request, or the dialog's first picture shows the buttons placed for their form fonts.
void tst_SceneWindows::theFirstShowingPlacesTheButtonsForTheirFonts()
{
    SceneWindows dialog;
    dialog.SetMode(0);
    const QList<QAbstractButton *> buttons = dialog.findChildren<QAbstractButton *>();
    const auto geometries = [&buttons] {
        QList<QRect> placed;
        for (const QAbstractButton *button : buttons)
            placed << button->geometry();
        return placed;
    };
    dialog.show();
    // Taken straight after show, before pending events are delivered. Waiting first would let a
    // late layout finish and hide the difference this test looks for.
    const QList<QRect> shown = geometries();
    // Delivers waiting layout requests. If show had left the buttons in their old places, they
    // would move now and the two lists would differ.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(geometries(), shown);
}

void tst_SceneWindows::keysAndTheCloseButtonEndTheDialog()
{
    setScenes({"Rock"}, 0);
    SceneWindows dialog;
    dialog.SetMode(0);
    QVERIFY(showActive(dialog));
    // The two ways out give different codes: -1 for the close button, and 0 for Escape, which is
    // QDialog's rejected result.
    QCOMPARE(closeButtonThenEscape(dialog), (QList<int>{-1, 0}));
    QVERIFY(!dialog.isVisible());
}

void tst_SceneWindows::theButtonThatClosedItShowsNoHoverAtTheNextOpening()
{
    setScenes({"Rock"}, NoScene);
    SceneWindows dialog;
    dialog.SetMode(0);
    QVERIFY(showActive(dialog));
    // There is no current scene, so a slot has to be chosen first. Otherwise the load would be
    // refused and the dialog would not close under the pointer.
    click(&dialog, "toolButton_Mode1");
    auto *load = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_OK"));
    QTest::mouseMove(load, load->rect().center());
    // Establishes the starting state: unless the button is really hovered now, finding it without
    // hover later would prove nothing.
    QVERIFY(load->underMouse());
    QVERIFY(drawnHovered(load));
    QTest::mouseClick(load, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());

    // The pointer has not moved.
    dialog.SetMode(0);
    QVERIFY(showActive(dialog));
    // Checks Qt's own flag on every button, then the drawing of the load button, because either
    // could keep the old hover by itself.
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        QVERIFY2(!button->underMouse(), qPrintable(button->objectName()));
    QVERIFY(!drawnHovered(load));
}

void tst_SceneWindows::returnDeletesNothing()
{
    setScenes({"Rock"}, 0);
    SceneWindows dialog;
    dialog.SetMode(0);
    auto *deleteButton = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Delete"));
    QVERIFY(deleteButton->shortcut().isEmpty());
    QSignalSpy deletes(&dialog, &SceneWindows::sigDeleteMode);
    // Starts as true so that the check fails if the step never gets as far as reading the button.
    bool pressedByKeys = true;
    ModalSteps steps;
    steps.then("SceneWindows", [&](QWidget *scene) {
        // Shortcuts fire only in the active window; a fired one holds its button down before it clicks.
        QVERIFY(QTest::qWaitForWindowActive(scene));
        // Return and the keypad's Enter are different key codes, so both are sent.
        QTest::keyClick(scene, Qt::Key_Return);
        QTest::keyClick(scene, Qt::Key_Enter);
        // Read right after the keys, to catch a button that is held down but has not yet emitted
        // its click.
        pressedByKeys = deleteButton->isDown();
        click(scene, "toolButton_Close");
    });
    QCOMPARE(dialog.exec(), -1);
    QVERIFY(steps.allAnswered());
    QVERIFY(!pressedByKeys);
    QCOMPARE(deletes.count(), 0);
}

void tst_SceneWindows::theDialogsItOwnsGoWithIt()
{
    // Counted relative to the start, as other top-level widgets may already exist in the
    // application.
    const int before = QApplication::topLevelWidgets().size();
    auto *dialog = new SceneWindows;
    // The dialog itself and two more top-level widgets that are created with it. They must
    // disappear with the delete below, bringing the count back to where it began.
    QCOMPARE(QApplication::topLevelWidgets().size(), before + 3);
    // Compared as a whole, so an extra flag fails as well as a missing one.
    QCOMPARE(dialog->windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    delete dialog;
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

// Widgets need a QApplication, not just a core application. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
MIROVA_TEST_MAIN(QApplication, tst_SceneWindows)
#include "tst_scenewindows.moc"
