/*
 * Runs dialogs under test and reads back what they did: exec results, window movement, drawn
 * colour, meta-object methods and font changes. execAnswered works inside the dialog's own modal
 * loop, while the drag and close helpers act on a dialog from outside exec. resetDialogGlobals
 * sets the shared state that dialogs read, so it belongs before a dialog is built.
 */
#include "dialogprobes.h"

#include "share/alldata.h"

#include <QApplication>
#include <QDialog>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int SafetyMs = 10000;

} // namespace

int execAnswered(QDialog &dialog, const std::function<void()> &answer)
{
    QTimer safety;
    safety.setSingleShot(true);
    // Ending the dialog through done makes exec return NotAnswered instead of waiting on.
    QObject::connect(&safety, &QTimer::timeout, &dialog, [&dialog] { dialog.done(NotAnswered); });
    safety.start(SafetyMs);
    // Queued before exec, this runs once its loop turns, when the dialog is already modal.
    // Capturing answer by reference holds because exec keeps this call on the stack. If the window
    // is not active in time, answer is skipped and the safety timer ends the dialog.
    QTimer::singleShot(0, &dialog, [&dialog, &answer] {
        // Keys reach shortcuts only in the active window, as they do for a user.
        if (QApplication::activeModalWidget() == &dialog && QTest::qWaitForWindowActive(&dialog))
            answer();
    });
    return dialog.exec();
}

QStringList ownMethods(const QMetaObject &meta)
{
    QStringList methods;
    // Starting at methodOffset leaves out the methods inherited from base classes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QString kind = method.methodType() == QMetaMethod::Signal ? QStringLiteral("signal ")
                             : method.methodType() == QMetaMethod::Slot ? QStringLiteral("slot ")
                                                                        : QStringLiteral("method ");
        methods.append(kind + QString::fromLatin1(method.methodSignature()));
    }
    return methods;
}

void resetDialogGlobals()
{
    AllData::resetModel();
    // Set after the model's reset, so 30 stands whatever the reset does.
    fontBaseHeight = 30;
}

void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, const QPointF &global,
               Qt::MouseButtons buttons, Qt::MouseButton button)
{
    // QMouseEvent takes the causing button before the held ones, the reverse of this function's
    // parameters.
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

bool showActive(QDialog &dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

bool drawnHovered(QWidget *button)
{
    const QColor colour = button->grab().toImage().pixelColor(4, button->height() / 2);
    // Grey has nearly equal channels and fails the margin of 100; blue 200 with red 60 passes, as
    // 200 > 160.
    return colour.blue() > colour.red() + 100;
}

QPoint dragBy(QWidget *pressed, Qt::MouseButton button, const QPoint &offset)
{
    QWidget *window = pressed->window();
    const QPoint start = window->pos();
    const QPointF local(5, 5);
    // Fixed before the press, so a window that follows the drag does not shift the later global
    // points.
    const QPointF global = pressed->mapToGlobal(local.toPoint());
    sendMouse(pressed, QEvent::MouseButtonPress, local, global, button, button);
    // A move has no causing button; the held one travels in buttons.
    sendMouse(pressed, QEvent::MouseMove, local + offset, global + offset, button, Qt::NoButton);
    sendMouse(pressed, QEvent::MouseButtonRelease, local + offset, global + offset, Qt::NoButton, button);
    return window->pos() - start;
}

QList<int> closeButtonThenEscape(QDialog &dialog)
{
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("toolButton_Close")), Qt::LeftButton);
    // Escape needs the active window; without it the list lacks the second result.
    if (showActive(dialog))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QList<int> results;
    for (const QList<QVariant> &arguments : finished)
        results << arguments.first().toInt();
    return results;
}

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
    // The filter runs before the widget's own handler, and false lets the event go on to it.
    return false;
}
