/*
 * Works out positions, levels and Q values for the curve view tests and sends synthetic mouse
 * events straight to a widget. Axis turns frequency and dB into pixels and back for one widget
 * size, and the band responses take the frequency relative to the band's own. The mouse helpers
 * deliver their event before they return, and resetRecords() rewrites the shared channelData.
 */
#include "curveviewfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <complex>

namespace CurveViewFixture {

namespace {

using Complex = std::complex<double>;

// Low shelf, with w the frequency over the band's: at w = 0 the quotient is a * a, so a = 2 gives
// about 12 dB, and far above the band it tends to 1, which is 0 dB.
double shelfDb(double w, double q, double a)
{
    const Complex s(0, w);
    const Complex h = a * (s * s + s * std::sqrt(a) / q + a) / (a * s * s + s * std::sqrt(a) / q + 1.0);
    return 20 * std::log10(std::abs(h));
}

void sendMouse(QWidget &widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

double Axis::pixelsPerLn() const
{
    return plotWidth() / (std::log(double(maxFreq)) - Ln20);
}

double Axis::x(double freq) const
{
    return 35 + (std::log(freq) - Ln20) * pixelsPerLn();
}

double Axis::y(double dB) const
{
    return 10 + pixelsPerDb() * (12 - dB);
}

double Axis::freqAt(int x) const
{
    return std::pow(2.71828, (x - 35) / pixelsPerLn() + Ln20);
}

double Axis::freqAtCentre(int x) const
{
    return std::exp((x + 0.5 - 35) / pixelsPerLn() + Ln20);
}

double Axis::gainAt(int y) const
{
    return 12 - (y - 10) / pixelsPerDb();
}

Axis axis800x300(int maxFreq)
{
    return Axis{800, 300, maxFreq};
}

double peakDb(double freq, double bandFreq, double q, double a)
{
    const Complex s(0, freq / bandFreq);
    const Complex h = (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0);
    return 20 * std::log10(std::abs(h));
}

double lowShelfDb(double freq, double bandFreq, double q, double a)
{
    return shelfDb(freq / bandFreq, q, a);
}

double highShelfDb(double freq, double bandFreq, double q, double a)
{
    // The inverted ratio mirrors the low shelf on the log axis, which puts the gain at the high
    // end.
    return shelfDb(bandFreq / freq, q, a);
}

double sectionDb(double u, double coefficient)
{
    const Complex s(0, u);
    return 5 * std::log10(std::abs(1.0 / (s * s + s / coefficient + 1.0)));
}

double qOfIndex(int index)
{
    // Index 0 takes the fixed value too, not the text of table entry 0.
    if (index <= 0)
        return 28.852;
    if (index > 291)
        return 0.404;
    return bandwidthQTexts[index].toDouble();
}

void resetRecords()
{
    for (ChannelRecord &record : channelData) {
        AllData::setRecordDefaults(record);
        record.showCurve = 0;
    }
}

void press(QWidget &widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

void dragTo(QWidget &widget, const QPoint &pos)
{
    // A move names no button as its cause; the held left button is what sets a drag apart from
    // hover().
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

void release(QWidget &widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void hover(QWidget &widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

int largestDifference(const QImage &a, const QImage &b)
{
    // One common format makes the channels comparable. The loops run over the size of a, so b must
    // not be smaller.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            largest = qMax(largest, qAbs(qRed(p) - qRed(q)));
            largest = qMax(largest, qAbs(qGreen(p) - qGreen(q)));
            largest = qMax(largest, qAbs(qBlue(p) - qBlue(q)));
        }
    }
    return largest;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace CurveViewFixture
