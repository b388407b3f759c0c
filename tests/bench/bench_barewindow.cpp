// The reference for the start benchmark: a bare Qt main window with a few widgets at the program's
// window size, built with the same flags. Reports "main", "visible", "cpu" and "rss" as
// bench_appmainhelper does (see startreport.h) and ends at its first paint.
#include "monotonicclock.h"
#include "startreport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    StartReport::line("main", monotonicNs());
    QApplication app(argc, argv);
    QMainWindow window;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Level")));
    layout->addWidget(new QSlider(Qt::Horizontal));
    layout->addWidget(new QLineEdit(QStringLiteral("0.0dB")));
    auto *choice = new QComboBox;
    choice->addItems({QStringLiteral("ms"), QStringLiteral("cm"), QStringLiteral("inch")});
    layout->addWidget(choice);
    layout->addWidget(new QPushButton(QStringLiteral("Connect")));
    window.setCentralWidget(central);
    window.resize(1250, 750);
    StartReport::onFirstPaint([] {
        StartReport::line("visible", monotonicNs());
        StartReport::line("cpu", StartReport::processCpuNs());
        StartReport::memory();
        QCoreApplication::exit(0);
    });
    window.show();
    return app.exec();
}
