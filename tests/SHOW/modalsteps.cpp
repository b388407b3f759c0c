/*
 * Drives modal dialogs from timers. A repeating poll compares the active modal widget with the
 * class of the first queued step and, on a match, takes that step off the queue and runs its
 * action from a fresh event. Both timers need a running event loop, so steps are queued before the
 * call that blocks on the first dialog.
 */
#include "modalsteps.h"

#include "dialogprobes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <QPointer>
#include <QWidget>

namespace {

constexpr int PollMs = 5;
constexpr int SafetyMs = 10000;

} // namespace

ModalSteps::ModalSteps()
{
    connect(&m_poll, &QTimer::timeout, this, &ModalSteps::poll);
    m_poll.start(PollMs);
    m_safety.setSingleShot(true);
    connect(&m_safety, &QTimer::timeout, this, &ModalSteps::endEveryModal);
    m_safety.start(SafetyMs);
}

ModalSteps &ModalSteps::then(const char *className, Action action)
{
    m_steps.append({className, std::move(action)});
    return *this;
}

void ModalSteps::poll()
{
    // Between taking a step and starting its action the same dialog is still active, so a second
    // step of that class would match it too early.
    if (m_acting || m_steps.isEmpty())
        return;
    QWidget *active = QApplication::activeModalWidget();
    if (!active || !active->inherits(m_steps.first().className))
        return;
    const Action action = m_steps.takeFirst().action;
    // Acting from a fresh event lets this timer fire again inside a modal loop the action opens.
    m_acting = true;
    // The dialog may be destroyed before the queued call runs; the pointer is then null and the
    // action is skipped.
    QPointer<QWidget> target(active);
    QTimer::singleShot(0, this, [this, action, target] {
        m_acting = false;
        if (target)
            action(target);
    });
}

void ModalSteps::endEveryModal()
{
    // Clearing the queue alone would make allAnswered() report success.
    m_timedOut = true;
    m_steps.clear();
    // done() hides the innermost dialog, which makes the next outer one the active modal widget,
    // so nested dialogs end from the inside out.
    while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->done(NotAnswered);
}

ModalSteps::Action answerMessage(ShownMessage &seen, const char *button)
{
    return [&seen, button](QWidget *tip) {
        seen = ShownMessage();
        seen.title = tip->findChild<QLabel *>(QStringLiteral("label_tip"))->text();
        seen.text = tip->findChild<QLabel *>(QStringLiteral("label_text"))->text();
        seen.hasIcon = !tip->findChild<QLabel *>(QStringLiteral("label_icon"))->pixmap(Qt::ReturnByValue).isNull();
        for (const char *name : {"pushButton_1", "pushButton_2", "pushButton_3"}) {
            auto *shown = tip->findChild<QPushButton *>(QString::fromLatin1(name));
            if (shown && shown->isVisible())
                seen.visibleButtons << shown->text();
        }
        auto *answer = tip->findChild<QAbstractButton *>(QString::fromLatin1(button));
        QVERIFY2(answer, button);
        QTest::mouseClick(answer, Qt::LeftButton);
    };
}
