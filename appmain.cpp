/*
 * Builds the application object and runs the main window from start to exit. createApplication
 * does what must precede the object, creates it, and then sets icon, style and fonts; appMain
 * fills the global language and model settings before it shows the window and enters the event
 * loop. On the way out communication stops first, then the window goes, then the application.
 */
#include "appmain.h"

#include "communication/communicationthread.h"
#include "controls/latepolish.h"
#include "mainwindow.h"
#include "share/alldata.h"
#include "share/builtinplugins.h"
#include "share/comdata.h"
#include "share/fontsubstitutes.h"
#include "share/imageresources.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

namespace {

void applyStyle()
{
    const QString preferred = BuiltinPlugins::preferredStyle();
    // QStyleFactory::create returns null for an unknown name, so the preferred style is used when
    // the factory lists it and Fusion, which Qt brings along, otherwise.
    const QString style = QStyleFactory::keys().contains(preferred, Qt::CaseInsensitive) ? preferred
                                                                                         : QStringLiteral("Fusion");
    QApplication::setStyle(QStyleFactory::create(style));
}

// The window never draws with OpenGL; under X11 this spares loading the GL drivers (tens of MB).
// Only the X11 platform plugin reads the variable; a user's own choice stands.
void skipOpenGlUnderX11()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

} // namespace

std::unique_ptr<QApplication> createApplication(int &argc, char *argv[])
{
    // The platform plugin is loaded while QApplication is constructed, so the variable has to be
    // set by then.
    skipOpenGlUnderX11();
    ImageResources::init();
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setWindowIcon(QIcon(ImageResources::path(QStringLiteral("Icon.ico"))));
    applyStyle();
    FontSubstitutes::install();
    return app;
}

int appMain(int argc, char *argv[])
{
    const std::unique_ptr<QApplication> app = createApplication(argc, argv);
    int exitCode = 0;
    {
        // The inner block destroys the window while the application object still exists, as Qt
        // requires of widgets.
        MainWindow window;
        window.hide();
        ComData::registerMetaTypes();
        languageIndex = AllData::readLanguageIndex();
        AllData::setLanguageTexts();
        AllData::initDelayTables();
        modelIndex = 2;
        new LatePolish(&window);
        window.show();
        window.startShow();
        exitCode = app->exec();
        // Runs after the event loop has ended but before the window is destroyed.
        communication::CommunicationThread::shutdown();
    }
    return exitCode;
}
