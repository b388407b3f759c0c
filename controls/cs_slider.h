#ifndef CS_SLIDER_H
#define CS_SLIDER_H

#include <QPoint>
#include <QSlider>
#include <QString>
#include <QVector>

class QStyleOptionSlider;
class QTimer;

// A fader with its own tick scale, one-value steps on a click beside the handle
// and a long-press jump; every gesture is framed by sigPressValue/sigReleaseValue.
class CS_Slider : public QSlider
{
    Q_OBJECT

public:
    explicit CS_Slider(QWidget *parent = nullptr);

    void setScaleValues(const QVector<int> &values, const QVector<QString> &texts);
    QString valueText(int value) const;
    int pixelPosToRangeValue(int pos) const;
    int pick(const QStyleOptionSlider &option, int value) const;

    // Written directly by the owner.
    int scaleStyle = 0;
    bool showScaleText = true;
    bool showValueText = false;
    bool showFillBar = false;
    // -1 pages towards the press point instead of jumping.
    int longPressValue = 190;

signals:
    void sigPressValue();
    void sigReleaseValue(int value);

public slots:
    void onTimerLPress();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect handleRect() const;
    int alongSlider(const QPoint &point) const;
    // +1 above (vertical) or right of (horizontal) the handle's centre line, -1 below or left of it, 0 on it.
    int sideOfHandleCentre(const QPoint &point) const;
    void drawScale(QPainter &painter, const QStyleOptionSlider &option);
    void drawFillBar(QPainter &painter, const QStyleOptionSlider &option);
    void setValueAndReport(int value);

    QVector<int> scaleValues;
    QVector<QString> scaleTexts;
    QTimer *longPressTimer;
    int stepDirection = 0;
    QPoint pressPos;
    int pressOffset = 0;
    bool longPressed = false;
    // A left press on the fader that is still held: only then does the handle follow the pointer.
    bool leftHeld = false;
};

#endif // CS_SLIDER_H
