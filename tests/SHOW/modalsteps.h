#ifndef MODALSTEPS_H
#define MODALSTEPS_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Answers modal dialogs as they open, nested ones too, one step each and in order.
// A step waits until a widget of its class is the active modal widget, then acts on
// it from the event loop. Past a safety time every modal dialog still open is ended.
class ModalSteps : public QObject
{
public:
    using Action = std::function<void(QWidget *)>;

    ModalSteps();

    ModalSteps &then(const char *className, Action action);
    // Every step ran, and the safety timer ended nothing.
    bool allAnswered() const { return m_steps.isEmpty() && !m_timedOut; }

private:
    void poll();
    void endEveryModal();

    struct Step
    {
        const char *className;
        Action action;
    };
    QList<Step> m_steps;
    QTimer m_poll;
    QTimer m_safety;
    bool m_acting = false;
    bool m_timedOut = false;
};

// What a message dialog showed when a step answered it.
struct ShownMessage
{
    QString title;
    QString text;
    bool hasIcon = false;
    QStringList visibleButtons;
};

// A step for a message dialog: notes what it shows, then clicks the named button.
ModalSteps::Action answerMessage(ShownMessage &seen, const char *button = "pushButton_1");

#endif // MODALSTEPS_H
