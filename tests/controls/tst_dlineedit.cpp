/*
 * Drives a DLineEdit with focus changes, keys, wheel and mouse events and checks the text, style
 * sheet and signals that result. EditWindow supplies a second field so that the focus can really
 * enter and leave, and EditLog turns the signals into strings whose order can be compared. A
 * typical test waits for the window, stores a value and a text, then starts the log, so that the
 * set-up leaves no entries. The stored value and the shown text are separate: SetValue() changes
 * the first, and for some display kinds a focus change rebuilds the second from it.
 */
#include "controls/dlineedit.h"
#include "share/alldata.h"
#include "share/fontsubstitutes.h"
#include "share/typednumbers.h"
#include "testenvironment.h"

#include <QApplication>
#include <QIntValidator>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The sheet expected while an edit of display kind 1 has the focus. It is compared as a string, so
// spacing and punctuation count too.
const QString FocusedBandStyle = QStringLiteral("QLineEdit{border: 1px solid rgb(60,166,250);}");

// A window with the edit under test and a neighbour to hand the focus to.
class EditWindow : public QWidget
{
public:
    EditWindow()
    {
        // Both fields are members as well as children. Members are destroyed before the QWidget
        // base, and so they leave the window's child list before it would delete its children.
        edit.setParent(this);
        neighbour.setParent(this);
        edit.setGeometry(5, 5, 140, 30);
        neighbour.setGeometry(155, 5, 140, 30);
        resize(300, 40);
        // Shown last, because children added to a window that is already visible stay hidden until
        // shown themselves.
        show();
        QApplication::setActiveWindow(this);
    }

    // Active, with the focus on the neighbour.
    bool isReady()
    {
        // hasFocus() is true only in the active window, so without this wait the focus checks
        // would depend on timing.
        if (!QTest::qWaitForWindowActive(this))
            return false;
        // If the edit already had the focus, a later focusEdit() would send no focus-in event, and
        // nothing would be formatted or selected.
        leaveEdit();
        return neighbour.hasFocus();
    }
    // With the tab reason QLineEdit selects its whole text on focus-in, so the next typed key
    // replaces that text.
    void focusEdit() { edit.setFocus(Qt::TabFocusReason); }
    void leaveEdit() { neighbour.setFocus(Qt::TabFocusReason); }

    DLineEdit edit;
    QLineEdit neighbour;
};

// The edit's two signals, and editingFinished, in the order they came.
class EditLog : public QStringList
{
public:
    explicit EditLog(DLineEdit &edit)
    {
        // RetValue(7, 11, true) is logged as "value 7 11 stepped"; with false the last word is
        // "left".
        QObject::connect(&edit, &DLineEdit::RetValue, [this](int id, int value, bool stepped) {
            append(QStringLiteral("value %1 %2 %3").arg(id).arg(value).arg(stepped ? "stepped" : "left"));
        });
        QObject::connect(&edit, &DLineEdit::SwitchLineEdit, [this](int id, bool forward) {
            append(QStringLiteral("switch %1 %2").arg(id).arg(forward ? "forward" : "back"));
        });
        // The text is read while the signal is being sent, so the entry shows whether the edit had
        // been reformatted by then.
        QObject::connect(&edit, &QLineEdit::editingFinished, [this, &edit] {
            append(QStringLiteral("finished ") + edit.text());
        });
    }
};

// Sends one wheel event to the middle of the widget, with an angle delta but no pixel delta. A
// result of false means that the event was left for others, as Qt passes an ignored wheel event on
// to the parent widget.
bool isWheelAccepted(QWidget &widget, const QPoint &angle)
{
    const QPoint centre = widget.rect().center();
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

// Reaches the unit's button by its type, which works as long as it is the first push button found
// below the edit. The result is null if there is none.
QPushButton *unitButton(DLineEdit &edit)
{
    return edit.findChild<QPushButton *>();
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, and calls a slot ending in _data
// first to fill the table for its namesake. initTestCase() runs once at the start, cleanup() after
// every test and every table row.
class tst_DLineEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void metaObjectHoldsTheTwoSignalsInOrder();
    void wheelStepsOnlyWhileFocused_data();
    void wheelStepsOnlyWhileFocused();
    void upAndDownStepWithoutBounds_data();
    void upAndDownStepWithoutBounds();
    void leftAndRightAskForTheNeighbourAndLeaveTheCursor();
    void otherKeysEditTheText();
    void focusFormatsTheTextByDisplayKind_data();
    void focusFormatsTheTextByDisplayKind();
    void typedTextCountsOnlyWhenTheOwnerStoresIt();
    void returnOnARefusedTextIsLoggedAndReportsNothing();
    void aRefusedEntryAddsTheWarningToTheEditsOwnSheet();
    void firstClickSelectsAllAndTheNextPlacesTheCursor();
    void setValueTouchesNoText();
    void unitSitsAtTheRightEndAndTypedTextStopsBeforeIt();
    void emptyUnitChangesNothing();
    void unitPassesClicksToTheEdit();
};

void tst_DLineEdit::initTestCase()
{
    FontSubstitutes::install();
}

// Runs even when a check failed and the test returned early, so a language chosen by one row
// cannot outlast it.
void tst_DLineEdit::cleanup()
{
    languageIndex = 0;
}

// methodOffset() is the index of the first method DLineEdit adds itself, so inherited QLineEdit
// methods do not count. A new signal, slot or invokable method changes the count, and swapping the
// two declarations changes the indexes.
void tst_DLineEdit::metaObjectHoldsTheTwoSignalsInOrder()
{
    const QMetaObject &meta = DLineEdit::staticMetaObject;
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 2);
    QCOMPARE(meta.method(meta.methodOffset()).methodSignature(), QByteArray("RetValue(int,int,bool)"));
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(), QByteArray("SwitchLineEdit(int,bool)"));
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodType(), QMetaMethod::Signal);
    // Equal numbers mean that the class declares no property of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void tst_DLineEdit::wheelStepsOnlyWhileFocused_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QStringList>("expected");
    // The test starts from value 10 with id 7. A step builds on the stored result of the one
    // before, so three notches up give 11, 12 and 13 rather than 11 three times.
    const QStringList up = {"value 7 11 stepped", "value 7 12 stepped", "value 7 13 stepped"};
    const QStringList down = {"value 7 9 stepped", "value 7 8 stepped", "value 7 7 stepped"};
    QTest::newRow("three notches up") << true << false << QPoint(0, 120) << up;
    QTest::newRow("three notches down") << true << false << QPoint(0, -120) << down;
    QTest::newRow("reversed notches up") << true << true << QPoint(0, 120) << down;
    QTest::newRow("reversed notches down") << true << true << QPoint(0, -120) << up;
    // Only a positive delta steps up; zero takes the other branch, so 10 goes to 9, 8 and 7.
    QTest::newRow("no delta counts as down") << true << false << QPoint(0, 0) << down;
    // A horizontal delta steps as well: 120 sideways acts like 120 upwards.
    QTest::newRow("sideways wheel") << true << false << QPoint(120, 0) << up;
    QTest::newRow("without the focus") << false << false << QPoint(0, 120) << QStringList();
}

void tst_DLineEdit::wheelStepsOnlyWhileFocused()
{
    QFETCH(bool, focused);
    QFETCH(bool, reverse);
    QFETCH(QPoint, angle);
    QFETCH(QStringList, expected);
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.displayKind = 1;
    edit.reverseStep = reverse;
    edit.SetValue(10, 7);
    edit.setText(QStringLiteral("1000"));
    if (focused) {
        window.focusEdit();
        QVERIFY(edit.hasFocus());
    }
    // Started after the focus has moved, so that only the notches can add entries.
    EditLog log(edit);

    // The event must stay unaccepted in all rows, even in those where the edit has used it for a
    // step.
    for (int notch = 0; notch < 3; ++notch)
        QVERIFY(!isWheelAccepted(edit, angle));

    QCOMPARE(log, expected);
    // Stepping reports the new value but does not write it into the text. With this display kind
    // the text is left to the owner.
    QCOMPARE(edit.text(), QStringLiteral("1000"));
}

void tst_DLineEdit::upAndDownStepWithoutBounds_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << false << int(Qt::Key_Up) << 1;
    // Stepping down from 0 gives -1 and then -2: the edit does not clamp, so keeping a range is up
    // to whoever receives the signal.
    QTest::newRow("down below zero") << false << int(Qt::Key_Down) << -1;
    QTest::newRow("reversed up") << true << int(Qt::Key_Up) << -1;
    QTest::newRow("reversed down") << true << int(Qt::Key_Down) << 1;
}

void tst_DLineEdit::upAndDownStepWithoutBounds()
{
    QFETCH(bool, reverse);
    QFETCH(int, key);
    QFETCH(int, expected);
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.reverseStep = reverse;
    edit.SetValue(0, 3);
    window.focusEdit();
    EditLog log(edit);

    QTest::keyClick(&edit, Qt::Key(key));
    // The second press shows that the edit stores its own step: without that, both signals would
    // carry the same value instead of, for example, 1 and then 2.
    QTest::keyClick(&edit, Qt::Key(key));
    QCOMPARE(log, QStringList({QStringLiteral("value 3 %1 stepped").arg(expected),
                               QStringLiteral("value 3 %1 stepped").arg(2 * expected)}));
    // The owner learns the stored value when the edit is left.
    log.clear();
    window.leaveEdit();
    // Only the first entry is compared, because editingFinished adds another one after it.
    QCOMPARE(log.first(), QStringLiteral("value 3 %1 left").arg(2 * expected));
}

// Left and Right are turned into a request carrying the edit's id, with false for back and true
// for forward. The edit does not move the focus itself; the owner has to act on the signal.
void tst_DLineEdit::leftAndRightAskForTheNeighbourAndLeaveTheCursor()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.SetValue(40, 5);
    edit.setText(QStringLiteral("12.5"));
    window.focusEdit();
    // Set after the focus has arrived, since selecting all on focus-in moves the cursor. Position
    // 2 of 4 leaves room on both sides, so a move either way would be noticed.
    edit.setCursorPosition(2);
    EditLog log(edit);

    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right);

    QCOMPARE(log, QStringList({"switch 5 back", "switch 5 forward", "switch 5 forward"}));
    QCOMPARE(edit.cursorPosition(), 2);
    QCOMPARE(edit.text(), QStringLiteral("12.5"));
    QVERIFY(edit.hasFocus());
}

void tst_DLineEdit::otherKeysEditTheText()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    window.focusEdit();
    // Set after focusing, which drops the selection and puts the cursor at the end. Backspace then
    // removes just the 2, typing gives "15.", and Home with Delete leaves "5.".
    edit.setText(QStringLiteral("12"));
    EditLog log(edit);

    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("5."));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), QStringLiteral("5."));
    QTest::keyClick(&edit, Qt::Key_Return);
    // Return ends the entry but reports no value; RetValue comes from stepping or from leaving the
    // edit.
    QCOMPARE(log, QStringList({"finished 5."}));
}

// Each row gives the text set beforehand, the one expected with the focus and the one expected
// after leaving. Kinds 2 to 6 build both from the stored value: with the focus a bare number,
// without it the number and its unit, or a word for off when the value is 0. Other kinds leave the
// text alone.
void tst_DLineEdit::focusFormatsTheTextByDisplayKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("left");
    QTest::newRow("0 delay text stays") << 0 << 0 << 49 << "1.021" << "1.021" << "1.021";
    QTest::newRow("1 band text stays") << 1 << 0 << 3 << "1000" << "1000" << "1000";
    QTest::newRow("2 per cent") << 2 << 0 << 50 << "50%" << "50" << "50%";
    QTest::newRow("3 hertz") << 3 << 0 << 80 << "80Hz" << "80" << "80Hz";
    // The word for off follows languageIndex, here 0, 1 and 2. With the focus the number appears
    // instead, so that it can be edited.
    QTest::newRow("4 level off, Simplified Chinese") << 4 << 0 << 0 << "关闭" << "-60.0" << "关闭";
    QTest::newRow("4 level off, Traditional Chinese") << 4 << 1 << 0 << "關閉" << "-60.0" << "關閉";
    QTest::newRow("4 level off, English") << 4 << 2 << 0 << "OFF" << "-60.0" << "OFF";
    // Kind 4 counts tenths from -60.0: 595 gives (595 - 600) / 10 = -0.5, and 600 gives 0.0.
    QTest::newRow("4 level cut") << 4 << 0 << 595 << "-0.5dB" << "-0.5" << "-0.5dB";
    QTest::newRow("4 level unity") << 4 << 0 << 600 << "0.0dB" << "0.0" << "0.0dB";
    // The old text "x" has no influence: 1 gives -59.9 from the stored value alone.
    QTest::newRow("4 level from another text") << 4 << 0 << 1 << "x" << "-59.9" << "-59.9dB";
    QTest::newRow("5 master off") << 5 << 2 << 0 << "OFF" << "-60" << "OFF";
    // Kind 5 shows the value minus 60 with its sign: 66 gives +6 and 59 gives -1. Zero gets a
    // leading blank in place of the sign.
    QTest::newRow("5 master unity") << 5 << 0 << 60 << " 0dB" << " 0" << " 0dB";
    QTest::newRow("5 master boost") << 5 << 0 << 66 << "+6dB" << "+6" << "+6dB";
    QTest::newRow("5 master cut") << 5 << 0 << 59 << "-1dB" << "-1" << "-1dB";
    QTest::newRow("6 gate off") << 6 << 0 << 0 << "关闭" << "-120" << "关闭";
    // Kind 6 shows the value minus 120, so 60 gives -60 and 0 would be -120.
    QTest::newRow("6 gate") << 6 << 0 << 60 << "-60dB" << "-60" << "-60dB";
    QTest::newRow("unknown kind") << 9 << 0 << 12 << "abc" << "abc" << "abc";
}

void tst_DLineEdit::focusFormatsTheTextByDisplayKind()
{
    QFETCH(int, kind);
    QFETCH(int, language);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(QString, focused);
    QFETCH(QString, left);
    languageIndex = language;
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.displayKind = kind;
    edit.SetValue(value, 2);
    edit.setText(shown);
    EditLog log(edit);

    window.focusEdit();
    QCOMPARE(edit.text(), focused);
    // The edit's own focus-in handling sees the new text and selects all of it.
    QCOMPARE(edit.selectedText(), focused);
    QCOMPARE(edit.styleSheet(), kind == 1 ? FocusedBandStyle : QString());
    // Gaining the focus only changes the display; the owner hears nothing until a step or until
    // the edit is left.
    QVERIFY(log.isEmpty());

    window.leaveEdit();
    QCOMPARE(edit.text(), left);
    QCOMPARE(edit.styleSheet(), QString());
    // The value is reported before editingFinished, and by then the text is already back in its
    // form with the unit. An owner reading the text on editingFinished gets "50%", not "50".
    QCOMPARE(log, QStringList({QStringLiteral("value 2 %1 left").arg(value), QStringLiteral("finished ") + left}));
}

void tst_DLineEdit::typedTextCountsOnlyWhenTheOwnerStoresIt()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.displayKind = 2;
    edit.SetValue(50, 0);
    edit.setText(QStringLiteral("50%"));
    EditLog log(edit);

    window.focusEdit();
    // Focusing selected the whole "50", so this replaces it. Leaving then rebuilds the text from
    // the stored 50, and the typed 70 is lost.
    QTest::keyClicks(&edit, QStringLiteral("70"));
    QTest::keyClick(&edit, Qt::Key_Tab);
    QVERIFY(window.neighbour.hasFocus());
    QCOMPARE(edit.text(), QStringLiteral("50%"));
    QCOMPARE(log, QStringList({"value 0 50 left", "finished 50%"}));

    // An owner that reads the text on Return and stores it gets it shown.
    QObject::connect(&edit, &QLineEdit::returnPressed, [&edit] { edit.SetValue(edit.text().toInt(), 0); });
    log.clear();
    window.focusEdit();
    QTest::keyClicks(&edit, QStringLiteral("70"));
    QTest::keyClick(&edit, Qt::Key_Return);
    window.leaveEdit();
    QCOMPARE(edit.text(), QStringLiteral("70%"));
    // Return stores 70 through the connected owner, and "finished 70" still shows the bare number.
    // Only leaving adds the per cent sign, and that sends editingFinished a second time.
    QCOMPARE(log, QStringList({"finished 70", "value 0 70 left", "finished 70%"}));
}

// The validator lets the letters be typed but does not accept the result. QLineEdit then sends
// neither returnPressed nor editingFinished on Return, so the debug message is the only trace.
void tst_DLineEdit::returnOnARefusedTextIsLoggedAndReportsNothing()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.setValidator(TypedNumbers::integerValidator(0, 99999, &edit));
    edit.SetValue(20, 0);
    edit.setText(QStringLiteral("20"));
    EditLog log(edit);

    window.focusEdit();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("12abc"));
    // Has to be announced before the key press. The test also fails if the message does not come,
    // so this line checks the logging too.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("typed text refused: \"12abc\"$")));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), QStringLiteral("12abc"));
    QVERIFY(log.isEmpty());
    window.leaveEdit();
    // Leaving still reports the stored 20. There is no "finished" entry, because the text in the
    // edit remains unacceptable.
    QCOMPARE(log, QStringList({"value 0 20 left"}));
}

void tst_DLineEdit::aRefusedEntryAddsTheWarningToTheEditsOwnSheet()
{
    // The warning is appended to the sheet already there, so the focus border must survive it.
    const QString warned = FocusedBandStyle + QStringLiteral("QLineEdit{color: rgb(220, 0, 0);}");
    const QString ownersSheet = QStringLiteral("QLineEdit{color: rgb(120, 120, 120);}");
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.displayKind = 1;
    edit.setValidator(TypedNumbers::integerValidator(0, 99999, &edit));
    // The program's own text is no entry, even one the validator refuses.
    edit.setText(QStringLiteral("80Hz"));
    window.focusEdit();
    QCOMPARE(edit.styleSheet(), FocusedBandStyle);

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("5x"));
    QCOMPARE(edit.styleSheet(), warned);
    // Leaves "5", which is acceptable, so exactly the sheet from before the warning has to come
    // back.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.styleSheet(), FocusedBandStyle);
    // Nothing left, or blanks only, is an edit cleared for a new number.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("  "));
    QCOMPARE(edit.styleSheet(), FocusedBandStyle);
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(edit.styleSheet(), warned);
    // The text is still refused here, yet leaving takes away the warning together with the border.
    window.leaveEdit();
    QCOMPARE(edit.styleSheet(), QString());

    // A sheet the owner gives while the warning is on stays when the warning goes.
    window.focusEdit();
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(edit.styleSheet(), warned);
    edit.setStyleSheet(ownersSheet);
    // This empties the text and ends the warning. Putting back the remembered border sheet now
    // would overwrite what the owner has just set.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.styleSheet(), ownersSheet);
}

void tst_DLineEdit::firstClickSelectsAllAndTheNextPlacesTheCursor()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.setText(QStringLiteral("1234.5"));
    // Collects the pixels where a click means cursor position 3, between "3" and "4". They depend
    // on the font, so they are searched for instead of written down; the centre keeps clear of
    // both neighbouring positions.
    QRect onThird;
    for (int x = 0; x < edit.width(); ++x) {
        if (edit.cursorPositionAt(QPoint(x, edit.height() / 2)) == 3)
            onThird |= QRect(x, edit.height() / 2, 1, 1);
    }
    QVERIFY(onThird.isValid());
    const QPoint third = onThird.center();

    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, third);
    QVERIFY(edit.hasFocus());
    QCOMPARE(edit.selectedText(), QStringLiteral("1234.5"));
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, third);
    QVERIFY(!edit.hasSelectedText());
    QCOMPARE(edit.cursorPosition(), 3);

    // Losing the focus makes the next click a first click again.
    window.leaveEdit();
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, third);
    QCOMPARE(edit.selectedText(), QStringLiteral("1234.5"));
    // Any later press drops the selection, even one the line edit itself leaves alone.
    QTest::mouseClick(&edit, Qt::RightButton, Qt::NoModifier, third);
    QVERIFY(!edit.hasSelectedText());
}

void tst_DLineEdit::setValueTouchesNoText()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.displayKind = 3;
    edit.setText(QStringLiteral("100Hz"));
    // The old text stays until a focus change formats the new value, so owners who want it visible
    // at once must set the text themselves.
    edit.SetValue(250, 9);
    QCOMPARE(edit.text(), QStringLiteral("100Hz"));
    EditLog log(edit);
    window.focusEdit();
    window.leaveEdit();
    QCOMPARE(edit.text(), QStringLiteral("250Hz"));
    QCOMPARE(log.first(), QStringLiteral("value 9 250 left"));
}

void tst_DLineEdit::unitSitsAtTheRightEndAndTypedTextStopsBeforeIt()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    QPushButton *button = unitButton(edit);
    QVERIFY(button);
    // The button exists from construction on but stays hidden until ShowButton(true).
    QVERIFY(button->isHidden());
    QVERIFY(button->isFlat());
    QCOMPARE(button->styleSheet(), QStringLiteral("QPushButton{border-style:solid;color: rgba(77, 155, 213, 1);}"));
    QFont unitFont(QStringLiteral("Microsoft YaHei"));
    unitFont.setPixelSize(14);
    edit.SetUnitButtonFont(unitFont);
    QCOMPARE(button->font().family(), unitFont.family());
    QCOMPARE(button->font().pixelSize(), 14);

    edit.SetUnitText(QStringLiteral("inch"));
    edit.ShowButton(true);
    QCOMPARE(edit.buttonText(), QStringLiteral("inch"));
    // The button is as wide as the unit in its own font. The right text margin adds 10 to that: a
    // unit 30 pixels wide would give 40.
    const int unitWidth = QFontMetrics(unitFont).boundingRect(QStringLiteral("inch")).width();
    QCOMPARE(button->size(), QSize(unitWidth, edit.height()));
    QCOMPARE(edit.textMargins(), QMargins(10, 0, 10 + unitWidth, 0));
    QCOMPARE(edit.layout()->contentsMargins(), QMargins(10, 0, 10, 0));
    QCOMPARE(edit.layout()->spacing(), 0);
    // Runs the pending layout now; otherwise the geometry read below could still be the old one.
    edit.layout()->activate();
    QVERIFY(button->isVisible());
    // right() is the last pixel inside. In an edit 140 wide the margin takes 130 to 139, so the
    // button ends at 129, which is 140 - 11.
    QCOMPARE(button->geometry().right(), edit.width() - 11);

    // The unit is painted in its blue at the right end, clear of the typed text.
    edit.setText(QStringLiteral("0"));
    const QImage image = edit.grab().toImage();
    const QRect unitArea = button->geometry();
    int blueish = 0;
    for (int y = unitArea.top(); y <= unitArea.bottom(); ++y) {
        for (int x = unitArea.left(); x <= unitArea.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The unit's colour has 213 blue against 77 red, a lead of 136. Asking for more than
            // 60 also counts softened glyph edges, while grey pixels have no lead at all.
            blueish += c.blue() > c.red() + 60;
        }
    }
    QVERIFY(blueish > 5);

    edit.ShowButton(false);
    QVERIFY(button->isHidden());
}

void tst_DLineEdit::emptyUnitChangesNothing()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.SetUnitText(QStringLiteral("ms"));
    QPushButton *button = unitButton(edit);
    const QSize size = button->size();
    const QMargins margins = edit.textMargins();

    // An empty unit is ignored rather than clearing the old one, so text, size and margins all
    // stay as "ms" left them.
    edit.SetUnitText(QString());
    QCOMPARE(edit.buttonText(), QStringLiteral("ms"));
    QCOMPARE(button->size(), size);
    QCOMPARE(edit.textMargins(), margins);

    // Without an earlier unit the margins stay at zero, not at the 10 pixels that come with a
    // unit.
    DLineEdit fresh;
    fresh.SetUnitText(QString());
    QCOMPARE(fresh.buttonText(), QString());
    QCOMPARE(fresh.textMargins(), QMargins());
}

void tst_DLineEdit::unitPassesClicksToTheEdit()
{
    EditWindow window;
    QVERIFY(window.isReady());
    DLineEdit &edit = window.edit;
    edit.setText(QStringLiteral("20.000"));
    edit.SetUnitText(QStringLiteral("ms"));
    edit.ShowButton(true);
    edit.layout()->activate();
    QPushButton *button = unitButton(edit);
    QVERIFY(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    QSignalSpy pressed(button, &QPushButton::pressed);

    // Clicks on the window, not on the button, so that Qt itself looks for the widget under the
    // point. The button's geometry is relative to the edit and has to be mapped to the window
    // first.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      edit.mapTo(&window, button->geometry().center()));
    QCOMPARE(pressed.size(), 0);
    QVERIFY(edit.hasFocus());
    // The click counts as the edit's own first click, with focus and full selection.
    QCOMPARE(edit.selectedText(), QStringLiteral("20.000"));
}

MIROVA_TEST_MAIN(QApplication, tst_DLineEdit)
#include "tst_dlineedit.moc"
