#include "demomain.h"

#include "devicefirmware.h"
#include "devicesimulator.h"

#include "appmain.h"
#include "communication/usbdevicewatcher.h"
#include "mainwindow.h"
#include "share/alldata.h"
#include "share/protocol.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

using communication::UsbDeviceWatcher;

namespace {

// As long as a device takes to start again after its upgrade.
constexpr int RestartMs = 3000;
constexpr int RestartPollMs = 250;

// The device of a whole session: the state a person would set, with its scenes and scene
// memory; a factory reset takes it back to its defaults; after a firmware upgrade it
// restarts and comes back on the bus by itself.
class SessionDevice
{
public:
    SessionDevice();

    // Needs the application: the restart is noticed on its event loop.
    void watchRestarts();

private:
    void comeBack();

    DeviceSimulator m_device;
    DeviceFirmware m_firmware{m_device};
    bool m_restartSeen = false;
};

SessionDevice *sessionDevice = nullptr;

SessionDevice::SessionDevice()
{
    m_device.serve(DeviceState::plausible());
    m_device.setPacked(true);
    m_device.setHandler(Command::FactoryReset, [this](const QByteArray &) {
        m_device.serve(DeviceState());
        return QList<QByteArray>{QByteArray(1, char(Reply::ResetDone)) + char(0)};
    });
}

void SessionDevice::watchRestarts()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [this] {
        if (!m_firmware.restarting() || m_restartSeen)
            return;
        m_restartSeen = true;
        QTimer::singleShot(RestartMs, qApp, [this] { comeBack(); });
    });
    poll->start(RestartPollMs);
}

// The window hears of the device's return as udev would tell it.
void SessionDevice::comeBack()
{
    m_firmware.finishRestart();
    m_restartSeen = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<MainWindow *>(widget);
        if (auto *watcher = window ? window->findChild<UsbDeviceWatcher *>() : nullptr) {
            DeviceSimulator::unplug(*watcher);
            DeviceSimulator::plugIn(*watcher);
        }
    }
}

} // namespace

int demoMain(int argc, char *argv[])
{
    // The device comes and goes only as the simulated one does, whatever the host's udev reports.
    UsbDeviceWatcher::setMonitorEnabled(false);
    SessionDevice device;
    sessionDevice = &device;
    // Runs inside the application's constructor.
    qAddPreRoutine([] { sessionDevice->watchRestarts(); });
    std::printf("Mirova is running against a simulated KV-40M; close its window to end.\n");
    // Where the firmware dialog can find an image the upgrade takes: the build folder, the user's
    // own, where no file another user placed can be followed or overwritten.
    const QString image = QDir::toNativeSeparators(QStringLiteral(MIROVA_DEMO_FOLDER "/KV-40M_V1.40.bin"));
    if (AllData::writeFile(image, DeviceFirmware::modelImage()))
        std::printf("A firmware image the simulated device takes: %s\n", qPrintable(image));
    else
        std::printf("Cannot write %s: there is no firmware image to try the upgrade with.\n", qPrintable(image));
    std::fflush(stdout);
    const int exitCode = appMain(argc, argv);
    sessionDevice = nullptr;
    return exitCode;
}
