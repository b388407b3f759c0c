#include "mainwindow.h"

void MainWindow::init(int CH)
{
    SendingPaused paused(*this);
    setTextUI();
    currentCH = CH;
}

void MainWindow::initCH(int)
{
}

void MainWindow::onSwitchWid(int)
{
}

void MainWindow::onValue_Vol(int, int, bool)
{
}

void MainWindow::onMousePressValue()
{
}

void MainWindow::onMouseReleaseValue(int)
{
}

void MainWindow::onSwitchFocus_CH(int, bool)
{
}

void MainWindow::on_lineEdit_Main_Vol_editingFinished()
{
}

void MainWindow::on_verticalSlider_Vol_valueChanged(int)
{
}

void MainWindow::on_toolButton_Mute_clicked()
{
}
