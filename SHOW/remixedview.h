#ifndef REMIXEDVIEW_H
#define REMIXEDVIEW_H

#include <QWidget>
#include <cstdint>

class DLineEdit;
class QButtonGroup;
class QSignalMapper;
class QToolButton;

namespace Ui {
class RemixedView;
}

// One output's column of the mixer: per input a toggle that switches it in or out
// of the mix and an edit for its level 0..100. The channel record is the only store;
// every change is written there before it is announced with sigSenderData.
class RemixedView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int InputCount = 16;

    explicit RemixedView(QWidget *parent = nullptr);
    ~RemixedView() override;

    // Binds the view to output channel 0..15 and shows that channel's levels.
    void initCH(int channel);
    // Show-time fonts and toggle sizes.
    void setFontUI();
    void SetLineEditFocus(int input);
    QToolButton *getButtonObj(int input) const;
    DLineEdit *getLineEditObj(int input) const;
    QWidget *getWidgetObj(int input) const;
    // The level as the edit's text; the toggle lit above 0, plain at 0.
    void SetLevelStyle(int input, int level);
    // The edit's stored value, so its next step starts from the level.
    void SetLineEditValue(int level, int input);

signals:
    void sigSenderData(int DataType, int RID, int SID, int CTL = -1, int CH = -1, int num1 = 255, int num2 = 255,
                       int num3 = 255);
    void sigSwitchFocus(int input, bool forward);

public slots:
    void onValue_Vol(int input, int value, bool stepped = false);
    void onButtonMixSW(int input);
    void onEditValue(int input);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The bound channel's level of the input; only for a bound view and an input 0..15.
    uint8_t &mixLevel(int input);
    bool isBound() const { return channel >= 0; }
    void sendLevel(int input);

    Ui::RemixedView *ui;
    QSignalMapper *editMapper;
    QButtonGroup *buttonGroup;
    int channel = -1;
    int buttonWidth = -1;
    int buttonHeight = -1;
};

#endif // REMIXEDVIEW_H
