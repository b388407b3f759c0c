#include "loadedwindow.h"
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
#include <QSet>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The outputs' records come before the master's.
constexpr int OutputCount = MasterChannel;

// Every value an edit can change, copied byte for byte.
struct ModelCopy
{
    ChannelRecord records[ChannelRecordCount];
    int settings[4];

    static ModelCopy take()
    {
        ModelCopy copy;
        std::memcpy(copy.records, channelData, sizeof(channelData));
        const int settings[] = {mainSrcDec, gateValue, savedGateValue, dynamicBass};
        std::memcpy(copy.settings, settings, sizeof(settings));
        return copy;
    }

    void restore() const
    {
        std::memcpy(channelData, records, sizeof(channelData));
        mainSrcDec = settings[0];
        gateValue = settings[1];
        savedGateValue = settings[2];
        dynamicBass = settings[3];
    }

    bool operator==(const ModelCopy &other) const { return std::memcmp(this, &other, sizeof(ModelCopy)) == 0; }
};

// One edit that takes a typed number.
struct NumberEdit
{
    QString name;
    DLineEdit *edit;
    int decimals;               // places after the point it takes
    int delayUnit;              // the unit a strip's delay edit is tried in; -1 for every other edit
    std::function<void()> show; // its widgets back from the model
};

// What one entry came to: the frames the window sent towards the device, the text the edit
// shows once left, and the model.
struct Outcome
{
    QList<QByteArray> frames;
    QString shown;
    ModelCopy model;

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

// A text pasted into an edit, and the plain number it must act as. Without one the edit keeps
// its value, as when it is cleared and left; so does an edit that takes fewer places after the
// point than the text has.
struct TypedText
{
    const char *text;
    const char *sameAs;
    int places;
};

const TypedText TypedTexts[] = {
    {"1,000", nullptr, 0},  // a group separator
    {"2,5", nullptr, 0},    // a decimal comma
    {"-2,000", nullptr, 0}, // a cut with a group separator
    {"1.000", "1", 3},      // three places
    {"1e3", nullptr, 0},    // an exponent
    {" 5", nullptr, 0},     // a leading blank
    {"+5", "5", 0},         // a plus sign
    {"-", nullptr, 0},      // a lone minus
    {"", nullptr, 0},       // nothing
};

// The edits of one kind, tried together.
struct EditKind
{
    QString name;
    QList<NumberEdit> edits;
};

} // namespace

class tst_TypedNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyNumberEditIsTried();
    void editsTakeOnlyPlainNumbers_data();
    void editsTakeOnlyPlainNumbers();

private:
    MainWindowProbe &probe() { return loaded->probe(); }
    void addEdits();
    void addKind(const QString &name);
    void add(const QString &name, DLineEdit *edit, int decimals, const std::function<void()> &show, int unit = -1);
    void prepare(const NumberEdit &edit);
    // Focuses and clears the edit, pastes the text and presses Return, then leaves the edit;
    // without a text the edit is only cleared and left.
    Outcome enter(const NumberEdit &edit, const QString *text);
    void restore(const ModelCopy &model, const NumberEdit &edit);
    // Every text of the table in one edit; what went wrong, one line each.
    QStringList tryTexts(const NumberEdit &edit);

    std::unique_ptr<LoadedWindow> loaded;
    QList<EditKind> kinds;
    QList<QByteArray> sent;
};

void tst_TypedNumbers::initTestCase()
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

void tst_TypedNumbers::cleanupTestCase()
{
    probe().remixedWindows()->hide();
    probe().advancedWindows()->hide();
    loaded.reset();
}

void tst_TypedNumbers::addKind(const QString &name)
{
    kinds << EditKind{name, {}};
}

void tst_TypedNumbers::add(const QString &name, DLineEdit *edit, int decimals, const std::function<void()> &show,
                           int unit)
{
    QVERIFY2(edit, qPrintable(name));
    kinds.last().edits << NumberEdit{name, edit, decimals, unit, show};
}

void tst_TypedNumbers::addEdits()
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
                add(name, strip->findChild<DLineEdit *>("lineEdit_Vol"), 1, showStrip);
            else
                add(name, strip->findChild<DLineEdit *>("lineEdit_Delay"), unit == 0 ? 3 : 0, showStrip, unit);
        }
    }
    addKind("master level");
    add("master", probe().ui().lineEdit_Main_Vol, 0, showWindow);
    const char *fields[] = {"frequencies", "Q", "gains"};
    for (int field = 0; field < 3; ++field) {
        addKind(QStringLiteral("band ") + fields[field]);
        for (int band = 0; band < BandCount; ++band) {
            const auto showBand = [this, band] { probe().showBand(band); };
            const QString name = QStringLiteral("band %1").arg(band + 1);
            if (field == 0)
                add(name, probe().getEdit_F_Obj(band), 0, showBand);
            else if (field == 1)
                add(name, probe().getEdit_Q_Obj(band), 3, showBand);
            else
                add(name, probe().getEdit_G_Obj(band), 1, showBand);
        }
    }
    addKind("crossover frequencies");
    add("high pass", probe().ui().lineEdit_H_Vol, 0, showWindow);
    add("low pass", probe().ui().lineEdit_L_Vol, 0, showWindow);

    addKind("mix levels");
    RemixedWindows *mixer = probe().remixedWindows();
    for (int ch = 0; ch < OutputCount; ++ch) {
        RemixedView *view = mixer->getViewObj(ch);
        for (int input = 0; input < RemixedView::InputCount; ++input)
            add(QStringLiteral("OUT%1 input %2").arg(ch + 1).arg(input + 1), view->getLineEditObj(input), 0,
                [view, ch, input] {
                    const int level = channelData[ch].mix[input];
                    view->SetLevelStyle(input, level);
                    view->SetLineEditValue(level, input);
                });
    }

    addKind("advanced settings");
    AdvancedWindows *advanced = probe().advancedWindows();
    const auto showAdvanced = [advanced] { advanced->setTextUI(); };
    add("attenuation", advanced->findChild<DLineEdit *>("lineEdit_Dec"), 0, showAdvanced);
    add("noise gate", advanced->findChild<DLineEdit *>("lineEdit_Gate"), 0, showAdvanced);
}

void tst_TypedNumbers::prepare(const NumberEdit &edit)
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

Outcome tst_TypedNumbers::enter(const NumberEdit &edit, const QString *text)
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
    return {sent, line->text(), ModelCopy::take()};
}

void tst_TypedNumbers::restore(const ModelCopy &model, const NumberEdit &edit)
{
    if (ModelCopy::take() == model)
        return;
    model.restore();
    edit.show();
}

QStringList tst_TypedNumbers::tryTexts(const NumberEdit &edit)
{
    prepare(edit);
    edit.edit->setFocus(Qt::OtherFocusReason);
    if (!edit.edit->hasFocus())
        return {edit.name + ": takes no focus"};
    const ModelCopy before = ModelCopy::take();
    QHash<QString, Outcome> plainEntries;
    QStringList faults;
    for (const TypedText &typed : TypedTexts) {
        const QString text = QString::fromUtf8(typed.text);
        const bool number = typed.sameAs && edit.decimals >= typed.places;
        const QString plain = number ? QString::fromUtf8(typed.sameAs) : QString();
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

void tst_TypedNumbers::everyNumberEditIsTried()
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

void tst_TypedNumbers::editsTakeOnlyPlainNumbers_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < kinds.size(); ++kind)
        QTest::newRow(qPrintable(kinds.at(kind).name)) << kind;
}

void tst_TypedNumbers::editsTakeOnlyPlainNumbers()
{
    QFETCH(int, kind);
    QStringList faults;
    for (const NumberEdit &edit : kinds.at(kind).edits)
        faults += tryTexts(edit);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

MIROVA_TEST_MAIN(QApplication, tst_TypedNumbers)
#include "tst_typednumbers.moc"
