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

const QString DeviceNode = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/0003:28E9:128A.0001/hidraw/hidraw0");
const QString DeviceHidId = QStringLiteral("0003:000028E9:0000128A");
const QString DeviceSerial = QStringLiteral("1");

// The device of a whole session: the state a person would set, with its scenes and scene
// memory; a factory reset takes it back to its defaults; after a firmware upgrade it
// restarts and comes back on the bus by itself.
class SessionDevice
{
public:
    SessionDevice();

    // Needs the application: the restart is noticed on its event loop.
    void watchRestarts();
    // An image the upgrade takes, where the firmware dialog can find it.
    QString writeFirmwareImage() const;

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
            watcher->nodeRemoved(DeviceNode);
            watcher->nodeAdded(DeviceNode, DeviceHidId, DeviceSerial);
        }
    }
}

QString SessionDevice::writeFirmwareImage() const
{
    const QString path = QDir::temp().filePath(QStringLiteral("KV-40M_V1.2.40.bin"));
    return AllData::writeFile(path, DeviceFirmware::modelImage()) ? path : QString();
}

// Runs inside the application's constructor.
void watchRestarts()
{
    sessionDevice->watchRestarts();
}

} // namespace

int demoMain(int argc, char *argv[])
{
    // The device comes and goes only as the simulated one does, whatever the host's udev reports.
    UsbDeviceWatcher::setMonitorEnabled(false);
    SessionDevice device;
    sessionDevice = &device;
    qAddPreRoutine(watchRestarts);
    const QString image = device.writeFirmwareImage();
    std::printf("The program against a simulated KV-40M; closing the window ends it.\n");
    if (!image.isEmpty())
        std::printf("A firmware image the simulated device takes: %s\n", qPrintable(QDir::toNativeSeparators(image)));
    std::fflush(stdout);
    const int exitCode = appMain(argc, argv);
    sessionDevice = nullptr;
    return exitCode;
}
