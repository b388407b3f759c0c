#ifndef TYPEDNUMBERS_H
#define TYPEDNUMBERS_H

class QDoubleValidator;
class QIntValidator;
class QObject;
class QString;

// The validators of every edit that takes a typed number, and the one reader of what they take.
// "." is the decimal point and no group separators are taken, in every locale. A text is taken as
// it stands or not at all: a character that does not fit is kept on show as an unfinished entry,
// never dropped, so Return cannot apply what is left of it. Blanks around the number, zeros past
// the edit's places, and the full-width forms an input method commits are taken for what they mean;
// the validators judge them without rewriting the text, so the program's own texts stay as set.
// Edits with decimals take a comma as the decimal point and show it as a point; whole-number
// edits take no comma, and a point only before zeros alone ("150.0"), never before exactly three
// ("20.000" may be a grouped twenty thousand).
namespace TypedNumbers {

// Plain notation with at most `decimals` places after the point that are not zeros.
QDoubleValidator *decimalValidator(double bottom, double top, int decimals, QObject *parent);
QIntValidator *integerValidator(int bottom, int top, QObject *parent);

// The number a text these validators take stands for; as QString::toDouble, 0 and *ok false for
// a text that is no number.
double valueOf(const QString &text, bool *ok = nullptr);

} // namespace TypedNumbers

#endif // TYPEDNUMBERS_H
