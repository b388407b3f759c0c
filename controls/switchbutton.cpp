/*
 * Paints a two-state switch from three shared values: checked, startX where the knob is drawn, and
 * endX where it should rest. A click or setChecked changes checked first, because endPosition
 * reads it, then stores the new endX and calls updateValue, which moves startX and asks for a
 * repaint. A resize recomputes both positions for the new size. The paint methods only read this
 * state.
 */
#include "switchbutton.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

SwitchButton::SwitchButton(QWidget *parent)
    : QWidget(parent)
    , bgColorOff(190, 190, 190)
    , bgColorOn(209, 233, 255)
    , sliderColorOff(80, 80, 80)
    , sliderColorOn(100, 184, 255)
    , textColorOff(255, 255, 255)
    , textColorOn(10, 10, 10)
    , imageOff(QStringLiteral(":/prefix/image/Logo.png"))
    , imageOn(QStringLiteral(":/prefix/image/Logo.png"))
    , slideTimer(new QTimer(this))
{
    slideTimer->setInterval(50);
    connect(slideTimer, &QTimer::timeout, this, &SwitchButton::updateValue);
    setFontSize(QFont(QStringLiteral("Microsoft Yahei"), 10, QFont::Bold));
}

// Moves the knob half the width towards endX and clamps any overshoot. In a Rect switch 100 wide,
// turning on takes startX from 0 to 50, exactly its endX, and turning off takes it back to 0.
void SwitchButton::updateValue()
{
    step = width() / 2;
    if (checked) {
        startX += step;
        if (startX > endX) {
            startX = endX;
            slideTimer->stop();
        }
    } else {
        startX -= step;
        if (startX < endX) {
            startX = endX;
            slideTimer->stop();
        }
    }
    update();
}

void SwitchButton::onPress()
{
    toggle();
}

// Emits no checkedChanged, unlike toggle; setting the current state again does nothing.
void SwitchButton::setChecked(bool checked)
{
    if (this->checked == checked)
        return;
    this->checked = checked;
    endX = endPosition(endX);
    updateValue();
}

void SwitchButton::setButtonStyle(ButtonStyle buttonStyle)
{
    this->buttonStyle = buttonStyle;
    update();
}

void SwitchButton::setBgColor(QColor bgColorOff, QColor bgColorOn)
{
    this->bgColorOff = bgColorOff;
    this->bgColorOn = bgColorOn;
    update();
}

void SwitchButton::setSliderColor(QColor sliderColorOff, QColor sliderColorOn)
{
    this->sliderColorOff = sliderColorOff;
    this->sliderColorOn = sliderColorOn;
    update();
}

void SwitchButton::setTextColor(QColor textColorOff, QColor textColorOn)
{
    this->textColorOff = textColorOff;
    this->textColorOn = textColorOn;
    update();
}

void SwitchButton::setText(QString textOff, QString textOn)
{
    this->textOff = textOff;
    this->textOn = textOn;
    update();
}

void SwitchButton::setImage(QString imageOff, QString imageOn)
{
    this->imageOff = imageOff;
    this->imageOn = imageOn;
    update();
}

void SwitchButton::setSpace(int space)
{
    this->space = space;
    update();
}

void SwitchButton::setRectRadius(int rectRadius)
{
    this->rectRadius = rectRadius;
}

void SwitchButton::setFontSize(QFont font)
{
    // A pixel size replaces the point size, so only the family, weight and other traits of the
    // given font count.
    font.setPixelSize(12);
    setFont(font);
    update();
}

// Any mouse button flips the switch, on press rather than release.
void SwitchButton::mousePressEvent(QMouseEvent *)
{
    toggle();
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture replaces background, knob and text alike.
    if (buttonStyle == ButtonStyle_Image) {
        drawImage(&painter);
        return;
    }
    drawBg(&painter);
    drawSlider(&painter);
    drawText(&painter);
}

void SwitchButton::resizeEvent(QResizeEvent *)
{
    // Both ends follow the new size, so the step below cannot pull the knob back to the old end.
    startX = endPosition(startX);
    endX = endPosition(endX);
    // With both at the end, the step overshoots and is clamped back: 50 + 50 returns to 50 at
    // width 100.
    updateValue();
}

void SwitchButton::drawBg(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(checked ? bgColorOn : bgColorOff);
    const int w = width();
    const int h = height();
    if (buttonStyle == ButtonStyle_Rect) {
        painter->drawRoundedRect(QRect(0, 0, w, h), rectRadius, rectRadius);
    } else if (buttonStyle == ButtonStyle_CircleIn) {
        QPainterPath path;
        // Starts at the top of the left cap and runs counterclockwise; at 100 by 30 the caps are
        // circles at x 0 and 70.
        path.moveTo(h / 2, 0);
        path.arcTo(QRectF(0, 0, h, h), 90, 180);
        path.lineTo(w - h / 2, h);
        path.arcTo(QRectF(w - h, 0, h, h), 270, 180);
        path.lineTo(h / 2, 0);
        painter->drawPath(path);
    } else if (buttonStyle == ButtonStyle_CircleOut) {
        // The track is lower than its knob: at height 30 and space 2 it is 26 high, the knob 28.
        painter->drawRoundedRect(QRect(space, space, w - 2 * space, h - 2 * space), rectRadius, rectRadius);
    }
    painter->restore();
}

void SwitchButton::drawSlider(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(checked ? sliderColorOn : sliderColorOff);
    const int w = width();
    const int h = height();
    if (buttonStyle == ButtonStyle_Rect)
        painter->drawRoundedRect(QRect(startX + space, space, w / 2 - 2 * space, h - 2 * space), rectRadius, rectRadius);
    else if (buttonStyle == ButtonStyle_CircleIn)
        painter->drawEllipse(QRect(startX + space, space, h - 2 * space, h - 2 * space));
    else if (buttonStyle == ButtonStyle_CircleOut)
        painter->drawEllipse(QRect(startX, space / 2, h - space, h - space));
    painter->restore();
}

void SwitchButton::drawText(QPainter *painter)
{
    painter->save();
    const int w = width();
    const int h = height();
    // The text takes the half the knob has left: left when on, right when off.
    if (checked) {
        painter->setPen(textColorOn);
        painter->drawText(QRect(0, 0, w / 2 + 2 * space, h), Qt::AlignCenter, textOn);
    } else {
        painter->setPen(textColorOff);
        painter->drawText(QRect(w / 2, 0, w / 2 - space, h), Qt::AlignCenter, textOff);
    }
    painter->restore();
}

void SwitchButton::drawImage(QPainter *painter)
{
    painter->save();
    const QImage image(checked ? imageOn : imageOff);
    // Centres the picture unscaled; one larger than the widget gets a negative offset and is
    // clipped.
    const int x = (width() - 1) / 2 - image.width() / 2;
    const int y = (height() - 1) / 2 - image.height() / 2;
    painter->drawImage(x, y, image);
    painter->restore();
}

int SwitchButton::endPosition(int current) const
{
    if (!checked)
        return 0;
    const int w = width();
    const int h = height();
    switch (buttonStyle) {
    case ButtonStyle_Rect:
        return w - w / 2;
    case ButtonStyle_CircleIn:
        return w - h;
    case ButtonStyle_CircleOut:
        // The knob is h - space wide, so it ends flush with the right edge: 72 + 28 = 100 for a
        // 100 by 30 switch.
        return w - h + space;
    case ButtonStyle_Image:
        break;
    }
    return current;
}

void SwitchButton::toggle()
{
    checked = !checked;
    // Directly connected slots run before the knob moves; endX is computed afterwards, so it
    // follows a state they change.
    emit checkedChanged(checked);
    endX = endPosition(endX);
    updateValue();
}
