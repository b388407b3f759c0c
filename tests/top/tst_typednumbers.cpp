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

} // namespace

class tst_TypedNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyNumberEditIsTried();
    void anEditTakesOnlyAPlainNumber_data();
    void anEditTakesOnlyAPlainNumber();

private:
    MainWindowProbe &probe() { return loaded->probe(); }
    void addEdits();
    void add(const QString &name, DLineEdit *edit, int decimals, const std::function<void()> &show, int unit = -1);
    void prepare(const NumberEdit &edit);
    // Focuses and clears the edit, pastes the text and presses Return, then leaves the edit;
    // without a text the edit is only cleared and left.
    Outcome enter(const NumberEdit &edit, const QString *text);
    void restore(const ModelCopy &model, const NumberEdit &edit);
    // The entry of a plain number, or the cleared edit without a text, made once per edit.
    const Outcome &plainEntry(const NumberEdit &edit, const QString &number);

    std::unique_ptr<LoadedWindow> loaded;
    QList<NumberEdit> edits;
    QList<QByteArray> sent;
    QHash<QString, Outcome> plainEntries;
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

void tst_TypedNumbers::add(const QString &name, DLineEdit *edit, int decimals, const std::function<void()> &show,
                           int unit)
{
    QVERIFY2(edit, qPrintable(name));
    edits << NumberEdit{name, edit, decimals, unit, show};
}

void tst_TypedNumbers::addEdits()
{
    MainWindow &window = loaded->window();
    const auto showWindow = [&window, this] { window.init(probe().currentCH()); };
    for (int ch = 0; ch < OutputCount; ++ch) {
        ChannelWindows *strip = probe().getCHnumWidObj(ch);
        const auto showStrip = [strip, ch] { strip->initCH(ch); };
        const QString name = QStringLiteral("CH%1 ").arg(ch + 1);
        add(name + "level", strip->findChild<DLineEdit *>("lineEdit_Vol"), 1, showStrip);
        const char *units[] = {"ms", "cm", "inch"};
        for (int unit = 0; unit < 3; ++unit)
            add(name + "delay in " + units[unit], strip->findChild<DLineEdit *>("lineEdit_Delay"), unit == 0 ? 3 : 0,
                showStrip, unit);
    }
    add("master", probe().ui().lineEdit_Main_Vol, 0, showWindow);
    for (int band = 0; band < BandCount; ++band) {
        const QString name = QStringLiteral("band %1 ").arg(band + 1);
        const auto showBand = [this, band] { probe().showBand(band); };
        add(name + "frequency", probe().getEdit_F_Obj(band), 0, showBand);
        add(name + "Q", probe().getEdit_Q_Obj(band), 3, showBand);
        add(name + "gain", probe().getEdit_G_Obj(band), 1, showBand);
    }
    add("high pass", probe().ui().lineEdit_H_Vol, 0, showWindow);
    add("low pass", probe().ui().lineEdit_L_Vol, 0, showWindow);

    RemixedWindows *mixer = probe().remixedWindows();
    for (int ch = 0; ch < OutputCount; ++ch) {
        RemixedView *view = mixer->getViewObj(ch);
        for (int input = 0; input < RemixedView::InputCount; ++input)
            add(QStringLiteral("mix OUT%1 input %2").arg(ch + 1).arg(input + 1), view->getLineEditObj(input), 0,
                [view, ch] { view->initCH(ch); });
    }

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

const Outcome &tst_TypedNumbers::plainEntry(const NumberEdit &edit, const QString &number)
{
    const QString key = edit.name + QLatin1Char('\n') + number;
    auto found = plainEntries.constFind(key);
    if (found == plainEntries.constEnd()) {
        const ModelCopy before = ModelCopy::take();
        found = plainEntries.insert(key, enter(edit, number.isEmpty() ? nullptr : &number));
        restore(before, edit);
    }
    return *found;
}

void tst_TypedNumbers::everyNumberEditIsTried()
{
    QSet<DLineEdit *> found;
    for (QWidget *top : QList<QWidget *>{&loaded->window(), probe().remixedWindows(), probe().advancedWindows()}) {
        const QList<DLineEdit *> children = top->findChildren<DLineEdit *>();
        found += QSet<DLineEdit *>(children.begin(), children.end());
    }
    QSet<DLineEdit *> tried;
    for (const NumberEdit &edit : qAsConst(edits))
        tried << edit.edit;
    QCOMPARE(tried.size(), OutputCount * 2 + 1 + 3 * BandCount + 2 + OutputCount * RemixedView::InputCount + 2);
    QCOMPARE(tried, found);
}

void tst_TypedNumbers::anEditTakesOnlyAPlainNumber_data()
{
    // The plain number a text must act as; none: the edit keeps its value, as when it is
    // cleared and left. A text with more places than an edit takes is kept there too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sameAs");
    QTest::addColumn<int>("places");
    QTest::newRow("group separator") << "1,000" << QString() << 0;
    QTest::newRow("decimal comma") << "2,5" << QString() << 0;
    QTest::newRow("a cut with a group separator") << "-2,000" << QString() << 0;
    QTest::newRow("three places") << "1.000" << "1" << 3;
    QTest::newRow("exponent") << "1e3" << QString() << 0;
    QTest::newRow("leading blank") << " 5" << QString() << 0;
    QTest::newRow("plus sign") << "+5" << "5" << 0;
    QTest::newRow("lone minus") << "-" << QString() << 0;
    QTest::newRow("empty") << "" << QString() << 0;
}

void tst_TypedNumbers::anEditTakesOnlyAPlainNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, sameAs);
    QFETCH(int, places);
    QStringList faults;
    for (const NumberEdit &edit : qAsConst(edits)) {
        prepare(edit);
        edit.edit->setFocus(Qt::OtherFocusReason);
        if (!edit.edit->hasFocus()) {
            faults << edit.name + ": takes no focus";
            continue;
        }
        const ModelCopy before = ModelCopy::take();
        const bool number = !sameAs.isEmpty() && edit.decimals >= places;
        const Outcome &expected = plainEntry(edit, number ? sameAs : QString());
        // The plain number is sent; the cleared edit changes nothing.
        if (number ? expected.frames.isEmpty() : !(expected.model == before))
            faults << edit.name + ": the plain entry went wrong, " + expected.described();
        const Outcome got = enter(edit, &text);
        if (!(got == expected))
            faults << edit.name + ": " + got.described() + (got.model == expected.model ? "" : ", another model") +
                          "; expected " + expected.described();
        restore(before, edit);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

MIROVA_TEST_MAIN(QApplication, tst_TypedNumbers)
#include "tst_typednumbers.moc"
