#ifndef PAINTCOUNTER_H
#define PAINTCOUNTER_H

#include <QObject>

// Counts the paint events a widget gets while it lives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject &widget);
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // PAINTCOUNTER_H
