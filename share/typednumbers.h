#ifndef TYPEDNUMBERS_H
#define TYPEDNUMBERS_H

#include <QLocale>

class QDoubleValidator;
class QIntValidator;
class QObject;

// The validators of every edit that takes a typed number. The edits read their text with
// QString::toDouble and toFloat: "." as the decimal point and no group separators, in every
// locale. A validator that let "1,000" through would pass a text that then reads as 0.
class TypedNumbers
{
public:
    // Plain notation with at most `decimals` places after the point.
    static QDoubleValidator *decimalValidator(double bottom, double top, int decimals, QObject *parent);
    static QIntValidator *integerValidator(int bottom, int top, QObject *parent);

private:
    static QLocale locale();
};

#endif // TYPEDNUMBERS_H
