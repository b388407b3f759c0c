#ifndef LATEPOLISH_H
#define LATEPOLISH_H

#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;

// Qt asks for every new widget to be polished at the next turn of the event loop, and that turn
// comes before the first paint of the window shown first: the styles of every hidden window (the
// dialogs) would be worked out before anything is on screen. This holds those requests back and
// makes them again once that window's first paint is done. A hidden window shown before then is
// polished by its show, as any widget is.
class LatePolish : public QObject
{
public:
    // Holds back the polish of the windows hidden now, but for first, until first has painted.
    explicit LatePolish(QWidget *first);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void polishHeld();

    QPointer<QWidget> m_first;
    QVector<QPointer<QWidget>> m_held;
};

#endif // LATEPOLISH_H
