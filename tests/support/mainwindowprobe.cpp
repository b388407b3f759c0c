/*
 * Holds the probe methods that do more than forward to the window: they collect its dialogs, find
 * its device watcher and steer its wait dialog, either by running its time-out slot at once or by
 * acting while it is shown.
 */
#include "mainwindowprobe.h"

#include "SHOW/aboutwindows.h"
#include "SHOW/advancedwindows.h"
#include "SHOW/linkwindows.h"
#include "SHOW/remixedwindows.h"
#include "SHOW/scenewindows.h"
#include "SHOW/tipdialog.h"
#include "SHOW/updatedialog.h"
#include "SHOW/updatingdialog.h"
#include "SHOW/waitdialog.h"
#include "communication/usbdevicewatcher.h"

#include <QTimer>

MainWindowProbe::MainWindowProbe(MainWindow &window)
    : m_window(window)
{
}

QList<QDialog *> MainWindowProbe::dialogs() const
{
    return {m_window.waitDialog,     m_window.updatingDialog, m_window.updateDialog,
            m_window.tipDialog,      m_window.remixedWindows, m_window.aboutWindows,
            m_window.sceneWindows,   m_window.advancedWindows, m_window.linkWindows};
}

bool MainWindowProbe::stallWait() const
{
    constexpr int StallPeriods = 12;
    // Stops once the dialog has closed; if it was not visible to begin with, nothing runs and the
    // result is still true.
    for (int period = 0; period < StallPeriods && m_window.waitDialog->isVisible(); ++period) {
        if (!QMetaObject::invokeMethod(m_window.waitDialog, "onTimeoutHide"))
            return false;
    }
    return true;
}

void MainWindowProbe::insideWait(WaitFor wait, const std::function<void()> &act) const
{
    // Scheduled ahead of showWait, whose event loop fires it; `act` is captured by reference, so
    // it must run before this method returns.
    QTimer::singleShot(0, m_window.waitDialog, [this, &act] {
        act();
        if (m_window.waitDialog->isVisible())
            m_window.hideWaitAndTip();
    });
    m_window.showWait(QStringLiteral("waiting"), wait);
}

communication::UsbDeviceWatcher *MainWindowProbe::deviceWatcher() const
{
    // Null while the window has no watcher among its direct children.
    return m_window.findChild<communication::UsbDeviceWatcher *>(QString(), Qt::FindDirectChildrenOnly);
}
