#include "typednumbers.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>

namespace {

// Full-width forms (U+FF01..U+FF5E) lie at one distance from their ASCII forms.
constexpr ushort FullWidthFirst = 0xFF01;
constexpr ushort FullWidthLast = 0xFF5E;
constexpr ushort FullWidthOffset = 0xFEE0;
constexpr ushort MinusSign = 0x2212;

// The text in ASCII as QString::toDouble reads it: without the blanks around it, the full-width
// forms and the minus sign as their ASCII forms, and a comma as the point where it may be one.
QString plainForm(const QString &text, bool commaIsPoint)
{
    QString plain = text.trimmed();
    for (QChar &c : plain) {
        const ushort code = c.unicode();
        if (code >= FullWidthFirst && code <= FullWidthLast)
            c = QChar(ushort(code - FullWidthOffset));
        else if (code == MinusSign)
            c = QLatin1Char('-');
        if (commaIsPoint && c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    return plain;
}

// Places after a point that a whole number refuses even when all are zeros: "20.000" may be a
// grouped twenty thousand.
constexpr int GroupedPlaces = 3;

// Acceptable only for an optional sign, digits and at most one point with at most `decimals`
// places after it that are not zeros, within bottom..top; anything else stays Intermediate (never
// Invalid, which would make the edit drop the keystroke). A whole number takes a point only after
// a digit and before zeros alone, and never before exactly GroupedPlaces of them.
QValidator::State plainNumber(const QString &text, double bottom, double top, int decimals)
{
    // Group separators are refused, so a comma can only be the decimal point of the user's locale.
    const QString plain = plainForm(text, decimals > 0);
    int at = 0;
    if (!plain.isEmpty() && (plain.at(0) == QLatin1Char('+') || (bottom < 0 && plain.at(0) == QLatin1Char('-'))))
        ++at;
    int digits = 0;
    int places = -1; // -1 until the point
    int needed = 0;  // places up to the last one that is not a zero
    for (; at < plain.size(); ++at) {
        const QChar c = plain.at(at);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            if (places >= 0) {
                ++places;
                if (c != QLatin1Char('0'))
                    needed = places;
            }
        } else if (c == QLatin1Char('.') && places < 0 && (decimals > 0 || digits > 0)) {
            places = 0;
        } else {
            return QValidator::Intermediate;
        }
    }
    if (digits == 0 || needed > decimals)
        return QValidator::Intermediate;
    if (decimals == 0 && (places == 0 || places == GroupedPlaces))
        return QValidator::Intermediate;
    bool parsed = false;
    const double value = plain.toDouble(&parsed);
    return parsed && value >= bottom && value <= top ? QValidator::Acceptable : QValidator::Intermediate;
}

class DecimalValidator : public QDoubleValidator
{
public:
    using QDoubleValidator::QDoubleValidator;

    State validate(QString &text, int &) const override
    {
        if (decimals() > 0)
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        return plainNumber(text, bottom(), top(), decimals());
    }
};

class IntegerValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;

    State validate(QString &text, int &) const override { return plainNumber(text, bottom(), top(), 0); }
    // The base class would rewrite a refused text into a number of its own on Return.
    void fixup(QString &) const override {}
};

QLocale numberLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

QDoubleValidator *TypedNumbers::decimalValidator(double bottom, double top, int decimals, QObject *parent)
{
    auto *validator = new DecimalValidator(bottom, top, decimals, parent);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(numberLocale());
    return validator;
}

QIntValidator *TypedNumbers::integerValidator(int bottom, int top, QObject *parent)
{
    auto *validator = new IntegerValidator(bottom, top, parent);
    validator->setLocale(numberLocale());
    return validator;
}

double TypedNumbers::valueOf(const QString &text, bool *ok)
{
    // A text the validators take holds a comma only where the edit takes decimals.
    return plainForm(text, true).toDouble(ok);
}
