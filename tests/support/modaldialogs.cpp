/*
 * Answers modal dialogs without a person. A filter on the whole application counts each modal
 * dialog as it is shown, then posts a zero timer that either reads and closes a message or runs
 * the handler registered for the dialog's class. qApp must exist before this object and still
 * exist when it goes.
 */
#include "modaldialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr char MessageClass[] = "TipDialog";
constexpr int IconSide = 60;

// QImage's comparison takes images of different formats as unequal, so both the seen icon and the
// expected one are brought to one format here.
QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

ModalDialogs::ModalDialogs()
{
    qApp->installEventFilter(this);
}

ModalDialogs::~ModalDialogs()
{
    qApp->removeEventFilter(this);
}

void ModalDialogs::setMessageAnswer(int result)
{
    m_messageAnswer = result;
}

void ModalDialogs::setAnswer(const char *className, std::function<void(QDialog *)> answer)
{
    m_answers.insert(QByteArray(className), std::move(answer));
}

QImage ModalDialogs::messageIcon(const QString &path)
{
    return comparable(QPixmap(path).scaled(IconSide, IconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage());
}

bool ModalDialogs::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (event->type() != QEvent::Show || !dialog || !dialog->isModal())
        return false;
    const QByteArray className = dialog->metaObject()->className();
    ++m_opened[className];
    const bool message = className == MessageClass;
    // A dialog without a handler is only counted and stays open until something else closes it.
    if (!message && !m_answers.contains(className))
        return false;
    // Shown inside exec(): the timer fires in the dialog's own event loop.
    QTimer::singleShot(0, this, [this, message, className, guard = QPointer<QDialog>(dialog)] {
        // By the time the timer fires the dialog may be deleted, which clears the guard, or
        // already hidden.
        if (!guard || !guard->isVisible())
            return;
        if (message)
            answerMessage(guard);
        else
            m_answers.value(className)(guard);
    });
    return false;
}

void ModalDialogs::answerMessage(QDialog *dialog)
{
    // A label that is not found leaves its part of the message empty.
    Message seen;
    seen.title = dialog->windowTitle();
    if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("label_text")))
        seen.text = text->text();
    if (auto *icon = dialog->findChild<QLabel *>(QStringLiteral("label_icon")))
        seen.icon = comparable(icon->pixmap(Qt::ReturnByValue).toImage());
    for (const char *name : {"pushButton_1", "pushButton_2", "pushButton_3"}) {
        auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        // Asks whether the button would show together with its dialog, so one hidden on purpose is
        // left out.
        if (button && button->isVisibleTo(dialog))
            seen.buttons << button->text();
    }
    m_messages << seen;
    dialog->done(m_messageAnswer);
}
