#ifndef MODALDIALOGS_H
#define MODALDIALOGS_H

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class QDialog;

// While it lives, every message dialog that opens modally is read and answered from inside
// its modal run, and dialogs of other classes are answered by the handlers given for them.
// The wait dialog is left alone: the program ends it.
class ModalDialogs : public QObject
{
public:
    struct Message
    {
        QString title;
        QString text;
        QImage icon;
        QStringList buttons; // the texts of the visible buttons
    };

    ModalDialogs();
    ~ModalDialogs() override;

    // The result a message gets: 0 its first button, 1 its second, -1 closed.
    void setMessageAnswer(int result);
    // Runs answer with the dialog from inside its modal run; answer must end the run.
    void setAnswer(const char *className, std::function<void(QDialog *)> answer);

    QList<Message> messages() const { return m_messages; }
    void clear() { m_messages.clear(); }
    // Opens seen, the wait dialog's among them, by class name.
    int opened(const char *className) const { return m_opened.value(QByteArray(className)); }

    // A picture as the message dialog shows it, to compare with Message::icon.
    static QImage messageIcon(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answerMessage(QDialog *dialog);

    int m_messageAnswer = 0;
    QHash<QByteArray, std::function<void(QDialog *)>> m_answers;
    QList<Message> m_messages;
    QHash<QByteArray, int> m_opened;
};

#endif // MODALDIALOGS_H
