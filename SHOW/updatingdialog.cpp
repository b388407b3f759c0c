/*
 * Displays a message and a progress bar in the shared dialog frame, with text and value supplied
 * from outside through its slots.
 */
#include "updatingdialog.h"
#include "ui_updatingdialog.h"

UpdatingDialog::UpdatingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UpdatingDialog)
    , frame(this)
{
    ui->setupUi(this);
    frame.setUp(ui->widget_T, ui->label_T);
    ui->progressBar->setValue(0);
}

UpdatingDialog::~UpdatingDialog()
{
    delete ui;
}

void UpdatingDialog::setLoad(int value)
{
    ui->progressBar->setValue(value);
}

void UpdatingDialog::setText(const QString &text)
{
    ui->label->setText(text);
}

void UpdatingDialog::on_pushButton_clicked()
{
    // Nothing to cancel from here: the button only belongs to the announcement.
}

void UpdatingDialog::on_toolButton_Close_clicked()
{
    done(-1);
}

bool UpdatingDialog::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void UpdatingDialog::showEvent(QShowEvent *event)
{
    // A value set while the dialog was hidden is dropped here, so progress has to be reported
    // after it is shown.
    ui->progressBar->setValue(0);
    frame.sizeAndCentre(ui->label, ui->progressBar);
    QDialog::showEvent(event);
}
