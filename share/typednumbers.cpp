#include "typednumbers.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>

namespace {

// Acceptable only for an optional sign, digits and at most one point with at most `decimals`
// places after it, within bottom..top; anything else stays Intermediate (never Invalid, which
// would make the edit drop the keystroke).
QValidator::State plainNumber(QString &text, double bottom, double top, int decimals)
{
    // Group separators are refused, so a comma can only be the decimal point of the user's locale.
    if (decimals > 0)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    int at = 0;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || (bottom < 0 && text.at(0) == QLatin1Char('-'))))
        ++at;
    int digits = 0;
    int places = -1; // -1 until the point
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            if (places >= 0)
                ++places;
        } else if (c == QLatin1Char('.') && places < 0 && decimals > 0) {
            places = 0;
        } else {
            return QValidator::Intermediate;
        }
    }
    if (digits == 0 || places > decimals)
        return QValidator::Intermediate;
    bool parsed = false;
    const double value = text.toDouble(&parsed);
    return parsed && value >= bottom && value <= top ? QValidator::Acceptable : QValidator::Intermediate;
}

class DecimalValidator : public QDoubleValidator
{
public:
    using QDoubleValidator::QDoubleValidator;

    State validate(QString &text, int &) const override { return plainNumber(text, bottom(), top(), decimals()); }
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
