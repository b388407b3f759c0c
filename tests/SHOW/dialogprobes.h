#ifndef DIALOGPROBES_H
#define DIALOGPROBES_H

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// What exec() returns when the answer never came and the safety timer ended the dialog.
constexpr int NotAnswered = -99;

// Runs the dialog with exec() and, once it is the active modal widget and the active
// window, calls answer from inside its event loop. A dialog still open after a few
// seconds ends with NotAnswered.
int execAnswered(QDialog &dialog, const std::function<void()> &answer);

// The methods a class adds to its base's meta-object, in order: "signal f(int)", "slot g()".
QStringList ownMethods(const QMetaObject &meta);

// The model as the program loads it (main window restored, scale factor 1, Simplified
// Chinese), with the base height 30 (labels 18 pixels), as every test starts.
void resetDialogGlobals();

// A mouse event built by hand, as a drag needs: the held buttons travel with it.
void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, const QPointF &global,
               Qt::MouseButtons buttons, Qt::MouseButton button = Qt::LeftButton);

// Shows the dialog and makes it the active window, so its widgets can take the focus.
bool showActive(QDialog &dialog);

// Whether the button is drawn in the blue of the dialogs' hover look, seen at the left end of
// its middle row; the plain look there is grey.
bool drawnHovered(QWidget *button);

// Presses the button on the widget, moves the mouse by offset with the button held and
// releases it. Returns how far the widget's window moved.
QPoint dragBy(QWidget *pressed, Qt::MouseButton button, const QPoint &offset);

// Ends the shown dialog with its title bar's close button, shows it again and ends it with
// Escape; the results it finished with.
QList<int> closeButtonThenEscape(QDialog &dialog);

// Notes the height a widget has whenever its font changes, beside the new pixel
// size: show-time font rules read heights that the new fonts change again.
class FontChangeRecorder : public QObject
{
public:
    // Lives as long as the widget.
    explicit FontChangeRecorder(QWidget *widget);

    QList<QPair<int, int>> heightsAndSizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
};

#endif // DIALOGPROBES_H
