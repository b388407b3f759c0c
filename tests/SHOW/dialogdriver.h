#ifndef DIALOGDRIVER_H
#define DIALOGDRIVER_H

#include <QList>
#include <QPoint>
#include <Qt>

class QDialog;
class QWidget;

// Shows the dialog and makes it the active window, so its widgets can take the focus.
bool showActive(QDialog &dialog);

// Presses the button on the widget, moves the mouse by offset with the button held and
// releases it, as hand-built events. Returns how far the widget's window moved.
QPoint dragBy(QWidget *pressed, Qt::MouseButton button, const QPoint &offset);

// Ends the shown dialog with its title bar's close button, shows it again and ends it with
// Escape; the results it finished with.
QList<int> closeButtonThenEscape(QDialog &dialog);

#endif // DIALOGDRIVER_H
