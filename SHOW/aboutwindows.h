#ifndef ABOUTWINDOWS_H
#define ABOUTWINDOWS_H

#include "dialogframe.h"

#include <QDialog>

namespace Ui {
class AboutWindows;
}

// The program's version and the firmware version and model the device reported.
class AboutWindows : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindows(QWidget *parent = nullptr);
    ~AboutWindows() override;

    // The captions of languageIndex and the three values; before every opening.
    void setTextUI();

private slots:
    void on_toolButton_Close_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Ui::AboutWindows *ui;
    DialogFrame frame;
};

#endif // ABOUTWINDOWS_H
