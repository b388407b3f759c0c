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
    QObject::connect(&safety, &QTimer::timeout, &dialog, [&dialog] { dialog.done(NotAnswered); });
    safety.start(SafetyMs);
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
    isMaxWindow = false;
    scaleFactor = 1.0f;
    fontBaseHeight = 30;
    languageIndex = 0;
}

void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, const QPointF &global,
               Qt::MouseButtons buttons, Qt::MouseButton button)
{
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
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
    return false;
}
