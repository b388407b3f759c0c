#include "mainwindow.h"

void MainWindow::onSaveMode(int, const QString &)
{
}

void MainWindow::onLoadMode(int)
{
}

void MainWindow::onDeleteMode(int)
{
}

void MainWindow::on_toolButton_Load_clicked()
{
}

void MainWindow::on_toolButton_Save_clicked()
{
}

void MainWindow::SetScene(int)
{
}
