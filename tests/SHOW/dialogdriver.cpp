/*
 * Drives dialogs in tests through window activation, hand-built mouse events and simulated clicks
 * and keys. The mouse events are delivered synchronously, so dragBy can read the window's new
 * position right after the release.
 */
#include "dialogdriver.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &local, const QPoint &global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

bool showActive(QDialog &dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

QPoint dragBy(QWidget *pressed, Qt::MouseButton button, const QPoint &offset)
{
    QWidget *window = pressed->window();
    const QPoint start = window->pos();
    const QPoint local(5, 5);
    // Taken once before the press, so the move's global point is the start plus the offset,
    // wherever the window has gone since.
    const QPoint global = pressed->mapToGlobal(local);
    sendMouse(pressed, QEvent::MouseButtonPress, local, global, button, button);
    // Qt 5 mouse moves from QTest carry no buttons, so the move is built by hand too.
    sendMouse(pressed, QEvent::MouseMove, local + offset, global + offset, Qt::NoButton, button);
    // On release the button is the cause of the event but no longer among those held.
    sendMouse(pressed, QEvent::MouseButtonRelease, local + offset, global + offset, button, Qt::NoButton);
    return window->pos() - start;
}

QList<int> closeButtonThenEscape(QDialog &dialog)
{
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("toolButton_Close")), Qt::LeftButton);
    // If the window does not become active, Escape is not sent and the list lacks its result.
    if (showActive(dialog))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QList<int> results;
    for (const QList<QVariant> &arguments : finished)
        results << arguments.first().toInt();
    return results;
}
