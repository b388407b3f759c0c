#include "mainwindow.h"

void MainWindow::onLinkData(int, int)
{
}

void MainWindow::onOutPut()
{
}

void MainWindow::onOutPut(int)
{
}

void MainWindow::setMain_Sound(int)
{
}

void MainWindow::setMix_Sound(int)
{
}

// Nothing is connected to it and it does nothing.
void MainWindow::onSelectChang(int)
{
}

void MainWindow::on_toolButton_ReOutPut_clicked()
{
}

void MainWindow::on_toolButton_Link_clicked()
{
}

void MainWindow::on_toolButton_Bridge_clicked()
{
}

void MainWindow::on_comboBox_DelayT_currentIndexChanged(int)
{
}

void MainWindow::on_toolButton_Mode_clicked()
{
}

void MainWindow::on_comboBox_Main_Sound_currentIndexChanged(int)
{
}

void MainWindow::on_comboBox_Mix_Sound_currentIndexChanged(int)
{
}
