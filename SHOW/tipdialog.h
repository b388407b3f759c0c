#ifndef TIPDIALOG_H
#define TIPDIALOG_H

#include "dialogframe.h"

#include <QDialog>

namespace Ui {
class TipDialog;
}

// The program's one message box: an icon, a text and up to three buttons.
// setTip, then exec(): 0 for the first button, 1 for the second, -1 otherwise.
class TipDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TipDialog(QWidget *parent = nullptr);
    ~TipDialog() override;

    // type is the number of visible buttons from the first (0..3; other values keep them).
    void setTip(int type, const QString &icon, const QString &title, const QString &text, const QString &text1,
                const QString &text2, const QString &text3);

public slots:
    void onTipSetText(const QString &text);

private slots:
    void on_pushButton_1_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_toolButton_Close_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showButtons(int type);
    void showIcon(const QString &icon);

    Ui::TipDialog *ui;
    DialogFrame frame;
};

#endif // TIPDIALOG_H
