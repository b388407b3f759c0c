#ifndef ADVANCEDWINDOWS_H
#define ADVANCEDWINDOWS_H

#include "dialogframe.h"

#include <QDialog>

namespace Ui {
class AdvancedWindows;
}

// Main-source attenuation, noise gate and dynamic bass. Every change goes into the
// model first and is then announced as a change request for the main window.
class AdvancedWindows : public QDialog
{
    Q_OBJECT

public:
    explicit AdvancedWindows(QWidget *parent = nullptr);
    ~AdvancedWindows() override;

    // Loads the current settings and the texts of languageIndex; before every opening.
    void setTextUI();

signals:
    void sigSenderData(int type, int replyId, int command, int subCommand = -1, int channel = -1, int value = 255,
                       int extra = 255, int spare = 255);

private slots:
    void onValueDec(int id, int value, bool stepped = false);
    void onValueGate(int id, int value, bool stepped = false);
    void on_widget_GateSW_checkedChanged(bool on);
    void on_widget_DBassSW_checkedChanged(bool on);
    void on_lineEdit_Dec_editingFinished();
    void on_toolButton_Close_clicked();
    void on_lineEdit_Gate_editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showAttenuation();
    void showGate();
    void setTexts();
    void sendSetting(int subCommand, int value = 255);

    Ui::AdvancedWindows *ui;
    DialogFrame frame;
    // Off while the dialog writes its own widgets: moving the focus or setting a text can finish an edit.
    bool ready = false;
};

#endif // ADVANCEDWINDOWS_H
