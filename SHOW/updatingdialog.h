#ifndef UPDATINGDIALOG_H
#define UPDATINGDIALOG_H

#include "dialogframe.h"

#include <QDialog>

namespace Ui {
class UpdatingDialog;
}

// Announces a running firmware upgrade: a message, a progress bar and a cancel
// button that cancels nothing. Kept by the main window, which never shows it.
class UpdatingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdatingDialog(QWidget *parent = nullptr);
    ~UpdatingDialog() override;

public slots:
    void setLoad(int value);
    void setText(const QString &text);

private slots:
    void on_pushButton_clicked();
    void on_toolButton_Close_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Ui::UpdatingDialog *ui;
    DialogFrame frame;
};

#endif // UPDATINGDIALOG_H
