#include "latepolish.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

LatePolish::LatePolish(QWidget *first)
    : QObject(first)
    , m_first(first)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != first && !window->isVisible())
            m_held.append(window);
    }
    // One pass over the queue for all widgets; first's own are polished by its show.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    first->installEventFilter(this);
}

bool LatePolish::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_first && event->type() == QEvent::Paint) {
        m_first->removeEventFilter(this);
        // After the paint and the flush that follows it.
        QTimer::singleShot(0, this, &LatePolish::polishHeld);
    }
    return false;
}

void LatePolish::polishHeld()
{
    for (const QPointer<QWidget> &window : qAsConst(m_held)) {
        if (!window)
            continue;
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *widget : qAsConst(widgets)) {
            if (!widget->testAttribute(Qt::WA_WState_Polished))
                QCoreApplication::postEvent(widget, new QEvent(QEvent::PolishRequest));
        }
    }
    deleteLater();
}
