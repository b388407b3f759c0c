#ifndef DIALOGFRAME_H
#define DIALOGFRAME_H

#include <QFont>
#include <QList>
#include <QPoint>
#include <QSize>
#include <functional>

class QDialog;
class QEvent;
class QLabel;
class QMouseEvent;
class QObject;
class QProgressBar;
class QWidget;

// The frame the program's dialogs share: frameless window, title-bar drag,
// fixed size and centring at show time, fonts from heights. A dialog keeps one
// as a member, built with itself, and calls it from its own constructor,
// eventFilter and showEvent.
class DialogFrame
{
public:
    // Whether a press may start a drag; the watched object and the press event.
    using DragCondition = std::function<bool(QObject *, const QMouseEvent *)>;

    // No drag, no press offset, design size -1 x -1 until storeDesignSize.
    explicit DialogFrame(QDialog *dialog);

    // After setupUi: makeFrameless, installDrag, showLogo, storeDesignSize in that order.
    void setUp(QWidget *titleBar, QLabel *logo);
    // Window flags exactly FramelessWindowHint | CustomizeWindowHint.
    void makeFrameless();
    // The dialog becomes the title bar's event filter; its eventFilter must call trackDrag.
    void installDrag(QWidget *titleBar);
    // The small logo, scaled to the label.
    static void showLogo(QLabel *logo);
    // The dialog's current size becomes its design size.
    void storeDesignSize();

    // Only presses the condition accepts start a drag; by default any press does.
    void setDragCondition(DragCondition condition);
    // Follows presses, moves and releases on the title bar; consumes nothing.
    void trackDrag(QObject *watched, QEvent *event);
    bool isDragging() const { return m_dragging; }

    // Lifts the bounds, fixes targetSize() and centres: the start of every showEvent.
    void sizeAndCentre();
    // The same with a size of the dialog's own choosing.
    void sizeAndCentre(const QSize &size);
    QSize designSize() const { return m_designSize; }
    // The design size, times scaleFactor rounded half up while isMaxWindow is set.
    QSize targetSize() const;
    // sizeAndCentre for a dialog of a text over a progress bar, then the text's font at
    // textPixelSize() and the bar's by the bar's own height.
    void sizeAndCentre(QLabel *text, QProgressBar *bar);

    // "Microsoft YaHei" at the pixel size, default weight.
    static QFont font(int pixelSize);
    // The share of fontBaseHeight, truncated: 0.6 for text labels.
    static int textPixelSize(double share = 0.6);
    // The share of the widget's height, truncated: 0.5 for buttons and edits.
    static int heightPixelSize(const QWidget *widget, double share = 0.5);
    // Gives each widget font(pixelSize).
    template <typename Widget>
    static void setPixelSize(const QList<Widget *> &widgets, int pixelSize);
    // Gives each widget font(heightPixelSize(widget, share)), each by its own height.
    template <typename Widget>
    static void setOwnHeightPixelSize(const QList<Widget *> &widgets, double share = 0.5);

    // Leaves no hover colours from the last showing: under-mouse off, a hover-leave sent.
    static void clearHover(QWidget *widget);
    // The same for every button of the dialog: one that closes under the mouse would keep the
    // buttons' under-mouse state to its next opening.
    void clearButtonHover();

private:
    QDialog *m_dialog;
    DragCondition m_dragCondition;
    bool m_dragging = false;
    QPoint m_pressOffset;
    QSize m_designSize{-1, -1};
};

template <typename Widget>
void DialogFrame::setPixelSize(const QList<Widget *> &widgets, int pixelSize)
{
    for (Widget *widget : widgets)
        widget->setFont(font(pixelSize));
}

template <typename Widget>
void DialogFrame::setOwnHeightPixelSize(const QList<Widget *> &widgets, double share)
{
    for (Widget *widget : widgets)
        widget->setFont(font(heightPixelSize(widget, share)));
}

#endif // DIALOGFRAME_H
