/*
 * Counts paint events in an event filter that lets every event through.
 */
#include "paintcounter.h"

#include <QEvent>

PaintCounter::PaintCounter(QObject &widget)
{
    widget.installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    paints += event->type() == QEvent::Paint;
    return false;
}
