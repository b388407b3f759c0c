/*
 * Feeds text to a widget through Qt events, either as one key click per character or as a single
 * input-method commit.
 */
#include "keyboard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

void Keyboard::type(QWidget *widget, const QString &text)
{
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // A high surrogate that ends the text has no partner and is sent alone, with length 1.
        const int length = c.isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(at, length), Qt::NoModifier);
        at += length - 1;
    }
}

void Keyboard::commit(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}
