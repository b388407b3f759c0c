/*
 * Sets the program's global state, such as channel records, model, main source, language and
 * window state, then opens the mixer dialog and compares its widgets, requests and geometry with
 * the expected values. A case usually writes the globals first, calls TextInit to load them into
 * the labels and views, and only then shows the dialog, because showing applies sizes, fonts and
 * visibility. One dialog is shared across the run, so its widgets carry state from one case to the
 * next, while init resets the globals and cleanup hides the dialog around each run. Two cases
 * build a dialog of their own because they examine views or texts that no earlier TextInit has
 * touched.
 */
#include "SHOW/remixedview.h"
#include "SHOW/remixedwindows.h"
#include "commandframes.h"
#include "controls/dlineedit.h"
#include "dialogprobes.h"
#include "logcapture.h"
#include "mixrequests.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <cstring>

namespace {

// Compared character for character with a label's style sheet. An unmarked label must have an
// empty sheet, not merely another colour.
const QString Marked = QStringLiteral("QLabel{color: rgb(0, 135, 255);}");

// The title is looked up by object name, so renaming the widget gives a null pointer here and the
// callers dereference it unchecked.
QLabel *titleLabel(RemixedWindows &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("label_tip"));
}

QWidget *titleBar(RemixedWindows &dialog)
{
    return dialog.findChild<QWidget *>(QStringLiteral("widget_T"));
}

// The shared dialog opened again: hiding it leaves it the platform's focus window, so a
// request to activate it changes nothing and the widgets must be told directly.
bool reopenActive(RemixedWindows &dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Gives false when the window does not become active within the default timeout, so callers
    // wrap the call in QVERIFY and stop before sending keys to the wrong widget.
    return QTest::qWaitForWindowActive(&dialog);
}

// The search starts at the view, not at the dialog, because the views all hold a label of this
// name and a search from the dialog would give just one of them.
QString viewTitle(RemixedView *view)
{
    return view->findChild<QLabel *>(QStringLiteral("label_CH"))->text();
}

// Maps the vertical middle into the dialog's coordinates, so widgets with different parents can be
// compared. The dialog must be an ancestor of the widget, as mapTo requires. The half is an
// integer: a height of 25 counts as 12.
int centreY(const QWidget *widget, const QWidget *dialog)
{
    return widget->mapTo(dialog, QPoint(0, widget->height() / 2)).y();
}

// Counts the mouse events that reach it after the dialog's own filter.
class MouseCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease)
            ++count;
        // Returning false lets the event travel on to the widget, so counting does not alter what
        // is being tested.
        return false;
    }
};

} // namespace

// Qt Test finds the cases through the private slots and runs them in declaration order. A slot
// ending in _data supplies the rows for the slot of the same name, and init and cleanup run around
// each row, not just around each case.
class tst_RemixedWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void metaObjectHoldsEightOwnMethodsInOrder();
    void constructionBuildsAFramelessDialogAroundSixteenViews();
    void gettersGiveNothingForABadIndexAndLogNothing();
    void textInitBindsTheViewsOfTheModelsChannels();
    void remixInitOutsideTheOutputsLogsAndBindsNothing();
    void mainSourceMarksItsInputNames_data();
    void mainSourceMarksItsInputNames();
    void marksMoveAtTheNextOpening();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void anUnknownLanguageLeavesTheTexts();
    void showingHidesViewsBeyondTheChannelCount_data();
    void showingHidesViewsBeyondTheChannelCount();
    void everyViewsRequestLeavesTheDialogUnchanged();
    void leftAndRightCycleThroughTheShownOutputs_data();
    void leftAndRightCycleThroughTheShownOutputs();
    void aFocusRequestFromNoViewMovesNothing();
    void showSizesAndCentresTheDialog_data();
    void showSizesAndCentresTheDialog();
    void showGivesLabelsAndViewsTheirFonts();
    void everyOpeningKeepsTheCaptionsAndTheNamesLevelWithTheRows_data();
    void everyOpeningKeepsTheCaptionsAndTheNamesLevelWithTheRows();
    void anyButtonDragsByTheTitleBarAndEveryEventPassesOn();
    void execEndsWithMinusOneOrZero_data();
    void execEndsWithMinusOneOrZero();

private:
    // One dialog for the whole run, as the program keeps it; each opening starts with TextInit.
    RemixedWindows *m_dialog = nullptr;
};

void tst_RemixedWindows::initTestCase()
{
    // Built here and not in a member initialiser, because widgets need the QApplication, which
    // exists by the time this slot runs.
    m_dialog = new RemixedWindows;
}

void tst_RemixedWindows::cleanupTestCase()
{
    delete m_dialog;
}

void tst_RemixedWindows::init()
{
    // Clears every record in one go. This relies on channelData being a true array: with a
    // pointer, sizeof would give only the pointer's size.
    std::memset(channelData, 0, sizeof channelData);
    resetDialogGlobals();
    // Set after the reset so that these defaults hold whatever the reset writes: sixteen outputs,
    // and a main source that marks the two low-level names. Cases that need other values overwrite
    // them before TextInit.
    modelIndex = 2;
    channelCount = 16;
    mainSource = 4;
}

void tst_RemixedWindows::cleanup()
{
    // Runs even when a check has ended the case early. Without it the next show would find the
    // dialog already visible and would not go through a real showing.
    m_dialog->hide();
}

void tst_RemixedWindows::metaObjectHoldsEightOwnMethodsInOrder()
{
    const QMetaObject &meta = RemixedWindows::staticMetaObject;
    QCOMPARE(meta.className(), "RemixedWindows");
    const QStringList own = {"slot onSwitchFocus(int,bool)", "slot on_toolButton_Close_clicked()"};
    // List comparison is ordered, so a moved, added or renamed slot fails here as well as a
    // missing one. The two slots of the dialog itself must come after the entries of
    // senderDataMethods.
    QCOMPARE(ownMethods(meta), senderDataMethods() + own);
}

void tst_RemixedWindows::constructionBuildsAFramelessDialogAroundSixteenViews()
{
    // A fresh dialog, because the shared one may already hold texts and bindings from other cases.
    RemixedWindows dialog;
    // Equality covers the complete flag set, so any additional window hint fails the check too.
    QCOMPARE(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QCOMPARE(dialog.size(), QSize(1210, 650));
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("label_T"))->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!dialog.isVisible());
    for (int index = 0; index < RemixedWindows::ViewCount; ++index) {
        // Object names count from 1 while the getters count from 0: index 0 is widget_CH1 and
        // index 15 is widget_CH16.
        QCOMPARE(dialog.getViewObj(index)->objectName(), QStringLiteral("widget_CH%1").arg(index + 1));
        QCOMPARE(dialog.getViewObj(index)->minimumWidth(), 70);
        QCOMPARE(dialog.getLabelObj(index)->objectName(), QStringLiteral("label_%1").arg(index + 1));
        QCOMPARE(dialog.getLabelObj(index)->alignment(), Qt::AlignCenter);
    }
    // No TextInit has run on this dialog, so these Simplified Chinese texts come from construction
    // alone.
    QCOMPARE(titleLabel(dialog)->text(), QStringLiteral("音源设置"));
    QCOMPARE(dialog.getLabelObj(14)->text(), QStringLiteral("光纤/同轴左"));
}

void tst_RemixedWindows::gettersGiveNothingForABadIndexAndLogNothing()
{
    RemixedWindows &dialog = *m_dialog;
    LogCapture log;
    // The values lie just below the range, just past its end at 16, and far outside it.
    for (int index : {-1, 16, 100}) {
        QVERIFY(!dialog.getViewObj(index));
        QVERIFY(!dialog.getLabelObj(index));
    }
    QVERIFY(log.lines().isEmpty());
}

void tst_RemixedWindows::textInitBindsTheViewsOfTheModelsChannels()
{
    // The shared dialog may have had view 10 bound by an earlier opening with sixteen channels,
    // which would hide the unbound state examined below.
    RemixedWindows dialog;
    channelCount = 10;
    // With ten channels, index 9 is the last bound view and index 10 the first unbound one. Their
    // different levels show which record a view has read: 66 must appear, 77 must not.
    channelData[9].mix[4] = 66;
    channelData[10].mix[4] = 77;
    // Attached before TextInit, so a request sent while the views are being filled would be
    // recorded as well and fail the emptiness check below.
    MixRequests sent(&dialog);

    dialog.TextInit();

    for (int index = 0; index < 10; ++index)
        QCOMPARE(viewTitle(dialog.getViewObj(index)), QStringLiteral("OUT%1").arg(index + 1));
    QCOMPARE(dialog.getViewObj(9)->getLineEditObj(4)->text(), QStringLiteral("66"));
    // Views beyond the channel count stay unbound: they show nothing of a record and send nothing.
    RemixedView *unbound = dialog.getViewObj(10);
    QCOMPARE(viewTitle(unbound), QStringLiteral("OUT1"));
    QCOMPARE(unbound->getLineEditObj(4)->text(), QStringLiteral("0"));
    // Calls the slot directly, as a click on input 5 of that view would be hard to deliver to a
    // dialog that is not shown. The unbound view must neither send a request nor change the
    // record.
    unbound->onButtonMixSW(4);
    QVERIFY(sent.requests.isEmpty());
    QCOMPARE(channelData[10].mix[4], uint8_t(77));

    // The views read the records again at every opening.
    channelData[9].mix[4] = 12;
    dialog.TextInit();
    QCOMPARE(dialog.getViewObj(9)->getLineEditObj(4)->text(), QStringLiteral("12"));
}

void tst_RemixedWindows::remixInitOutsideTheOutputsLogsAndBindsNothing()
{
    RemixedWindows &dialog = *m_dialog;
    // Four more channels than there are views. TextInit then asks for indexes 16 to 19, which
    // gives four log lines, and the direct call with -1 adds the fifth.
    channelCount = 20;
    LogCapture log;
    dialog.TextInit();
    dialog.RemixInit(-1);
    const QStringList lines = log.linesWith(QStringLiteral("RemixedWindows::RemixInit Error:"));
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.first().endsWith(QStringLiteral("Error: 16")));
    QVERIFY(lines.last().endsWith(QStringLiteral("Error: -1")));
    // The dialog must refuse the index itself. Had it passed the index on, the view would have
    // logged its own error.
    QVERIFY(log.linesWith(QStringLiteral("RemixedView::initCH Error:")).isEmpty());
    // The valid views are still bound although later indexes failed.
    QCOMPARE(viewTitle(dialog.getViewObj(15)), QStringLiteral("OUT16"));
}

void tst_RemixedWindows::mainSourceMarksItsInputNames_data()
{
    // Each row gives a main source code and the label indexes it marks. Labels 0 to 9 are the
    // high-level inputs, 10 and 11 the low-level pair, 12 and 13 Bluetooth, 14 and 15 the shared
    // optical and coaxial pair, so two codes can lead to the same pair.
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("5 high-level") << 5 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("4 low-level") << 4 << QList<int>{10, 11};
    QTest::newRow("1 Bluetooth") << 1 << QList<int>{12, 13};
    QTest::newRow("2 Bluetooth") << 2 << QList<int>{12, 13};
    QTest::newRow("6 optical") << 6 << QList<int>{14, 15};
    QTest::newRow("8 coaxial") << 8 << QList<int>{14, 15};
    QTest::newRow("3 marks nothing") << 3 << QList<int>{};
    QTest::newRow("7 marks nothing") << 7 << QList<int>{};
    QTest::newRow("0 marks nothing") << 0 << QList<int>{};
    QTest::newRow("254 marks nothing") << 254 << QList<int>{};
}

void tst_RemixedWindows::mainSourceMarksItsInputNames()
{
    QFETCH(int, code);
    QFETCH(QList<int>, marked);
    RemixedWindows &dialog = *m_dialog;
    mainSource = code;
    dialog.TextInit();
    // Checks the unmarked labels as well as the marked ones. As the rows share one dialog, this
    // also proves that old marks are removed: the row for code 4 follows the one for 5, so labels
    // 0 to 9 must lose their style.
    for (int index = 0; index < RemixedWindows::ViewCount; ++index)
        QCOMPARE(dialog.getLabelObj(index)->styleSheet(), marked.contains(index) ? Marked : QString());
}

void tst_RemixedWindows::marksMoveAtTheNextOpening()
{
    RemixedWindows &dialog = *m_dialog;
    mainSource = 5;
    dialog.TextInit();
    // Changing the global alone must not restyle anything. The first label keeps its mark until
    // TextInit runs again.
    mainSource = 2;
    QCOMPARE(dialog.getLabelObj(0)->styleSheet(), Marked);
    dialog.TextInit();
    QCOMPARE(dialog.getLabelObj(0)->styleSheet(), QString());
    QCOMPARE(dialog.getLabelObj(12)->styleSheet(), Marked);
    QCOMPARE(dialog.getLabelObj(13)->styleSheet(), Marked);
}

void tst_RemixedWindows::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    // The first text is the title, used for both the window title and the title label. The sixteen
    // after it are the input names in label index order.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Simplified Chinese") << 0
                                        << QStringList{"音源设置",
                                                       "高电平输入1", "高电平输入2", "高电平输入3", "高电平输入4",
                                                       "高电平输入5", "高电平输入6", "高电平输入7", "高电平输入8",
                                                       "高电平输入9", "高电平输入10",
                                                       "低电平输入左", "低电平输入右",
                                                       "蓝牙输入左", "蓝牙输入右",
                                                       "光纤/同轴左", "光纤/同轴右"};
    QTest::newRow("Traditional Chinese") << 1
                                         << QStringList{"音源設置",
                                                        "高電平輸入1", "高電平輸入2", "高電平輸入3", "高電平輸入4",
                                                        "高電平輸入5", "高電平輸入6", "高電平輸入7", "高電平輸入8",
                                                        "高電平輸入9", "高電平輸入10",
                                                        "低電平輸入左", "低電平輸入右",
                                                        "藍牙輸入左", "藍牙輸入右",
                                                        "光纖/同軸左", "光纖/同軸右"};
    QTest::newRow("English") << 2
                             << QStringList{"Mixer Setup",
                                            "HL Input 1", "HL Input 2", "HL Input 3", "HL Input 4", "HL Input 5",
                                            "HL Input 6", "HL Input 7", "HL Input 8", "HL Input 9", "HL Input 10",
                                            "LL Input L", "LL Input R",
                                            "BT Input L", "BT Input R",
                                            "AUX Input L", "AUX Input R"};
}

void tst_RemixedWindows::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    RemixedWindows &dialog = *m_dialog;
    // Loads a different language first, English for the two Chinese rows and Simplified Chinese
    // for the English one. Otherwise the texts could already be right from an earlier row and the
    // check would pass without any change.
    languageIndex = language == 2 ? 0 : 2;
    dialog.TextInit();
    languageIndex = language;
    dialog.TextInit();
    QCOMPARE(dialog.windowTitle(), texts.first());
    QCOMPARE(titleLabel(dialog)->text(), texts.first());
    QStringList names;
    for (int index = 0; index < RemixedWindows::ViewCount; ++index)
        names << dialog.getLabelObj(index)->text();
    // Skips the title, leaving sixteen names to compare with the sixteen labels in one step.
    QCOMPARE(names, texts.mid(1));
}

void tst_RemixedWindows::anUnknownLanguageLeavesTheTexts()
{
    RemixedWindows &dialog = *m_dialog;
    languageIndex = 2;
    mainSource = 5;
    dialog.TextInit();
    // Index 3 has no texts, so the English ones set just before must stay. The source and a level
    // change at the same time to show that TextInit does not stop at the unknown language.
    languageIndex = 3;
    mainSource = 4;
    channelData[0].mix[0] = 9;
    dialog.TextInit();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Mixer Setup"));
    QCOMPARE(dialog.getLabelObj(15)->text(), QStringLiteral("AUX Input R"));
    // The rest of TextInit still happens.
    QCOMPARE(dialog.getLabelObj(10)->styleSheet(), Marked);
    QCOMPARE(dialog.getViewObj(0)->getLineEditObj(0)->text(), QStringLiteral("9"));
}

void tst_RemixedWindows::showingHidesViewsBeyondTheChannelCount_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("10") << 10;
    QTest::newRow("12") << 12;
    QTest::newRow("16") << 16;
}

void tst_RemixedWindows::showingHidesViewsBeyondTheChannelCount()
{
    QFETCH(int, count);
    RemixedWindows &dialog = *m_dialog;
    // Shows all sixteen views first, so that the second showing has to hide views that were
    // visible and does not merely find them hidden.
    channelCount = 16;
    dialog.show();
    dialog.hide();
    channelCount = count;
    dialog.TextInit();
    dialog.show();
    // A widget counts as visible only while its window is shown, so this has to follow show. With
    // a count of 10, views 0 to 9 are visible and 10 to 15 are not.
    for (int index = 0; index < RemixedWindows::ViewCount; ++index)
        QCOMPARE(dialog.getViewObj(index)->isVisible(), index < count);
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("widget_Name"))->isVisible());
}

void tst_RemixedWindows::everyViewsRequestLeavesTheDialogUnchanged()
{
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    QVERIFY(reopenActive(dialog));
    MixRequests sent(&dialog);
    QList<QVector<int>> expected;
    for (int index = 0; index < RemixedWindows::ViewCount; ++index) {
        // Steps through the inputs by 5 so that each view is clicked at a different one: view 3
        // uses input 15 and view 4 uses 20 % 16 = 4. A mix-up of view and input would then show in
        // the requests.
        const int input = (index * 5) % RemixedView::InputCount;
        QTest::mouseClick(dialog.getViewObj(index)->getButtonObj(input), Qt::LeftButton);
        expected << mixRequest(index, input);
    }
    QCOMPARE(sent.requests, expected);
    // A typed level arrives with the view's arguments too.
    DLineEdit *edit = dialog.getViewObj(2)->getLineEditObj(13);
    edit->setFocus(Qt::TabFocusReason);
    // The typed digits replace the selected text. Without the selection they would be added to the
    // level already there.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("42"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Only the last request is compared, after Return has committed the text. The 2 and 13 in it
    // are the view and input indexes, and the typed 42 appears in the frame as hexadecimal 2a.
    QCOMPARE(sent.requests.last(), (QVector<int>{0, 255, 16, 21, 2, 13, 255, 255}));
    QCOMPARE(sent.frames.last(), CommandFrames::fromHex("10 01 02 ff 2a ffffffff"));
}

void tst_RemixedWindows::leftAndRightCycleThroughTheShownOutputs_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("count");
    QTest::newRow("model 0 closes at OUT10") << 0 << 10;
    QTest::newRow("model 1 closes at OUT12") << 1 << 12;
    QTest::newRow("model 2 closes at OUT16") << 2 << 16;
}

void tst_RemixedWindows::leftAndRightCycleThroughTheShownOutputs()
{
    QFETCH(int, model);
    QFETCH(int, count);
    modelIndex = model;
    channelCount = count;
    // Gives each output's edit its own text, so the selected text also tells which view has the
    // focus. The records must be filled before TextInit reads them.
    for (int channel = 0; channel < count; ++channel)
        channelData[channel].mix[12] = uint8_t(channel + 1);
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    QVERIFY(reopenActive(dialog));
    auto edit = [&dialog](int view) { return dialog.getViewObj(view)->getLineEditObj(12); };
    // Sends each key to whichever widget has the focus at that moment, so a sequence of presses
    // follows the focus from view to view.
    auto press = [&dialog](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // Where the focus is, as the view's index, and whether its text is selected.
    auto focused = [&]() {
        for (int view = 0; view < RemixedWindows::ViewCount; ++view) {
            // A focused edit whose text is not fully selected gives a value such as -103 for view
            // 3. That matches no view index and still names the view in the failure message, while
            // -1 means no edit of this row has the focus.
            if (edit(view)->hasFocus())
                return edit(view)->selectedText() == edit(view)->text() ? view : -100 - view;
        }
        return -1;
    };
    // Starts at the last shown output, so the first press to the right already tests the wrap to
    // view 0, and the press to the left tests the way back.
    dialog.getViewObj(count - 1)->SetLineEditFocus(12);

    press(Qt::Key_Right);
    QCOMPARE(focused(), 0);
    press(Qt::Key_Left);
    QCOMPARE(focused(), count - 1);
    press(Qt::Key_Left);
    QCOMPARE(focused(), count - 2);
    // Three steps to the right from count - 2 cross the end again. With ten outputs the focus goes
    // 8, 9, 0, 1, and never reaches the hidden views.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(focused(), 1);
    QCOMPARE(edit(1)->selectedText(), QStringLiteral("2"));
}

void tst_RemixedWindows::aFocusRequestFromNoViewMovesNothing()
{
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    QVERIFY(reopenActive(dialog));
    DLineEdit *edit = dialog.getViewObj(3)->getLineEditObj(5);
    edit->setFocus(Qt::TabFocusReason);
    // Called directly and not through a signal, so the slot has no sender to tell it which view
    // asked. Both directions must leave the focus in view 3.
    dialog.onSwitchFocus(5, true);
    QVERIFY(edit->hasFocus());
    dialog.onSwitchFocus(5, false);
    QVERIFY(edit->hasFocus());
}

void tst_RemixedWindows::showSizesAndCentresTheDialog_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QSize>("toggle");
    // The offscreen screen is 800 x 600, lower than the dialog's 650.
    QTest::newRow("restored") << false << 1.5f << QRect(-205, -25, 1210, 650) << QSize(22, 20);
    // Scaling by 1.5 would give a height of 975 on a screen of 600, so the dialog keeps its design
    // size. The toggles still scale, from 22 x 20 to 33 x 30.
    QTest::newRow("maximised by 1.5 on a low screen falls back to the design size")
        << true << 1.5f << QRect(-205, -25, 1210, 650) << QSize(33, 30);
    // 1210 x 650 becomes 968 x 520 and the toggle's width of 17.6 rounds to 18. The result is
    // wider than the 800 pixel screen and is still kept, so excess width alone does not cause the
    // fallback.
    QTest::newRow("maximised by 0.8 fits and scales") << true << 0.8f << QRect(-84, 40, 968, 520) << QSize(18, 16);
}

void tst_RemixedWindows::showSizesAndCentresTheDialog()
{
    QFETCH(bool, maximised);
    QFETCH(float, factor);
    QFETCH(QRect, geometry);
    QFETCH(QSize, toggle);
    // The expected rectangles are worked out for this screen size. On another screen the case
    // stops here instead of failing with puzzling geometry.
    QCOMPARE(QApplication::primaryScreen()->geometry().size(), QSize(800, 600));
    isMaxWindow = maximised;
    scaleFactor = factor;
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    dialog.show();
    QCOMPARE(dialog.geometry(), geometry);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), geometry.size());
    QCOMPARE(dialog.maximumSize(), geometry.size());
    for (int index = 0; index < RemixedWindows::ViewCount; ++index) {
        // Takes a different button from each view, so the check covers every view and every input
        // row without testing all 256 buttons.
        QToolButton *button = dialog.getViewObj(index)->getButtonObj(index);
        QCOMPARE(button->minimumSize(), toggle);
        QCOMPARE(button->maximumSize(), toggle);
        // The product is cut off, not rounded: a toggle height of 16 gives 9.6 and so an icon
        // height of 9.
        QCOMPARE(button->iconSize().height(), int(toggle.height() * 0.6));
    }

    // The next showing follows the main window's state then.
    dialog.hide();
    // TextInit is not called again here, which shows that the size is decided at each showing and
    // that a scaled size does not stick.
    isMaxWindow = false;
    dialog.show();
    QCOMPARE(dialog.geometry(), QRect(-205, -25, 1210, 650));
    QCOMPARE(dialog.getViewObj(0)->getButtonObj(0)->size(), QSize(22, 20));
}

void tst_RemixedWindows::showGivesLabelsAndViewsTheirFonts()
{
    // Ten outputs leave view 15 hidden, so the loop over views 0 and 15 covers one shown and one
    // hidden view.
    channelCount = 10;
    fontBaseHeight = 31;
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    dialog.show();
    for (const char *name : {"label_T", "label_tip", "label_19", "label_1", "label_16"}) {
        const QFont font = dialog.findChild<QLabel *>(QLatin1String(name))->font();
        QCOMPARE(font.family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(font.pixelSize(), 18);
    }
    // Hidden views are sized as well; their edits by the highest edit's height, their titles by
    // the height they have with the label font every label got first.
    for (int index : {0, 15}) {
        RemixedView *view = dialog.getViewObj(index);
        auto *title = view->findChild<QLabel *>(QStringLiteral("label_CH"));
        // The size must be read before the next statement replaces the title's font. The label
        // font is then put back to recover the height from which the title's size was taken, and
        // the events are processed so that the layout settles before measuring.
        const int titlePixels = title->font().pixelSize();
        title->setFont(dialog.findChild<QLabel *>(QStringLiteral("label_1"))->font());
        QApplication::processEvents();
        QCOMPARE(titlePixels, title->height() / 2);
        // Edits can differ in height by a pixel when a layout shares out its space, so the highest
        // one decides the font for all of them. The half is an integer.
        int highest = 0;
        for (int row = 0; row < 16; ++row)
            highest = qMax(highest, view->getLineEditObj(row)->height());
        DLineEdit *edit = view->getLineEditObj(7);
        QCOMPARE(edit->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(edit->font().pixelSize(), highest / 2);
        QCOMPARE(view->getButtonObj(7)->maximumSize(), QSize(22, 20));
    }
}

void tst_RemixedWindows::everyOpeningKeepsTheCaptionsAndTheNamesLevelWithTheRows_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("restored") << false;
    QTest::newRow("maximised") << true;
}

void tst_RemixedWindows::everyOpeningKeepsTheCaptionsAndTheNamesLevelWithTheRows()
{
    QFETCH(bool, maximised);
    isMaxWindow = maximised;
    // As the main window computes it: the screen's height over its design height.
    scaleFactor = QApplication::primaryScreen()->geometry().height() / 750.0f;
    fontBaseHeight = 20;
    RemixedWindows &dialog = *m_dialog;
    QVector<int> captions;
    // Opens the dialog several times because a size derived from the previous layout could creep
    // at each showing, which a single opening would not reveal.
    for (int opening = 0; opening < 4; ++opening) {
        dialog.TextInit();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Positions are only final once the window is exposed and pending layout events have run.
        // Measuring earlier could compare old positions.
        QApplication::processEvents();
        for (int index = 0; index < channelCount; ++index) {
            RemixedView *view = dialog.getViewObj(index);
            captions << view->findChild<QLabel *>(QStringLiteral("label_CH"))->font().pixelSize();
            for (int input = 0; input < RemixedView::InputCount; ++input) {
                // Label and row of the same input index belong together. A positive offset means
                // the name sits lower than the row, and up to 2 pixels either way are accepted.
                const int offset = centreY(dialog.getLabelObj(input), &dialog) - centreY(view->getWidgetObj(input), &dialog);
                QVERIFY2(qAbs(offset) <= 2, qPrintable(QStringLiteral("opening %1, OUT%2, input %3: %4 px")
                                                           .arg(opening + 1)
                                                           .arg(index + 1)
                                                           .arg(input + 1)
                                                           .arg(offset)));
            }
        }
        dialog.hide();
    }
    // A font sized in points reports a pixel size of -1, so this ensures that the uniform value
    // compared next is a real pixel size.
    QVERIFY(captions.first() > 0);
    // Compares every caption of all openings with the first one: 4 openings of 16 outputs give 64
    // equal values.
    QCOMPARE(captions, QVector<int>(captions.size(), captions.first()));
}

void tst_RemixedWindows::anyButtonDragsByTheTitleBarAndEveryEventPassesOn()
{
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    dialog.show();
    QWidget *bar = titleBar(dialog);
    // The counter sees what the dialog's filter lets through.
    MouseCounter counter;
    // Qt calls the most recently installed filter first. Removing the dialog's filter and
    // installing it again after the counter puts it ahead, so the counter sees only what the
    // dialog lets through.
    bar->removeEventFilter(&dialog);
    bar->installEventFilter(&counter);
    bar->installEventFilter(&dialog);
    // Moves without a button reach the filters too.
    bar->setMouseTracking(true);
    // Read after show, since showing centres the dialog. All later positions are measured from
    // here.
    const QPoint start = dialog.pos();

    // The fractional press point rounds to (20, 11), which becomes the grip under the pointer. The
    // right button is used to show that dragging is not tied to the left one.
    sendMouse(bar, QEvent::MouseButtonPress, {20.4, 10.6}, QPointF(start) + QPointF(20.4, 10.6), Qt::RightButton,
              Qt::RightButton);
    sendMouse(bar, QEvent::MouseMove, {70, 40}, QPointF(start) + QPointF(70, 40), Qt::RightButton, Qt::NoButton);
    // The new position is the pointer's global position less the grip, which is start + (50, 29).
    QCOMPARE(dialog.pos(), start + QPoint(70, 40) - QPoint(20, 11));
    sendMouse(bar, QEvent::MouseButtonRelease, {70, 40}, QPointF(start) + QPointF(70, 40), Qt::NoButton,
              Qt::RightButton);
    const QPoint dropped = dialog.pos();
    // After the release a move with no button held must leave the dialog where it was dropped.
    sendMouse(bar, QEvent::MouseMove, {90, 90}, QPointF(start) + QPointF(90, 90), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), dropped);
    // Press, move, release and the last move: none of the four may be swallowed by the dialog's
    // filter, even while dragging.
    QCOMPARE(counter.count, 4);

    dialog.hide();
    dialog.show();
    // A dragged position is not remembered; the next showing centres the dialog again.
    QCOMPARE(dialog.pos(), start);
}

void tst_RemixedWindows::execEndsWithMinusOneOrZero_data()
{
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<int>("result");
    // The two ways out stay distinguishable to the caller: the close button gives -1, while Escape
    // gives 0, the value of QDialog::Rejected.
    QTest::newRow("close button") << true << -1;
    QTest::newRow("Escape") << false << 0;
}

void tst_RemixedWindows::execEndsWithMinusOneOrZero()
{
    QFETCH(bool, closeButton);
    QFETCH(int, result);
    RemixedWindows &dialog = *m_dialog;
    dialog.TextInit();
    // exec blocks until the dialog ends, so the answer is passed as a function to be run while the
    // dialog is open. The reference to the dialog stays valid because the call does not return
    // before then.
    const int answer = execAnswered(dialog, [&dialog, closeButton] {
        if (closeButton)
            QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButton_Close")), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(answer, result);
    QVERIFY(!dialog.isVisible());
}

// The moc output is included in this source file because the class with Q_OBJECT is defined here
// and not in a header, and it needs the full class definition above it.
MIROVA_TEST_MAIN(QApplication, tst_RemixedWindows)
#include "tst_remixedwindows.moc"
