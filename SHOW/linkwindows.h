#ifndef LINKWINDOWS_H
#define LINKWINDOWS_H

#include "dialogframe.h"

#include <QDialog>

class QToolButton;

namespace Ui {
class LinkWindows;
}

// Asks which side of each stereo pair is copied before the pair is linked.
// exec(): 1 with linkMode set to the direction, -1 after cancel (linkMode 0) or close, 0 after Escape.
class LinkWindows : public QDialog
{
    Q_OBJECT

public:
    explicit LinkWindows(QWidget *parent = nullptr);
    ~LinkWindows() override;

    // Left to right chosen, texts of languageIndex; before every opening.
    void setTextUI();

private slots:
    void on_toolButton_ToR_clicked();
    void on_toolButton_ToL_clicked();
    void on_pushButton_1_clicked();
    void on_pushButton_2_clicked();
    void on_toolButton_Close_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void choose(int chosen);
    void setTexts();

    Ui::LinkWindows *ui;
    DialogFrame frame;
    // 1 copies left to right, 2 right to left.
    int direction = 1;
};

#endif // LINKWINDOWS_H
