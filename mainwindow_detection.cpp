#include "mainwindow.h"

// Device-arrival messages of Windows do not exist here; nothing registers yet.
void MainWindow::registerDeviceNotification()
{
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::timeDetectionConnStatus()
{
}

void MainWindow::timeCheckSerialPorts()
{
}
