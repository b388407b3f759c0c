#ifndef ENTERDIALOG_H
#define ENTERDIALOG_H

#include "dialogframe.h"

#include <QDialog>
#include <QString>

namespace Ui {
class EnterDialog;
}

// Asks for a scene name that the device's 14-byte GBK name field holds as typed; the name it
// starts from may also go back as it is, as its owner sends no unchanged name.
// The result of exec() means nothing: a confirmed name arrives by sigEnterName.
class EnterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EnterDialog(QWidget *parent = nullptr);
    ~EnterDialog() override;

    // The name to start from, selected, with the texts of the current language.
    void setName(const QString &name);

signals:
    // Emitted after the dialog has ended.
    void sigEnterName(const QString &name);

private slots:
    void on_pushButton_1_clicked();
    void on_pushButton_2_clicked();
    void on_lineEdit_textChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setLanguageTexts();

    Ui::EnterDialog *ui;
    DialogFrame frame;
    QString startName;
};

#endif // ENTERDIALOG_H
