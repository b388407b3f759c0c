// Grabs the main window, connected and loaded against the simulated device in the state a
// person would set, and each dialog in the three languages into PNG files of the folder given as the argument. Run by the
// screenshots target; CTest does not run it.
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/updatingdialog.h"
#include "appmain.h"
#include "loginwindows.h"
#include "share/alldata.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <cstdio>
#include <memory>

namespace {

struct Language
{
    const char *suffix;
    QAction *(MainWindowProbe::*action)() const;
};

const Language Languages[] = {
    {"zh_CN", &MainWindowProbe::actionChineseS},
    {"zh_TW", &MainWindowProbe::actionChineseT},
    {"en", &MainWindowProbe::actionEnglish},
};

void click(QWidget *dialog, const char *name)
{
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

class Shooter
{
public:
    Shooter(const QString &folder, LoadedWindow &window)
        : m_folder(folder)
        , m_window(window)
    {
    }

    void shootLanguage(const Language &language);
    void shootMaximised();
    void shootModelChoice(const Language &language);
    int failures() const { return m_failures; }

private:
    void shoot(QWidget *widget, const char *name);
    // Opens a modal dialog with open, grabs it from inside its run and closes it with close.
    void shootModal(const char *className, const char *name, const std::function<void()> &open,
                    const std::function<void(QDialog *)> &close);
    void shootScenes();
    void shootShown(QDialog *dialog, const char *name);

    QString m_folder;
    LoadedWindow &m_window;
    QString m_suffix;
    int m_failures = 0;
};

void Shooter::shoot(QWidget *widget, const char *name)
{
    QApplication::processEvents();
    const QString path = QDir(m_folder).filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(name), m_suffix));
    const bool saved = widget->grab().save(path);
    if (!saved)
        ++m_failures;
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
}

void Shooter::shootModal(const char *className, const char *name, const std::function<void()> &open,
                         const std::function<void(QDialog *)> &close)
{
    bool shown = false;
    m_window.dialogs().setAnswer(className, [&](QDialog *dialog) {
        shown = true;
        shoot(dialog, name);
        close(dialog);
    });
    open();
    m_window.dialogs().setAnswer(className, {});
    // Closing a dialog changes nothing: the later pictures still show the device's state.
    const QStringList changed = m_window.modelDifferences();
    if (!changed.isEmpty()) {
        ++m_failures;
        std::printf("FAILED %s_%s changed the model: %s\n", name, qPrintable(m_suffix), qPrintable(changed.first()));
    }
    if (!shown) {
        ++m_failures;
        std::printf("FAILED %s_%s: not shown\n", name, qPrintable(m_suffix));
    }
}

// The save mode's button asks for the name of the scene chosen.
void Shooter::shootScenes()
{
    Ui::MainWindow &ui = m_window.ui();
    const auto closeScenes = [](QDialog *dialog) { click(dialog, "toolButton_Close"); };
    shootModal("SceneWindows", "scenes_load", [&ui] { QTest::mouseClick(ui.toolButton_Load, Qt::LeftButton); }, closeScenes);
    shootModal(
        "SceneWindows", "scenes_save", [&ui] { QTest::mouseClick(ui.toolButton_Save, Qt::LeftButton); },
        [this, closeScenes](QDialog *dialog) {
            click(dialog, "toolButton_Mode1");
            shootModal("EnterDialog", "scene_name", [dialog] { click(dialog, "pushButton_OK"); },
                       [](QDialog *rename) { click(rename, "pushButton_1"); });
            closeScenes(dialog);
        });
}

void Shooter::shootShown(QDialog *dialog, const char *name)
{
    dialog->show();
    shoot(dialog, name);
    dialog->hide();
}

void Shooter::shootLanguage(const Language &language)
{
    MainWindowProbe &probe = m_window.probe();
    m_suffix = QString::fromLatin1(language.suffix);
    (probe.*language.action)()->trigger();
    shoot(&m_window.window(), "mainwindow");

    const auto reject = [](QDialog *dialog) { dialog->reject(); };
    shootModal("AboutWindows", "about", [&probe] { probe.actionAbout()->trigger(); }, reject);
    shootModal("AdvancedWindows", "advanced", [&probe] { probe.actionAdvanced()->trigger(); }, reject);
    shootModal("RemixedWindows", "mixer", [&probe] { probe.actionMixer()->trigger(); }, reject);
    shootModal("UpdateDialog", "firmware", [&probe] { probe.actionFirmware()->trigger(); },
               [](QDialog *dialog) { click(dialog, "PB_cancel"); });
    shootModal("LinkWindows", "link", [this] { QTest::mouseClick(m_window.ui().toolButton_Link, Qt::LeftButton); },
               [](QDialog *dialog) { click(dialog, "pushButton_1"); });
    shootModal("TipDialog", "message", [&probe] { probe.actionFactoryReset()->trigger(); },
               [](QDialog *dialog) { dialog->done(0); });
    shootModal("WaitDialog", "wait", [&probe] { probe.showWait(MainWindowProbe::loadingText()); },
               [&probe](QDialog *) { probe.hideWaitAndTip(); });
    shootScenes();

    shootShown(probe.updatingDialog(), "updating");
}

// The maximised look, the mixer scaled with it, and the window restored again.
void Shooter::shootMaximised()
{
    MainWindowProbe &probe = m_window.probe();
    m_window.ui().pushButton_Max->click();
    shoot(&m_window.window(), "mainwindow_maximised");
    shootModal("RemixedWindows", "mixer_maximised", [&probe] { probe.actionMixer()->trigger(); },
               [](QDialog *dialog) { dialog->reject(); });
    m_window.ui().pushButton_Max->click();
    shoot(&m_window.window(), "mainwindow_restored");
}

// The model choice builds a window of its own, which sets every record to its defaults: the
// last pictures.
void Shooter::shootModelChoice(const Language &language)
{
    m_suffix = QString::fromLatin1(language.suffix);
    (m_window.probe().*language.action)()->trigger();
    LoginWindows login;
    login.enterIDSelect();
    shoot(&login, "model");
}

} // namespace

int main(int argc, char *argv[])
{
    // The folder is named relative to where the command runs, before the test folder is entered.
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    TestEnvironment environment;
    // The program's own set-up, so the pictures show its faces and sizes.
    const std::unique_ptr<QApplication> app = createApplication(argc, argv);
    LoadedWindow::Options options;
    options.plausible = true;
    LoadedWindow window(options);
    if (!window.start()) {
        std::printf("FAILED: the window did not load from the simulated device\n");
        return 1;
    }
    // The firmware version comes with the first heartbeat reply; the about dialog shows it.
    if (!QTest::qWaitFor([] { return !deviceVersion.isEmpty(); }, 10000))
        std::printf("no heartbeat reply: the about dialog shows no firmware version\n");
    Shooter shooter(folder, window);
    for (const Language &language : Languages)
        shooter.shootLanguage(language);
    shooter.shootMaximised();
    for (const Language &language : Languages)
        shooter.shootModelChoice(language);
    return shooter.failures() == 0 ? 0 : 1;
}
