#ifndef DLINEEDIT_H
#define DLINEEDIT_H

#include <QLineEdit>

class QPushButton;

// A numeric edit that carries the value it stands for: wheel and Up/Down step it,
// Left/Right ask the owner to move the focus, and focus changes reformat the text.
// It never parses its text nor limits the value; the owner does both. While the user's entry is
// one its validator refuses, the text is shown in the warning red.
class DLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DLineEdit(QWidget *parent = nullptr);

    void SetValue(int value, int id);
    void ShowButton(bool show);
    void SetUnitText(const QString &text);
    void SetUnitButtonFont(const QFont &font);
    QString buttonText() const;

    // Written directly by the owner.
    bool reverseStep = false;
    int displayKind = 0;

signals:
    void RetValue(int id, int value, bool stepped);
    void SwitchLineEdit(int id, bool forward);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void stepBy(bool up);
    void showRefused(bool refused);

    int value = 0;
    int id = 0;
    bool selectedOnce = false;
    QPushButton *unitButton;
    bool refusedShown = false;
    QString sheetUnderWarning; // the edit's own sheet before the warning was added to it
};

#endif // DLINEEDIT_H
