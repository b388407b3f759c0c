#ifndef CURVEVIEWFIXTURE_H
#define CURVEVIEWFIXTURE_H

#include "share/alldata.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

class QWidget;

// What the curve view tests compute on their own, without the view's code:
// the plot axes, the analogue band and section responses, mouse input and image checks.
namespace CurveViewFixture {

constexpr double Ln20 = 2.995732273553991;

struct Axis
{
    int width;
    int height;
    int maxFreq;

    double plotWidth() const { return width - 55; }
    double plotHeight() const { return height - 30; }
    double pixelsPerDb() const { return plotHeight() / 24; }
    double pixelsPerLn() const;
    double x(double freq) const;
    double y(double dB) const;
    // The view maps x back with the base 2.71828.
    double freqAt(int x) const;
    // The frequency under the middle of a pixel column.
    double freqAtCentre(int x) const;
    double gainAt(int y) const;
};

Axis axis800x300(int maxFreq = 20000);

// 20 log10 |H(jw)| of the analogue prototypes.
double peakDb(double freq, double bandFreq, double q, double a);
double lowShelfDb(double freq, double bandFreq, double q, double a);
double highShelfDb(double freq, double bandFreq, double q, double a);
// A quarter of a second-order section: 5 log10 |1 / (s^2 + s / c + 1)| at s = j u.
double sectionDb(double u, double coefficient);
// The view's Q value of a Q index.
double qOfIndex(int index);

// Every record back to its defaults, no curve shown.
void resetRecords();

void press(QWidget &widget, const QPoint &pos);
void dragTo(QWidget &widget, const QPoint &pos);
void release(QWidget &widget, const QPoint &pos);
void hover(QWidget &widget, const QPoint &pos);

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b);
bool near(const QColor &a, const QColor &b, int tolerance);

} // namespace CurveViewFixture

#endif // CURVEVIEWFIXTURE_H
