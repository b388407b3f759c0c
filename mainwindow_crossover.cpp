#include "mainwindow.h"

void MainWindow::onValue_H(int, int, bool)
{
}

void MainWindow::onValue_L(int, int, bool)
{
}

void MainWindow::on_lineEdit_H_Vol_editingFinished()
{
}

void MainWindow::on_lineEdit_L_Vol_editingFinished()
{
}

void MainWindow::on_comboBox_HS_currentIndexChanged(int)
{
}

void MainWindow::on_comboBox_HT_currentIndexChanged(int)
{
}

void MainWindow::on_comboBox_LS_currentIndexChanged(int)
{
}

void MainWindow::on_comboBox_LT_currentIndexChanged(int)
{
}
