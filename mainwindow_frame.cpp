#include "mainwindow.h"

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
}

void MainWindow::on_pushButton_Min_clicked()
{
}

void MainWindow::on_pushButton_Max_clicked()
{
}

void MainWindow::on_pushButton_Close_clicked()
{
}

// The model button in the title bar does nothing.
void MainWindow::on_pushButton_Mode_clicked()
{
}

void MainWindow::onAdvanced()
{
}

void MainWindow::onReset()
{
}

void MainWindow::onAbout()
{
}

void MainWindow::onRemixed()
{
}
