// The fonts that follow heights: the same window size gives the same fonts, at the start, after
// a maximise and a restore, and at every opening of a dialog; every caption fits its room.
#include "clippedcaptions.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "testenvironment.h"

#include "SHOW/remixedview.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"
#include "share/fontsubstitutes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QSignalSpy>
#include <functional>
#include <memory>

using communication::CommunicationThread;

namespace {

// Every font the window's widgets and menus carry, one line each, the strips' included. Qt's own
// parts are left out: the menu bar's extension button is placed only when the bar overflows.
QStringList windowFonts(const QWidget &window)
{
    QStringList fonts;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString name = widget->objectName().isEmpty() && widget->parentWidget()
                                 ? widget->parentWidget()->objectName() + '/' + widget->metaObject()->className()
                                 : widget->objectName();
        fonts << QStringLiteral("%1 %2 %3").arg(name).arg(widget->font().family()).arg(widget->font().pixelSize());
    }
    return fonts;
}

// The lines of two font lists that differ.
QStringList changedFonts(const QStringList &before, const QStringList &after)
{
    QStringList changed;
    for (int i = 0; i < qMin(before.size(), after.size()); ++i) {
        if (before.at(i) != after.at(i))
            changed << before.at(i) + " -> " + after.at(i);
    }
    if (before.size() != after.size())
        changed << QStringLiteral("%1 widgets -> %2").arg(before.size()).arg(after.size());
    return changed;
}

// The window shown and started as the program starts it, its automatic connection failed.
bool startWithoutDevice(MainWindow &window)
{
    HidApiDouble::setOpenSucceeds(false);
    QSignalSpy status(CommunicationThread::getInstance(), &CommunicationThread::CommunicationCheckout);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.startShow();
    // The failure's handling closes whatever message or wait shows then. The spy hears the
    // link thread's signal at once; the window's queued handling of it was posted before.
    if (status.count() == 0 && !status.wait(5000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// The pixel size of each level edit of the mixer's shown views, by view and row.
QMap<QString, int> levelEditSizes(const QDialog &mixer)
{
    QMap<QString, int> sizes;
    for (const RemixedView *view : mixer.findChildren<RemixedView *>()) {
        if (!view->isVisibleTo(&mixer))
            continue;
        for (int input = 0; input < RemixedView::InputCount; ++input) {
            const QLineEdit *edit = view->getLineEditObj(input);
            sizes.insert(view->objectName() + '/' + edit->objectName(), edit->font().pixelSize());
        }
    }
    return sizes;
}

// The edits whose size is not the first one's, one line each.
QStringList otherSizes(const QMap<QString, int> &sizes)
{
    QStringList other;
    for (auto size = sizes.begin(); size != sizes.end(); ++size) {
        if (size.value() != sizes.first())
            other << QStringLiteral("%1 %2 px, not %3").arg(size.key()).arg(size.value()).arg(sizes.first());
    }
    return other;
}

// The maximised window given a larger screen's size and fitted to it, as the maximise fits it.
// The offscreen screen, 800 x 600, is below the window's minimum size, where its layout
// overflows; the new size ends the maximised state, the maximised look stays.
void fitToScreen(LoadedWindow &window, const QSize &screen)
{
    window.window().setGeometry(QRect(QPoint(), screen));
    QApplication::processEvents();
    window.probe().sizeIconsAndStrips();
    window.probe().initFont();
}

// Every caption of the window that does not fit, in each language, after the place it shows in.
QStringList clippedInEveryLanguage(LoadedWindow &window)
{
    MainWindowProbe &p = window.probe();
    QStringList clipped;
    for (QAction *language : {p.actionChineseS(), p.actionChineseT(), p.actionEnglish()}) {
        language->trigger();
        // The layout follows the new texts.
        QApplication::processEvents();
        const QString where = QStringLiteral("%1, %2 x %3: ")
                                  .arg(language->text())
                                  .arg(window.window().width())
                                  .arg(window.window().height());
        for (const QString &caption : ClippedCaptions::of(window.window()))
            clipped << where + caption;
    }
    return clipped;
}

} // namespace

class tst_MainWindowFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void maximiseAndRestoreBringBackTheFontsOfTheStart();
    void dialogsGiveTheSameFontsAtEveryOpening_data();
    void dialogsGiveTheSameFontsAtEveryOpening();
    void mixerGivesEveryLevelEditOneSizeAtEveryOpening();
    void everyCaptionFitsAtTheNormalAndTheMaximisedSizes();

private:
    std::unique_ptr<ProbedWindow> w;
};

// The program's faces, as its application set-up gives them.
void tst_MainWindowFonts::initTestCase()
{
    FontSubstitutes::install();
}

void tst_MainWindowFonts::init()
{
    modelIndex = 1;
    languageIndex = 2;
    AllData::setLanguageTexts();
    CommunicationThread::isConnected = false;
}

void tst_MainWindowFonts::cleanup()
{
    w.reset();
    CommunicationThread::isConnected = false;
    isMaxWindow = false;
}

void tst_MainWindowFonts::maximiseAndRestoreBringBackTheFontsOfTheStart()
{
    w = std::make_unique<ProbedWindow>();
    QVERIFY(startWithoutDevice(w->window));
    const QStringList start = windowFonts(w->window);
    for (int round = 1; round <= 2; ++round) {
        QTest::mouseClick(w->probe.ui().pushButton_Max, Qt::LeftButton);
        QVERIFY(w->window.isMaximized());
        QTest::mouseClick(w->probe.ui().pushButton_Max, Qt::LeftButton);
        QVERIFY(!w->window.isMaximized());
        const QStringList changed = changedFonts(start, windowFonts(w->window));
        QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("round %1:\n").arg(round) + changed.join('\n')));
    }
}

void tst_MainWindowFonts::dialogsGiveTheSameFontsAtEveryOpening_data()
{
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("about") << "AboutWindows";
    QTest::newRow("advanced") << "AdvancedWindows";
    QTest::newRow("firmware") << "UpdateDialog";
    QTest::newRow("link") << "LinkWindows";
    QTest::newRow("message") << "TipDialog";
    QTest::newRow("mixer") << "RemixedWindows";
    QTest::newRow("scenes") << "SceneWindows";
    QTest::newRow("rename") << "EnterDialog";
    QTest::newRow("wait") << "WaitDialog";
}

// Three openings at the start's size, two maximised and one restored again: the same size gives
// the same fonts every time.
void tst_MainWindowFonts::dialogsGiveTheSameFontsAtEveryOpening()
{
    QFETCH(QString, dialogClass);
    w = std::make_unique<ProbedWindow>();
    QVERIFY(startWithoutDevice(w->window));
    // The save mode asks for the scene's name only with a device.
    CommunicationThread::isConnected = true;
    MainWindowProbe &p = w->probe;
    Ui::MainWindow &ui = p.ui();
    const auto click = [](QWidget *parent, const char *name) {
        QTest::mouseClick(parent->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
    };
    const QHash<QString, std::function<void()>> opens{
        {"AboutWindows", [&p] { p.actionAbout()->trigger(); }},
        {"AdvancedWindows", [&p] { p.actionAdvanced()->trigger(); }},
        {"UpdateDialog", [&p] { p.actionFirmware()->trigger(); }},
        {"LinkWindows", [&ui] { QTest::mouseClick(ui.toolButton_Link, Qt::LeftButton); }},
        {"TipDialog", [&p] { p.actionFactoryReset()->trigger(); }},
        {"RemixedWindows", [&p] { p.actionMixer()->trigger(); }},
        {"SceneWindows", [&ui] { QTest::mouseClick(ui.toolButton_Load, Qt::LeftButton); }},
        {"EnterDialog", [&ui] { QTest::mouseClick(ui.toolButton_Save, Qt::LeftButton); }},
        {"WaitDialog", [&p] { p.showWait(MainWindowProbe::loadingText()); }},
    };
    ModalDialogs dialogs;
    QStringList seen;
    dialogs.setAnswer(qPrintable(dialogClass), [&](QDialog *dialog) {
        QApplication::processEvents();
        seen << windowFonts(*dialog).join('\n');
        if (dialogClass == "WaitDialog")
            p.hideWaitAndTip();
        else
            dialog->done(-1);
    });
    if (dialogClass == "EnterDialog") {
        dialogs.setAnswer("SceneWindows", [&click](QDialog *scenes) {
            click(scenes, "toolButton_Mode1");
            click(scenes, "pushButton_OK");
            scenes->done(-1);
        });
    }
    const auto open = opens.value(dialogClass);
    for (int opening = 0; opening < 3; ++opening)
        open();
    QTest::mouseClick(ui.pushButton_Max, Qt::LeftButton);
    open();
    open();
    QTest::mouseClick(ui.pushButton_Max, Qt::LeftButton);
    open();

    QCOMPARE(seen.size(), 6);
    for (int opening : {1, 2, 5}) {
        const QStringList changed = changedFonts(seen.at(0).split('\n'), seen.at(opening).split('\n'));
        QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("opening %1:\n").arg(opening + 1) + changed.join('\n')));
    }
    const QStringList changed = changedFonts(seen.at(3).split('\n'), seen.at(4).split('\n'));
    QVERIFY2(changed.isEmpty(), qPrintable("second maximised opening:\n" + changed.join('\n')));
}

// The offscreen screen, 800 x 600, is one where the maximised window makes the mixer's rows
// lower than at the start. The loaded window shows all 16 outputs.
void tst_MainWindowFonts::mixerGivesEveryLevelEditOneSizeAtEveryOpening()
{
    LoadedWindow window;
    QVERIFY(window.start());
    QList<QMap<QString, int>> openings;
    window.dialogs().setAnswer("RemixedWindows", [&openings](QDialog *mixer) {
        QApplication::processEvents();
        openings << levelEditSizes(*mixer);
        mixer->done(-1);
    });
    const auto open = [&window] { window.probe().actionMixer()->trigger(); };
    open();
    open();
    QTest::mouseClick(window.ui().pushButton_Max, Qt::LeftButton);
    open();
    QTest::mouseClick(window.ui().pushButton_Max, Qt::LeftButton);
    open();
    open();

    QCOMPARE(openings.size(), 5);
    QCOMPARE(openings.first().size(), 16 * RemixedView::InputCount);
    for (int opening = 0; opening < openings.size(); ++opening) {
        const QStringList other = otherSizes(openings.at(opening));
        QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("opening %1:\n").arg(opening + 1) + other.join('\n')));
    }
    QVERIFY(openings.at(2).first() < openings.first().first());
    for (int opening : {1, 3, 4})
        QVERIFY2(openings.at(opening) == openings.first(), qPrintable(QStringLiteral("opening %1").arg(opening + 1)));
}

// Normal, and maximised on common screens, in the three languages, with the device's names and values.
void tst_MainWindowFonts::everyCaptionFitsAtTheNormalAndTheMaximisedSizes()
{
    LoadedWindow window;
    QVERIFY(window.start());
    QStringList clipped = clippedInEveryLanguage(window);
    // Where every caption fits, the band rows' captions keep the size of every other label.
    QCOMPARE(window.ui().label_Bypass->font().pixelSize(), window.ui().label_scene->font().pixelSize());
    QTest::mouseClick(window.ui().pushButton_Max, Qt::LeftButton);
    for (const QSize &screen : {QSize(1920, 1080), QSize(2560, 1440)}) {
        fitToScreen(window, screen);
        clipped << clippedInEveryLanguage(window);
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowFonts)
#include "tst_mainwindow_fonts.moc"
