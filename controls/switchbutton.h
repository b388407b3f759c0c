#ifndef SWITCHBUTTON_H
#define SWITCHBUTTON_H

#include <QColor>
#include <QString>
#include <QWidget>

class QTimer;

// A painted on/off switch: the knob sits left when off and right when on.
class SwitchButton : public QWidget
{
    Q_OBJECT

public:
    enum ButtonStyle {
        ButtonStyle_Rect = 0,
        ButtonStyle_CircleIn = 1,
        ButtonStyle_CircleOut = 2,
        ButtonStyle_Image = 3
    };

    explicit SwitchButton(QWidget *parent = nullptr);

signals:
    // Nothing in the program connects it.
    void checkedChanged(bool checked);

public slots:
    void updateValue();
    // Nothing in the program calls it, nor setButtonStyle, setImage, setSpace or setRectRadius.
    void onPress();
    void setChecked(bool checked);
    void setButtonStyle(ButtonStyle buttonStyle);
    void setBgColor(QColor bgColorOff, QColor bgColorOn);
    void setSliderColor(QColor sliderColorOff, QColor sliderColorOn);
    void setTextColor(QColor textColorOff, QColor textColorOn);
    void setText(QString textOff, QString textOn);
    void setImage(QString imageOff, QString imageOn);
    void setSpace(int space);
    void setRectRadius(int rectRadius);
    void setFontSize(QFont font);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawBg(QPainter *painter);
    void drawSlider(QPainter *painter);
    void drawText(QPainter *painter);
    void drawImage(QPainter *painter);
    // The knob's left edge for the current state at the current size; the picture style has none.
    int endPosition(int current) const;
    void toggle();

    bool checked = false;
    ButtonStyle buttonStyle = ButtonStyle_Rect;
    QColor bgColorOff;
    QColor bgColorOn;
    QColor sliderColorOff;
    QColor sliderColorOn;
    QColor textColorOff;
    QColor textColorOn;
    QString textOff;
    QString textOn;
    QString imageOff;
    QString imageOn;
    int space = 2;
    int rectRadius = 5;
    int step = 0;
    int startX = 0;
    int endX = 0;
    QTimer *slideTimer;
};

#endif // SWITCHBUTTON_H
