#include "mainwindow.h"

void MainWindow::onUpdata()
{
}

void MainWindow::onUpDate_Start()
{
}

void MainWindow::onTimeoutFlash()
{
}

void MainWindow::timeReboot()
{
}

void MainWindow::firmwareReply(const QByteArray &)
{
}
