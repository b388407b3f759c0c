#include "mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    resize(1200, 750);
    setWindowTitle(QStringLiteral("Mirova"));
}

MainWindow::~MainWindow() = default;
