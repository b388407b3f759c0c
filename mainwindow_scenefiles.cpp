#include "mainwindow.h"

void MainWindow::onCallPC()
{
}

void MainWindow::onSavePC()
{
}

void MainWindow::onCallLocal()
{
}

void MainWindow::onSaveLocal()
{
}

void MainWindow::sceneBlockReply(const QByteArray &)
{
}

void MainWindow::sceneBlockWrittenReply(const QByteArray &)
{
}
