/*
 * Makes random changes through the window's controls and checks that a simulated device ends up
 * holding the same data as the window's model. After prepare(), the test repeats one cycle: a
 * sequence of up to six changes drawn from changes(), a wait until the device hears nothing more,
 * then a comparison of device and model. A disconnect and reload at the end must leave the model
 * as it was. The model is the global channelData and its companions, which the window writes and
 * the tests read directly. Each change is recorded before it is made, and random choices go
 * through pick(), so adding or moving a draw alters what a given seed replays.
 */
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/channelwindows.h"
#include "communication/communicationthread.h"
#include "controls/dlineedit.h"
#include "share/alldata.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#ifndef CONVERGE_STEPS
// Only the default: the build may define another number, and MIROVA_CONVERGE_STEPS in the
// environment overrides both.
#define CONVERGE_STEPS 60
#endif

namespace {

// Fixed rather than taken from the clock, so a run without the environment variable draws the same
// numbers as the last one.
constexpr quint32 DefaultSeed = 1;
constexpr int LongestSequence = 6;
// The device has heard nothing for three write ticks of 100 ms.
constexpr int QuietMs = 300;
// Ends the wait when the window keeps sending or a disconnect does not come through, so the test
// fails instead of hanging.
constexpr int QuietTimeoutMs = 30000;
constexpr int LastFramesShown = 16;

// Falls back when the variable is unset, negative, too large or not a decimal number. Zero is
// accepted: with 0 steps the test goes from prepare() straight to the reload.
quint32 numberFromEnvironment(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// Every leaf entry of a menu and its submenus, in the order the user sees them.
QList<QAction *> entriesOf(const QMenu *menu)
{
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        // A submenu's own action only opens it, so it is replaced by the entries inside, at the
        // place where it stands.
        if (action->menu())
            entries << entriesOf(action->menu());
        else if (!action->isSeparator())
            entries << action;
    }
    return entries;
}

// Where the view draws a band point: the frequency on a log axis, the gain on a linear one.
QPoint bandPoint(const QWidget &view, int freq, int gain)
{
    // This has to follow the geometry the view draws with, or the press in curveDrag() misses the
    // point. The plot lies 35 pixels from the left, 20 from the right, 10 from the top and 20 from
    // the bottom, which gives the 55 and 30 subtracted below.
    constexpr double LowestFrequency = 20;
    const double width = view.width() - 55;
    const double height = view.height() - 30;
    // The right end of the axis depends on the model, so the same frequency lies at a different x
    // for model index 2 than for the others.
    const double maxFreq = modelIndex == 2 ? 20000 : 40000;
    // The lowest frequency, 20, gives log(1) = 0 and so x = 35; maxFreq gives 35 + width, the
    // right edge of the plot. A frequency below 20 would come out left of the plot.
    const double x = 35 + std::log(freq / LowestFrequency) * width / std::log(maxFreq / LowestFrequency);
    // The height covers 24 dB, from +12 at the top to -12 at the bottom: +12 dB gives y = 10, and
    // 0 dB gives 10 + height / 2. The record's gain is a raw value, hence the conversion to dB
    // first.
    const double y = 10 + height / 24 * (12 - AllData::gainToDB(gain));
    return QPoint(int(x), int(y));
}

// The button is the one that changed and the buttons are those held afterwards: a drag move has
// none and left, the release has left and none. sendEvent() delivers at once, so the widget has
// handled the event on return.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Random changes made through the window's controls, against the simulated device: after each
// sequence of changes the device holds what the window's model holds, and a reload changes nothing.
class tst_Convergence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomChangesLeaveTheDeviceEqualToTheModel();

private:
    // One change as the user made it: the control, what was done to it, with what.
    struct Step
    {
        QString object;
        QString action;
        QString value;
    };
    using Change = std::function<bool()>;

    // Both ends are included: pick(1, 6) takes the remainder by 6, 0 to 5, and adds 1. low must
    // not exceed high. The C++ standard fixes what mt19937 yields for a seed but not what its
    // distributions make of it, so the remainder is taken by hand.
    int pick(int low, int high) { return low + int(m_random() % quint32(high - low + 1)); }
    MainWindowProbe &probe() { return m_loaded->probe(); }
    Ui::MainWindow &ui() { return m_loaded->ui(); }
    // Channels count from 0 and the form's names from 1, so channel 0 becomes "widget_CH1.".
    QString stripName(int ch) const { return QStringLiteral("widget_CH%1.").arg(ch + 1); }
    template<typename Widget>
    Widget *inStrip(int ch, const char *name)
    {
        // The name and the widget type must both match the form: findChild() gives null otherwise,
        // and the callers use the result directly.
        return probe().getCHnumWidObj(ch)->findChild<Widget *>(QString::fromLatin1(name));
    }
    void record(const QString &object, const QString &action, const QString &value = QString());

    void type(QLineEdit *edit, const QString &text);
    void turnWheel(QWidget *widget, bool up);
    void pressKeys(QWidget *widget, int count);
    // One to three presses, up or down.
    int presses() { return pick(1, 3) * (pick(0, 1) == 0 ? -1 : 1); }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Clicks a button whose question the message dialog asks, answered with one of its buttons.
    void clickAndAnswer(QAbstractButton *button, int answerButton);

    // Each entry makes one change and returns true, or returns false when its control could not be
    // used. The test counts only the true ones towards its steps.
    QList<Change> changes();
    bool stripLevel();
    bool stripDelay();
    bool stripToggle(const char *name);
    bool stripFader();
    bool wheelOn(DLineEdit *edit, const QString &object);
    bool stripSync();
    bool stripPosition();
    bool channelSelection();
    bool masterFader();
    bool masterLevelTyped();
    bool masterMute();
    bool bandTyped(const char *field);
    bool bandWheel();
    bool bandFader();
    bool bandButton();
    bool eqQuestion(QToolButton *button, const char *name);
    bool eqRecover();
    bool crossoverFrequency();
    bool crossoverCombo();
    bool sourceCombo();
    bool workMode();
    bool outputReset();
    bool curveDrag();
    bool mixer();
    bool advanced();
    void mixerChange(QDialog *dialog);
    void advancedChange(QDialog *dialog);
    // Chooses a menu action and makes changes in the dialog it opens, closed by its close button.
    void inDialog(QAction *action, const char *className, void (tst_Convergence::*change)(QDialog *));

    // Link off and at most one sync member, through the controls, before the random changes.
    void prepare();
    void waitUntilQuiet();
    QString failure(const QString &what, const QStringList &differences) const;
    QString unexpectedMessages() const;
    void reloadKeepsTheModel();

    quint32 m_seed = DefaultSeed;
    int m_size = CONVERGE_STEPS;
    std::mt19937 m_random;
    // Owns the window, the simulated device and the handler that answers dialogs; created in
    // initTestCase() and used by nearly every method.
    std::unique_ptr<LoadedWindow> m_loaded;
    // Covers the whole run, from prepare() to the reload, and is not cleared between sequences,
    // because a difference may stem from a step made long before it shows.
    QList<Step> m_steps;
    // Must go up by one for each question a change provokes: the test compares it with the number
    // of messages the dialog handler has seen and takes a surplus as a message nobody asked for.
    int m_questions = 0;
};

void tst_Convergence::initTestCase()
{
    // The seed goes to both the generator and the LoadedWindow options, so one number covers the
    // starting data as well as the changes. It is printed even when the test passes.
    m_seed = numberFromEnvironment("MIROVA_CONVERGE_SEED", DefaultSeed);
    m_size = int(numberFromEnvironment("MIROVA_CONVERGE_STEPS", CONVERGE_STEPS));
    qInfo("convergence seed %u, %d steps (MIROVA_CONVERGE_SEED, MIROVA_CONVERGE_STEPS)", m_seed, m_size);
    m_random.seed(m_seed);
    LoadedWindow::Options options;
    options.seed = m_seed;
    m_loaded = std::make_unique<LoadedWindow>(options);
    QVERIFY(m_loaded->start());
    // The edits step on the wheel only while focused, and focus needs an active window.
    QApplication::setActiveWindow(&m_loaded->window());
    QVERIFY(QTest::qWaitForWindowActive(&m_loaded->window()));
}

void tst_Convergence::cleanupTestCase()
{
    // Takes the window down while the application object still exists, instead of leaving it to
    // this object's destructor.
    m_loaded.reset();
}

void tst_Convergence::record(const QString &object, const QString &action, const QString &value)
{
    m_steps << Step{object, action, value};
}

// The click gives the edit focus, Ctrl+A selects the old text so that the new one replaces it
// instead of being inserted, and Return commits the value.
void tst_Convergence::type(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void tst_Convergence::turnWheel(QWidget *widget, bool up)
{
    // Qt Test has no wheel: the event a notch of the wheel gives.
    const QPoint inside(widget->width() / 2, widget->height() / 2);
    // Qt counts the wheel angle in eighths of a degree, so 120 is 15 degrees, one notch of an
    // ordinary wheel.
    QWheelEvent wheel(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// The sign of the count gives the direction: -2 is two presses of Down. presses() never yields 0,
// so at least one key is sent.
void tst_Convergence::pressKeys(QWidget *widget, int count)
{
    for (int i = 0; i < qAbs(count); ++i)
        QTest::keyClick(widget, count > 0 ? Qt::Key_Up : Qt::Key_Down);
}

// The buttons of the message dialog are numbered from 1. The answer is installed before the click
// because the dialog opens and is answered while the click is still being handled; it is removed
// afterwards so that a later, unexpected dialog is not answered by it.
void tst_Convergence::clickAndAnswer(QAbstractButton *button, int answerButton)
{
    const QString name = QStringLiteral("pushButton_%1").arg(answerButton);
    m_loaded->dialogs().setAnswer("TipDialog", [name](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(name), Qt::LeftButton);
    });
    ++m_questions;
    click(button);
    m_loaded->dialogs().setAnswer("TipDialog", nullptr);
}

bool tst_Convergence::stripLevel()
{
    const int ch = pick(0, 15);
    // Drawn in tenths so that the text has exactly one decimal: -123 becomes "-12.3". The range is
    // -65.0 to 2.0.
    const QString dB = QString::number(pick(-650, 20) / 10.0, 'f', 1);
    record(stripName(ch) + "lineEdit_Vol", "type", dB);
    type(inStrip<DLineEdit>(ch, "lineEdit_Vol"), dB);
    return true;
}

bool tst_Convergence::stripDelay()
{
    const int ch = pick(0, 15);
    // Tenths again, 0.0 to 25.0.
    const QString delay = QString::number(pick(0, 250) / 10.0, 'f', 1);
    record(stripName(ch) + "lineEdit_Delay", "type", delay);
    type(inStrip<DLineEdit>(ch, "lineEdit_Delay"), delay);
    return true;
}

bool tst_Convergence::stripFader()
{
    const int ch = pick(0, 15);
    const int count = presses();
    record(stripName(ch) + "verticalSlider_CH_Vol", "keys", QString::number(count));
    pressKeys(inStrip<QSlider>(ch, "verticalSlider_CH_Vol"), count);
    return true;
}

// The click flips whatever state the button is in, so the outcome depends on the earlier steps.
bool tst_Convergence::stripToggle(const char *name)
{
    const int ch = pick(0, 15);
    record(stripName(ch) + name, "click");
    click(inStrip<QToolButton>(ch, name));
    return true;
}

// Only one sync member at a time: what the device does for the other members is left open.
bool tst_Convergence::stripSync()
{
    // An existing member is the channel that gets clicked, which switches it off; a new one is
    // drawn only when there is none. The count therefore moves between 0 and 1, provided prepare()
    // has already reduced it to one at most.
    int member = -1;
    for (int ch = 0; ch < MasterChannel; ++ch) {
        if (channelData[ch].sync)
            member = ch;
    }
    const int ch = member >= 0 ? member : pick(0, 15);
    record(stripName(ch) + "toolButton_Sync", "click");
    click(inStrip<QToolButton>(ch, "toolButton_Sync"));
    return true;
}

bool tst_Convergence::stripPosition()
{
    const int ch = pick(0, 15);
    QList<QAction *> entries;
    for (QAction *entry : entriesOf(inStrip<QPushButton>(ch, "pushButton_Menu")->menu())) {
        // Triggering a disabled action does nothing, so such an entry would count as a change that
        // never took place.
        if (entry->isEnabled())
            entries << entry;
    }
    // Nothing has been recorded yet, so the list of steps shows no trace of the attempt.
    if (entries.isEmpty())
        return false;
    QAction *entry = entries.at(pick(0, entries.size() - 1));
    record(stripName(ch) + "pushButton_Menu", "choose", entry->text());
    // A menu entry is no widget: chosen as its menu would choose it.
    entry->trigger();
    return true;
}

// Changes the window's current channel, and with it the channel whose curve curveDrag() takes its
// point from.
bool tst_Convergence::channelSelection()
{
    const int ch = pick(0, 15);
    record(stripName(ch) + "toolButton_CH", "click");
    click(inStrip<QToolButton>(ch, "toolButton_CH"));
    return true;
}

bool tst_Convergence::masterFader()
{
    const int count = presses();
    record("verticalSlider_Vol", "keys", QString::number(count));
    pressKeys(ui().verticalSlider_Vol, count);
    return true;
}

bool tst_Convergence::masterLevelTyped()
{
    const QString dB = QString::number(pick(-62, 8));
    record("lineEdit_Main_Vol", "type", dB);
    type(ui().lineEdit_Main_Vol, dB);
    return true;
}

bool tst_Convergence::masterMute()
{
    record("toolButton_Mute", "click");
    click(ui().toolButton_Mute);
    return true;
}

// Only the first letter of the field counts: 'G' selects the gain, 'Q' the bandwidth, and anything
// else the frequency.
bool tst_Convergence::bandTyped(const char *field)
{
    const int band = pick(0, BandCount - 1);
    DLineEdit *edit = field[0] == 'G'   ? probe().getEdit_G_Obj(band)
                      : field[0] == 'Q' ? probe().getEdit_Q_Obj(band)
                                        : probe().getEdit_F_Obj(band);
    // A disabled edit would ignore the typing, so the test draws another change in its place.
    if (!edit->isEnabled())
        return false;
    // The gain runs from -14.0 to 14.0 and the frequency from 5 to 22000, so values beyond the
    // curve's 12 dB and below its 20 Hz are typed as well. The Q comes from the table of texts, so
    // it is one of the listed values.
    QString value;
    if (field[0] == 'G')
        value = QString::number(pick(-140, 140) / 10.0, 'f', 1);
    else if (field[0] == 'Q')
        value = bandwidthQTexts[pick(0, BandwidthQCount - 1)];
    else
        value = QString::number(pick(5, 22000));
    record(edit->objectName(), "type", value);
    type(edit, value);
    return true;
}

bool tst_Convergence::wheelOn(DLineEdit *edit, const QString &object)
{
    // Checked before anything is drawn or recorded; for bandWheel() the test then simply draws
    // another change.
    if (!edit->isEnabled())
        return false;
    const bool up = pick(0, 1) == 1;
    const int notches = pick(1, 3);
    record(object, up ? "wheel up" : "wheel down", QString::number(notches));
    // The wheel steps only a focused edit.
    QTest::mouseClick(edit, Qt::LeftButton);
    for (int i = 0; i < notches; ++i)
        turnWheel(edit, up);
    return true;
}

bool tst_Convergence::bandWheel()
{
    const int band = pick(0, BandCount - 1);
    const QList<DLineEdit *> edits{probe().getEdit_G_Obj(band), probe().getEdit_Q_Obj(band), probe().getEdit_F_Obj(band)};
    DLineEdit *edit = edits.at(pick(0, 2));
    return wheelOn(edit, edit->objectName());
}

bool tst_Convergence::bandFader()
{
    const int band = pick(0, BandCount - 1);
    const int count = presses();
    CS_Slider *fader = probe().getQSliderObj(band);
    record(fader->objectName(), "keys", QString::number(count));
    pressKeys(fader, count);
    return true;
}

bool tst_Convergence::bandButton()
{
    QToolButton *button = probe().getButtonNum_Obj(pick(0, BandCount - 1));
    record(button->objectName(), "click");
    click(button);
    return true;
}

// One time in four the question is cancelled. Button 1 is Cancel and button 2 is OK, and the click
// counts as a step either way, as a cancelled question must leave device and model equal too.
bool tst_Convergence::eqQuestion(QToolButton *button, const char *name)
{
    // Mostly OK, the second button; now and then cancel.
    const int answer = pick(0, 3) == 0 ? 1 : 2;
    record(name, "click, answer", answer == 2 ? "OK" : "Cancel");
    clickAndAnswer(button, answer);
    return true;
}

bool tst_Convergence::eqRecover()
{
    record("toolButton_PEQ_Recover", "click");
    probe().passClickGuard();
    click(ui().toolButton_PEQ_Recover);
    return true;
}

bool tst_Convergence::crossoverFrequency()
{
    const bool high = pick(0, 1) == 1;
    DLineEdit *edit = high ? ui().lineEdit_H_Vol : ui().lineEdit_L_Vol;
    const QString frequency = QString::number(pick(10, 21000));
    record(edit->objectName(), "type", frequency);
    type(edit, frequency);
    return true;
}

bool tst_Convergence::crossoverCombo()
{
    const QList<QComboBox *> combos{ui().comboBox_HS, ui().comboBox_HT, ui().comboBox_LS, ui().comboBox_LT};
    QComboBox *combo = combos.at(pick(0, 3));
    const int count = presses();
    // A press at either end of the list changes nothing, yet the step still counts.
    record(combo->objectName(), "keys", QString::number(count));
    pressKeys(combo, count);
    return true;
}

bool tst_Convergence::sourceCombo()
{
    // The cast gives both arms of the conditional the same pointer type.
    QComboBox *combo = pick(0, 1) == 0 ? static_cast<QComboBox *>(ui().comboBox_Main_Sound) : ui().comboBox_Mix_Sound;
    const int count = presses();
    record(combo->objectName(), "keys", QString::number(count));
    pressKeys(combo, count);
    return true;
}

bool tst_Convergence::workMode()
{
    record("toolButton_Mode", "click");
    click(ui().toolButton_Mode);
    return true;
}

bool tst_Convergence::outputReset()
{
    // Listed in the order of the dialog's buttons: the answer is 1 to 3, so answer 3 presses
    // pushButton_3 and is recorded as "cancel".
    static const char *const answers[] = {"Clear", "Default", "cancel"};
    const int answer = pick(1, 3);
    record("toolButton_ReOutPut", "click, answer", answers[answer - 1]);
    clickAndAnswer(ui().toolButton_ReOutPut, answer);
    return true;
}

bool tst_Convergence::curveDrag()
{
    QWidget *view = ui().widget_EQ_View;
    const int band = pick(0, BandCount - 1);
    // Taken from the current channel's record right before the drag, so the press lands where the
    // point is drawn now, whatever the earlier steps did to it.
    const CurveBlock &curve = channelData[probe().currentCH()].curve;
    const QPoint from = bandPoint(*view, curve.freq[band], curve.gain[band]);
    const QPoint to = from + QPoint(pick(-60, 60), pick(-40, 40));
    record("widget_EQ_View", "drag", QStringLiteral("(%1,%2) to (%3,%4)").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
    // Qt Test's mouse moves carry no button: the events a drag gives, in steps.
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int Moves = 4;
    // The offset is multiplied before it is divided, so the fourth move ends exactly on the
    // target: for an offset of (40, -20) the moves go to (10, -5), (20, -10), (30, -15) and (40,
    // -20).
    for (int i = 1; i <= Moves; ++i)
        sendMouse(view, QEvent::MouseMove, from + (to - from) * i / Moves, Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    return true;
}

// The changes run inside the answer, while trigger() has yet to return, and the answer must close
// the dialog itself or trigger() would not come back. The whole visit, with its one to three
// changes, counts as a single step of the sequence.
void tst_Convergence::inDialog(QAction *action, const char *className, void (tst_Convergence::*change)(QDialog *))
{
    m_loaded->dialogs().setAnswer(className, [this, change](QDialog *dialog) {
        // The dialog has to be active for its edits to take focus; the main window is made active
        // again once the dialog has closed.
        QApplication::setActiveWindow(dialog);
        for (int i = pick(1, 3); i > 0; --i)
            (this->*change)(dialog);
        record(QString::fromLatin1(dialog->metaObject()->className()) + ".toolButton_Close", "click");
        click(dialog->findChild<QToolButton *>(QStringLiteral("toolButton_Close")));
    });
    record(action->text(), "choose");
    // A menu entry is no widget: chosen as its menu would choose it.
    action->trigger();
    m_loaded->dialogs().setAnswer(className, nullptr);
    QApplication::setActiveWindow(&m_loaded->window());
}

void tst_Convergence::mixerChange(QDialog *dialog)
{
    // Endings shared by two widgets in each channel's view: "TB_" plus the ending is the button,
    // "lineEdit_" plus the ending the level. Both must exist for each entry, as the lookups below
    // are used unchecked.
    static const char *const inputs[] = {"High_Level1", "High_Level2", "High_Level3", "High_Level4",
                                         "High_Level5", "High_Level6", "High_Level7", "High_Level8",
                                         "High_Level9", "High_Level10", "Low_Level_L", "Low_Level_R",
                                         "Player_BT_L", "Player_BT_R", "Fiber_HFC_L", "Fiber_HFC_R"};
    const int ch = pick(0, 15);
    const QString input = QString::fromLatin1(inputs[pick(0, 15)]);
    QWidget *view = dialog->findChild<QWidget *>(QStringLiteral("widget_CH%1").arg(ch + 1));
    const QString name = QStringLiteral("RemixedWindows.widget_CH%1.").arg(ch + 1);
    if (pick(0, 1) == 0) {
        record(name + "TB_" + input, "click");
        click(view->findChild<QToolButton *>("TB_" + input));
    } else {
        // A whole number from 0 to 120.
        const QString level = QString::number(pick(0, 120));
        record(name + "lineEdit_" + input, "type", level);
        type(view->findChild<DLineEdit *>("lineEdit_" + input), level);
    }
}

void tst_Convergence::advancedChange(QDialog *dialog)
{
    // Two of the four draws type a value and two click a switch, so both kinds are equally likely.
    switch (pick(0, 3)) {
    case 0:
    case 1: {
        const QString name = pick(0, 1) == 0 ? QStringLiteral("lineEdit_Dec") : QStringLiteral("lineEdit_Gate");
        const QString value = QString::number(pick(0, 110));
        record("AdvancedWindows." + name, "type", value);
        type(dialog->findChild<DLineEdit *>(name), value);
        break;
    }
    default: {
        const QString name = pick(0, 1) == 0 ? QStringLiteral("widget_GateSW") : QStringLiteral("widget_DBassSW");
        record("AdvancedWindows." + name, "click");
        QTest::mouseClick(dialog->findChild<QWidget *>(name), Qt::LeftButton);
        break;
    }
    }
}

bool tst_Convergence::mixer()
{
    inDialog(probe().actionMixer(), "RemixedWindows", &tst_Convergence::mixerChange);
    return true;
}

bool tst_Convergence::advanced()
{
    inDialog(probe().actionAdvanced(), "AdvancedWindows", &tst_Convergence::advancedChange);
    return true;
}

// The test picks an index into this list, so each entry is equally likely, and a kind listed in
// several variants, such as the typed band values, comes up more often. Inserting or moving an
// entry changes what a seed replays. The lambdas hold this object's pointer, so the list must not
// outlive it.
QList<tst_Convergence::Change> tst_Convergence::changes()
{
    return {
        [this] { return stripLevel(); },
        [this] { return stripDelay(); },
        [this] { return stripFader(); },
        [this] {
            const int ch = pick(0, 15);
            const char *name = pick(0, 1) == 0 ? "lineEdit_Vol" : "lineEdit_Delay";
            return wheelOn(inStrip<DLineEdit>(ch, name), stripName(ch) + name);
        },
        [this] { return stripToggle("toolButton_Mute"); },
        [this] { return stripToggle("toolButton_Phaser"); },
        [this] { return stripSync(); },
        [this] { return stripPosition(); },
        [this] { return channelSelection(); },
        [this] { return masterFader(); },
        [this] { return masterLevelTyped(); },
        [this] { return masterMute(); },
        [this] { return bandTyped("Gain"); },
        [this] { return bandTyped("Q"); },
        [this] { return bandTyped("Freq"); },
        [this] { return bandWheel(); },
        [this] { return bandFader(); },
        [this] { return bandButton(); },
        [this] { return eqQuestion(ui().toolButton_PEQ_Reset, "toolButton_PEQ_Reset"); },
        [this] { return eqQuestion(ui().toolButton_PEQ_GEQ, "toolButton_PEQ_GEQ"); },
        [this] { return eqRecover(); },
        [this] { return crossoverFrequency(); },
        [this] { return crossoverCombo(); },
        [this] {
            DLineEdit *edit = pick(0, 1) == 0 ? ui().lineEdit_H_Vol : ui().lineEdit_L_Vol;
            return wheelOn(edit, edit->objectName());
        },
        [this] { return wheelOn(ui().lineEdit_Main_Vol, QStringLiteral("lineEdit_Main_Vol")); },
        [this] { return sourceCombo(); },
        [this] { return workMode(); },
        [this] { return outputReset(); },
        [this] { return curveDrag(); },
        [this] { return mixer(); },
        [this] { return advanced(); },
    };
}

// Works on the state the window has just loaded and has to run before the first random change,
// since stripSync() relies on there being one member at most.
void tst_Convergence::prepare()
{
    if (linkMode != 0) {
        record("toolButton_Link", "click");
        click(ui().toolButton_Link);
    }
    bool kept = false;
    for (int ch = 0; ch < MasterChannel; ++ch) {
        if (!channelData[ch].sync)
            continue;
        // The first member found stays and the later ones are clicked off: with channels 2, 5 and
        // 9 in sync, 2 is kept.
        if (kept) {
            record(stripName(ch) + "toolButton_Sync", "click");
            click(inStrip<QToolButton>(ch, "toolButton_Sync"));
        }
        kept = true;
    }
}

// Has to come between the last change and a comparison, because the window sends its changes to
// the device with a delay.
void tst_Convergence::waitUntilQuiet()
{
    DeviceSimulator &device = m_loaded->device();
    // Counted from the last change at the earliest: its frames may not have left yet.
    QElapsedTimer sinceLastChange;
    sinceLastChange.start();
    const auto quiet = [&device, &sinceLastChange] {
        // Both times are needed. Right after a change the device may have been silent for long
        // simply because the frames are still to come, so its silence alone would end the wait too
        // early.
        return sinceLastChange.elapsed() >= QuietMs && device.msSinceLastFrame() >= QuietMs;
    };
    // qWaitFor() keeps the event loop running, so the window's timers go on working while the test
    // waits.
    QVERIFY2(QTest::qWaitFor(quiet, QuietTimeoutMs),
             qPrintable(failure(QStringLiteral("the window never stopped sending"), {})));
}

// Gathers what is needed to replay and understand a failure: the seed and step count, the first
// difference, the last frames and the full list of steps. With no differences given, as after a
// timeout, that line is left out.
QString tst_Convergence::failure(const QString &what, const QStringList &differences) const
{
    // The free text is filled in last, so a percent sign followed by a digit inside it is not
    // taken for a placeholder.
    QStringList lines{QStringLiteral("seed %1 (MIROVA_CONVERGE_SEED=%1 MIROVA_CONVERGE_STEPS=%2 replays it): %3")
                          .arg(m_seed)
                          .arg(m_size)
                          .arg(what)};
    if (!differences.isEmpty())
        lines << QStringLiteral("first difference: %1 (%2 in all)").arg(differences.first()).arg(differences.size());
    const QList<QByteArray> frames = m_loaded->device().receivedFrames();
    lines << QStringLiteral("last frames the device heard:");
    // With 40 frames this starts at index 24 and shows the last 16; with fewer than 16 the start
    // is held at 0 and all are shown.
    for (const QByteArray &frame : frames.mid(qMax(0, frames.size() - LastFramesShown)))
        lines << QStringLiteral("  ") + QString::fromLatin1(frame.toHex(' '));
    lines << QStringLiteral("steps:");
    // The three texts go in through one arg() call, which replaces them in a single pass, so a
    // placeholder pattern within a menu text or value stays as it is.
    for (int i = 0; i < m_steps.size(); ++i)
        lines << QStringLiteral("  %1. %2 %3 %4").arg(i + 1).arg(m_steps[i].object, m_steps[i].action, m_steps[i].value);
    return lines.join('\n');
}

// Puts both counts side by side, so it also explains the opposite case, a question that was
// expected but never appeared.
QString tst_Convergence::unexpectedMessages() const
{
    QStringList texts;
    for (const ModalDialogs::Message &message : m_loaded->dialogs().messages())
        texts << message.text;
    return QStringLiteral("%1 questions asked, %2 messages seen: %3").arg(m_questions).arg(texts.size()).arg(texts.join(" | "));
}

void tst_Convergence::reloadKeepsTheModel()
{
    ChannelRecord before[ChannelRecordCount];
    // Copied before the disconnect, since the reload writes into channelData itself.
    std::memcpy(before, channelData, sizeof(before));
    probe().passClickGuard();
    record("toolButton_Connect", "click", "disconnect");
    click(ui().toolButton_Connect);
    // Waits for the link to be down before the button is clicked again, because the same button
    // both disconnects and connects.
    QVERIFY(QTest::qWaitFor([] { return !communication::CommunicationThread::isConnected; }, QuietTimeoutMs));
    probe().passClickGuard();
    record("toolButton_Connect", "click", "connect and load");
    QVERIFY2(m_loaded->clickConnect(), qPrintable(failure(QStringLiteral("the reload failed"), {})));
    // Compares DeviceData in full, whereas the checks after each sequence use the variant without
    // the EQ state; only after a load is that state expected to agree as well.
    const QStringList differences = m_loaded->device().state().differencesFromModel(DeviceState::Compared::DeviceData);
    QVERIFY2(differences.isEmpty(), qPrintable(failure(QStringLiteral("after the reload"), differences)));
    // What the device holds is equal now; the rest of each record must have stayed as it was.
    for (int ch = 0; ch < ChannelRecordCount; ++ch) {
        // A copy, so that setting eqBypass back for the comparison leaves the model itself
        // untouched. That field alone may differ after the reload.
        ChannelRecord after = channelData[ch];
        after.eqBypass = before[ch].eqBypass;
        const auto *old = reinterpret_cast<const char *>(&before[ch]);
        const auto *now = reinterpret_cast<const char *>(&after);
        // Compared byte by byte so that a failure names the record and the offset, from which the
        // changed field can be found.
        for (size_t offset = 0; offset < sizeof(ChannelRecord); ++offset) {
            QVERIFY2(old[offset] == now[offset],
                     qPrintable(failure(QStringLiteral("the reload changed record %1 at byte %2").arg(ch).arg(offset), {})));
        }
    }
}

void tst_Convergence::randomChangesLeaveTheDeviceEqualToTheModel()
{
    prepare();
    const QList<Change> kinds = changes();
    int made = 0;
    int sequence = 0;
    while (made < m_size) {
        // The last sequence is cut to what is left: with 57 of 60 steps made and 6 drawn, it has
        // 3, so exactly m_size changes are made.
        const int length = qMin(pick(1, LongestSequence), m_size - made);
        // The counter moves only when a change reports that it was made, so an unusable control
        // leads to another draw and does not shorten the sequence.
        for (int step = 0; step < length;) {
            if (kinds.at(pick(0, kinds.size() - 1))())
                ++step;
            // Now and then the next change comes before the link has sent the last one.
            if (pick(0, 2) == 0)
                QTest::qWait(pick(0, 150));
        }
        made += length;
        ++sequence;
        waitUntilQuiet();
        // A message no change asked for, such as a lost link, comes first: it explains what follows.
        QVERIFY2(m_loaded->dialogs().messages().size() == m_questions, qPrintable(failure(unexpectedMessages(), {})));
        // Reached only with the device quiet and no stray message, so a difference here is one
        // that no pending frame will remove. The comparison leaves out the EQ state, which the
        // reload covers.
        const QStringList differences =
            m_loaded->device().state().differencesFromModel(DeviceState::Compared::DeviceDataWithoutEqState);
        QVERIFY2(differences.isEmpty(), qPrintable(failure(QStringLiteral("after sequence %1").arg(sequence), differences)));
    }
    // Done once, after all sequences agreed: a failed check in the loop returns from the test
    // before this point.
    reloadKeepsTheModel();
}

// Needs a full QApplication, as the window and its dialogs live in this process.
MIROVA_TEST_MAIN(QApplication, tst_Convergence)
#include "tst_convergence.moc"
