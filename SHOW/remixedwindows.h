#ifndef REMIXEDWINDOWS_H
#define REMIXEDWINDOWS_H

#include "SHOW/dialogframe.h"

#include <QDialog>

class QLabel;
class RemixedView;

namespace Ui {
class RemixedWindows;
}

// The input mixer: the names of the 16 inputs beside one mix view per output.
// It sends nothing itself; every view's change request leaves as its own sigSenderData.
class RemixedWindows : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ViewCount = 16;

    explicit RemixedWindows(QWidget *parent = nullptr);
    ~RemixedWindows() override;

    // Binds the views of the model's channels, marks the main source's inputs, sets the texts.
    void TextInit();
    void RemixInit(int channel);
    RemixedView *getViewObj(int index) const;
    QLabel *getLabelObj(int index) const;

signals:
    void sigSenderData(int DataType, int RID, int SID, int CTL = -1, int CH = -1, int num1 = 255, int num2 = 255,
                       int num3 = 255);

public slots:
    void onSwitchFocus(int input, bool forward);
    void on_toolButton_Close_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void markMainSource();
    void alignNames();
    void setTexts();
    QSize showSize() const;
    int indexOfView(const QObject *view) const;

    Ui::RemixedWindows *ui;
    DialogFrame frame;
};

#endif // REMIXEDWINDOWS_H
