#include "keyboard.h"
#include "loadedwindow.h"
#include "modelsnapshot.h"
#include "testenvironment.h"

#include "SHOW/advancedwindows.h"
#include "SHOW/remixedview.h"
#include "SHOW/remixedwindows.h"
#include "controls/dlineedit.h"
#include "share/alldata.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// The outputs' records come before the master's.
constexpr int OutputCount = MasterChannel;

// What an edit takes: a number with at most `decimals` places after the point within bottom..top.
struct Takes
{
    int decimals;
    double bottom;
    double top;
};

// One edit that takes a typed number.
struct NumberEdit
{
    QString name;
    DLineEdit *edit;
    Takes takes;
    int delayUnit;              // the unit a strip's delay edit is tried in; -1 for every other edit
    std::function<void()> show; // its widgets back from the model
};

// What one entry came to: the frames the window sent towards the device, the text the edit
// shows and the model.
struct Outcome
{
    QList<QByteArray> frames;
    QString shown;
    ModelSnapshot model;

    bool operator==(const Outcome &other) const
    {
        return frames == other.frames && shown == other.shown && model == other.model;
    }

    QString described() const
    {
        QStringList hex;
        for (const QByteArray &frame : frames)
            hex << QString::fromLatin1(frame.toHex());
        return QStringLiteral("frames [%1], shows \"%2\"").arg(hex.join(QLatin1Char(' ')), shown);
    }
};

// A text entered into an edit: the plain number it stands for (none for a text that is no
// number in any edit), its value and the places after the point it needs (zeros at the end need
// none). An edit that does not take the number keeps its value, as when it is cleared and left.
struct TypedEntry
{
    const char *text;
    const char *plain;
    double value;
    int places;

    bool takenBy(const Takes &takes) const
    {
        // A point or a comma, full-width or not, is the decimal point where the edit takes decimals;
        // a whole-number edit takes no comma, and a point only after a digit and before zeros alone,
        // but not before exactly three: "20.000" may be a grouped twenty thousand.
        const QString typed = QString::fromUtf8(text).trimmed();
        const bool comma = typed.contains(QLatin1Char(',')) || typed.contains(QChar(0xFF0C));
        int point = typed.indexOf(QLatin1Char('.'));
        if (point < 0)
            point = typed.indexOf(QChar(0xFF0E));
        const QString places = point < 0 ? QString() : typed.mid(point + 1);
        const bool zeroPlaces = point > 0 && typed.at(point - 1).isDigit() && !places.isEmpty() && places.size() != 3
                                && std::all_of(places.begin(), places.end(), [](QChar c) {
                                       return c == QLatin1Char('0') || c == QChar(0xFF10);
                                   });
        const bool separatorTaken = takes.decimals > 0 || (!comma && (point < 0 || zeroPlaces));
        return plain && this->places <= takes.decimals && separatorTaken && value >= takes.bottom
               && value <= takes.top;
    }
    // What an input method in full-width mode commits at once.
    bool fullWidth() const
    {
        const QString typed = QString::fromUtf8(text);
        return std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 0x3000; });
    }
};

// Pasted whole.
const TypedEntry PastedTexts[] = {
    {"1,000", "1", 1, 0},                  // before three places a comma is the point, never a group separator
    {"2,5", "2.5", 2.5, 1},                // a decimal comma
    {"-2,000", "-2", -2, 0},               // a cut with a decimal comma
    {"1.000", "1", 1, 0},                  // zeros past the places
    {"150.0", "150", 150, 0},              // a zero place, even where the edit takes whole numbers
    {"-10.00", "-10", -10, 0},             // two zero places
    {"20.000", "20", 20, 0},               // three: a whole-number edit takes them for a grouped thousand
    {"1e3", nullptr, 0, 0},                // an exponent
    {" 5 ", "5", 5, 0},                    // blanks around
    {"+5", "5", 5, 0},                     // a plus sign
    {"\u22125", "-5", -5, 0},              // the minus sign character
    {"\uff12\uff0c\uff15", "2.5", 2.5, 1}, // full-width digits and comma
    {"1 5", nullptr, 0, 0},                // a blank inside
    {"-", nullptr, 0, 0},                  // a lone minus
    {"", nullptr, 0, 0},                   // nothing
};

// Typed key by key; the full-width ones also committed at once by an input method.
const TypedEntry TypedEntries[] = {
    {"1,5", "1.5", 1.5, 1},
    {"-1,5", "-1.5", -1.5, 1},
    {"1.5", "1.5", 1.5, 1},
    {"34.5", "34.5", 34.5, 1},
    {"-100", "-100", -100, 0},
    {"0.55", "0.55", 0.55, 2},
    {" 3", "3", 3, 0},
    {"3 ", "3", 3, 0},
    {"0.50", "0.5", 0.5, 1},
    {"5.0", "5", 5, 0},
    {"150.0", "150", 150, 0},
    {"34.00", "34", 34, 0},
    {"-10.0", "-10", -10, 0},
    {"1.0000", "1", 1, 0},
    {"20.000", "20", 20, 0},
    {"5.01", "5.01", 5.01, 2},
    {"\uff15\uff0e\uff10", "5", 5, 0},
    {"\u22123", "-3", -3, 0},
    {"\uff11\uff0e\uff15", "1.5", 1.5, 1},
    {"\uff11\uff0c\uff15", "1.5", 1.5, 1},
    {"\uff0d\uff13", "-3", -3, 0},
    {"\uff0b\uff15", "5", 5, 0},
    {"\u3000\uff13\u3000", "3", 3, 0},
    {"1.5e2", nullptr, 0, 0},
    {"12abc", nullptr, 0, 0},
    {"1.2.3", nullptr, 0, 0},
    {"1 5", nullptr, 0, 0},
    {"\uff13\uff45\uff12", nullptr, 0, 0},
    {"\u2212", nullptr, 0, 0},
    {"", nullptr, 0, 0},
    {"-", nullptr, 0, 0},
};

// What a typed entry came to once Return was pressed, and once the edit was left after that.
struct TypedOutcome
{
    Outcome returned;
    Outcome left;

    bool operator==(const TypedOutcome &other) const { return returned == other.returned && left == other.left; }

    QString described() const
    {
        return QStringLiteral("after Return %1; after leaving %2").arg(returned.described(), left.described());
    }
};

// A decimal typed into the first edit of a kind, what the edit shows after Return and the value
// the model then holds.
struct TypedDecimal
{
    const char *kind;
    const char *text;
    const char *shown;
    int (*stored)();
    int expected;
};

const TypedDecimal TypedDecimals[] = {
    {"band gains", "1,5", "1.5", [] { return int(channelData[0].curve.gain[0]); }, 135},
    {"band gains", "-1,5", "-1.5", [] { return int(channelData[0].curve.gain[0]); }, 105},
    {"band Q", "2,2", "2.167", [] { return int(channelData[0].curve.qIndex[0]); }, 61},
    {"band Q", " 2.20 ", "2.167", [] { return int(channelData[0].curve.qIndex[0]); }, 61},
    {"strip levels", "-1,5", "-1.5dB", [] { return int(channelData[0].level); }, 585},
    {"strip levels", "\uff0d\uff11\uff0e\uff15", "-1.5dB", [] { return int(channelData[0].level); }, 585},
    {"strip delays in ms", "1,5", "1.500", [] { return int(channelData[0].delay); }, 1500},
};

// A text the program shows in the first edit of a kind for a value of the model, the text the
// edit shows while focused, and the field the value is kept in.
struct ShownText
{
    const char *kind;
    int value;
    const char *shown;
    const char *focused;
    int &(*field)();
};

const ShownText ShownTexts[] = {
    {"master level", 60, " 0dB", " 0", []() -> int & { return channelData[MasterChannel].level; }},
    {"master level", 66, "+6dB", "+6", []() -> int & { return channelData[MasterChannel].level; }},
    {"strip levels", 600, "0.0dB", "0.0", []() -> int & { return channelData[0].level; }},
    {"strip levels", 595, "-0.5dB", "-0.5", []() -> int & { return channelData[0].level; }},
    {"band Q", 61, "2.167", "2.167", []() -> int & { return channelData[0].curve.qIndex[0]; }},
    {"crossover frequencies", 80, "80Hz", "80", []() -> int & { return channelData[0].curve.hpFreq; }},
    {"advanced settings", 50, "50%", "50", []() -> int & { return mainSrcDec; }},
};

// Kinds whose first edit is tried for the warning colour: the edits' own sheets and those of
// their windows differ.
const char *const WarnedKinds[] = {"strip levels", "strip delays in ms", "master level", "band gains",
                                   "mix levels", "advanced settings"};

// Pixels in the warning red, rgb(220, 0, 0), or near it, as the edges of its letters are.
int reddish(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    }
    return count;
}

// The edits of one kind, tried together.
struct EditKind
{
    QString name;
    QList<NumberEdit> edits;
};

} // namespace

class tst_MainWindowTypedNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyNumberEditIsTried();
    void editsTakeOnlyPlainNumbers_data();
    void editsTakeOnlyPlainNumbers();
    void typedEntriesAreAppliedWholeOrNotAtAll_data();
    void typedEntriesAreAppliedWholeOrNotAtAll();
    void typedDecimalsReachTheModelAsTyped_data();
    void typedDecimalsReachTheModelAsTyped();
    void programTextsStayAsSetAndTheNumbersShownAreTaken_data();
    void programTextsStayAsSetAndTheNumbersShownAreTaken();
    void refusedEntriesAreShownInTheWarningRed_data();
    void refusedEntriesAreShownInTheWarningRed();

private:
    MainWindowProbe &probe() { return loaded->probe(); }
    void addEdits();
    void addKind(const QString &name);
    void add(const QString &name, DLineEdit *edit, Takes takes, const std::function<void()> &show, int unit = -1);
    // The first edit of the kind named, ready for input; none for a name no kind has.
    const NumberEdit *firstEditOf(const QString &kind);
    void prepare(const NumberEdit &edit);
    // Focuses and clears the edit, pastes the text and presses Return, then leaves the edit;
    // without a text the edit is only cleared and left.
    Outcome enter(const NumberEdit &edit, const QString *text);
    // Focuses and clears the edit, types the text key by key (or commits it at once) and presses
    // Return, then leaves the edit.
    TypedOutcome type(const NumberEdit &edit, const QString &text, bool committed = false);
    // Focuses the edit and leaves it untouched.
    Outcome leave(const NumberEdit &edit);
    void restore(const ModelSnapshot &model, const NumberEdit &edit);
    // Every text of the table in one edit; what went wrong, one line each.
    QStringList tryTexts(const NumberEdit &edit);
    // One entry of the typed table in one edit; what went wrong, one line each.
    QStringList tryTyped(const NumberEdit &edit, const TypedEntry &entry, bool committed);

    std::unique_ptr<LoadedWindow> loaded;
    QList<EditKind> kinds;
    QList<QByteArray> sent;
};

void tst_MainWindowTypedNumbers::initTestCase()
{
    // A locale whose decimal point is a comma and whose group separator is a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LoadedWindow::Options options;
    options.seed = 29;
    loaded = std::make_unique<LoadedWindow>(options);
    QVERIFY(loaded->start());
    QCOMPARE(channelCount, 16);

    // Every strip on its own and every edit enabled: no sync group, link, bridge or graphic equaliser.
    for (ChannelRecord &record : channelData)
        record.sync = 0;
    linkMode = 0;
    bridgeMode = 0;
    channelData[0].eqMode = 0;
    loaded->window().onSwitchWid(0);
    loaded->window().init(0);
    probe().remixedWindows()->TextInit();
    probe().remixedWindows()->show();
    probe().advancedWindows()->setTextUI();
    probe().advancedWindows()->show();
    // Nothing but the edits sends while they are tried.
    probe().heartbeatTimer()->stop();
    loaded->link().holdTimers();
    connect(&loaded->window(), &MainWindow::CommunicationWriteIO, this,
            [this](const QByteArray &frame) { sent << frame; });
    connect(&loaded->window(), &MainWindow::CommunicationWrite, this,
            [this](const QByteArray &, const QByteArray &frame) { sent << frame; });
    addEdits();
}

void tst_MainWindowTypedNumbers::cleanupTestCase()
{
    probe().remixedWindows()->hide();
    probe().advancedWindows()->hide();
    loaded.reset();
}

void tst_MainWindowTypedNumbers::addKind(const QString &name)
{
    kinds << EditKind{name, {}};
}

void tst_MainWindowTypedNumbers::add(const QString &name, DLineEdit *edit, Takes takes, const std::function<void()> &show,
                           int unit)
{
    QVERIFY2(edit, qPrintable(name));
    kinds.last().edits << NumberEdit{name, edit, takes, unit, show};
}

const NumberEdit *tst_MainWindowTypedNumbers::firstEditOf(const QString &kind)
{
    for (const EditKind &named : qAsConst(kinds)) {
        if (named.name == kind) {
            prepare(named.edits.first());
            return &named.edits.first();
        }
    }
    return nullptr;
}

void tst_MainWindowTypedNumbers::addEdits()
{
    MainWindow &window = loaded->window();
    const auto showWindow = [&window, this] { window.init(probe().currentCH()); };
    const char *units[] = {"ms", "cm", "inch"};
    for (int unit = -1; unit < 3; ++unit) {
        addKind(unit < 0 ? QStringLiteral("strip levels") : QStringLiteral("strip delays in ") + units[unit]);
        for (int ch = 0; ch < OutputCount; ++ch) {
            ChannelWindows *strip = probe().getCHnumWidObj(ch);
            const auto showStrip = [strip, ch] { strip->initCH(ch); };
            const QString name = QStringLiteral("CH%1").arg(ch + 1);
            if (unit < 0)
                add(name, strip->findChild<DLineEdit *>("lineEdit_Vol"), {1, -99999, 99999}, showStrip);
            else
                add(name, strip->findChild<DLineEdit *>("lineEdit_Delay"), {unit == 0 ? 3 : 0, 0, 99999}, showStrip,
                    unit);
        }
    }
    addKind("master level");
    add("master", probe().ui().lineEdit_Main_Vol, {0, -99, 99}, showWindow);
    const char *fields[] = {"frequencies", "Q", "gains"};
    for (int field = 0; field < 3; ++field) {
        addKind(QStringLiteral("band ") + fields[field]);
        for (int band = 0; band < BandCount; ++band) {
            const auto showBand = [this, band] { probe().showBand(band); };
            const QString name = QStringLiteral("band %1").arg(band + 1);
            if (field == 0)
                add(name, probe().getEdit_F_Obj(band), {0, 0, 99999}, showBand);
            else if (field == 1)
                add(name, probe().getEdit_Q_Obj(band), {3, -99999, 99999}, showBand);
            else
                add(name, probe().getEdit_G_Obj(band), {1, -99999, 99999}, showBand);
        }
    }
    addKind("crossover frequencies");
    add("high pass", probe().ui().lineEdit_H_Vol, {0, 0, 99999}, showWindow);
    add("low pass", probe().ui().lineEdit_L_Vol, {0, 0, 99999}, showWindow);

    addKind("mix levels");
    RemixedWindows *mixer = probe().remixedWindows();
    for (int ch = 0; ch < OutputCount; ++ch) {
        RemixedView *view = mixer->getViewObj(ch);
        for (int input = 0; input < RemixedView::InputCount; ++input)
            add(QStringLiteral("OUT%1 input %2").arg(ch + 1).arg(input + 1), view->getLineEditObj(input),
                {0, 0, 999}, [view, ch, input] {
                    const int level = channelData[ch].mix[input];
                    view->SetLevelStyle(input, level);
                    view->SetLineEditValue(level, input);
                });
    }

    addKind("advanced settings");
    AdvancedWindows *advanced = probe().advancedWindows();
    const auto showAdvanced = [advanced] { advanced->setTextUI(); };
    add("attenuation", advanced->findChild<DLineEdit *>("lineEdit_Dec"), {0, 0, 99999}, showAdvanced);
    add("noise gate", advanced->findChild<DLineEdit *>("lineEdit_Gate"), {0, -999, 999}, showAdvanced);
}

void tst_MainWindowTypedNumbers::prepare(const NumberEdit &edit)
{
    QWidget *window = edit.edit->window();
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QComboBox *units = probe().ui().comboBox_DelayT;
    if (edit.delayUnit >= 0 && units->currentIndex() != edit.delayUnit)
        units->setCurrentIndex(edit.delayUnit);
}

Outcome tst_MainWindowTypedNumbers::enter(const NumberEdit &edit, const QString *text)
{
    DLineEdit *line = edit.edit;
    sent.clear();
    line->setFocus(Qt::OtherFocusReason);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    if (text) {
        QApplication::clipboard()->setText(*text);
        QTest::keySequence(line, QKeySequence::Paste);
        QTest::keyClick(line, Qt::Key_Return);
    }
    line->clearFocus();
    return {sent, line->text(), ModelSnapshot::take()};
}

TypedOutcome tst_MainWindowTypedNumbers::type(const NumberEdit &edit, const QString &text, bool committed)
{
    DLineEdit *line = edit.edit;
    line->setFocus(Qt::OtherFocusReason);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    sent.clear();
    if (committed)
        Keyboard::commit(line, text);
    else
        Keyboard::type(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    TypedOutcome outcome;
    outcome.returned = {sent, line->text(), ModelSnapshot::take()};
    sent.clear();
    line->clearFocus();
    outcome.left = {sent, line->text(), ModelSnapshot::take()};
    return outcome;
}

Outcome tst_MainWindowTypedNumbers::leave(const NumberEdit &edit)
{
    DLineEdit *line = edit.edit;
    sent.clear();
    line->setFocus(Qt::OtherFocusReason);
    line->clearFocus();
    return {sent, line->text(), ModelSnapshot::take()};
}

void tst_MainWindowTypedNumbers::restore(const ModelSnapshot &model, const NumberEdit &edit)
{
    if (ModelSnapshot::take() == model)
        return;
    model.restore();
    edit.show();
}

QStringList tst_MainWindowTypedNumbers::tryTexts(const NumberEdit &edit)
{
    prepare(edit);
    edit.edit->setFocus(Qt::OtherFocusReason);
    if (!edit.edit->hasFocus())
        return {edit.name + ": takes no focus"};
    const ModelSnapshot before = ModelSnapshot::take();
    QHash<QString, Outcome> plainEntries;
    QStringList faults;
    for (const TypedEntry &typed : PastedTexts) {
        const QString text = QString::fromUtf8(typed.text);
        const bool number = typed.takenBy(edit.takes);
        const QString plain = number ? QString::fromUtf8(typed.plain) : QString();
        if (!plainEntries.contains(plain)) {
            const Outcome outcome = enter(edit, number ? &plain : nullptr);
            // The plain number is sent; the cleared edit changes nothing.
            if (number ? outcome.frames.isEmpty() : !(outcome.model == before))
                faults << edit.name + ": the plain entry went wrong, " + outcome.described();
            plainEntries.insert(plain, outcome);
            restore(before, edit);
        }
        const Outcome &expected = plainEntries[plain];
        const Outcome got = enter(edit, &text);
        if (!(got == expected))
            faults << QStringLiteral("%1, \"%2\": %3%4; expected %5")
                          .arg(edit.name, text, got.described(), got.model == expected.model ? "" : ", another model",
                               expected.described());
        restore(before, edit);
    }
    return faults;
}

QStringList tst_MainWindowTypedNumbers::tryTyped(const NumberEdit &edit, const TypedEntry &entry, bool committed)
{
    prepare(edit);
    const QString text = QString::fromUtf8(entry.text);
    const QString name = QStringLiteral("%1, \"%2\"%3").arg(edit.name, text, committed ? " committed" : "");
    const ModelSnapshot before = ModelSnapshot::take();
    const QString shownBefore = edit.edit->text();
    if (!entry.takenBy(edit.takes)) {
        // Refused whole: Return applies nothing and keeps what was typed on show (a comma as the point
        // where the edit takes decimals), leaving shows the stored value as leaving the untouched edit does.
        const QString typed =
            edit.takes.decimals > 0 ? QString(text).replace(QLatin1Char(','), QLatin1Char('.')) : text;
        const Outcome untouched = leave(edit);
        const TypedOutcome got = type(edit, text, committed);
        QStringList faults;
        if (untouched.shown != shownBefore || !(untouched.model == before))
            faults << name + ": leaving the untouched edit changed it, " + untouched.described();
        if (!(got == TypedOutcome{{{}, typed, before}, untouched}))
            faults << QStringLiteral("%1: %2; expected nothing sent, \"%3\" shown until left, then %4")
                          .arg(name, got.described(), typed, untouched.described());
        restore(before, edit);
        return faults;
    }
    const QString plain = QString::fromUtf8(entry.plain);
    const TypedOutcome got = type(edit, text, committed);
    restore(before, edit);
    if (plain == text) {
        // Typed key by key it acts as pasted whole.
        const Outcome pasted = enter(edit, &plain);
        restore(before, edit);
        const Outcome typed{got.returned.frames + got.left.frames, got.left.shown, got.left.model};
        if (got.returned.frames.isEmpty() || !(got.left.model == got.returned.model) || !(typed == pasted))
            return {name + ": " + got.described() + "; pasted whole " + pasted.described()};
        return {};
    }
    const TypedOutcome expected = type(edit, plain);
    restore(before, edit);
    if (!(got == expected))
        return {QStringLiteral("%1: %2; expected as \"%3\": %4")
                    .arg(name, got.described(), plain, expected.described())};
    return {};
}

void tst_MainWindowTypedNumbers::everyNumberEditIsTried()
{
    QSet<DLineEdit *> found;
    for (QWidget *top : QList<QWidget *>{&loaded->window(), probe().remixedWindows(), probe().advancedWindows()}) {
        const QList<DLineEdit *> children = top->findChildren<DLineEdit *>();
        found += QSet<DLineEdit *>(children.begin(), children.end());
    }
    QSet<DLineEdit *> tried;
    for (const EditKind &kind : qAsConst(kinds)) {
        for (const NumberEdit &edit : kind.edits)
            tried << edit.edit;
    }
    QCOMPARE(tried.size(), OutputCount * 2 + 1 + 3 * BandCount + 2 + OutputCount * RemixedView::InputCount + 2);
    QCOMPARE(tried, found);
}

void tst_MainWindowTypedNumbers::editsTakeOnlyPlainNumbers_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < kinds.size(); ++kind)
        QTest::newRow(qPrintable(kinds.at(kind).name)) << kind;
}

void tst_MainWindowTypedNumbers::editsTakeOnlyPlainNumbers()
{
    QFETCH(int, kind);
    QStringList faults;
    for (const NumberEdit &edit : kinds.at(kind).edits)
        faults += tryTexts(edit);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_MainWindowTypedNumbers::typedEntriesAreAppliedWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("committed");
    for (int kind = 0; kind < kinds.size(); ++kind) {
        for (int entry = 0; entry < int(std::size(TypedEntries)); ++entry) {
            const QByteArray kindName = kinds.at(kind).name.toUtf8();
            const char *text = TypedEntries[entry].text;
            QTest::addRow("%s, \"%s\"", kindName.constData(), text) << kind << entry << false;
            if (TypedEntries[entry].fullWidth())
                QTest::addRow("%s, \"%s\" committed", kindName.constData(), text) << kind << entry << true;
        }
    }
}

void tst_MainWindowTypedNumbers::typedEntriesAreAppliedWholeOrNotAtAll()
{
    QFETCH(int, kind);
    QFETCH(int, entry);
    QFETCH(bool, committed);
    // The first and the last edit of each kind keep the run short; editsTakeOnlyPlainNumbers tries
    // every edit with whole texts.
    const QList<NumberEdit> &edits = kinds.at(kind).edits;
    QStringList faults = tryTyped(edits.first(), TypedEntries[entry], committed);
    if (edits.size() > 1)
        faults += tryTyped(edits.last(), TypedEntries[entry], committed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_MainWindowTypedNumbers::typedDecimalsReachTheModelAsTyped_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(TypedDecimals)); ++row)
        QTest::addRow("%s, \"%s\"", TypedDecimals[row].kind, TypedDecimals[row].text) << row;
}

void tst_MainWindowTypedNumbers::typedDecimalsReachTheModelAsTyped()
{
    QFETCH(int, row);
    const TypedDecimal &typed = TypedDecimals[row];
    const NumberEdit *first = firstEditOf(QString::fromUtf8(typed.kind));
    QVERIFY(first);
    const NumberEdit &edit = *first;
    const ModelSnapshot before = ModelSnapshot::take();
    const TypedOutcome got = type(edit, QString::fromUtf8(typed.text));
    const int stored = typed.stored();
    restore(before, edit);
    QCOMPARE(got.returned.shown, QString::fromUtf8(typed.shown));
    QCOMPARE(stored, typed.expected);
    QVERIFY(!got.returned.frames.isEmpty());
}

void tst_MainWindowTypedNumbers::programTextsStayAsSetAndTheNumbersShownAreTaken_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(ShownTexts)); ++row)
        QTest::addRow("%s, \"%s\"", ShownTexts[row].kind, ShownTexts[row].shown) << row;
}

void tst_MainWindowTypedNumbers::programTextsStayAsSetAndTheNumbersShownAreTaken()
{
    QFETCH(int, row);
    const ShownText &text = ShownTexts[row];
    const NumberEdit *first = firstEditOf(QString::fromUtf8(text.kind));
    QVERIFY(first);
    const NumberEdit &edit = *first;
    DLineEdit *line = edit.edit;
    const ModelSnapshot before = ModelSnapshot::take();
    text.field() = text.value;
    edit.show();
    const QString shown = line->text();
    line->setFocus(Qt::OtherFocusReason);
    const QString focused = line->text();
    sent.clear();
    QTest::keyClick(line, Qt::Key_Return);
    const QList<QByteArray> frames = sent;
    const int stored = text.field();
    const QString returned = line->text();
    line->clearFocus();
    const QString left = line->text();
    restore(before, edit);
    QCOMPARE(shown, QString::fromUtf8(text.shown));
    QCOMPARE(focused, QString::fromUtf8(text.focused));
    // Return on the number shown applies it unchanged.
    QVERIFY(!frames.isEmpty());
    QCOMPARE(stored, text.value);
    QCOMPARE(returned, shown);
    QCOMPARE(left, shown);
}

void tst_MainWindowTypedNumbers::refusedEntriesAreShownInTheWarningRed_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : WarnedKinds)
        QTest::newRow(kind) << QString::fromUtf8(kind);
}

void tst_MainWindowTypedNumbers::refusedEntriesAreShownInTheWarningRed()
{
    QFETCH(QString, kind);
    const NumberEdit *first = firstEditOf(kind);
    QVERIFY(first);
    const NumberEdit &edit = *first;
    DLineEdit *line = edit.edit;
    // A steady cursor, so that two pictures of the same text match.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const ModelSnapshot before = ModelSnapshot::take();
    leave(edit);
    const QImage untouched = line->grab().toImage();
    line->setFocus(Qt::OtherFocusReason);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    Keyboard::type(line, QStringLiteral("12"));
    const QImage taken = line->grab().toImage();
    Keyboard::type(line, QStringLiteral("x"));
    const QImage refused = line->grab().toImage();
    QTest::keyClick(line, Qt::Key_Backspace);
    const QImage corrected = line->grab().toImage();
    Keyboard::type(line, QStringLiteral("x"));
    line->clearFocus();
    const QImage left = line->grab().toImage();
    restore(before, edit);
    QApplication::setCursorFlashTime(flashTime);
    QCOMPARE(reddish(untouched), 0);
    QCOMPARE(reddish(taken), 0);
    QVERIFY2(reddish(refused) > 5, qPrintable(QString::number(reddish(refused))));
    QCOMPARE(corrected, taken);
    QCOMPARE(left, untouched);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowTypedNumbers)
#include "tst_mainwindow_typednumbers.moc"
