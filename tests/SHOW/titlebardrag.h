#ifndef TITLEBARDRAG_H
#define TITLEBARDRAG_H

#include <QPoint>
#include <Qt>

class QWidget;

// Presses the button on the widget, moves the mouse by offset with the button held and
// releases it, as hand-built events. Returns how far the widget's window moved.
QPoint dragBy(QWidget *pressed, Qt::MouseButton button, const QPoint &offset);

#endif // TITLEBARDRAG_H
