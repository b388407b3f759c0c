#include "modalanswer.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int SafetyMs = 5000;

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
