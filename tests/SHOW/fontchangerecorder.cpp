/*
 * Samples a widget's height and font pixel size from an event filter, before the widget itself
 * handles the font change.
 */
#include "fontchangerecorder.h"

#include <QEvent>
#include <QWidget>

FontChangeRecorder::FontChangeRecorder(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
}

bool FontChangeRecorder::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        heightsAndSizes.append({m_widget->height(), m_widget->font().pixelSize()});
    return false;
}
