#ifndef TYPEDNUMBERS_H
#define TYPEDNUMBERS_H

class QDoubleValidator;
class QIntValidator;
class QObject;

// The validators of every edit that takes a typed number. The edits read their text with
// QString::toDouble and toFloat: "." as the decimal point and no group separators, in every
// locale. A text is taken as it stands or not at all: a character that does not fit is kept
// on show as an unfinished entry, never dropped, so Return cannot apply what is left of it.
// Edits with decimals take a comma as the decimal point and show it as a point.
namespace TypedNumbers {

// Plain notation with at most `decimals` places after the point.
QDoubleValidator *decimalValidator(double bottom, double top, int decimals, QObject *parent);
QIntValidator *integerValidator(int bottom, int top, QObject *parent);

} // namespace TypedNumbers

#endif // TYPEDNUMBERS_H
