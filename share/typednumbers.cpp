#include "typednumbers.h"

#include <QDoubleValidator>
#include <QIntValidator>

QLocale TypedNumbers::locale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

QDoubleValidator *TypedNumbers::decimalValidator(double bottom, double top, int decimals, QObject *parent)
{
    auto *validator = new QDoubleValidator(bottom, top, decimals, parent);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(locale());
    return validator;
}

QIntValidator *TypedNumbers::integerValidator(int bottom, int top, QObject *parent)
{
    auto *validator = new QIntValidator(bottom, top, parent);
    validator->setLocale(locale());
    return validator;
}
