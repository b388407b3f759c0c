#ifndef WAITDIALOG_H
#define WAITDIALOG_H

#include "dialogframe.h"

#include <QDialog>

class QTimer;

namespace Ui {
class WaitDialog;
}

// A text and a progress bar while the program waits for the device. The user
// cannot close it: its owner ends it with dialogHide(), or it closes itself
// after twelve periods of 3 s without progress, fading the bar on the way.
class WaitDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WaitDialog(QWidget *parent = nullptr);
    ~WaitDialog() override;

    // The last run ended by the stall rule, not by its owner.
    bool closedByItself() const { return stalled; }

public slots:
    // A value equal to the one shown changes nothing, not even the stall count.
    void setLoad(int value);
    void setText(const QString &text);
    void onTimeoutHide();
    void dialogHide();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::WaitDialog *ui;
    DialogFrame frame;
    QTimer *hideTimer;
    int timeoutCount = 0;
    bool allowClose = false;
    bool stalled = false;
};

#endif // WAITDIALOG_H
