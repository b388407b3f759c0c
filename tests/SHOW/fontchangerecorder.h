#ifndef FONTCHANGERECORDER_H
#define FONTCHANGERECORDER_H

#include <QList>
#include <QObject>
#include <QPair>

class QWidget;

// Notes the height a widget has whenever its font changes, beside the new pixel
// size: show-time font rules read heights that the new fonts change again.
class FontChangeRecorder : public QObject
{
public:
    // Lives as long as the widget.
    explicit FontChangeRecorder(QWidget *widget);

    QList<QPair<int, int>> heightsAndSizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
};

#endif // FONTCHANGERECORDER_H
