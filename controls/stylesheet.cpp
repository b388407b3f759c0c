/*
 * Compares against the widget's own sheet text, not inherited ones, before setting.
 */
#include "stylesheet.h"

#include <QString>
#include <QWidget>

void StyleSheet::set(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}
