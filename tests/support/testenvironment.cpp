#include "testenvironment.h"

#include "communication/serialportlist.h"
#include "communication/usbdevicewatcher.h"
#include "share/imageresources.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

TestEnvironment::TestEnvironment()
    : m_originalDir(QDir::currentPath())
{
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary working folder\n");
        std::exit(1);
    }
    const QByteArray home = QFile::encodeName(m_dir.path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    // Local sockets and temporary files of one test never meet those of another.
    qputenv("TMPDIR", home);
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    QDir().mkpath(m_dir.path() + QStringLiteral("/.runtime"));
    QFile::setPermissions(m_dir.path() + QStringLiteral("/.runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program registers its pictures before anything else runs; so does every test.
    ImageResources::init();
    // Device arrivals come from the tests, never from the host's udev.
    communication::UsbDeviceWatcher::setMonitorEnabled(false);
    hideHostSerialPorts();
    if (!QDir::setCurrent(m_dir.path())) {
        std::fprintf(stderr, "cannot enter the temporary working folder\n");
        std::exit(1);
    }
}

void TestEnvironment::hideHostSerialPorts()
{
    communication::SerialPortList::setProvider(communication::SerialPortList::Provider(
        [] { return QList<communication::SerialPortList::PortInfo>(); }));
}

TestEnvironment::~TestEnvironment()
{
    QDir::setCurrent(m_originalDir);
}
