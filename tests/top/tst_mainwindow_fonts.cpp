// The fonts that follow heights: the same window size gives the same fonts, at the start, after
// a maximise and a restore, and at every opening of a dialog.
#include "hidapidouble.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "testenvironment.h"

#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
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

} // namespace

class tst_MainWindowFonts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void maximiseAndRestoreBringBackTheFontsOfTheStart();
    void dialogsGiveTheSameFontsAtEveryOpening_data();
    void dialogsGiveTheSameFontsAtEveryOpening();

private:
    std::unique_ptr<ProbedWindow> w;
};

void tst_MainWindowFonts::init()
{
    modelIndex = 1;
    languageIndex = 2;
    AllData::setLanguageTexts();
    CommunicationThread::isConnected = false;
    w = std::make_unique<ProbedWindow>();
}

void tst_MainWindowFonts::cleanup()
{
    w.reset();
    CommunicationThread::isConnected = false;
    isMaxWindow = false;
}

void tst_MainWindowFonts::maximiseAndRestoreBringBackTheFontsOfTheStart()
{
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

MIROVA_TEST_MAIN(QApplication, tst_MainWindowFonts)
#include "tst_mainwindow_fonts.moc"
