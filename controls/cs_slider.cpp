/*
 * Turns mouse presses into clicks, drags and long presses itself instead of leaving them to
 * QSlider. A press records its point, its side of the handle and its grip offset, and starts a
 * timer. After that a move cancels the timer and drags, an early release steps by one, or the
 * timer fires and jumps or pages. These paths set the value through setValueAndReport, so the
 * owner hears of them on sliderMoved. Pixels and values are converted with the style's groove and
 * handle rectangles, which the painting uses as well.
 */
#include "cs_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

namespace {

constexpr int LongPressMs = 700;
// Pause between two pages while a long press is paging: at most 20 pages a second.
constexpr int RepeatMs = 50;

const QColor ScaleColor(147, 147, 147);
const QColor FillBarColor(0, 255, 0);

QString oneDecimal(double number)
{
    // setNum formats in the C locale, so the decimal separator is a point in every language.
    QString text;
    text.setNum(number, 'f', 1);
    return text;
}

// Distance the handle's leading edge can travel along the groove.
int span(const QRect &groove, const QRect &handle, Qt::Orientation orientation)
{
    // QRect::right() is left + width - 1, hence the + 1: a groove from 0 to 199 and a handle 20
    // wide give 199 - 20 + 1 - 0 = 180.
    if (orientation == Qt::Horizontal)
        return groove.right() - handle.width() + 1 - groove.left();
    return groove.bottom() - handle.height() + 1 - groove.top();
}

} // namespace

CS_Slider::CS_Slider(QWidget *parent)
    : QSlider(parent)
    , longPressTimer(new QTimer(this))
{
    // Single shot, so a jump happens once per press, while paging restarts the timer with its
    // shorter interval.
    longPressTimer->setSingleShot(true);
    connect(longPressTimer, &QTimer::timeout, this, &CS_Slider::onTimerLPress);
}

void CS_Slider::setScaleValues(const QVector<int> &values, const QVector<QString> &texts)
{
    scaleValues = values;
    scaleTexts = texts;
}

// The maximum selects the scale, and one other than 250 or 240 gives an empty string. The pieces
// of the 250 scale have different slopes: 34 gives (60 - 34) * 2 = -52.0, 35 gives (160 - 35) *
// 0.4 = -50.0, 135 gives -10.0, 160 gives -5.0 and 215 gives +5.0.
QString CS_Slider::valueText(int value) const
{
    const double v = value;
    if (maximum() == 250) {
        if (value == 0)
            return QStringLiteral("-∞");
        if (value < 35)
            return QLatin1Char('-') + oneDecimal((60 - v) * 2);
        if (value < 135)
            return QLatin1Char('-') + oneDecimal((160 - v) * 0.4);
        if (value < 160)
            return QLatin1Char('-') + oneDecimal((135 - v) * 5 / 25 + 10);
        if (value < 190)
            return QLatin1Char('-') + oneDecimal((160 - v) * 5 / 30 + 5);
        if (value == 190)
            return QStringLiteral("0dB");
        if (value < 215)
            return QLatin1Char('+') + oneDecimal((v - 190) * 5 / 25);
        return QLatin1Char('+') + oneDecimal((v - 215) * 5 / 35 + 5);
    }
    // Ten values make one unit around 120: 0 gives -12.0, 125 gives +0.5 and 240 gives +12.0.
    if (maximum() == 240) {
        if (value < 120)
            return QLatin1Char('-') + oneDecimal((120 - v) / 10);
        if (value == 120)
            return oneDecimal(0);
        return QLatin1Char('+') + oneDecimal((v - 120) / 10);
    }
    return QString();
}

// pos is the widget coordinate of the handle's leading edge, not of its centre. Positions beyond
// the ends give the minimum or maximum.
int CS_Slider::pixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int grooveStart = orientation() == Qt::Horizontal ? groove.left() : groove.top();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - grooveStart, span(groove, handle, orientation()),
                                           option.upsideDown);
}

// The result is an offset from the groove's start, whereas pixelPosToRangeValue takes a widget
// coordinate.
int CS_Slider::pick(const QStyleOptionSlider &option, int value) const
{
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, span(groove, handle, orientation()),
                                           option.upsideDown);
}

void CS_Slider::onTimerLPress()
{
    longPressed = true;
    if (longPressValue == -1) {
        // Paging goes on while the press point is still on the side it was on at the press; once
        // the handle's centre reaches or passes it, the side differs and the timer stays stopped.
        if (stepDirection != 0 && sideOfHandleCentre(pressPos) == stepDirection) {
            setValueAndReport(value() + pageStep() * stepDirection);
            longPressTimer->start(RepeatMs);
        } else {
            longPressTimer->stop();
        }
        return;
    }
    // A target outside the range turns the jump off, but the press still counts as long, so its
    // release makes no step.
    if (longPressValue < minimum() || longPressValue > maximum())
        return;
    const int pressed = pixelPosToRangeValue(alongSlider(pressPos));
    // With target 190 and value 100, a press at 50 goes to the minimum and one at 120 to 190. With
    // value 220, a press at 200 also goes to 190. A press exactly on a value under the target
    // changes nothing.
    if (pressed < value() && pressed < longPressValue)
        setValueAndReport(minimum());
    else if (pressed > value() || pressed >= longPressValue)
        setValueAndReport(longPressValue);
}

// QSlider does not get this event, as it would move the handle by its own rules, so sliderPressed
// is emitted by hand.
void CS_Slider::mousePressEvent(QMouseEvent *event)
{
    emit sigPressValue();
    longPressed = false;
    leftHeld = event->button() == Qt::LeftButton;
    const QPoint pos = event->localPos().toPoint();
    const QRect handle = handleRect();
    stepDirection = sideOfHandleCentre(pos);
    // Lets a drag move the handle by the pointer's travel instead of snapping to it: handle at 50
    // and press at 80 give 30, so a move to 85 puts the handle at 55.
    pressOffset = orientation() == Qt::Horizontal ? pos.x() - handle.left() : pos.y() - handle.top();
    pressPos = pos;
    emit sliderPressed();
    longPressTimer->start(LongPressMs);
}

void CS_Slider::mouseReleaseEvent(QMouseEvent *event)
{
    // A short press without movement is a click: one value towards the press, whatever the page step.
    if (!longPressed && event->localPos().toPoint() == pressPos && longPressTimer->isActive())
        setValueAndReport(qBound(minimum(), value() + stepDirection, maximum()));
    longPressTimer->stop();
    leftHeld = false;
    // Comes after the click step, so the owner receives the final value.
    emit sigReleaseValue(value());
    QSlider::mouseReleaseEvent(event);
}

void CS_Slider::mouseMoveEvent(QMouseEvent *event)
{
    // A hover rule in the style sheet switches mouse tracking on, so moves come with no button as
    // well; one without the left button also ends a press whose release went elsewhere.
    if (!event->buttons().testFlag(Qt::LeftButton))
        leftHeld = false;
    const QPoint pos = event->localPos().toPoint();
    if (!leftHeld || longPressed || pos == pressPos)
        return;
    // A drag must not become a long press; the stopped timer also tells the release that no click
    // step is due.
    longPressTimer->stop();
    const int moved = pixelPosToRangeValue(alongSlider(pos) - pressOffset);
    if (moved != value())
        setValueAndReport(moved);
}

void CS_Slider::wheelEvent(QWheelEvent *event)
{
    QAbstractSlider::wheelEvent(event);
    emit sliderMoved(sliderPosition());
    // Accepted even at the end of the range, so that a parent does not scroll instead.
    event->accept();
}

void CS_Slider::keyPressEvent(QKeyEvent *event)
{
    QAbstractSlider::keyPressEvent(event);
    emit sliderMoved(sliderPosition());
}

void CS_Slider::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
    // Sent for any key released, whether or not it moved the slider.
    emit sliderMoved(sliderPosition());
}

// The inner block ends its painter before the base class opens another on the same widget. What
// the base class draws goes over the bar and the value text.
void CS_Slider::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        QPalette scalePalette = palette();
        scalePalette.setBrush(QPalette::WindowText, ScaleColor);
        painter.setPen(scalePalette.color(QPalette::WindowText));

        QStyleOptionSlider option;
        initStyleOption(&option);
        if (tickPosition() == QSlider::TicksBothSides && orientation() == Qt::Vertical && !scaleValues.isEmpty())
            drawScale(painter, option);

        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

        if (showFillBar)
            drawFillBar(painter, option);
        if (showValueText) {
            painter.setFont(font());
            // drawFillBar leaves the painter without a pen, which would make the text invisible.
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, valueText(value()));
        }
    }
    QSlider::paintEvent(event);
}

QRect CS_Slider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int CS_Slider::alongSlider(const QPoint &point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

int CS_Slider::sideOfHandleCentre(const QPoint &point) const
{
    const QRect handle = handleRect();
    if (orientation() == Qt::Horizontal) {
        const int centre = (handle.left() + handle.right()) / 2;
        return point.x() > centre ? 1 : point.x() < centre ? -1 : 0;
    }
    // y grows downwards, so the comparison is reversed: a handle from 10 to 29 has its centre at
    // 19, and a press at 18 counts as above.
    const int centre = (handle.top() + handle.bottom()) / 2;
    return point.y() < centre ? 1 : point.y() > centre ? -1 : 0;
}

void CS_Slider::drawScale(QPainter &painter, const QStyleOptionSlider &option)
{
    const int w = width();
    const int halfHandle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).height() / 2;
    for (int i = 0; i < scaleValues.size(); ++i) {
        // Half the handle's height puts the tick at the handle's centre for that value: offset 45
        // and a handle 20 high give 55.
        const int y = pick(option, scaleValues.at(i)) + halfHandle;
        // A tick without a text of its own still gets its line.
        const bool withText = showScaleText && i < scaleTexts.size();
        if (scaleStyle == 0) {
            painter.drawLine(int(0.2 * w), y, int(0.8 * w), y);
            if (withText)
                painter.drawText(0, y - 2, scaleTexts.at(i));
        } else if (scaleStyle == 1) {
            painter.drawLine(int(0.1 * w), y, int(0.5 * w), y);
            if (withText)
                painter.drawText(int(0.55 * w), y + 3, scaleTexts.at(i));
        }
    }
}

void CS_Slider::drawFillBar(QPainter &painter, const QStyleOptionSlider &option)
{
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // A vertical bar joins the handle to where it would stand at longPressValue. With the handle
    // from 60 to 79, p = 20 fills 20 to 59, and p = 100 fills 79 to 118.
    const int p = pick(option, longPressValue);
    if (p == handle.top())
        return;
    // Leaves two pixels of groove free on both sides: a groove from 0 to 19 gives a bar from 2 to
    // 17.
    const int left = (groove.left() + groove.right()) / 2 - (groove.width() - 5) / 2;
    const int barWidth = groove.width() - 4;
    QRect bar;
    if (orientation() == Qt::Horizontal)
        bar = QRect(left, groove.top(), barWidth, groove.height());
    else if (p < handle.top())
        bar = QRect(left, p, barWidth, handle.top() - p);
    else
        bar = QRect(left, handle.bottom(), barWidth, p + handle.height() - 1 - handle.bottom());
    painter.setPen(Qt::NoPen);
    painter.setBrush(FillBarColor);
    painter.drawRoundedRect(bar, 0, 0);
}

// setValue clamps to the range, so the value reported is the one reached, not the one asked for.
// The signal goes out even when nothing changed.
void CS_Slider::setValueAndReport(int newValue)
{
    setValue(newValue);
    emit sliderMoved(value());
}
