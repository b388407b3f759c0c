/*
 * Positions, sizes and styles a dialog it points to but does not own. The size stored from the
 * form is the base for each later showing, so repeated scaling does not compound. A title-bar
 * press records an offset that later moves subtract from the cursor position. Fonts come after
 * sizing, because their pixel sizes are taken from heights that the new size decides.
 */
#include "dialogframe.h"

#include "heightfonts.h"
#include "share/alldata.h"
#include "share/imageresources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHoverEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <utility>

namespace {

// Has to exceed any size a dialog may take, since resize() is held within the maximum.
constexpr int LiftedMaximum = 9999;

} // namespace

// Only stores the pointer, so it can run in the dialog's initialiser list, before setupUi has
// created any widget.
DialogFrame::DialogFrame(QDialog *dialog)
    : m_dialog(dialog)
{
}

void DialogFrame::setUp(QWidget *titleBar, QLabel *logo)
{
    makeFrameless();
    installDrag(titleBar);
    showLogo(logo);
    storeDesignSize();
}

void DialogFrame::makeFrameless()
{
    // This replaces the whole flag set and hides a window already showing, so it belongs before
    // the first show.
    m_dialog->setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
}

void DialogFrame::installDrag(QWidget *titleBar)
{
    titleBar->installEventFilter(m_dialog);
}

void DialogFrame::showLogo(QLabel *logo)
{
    logo->setPixmap(QPixmap(ImageResources::path(QStringLiteral("Logo_T.png"))));
    logo->setScaledContents(true);
}

void DialogFrame::storeDesignSize()
{
    m_designSize = m_dialog->size();
}

void DialogFrame::setDragCondition(DragCondition condition)
{
    m_dragCondition = std::move(condition);
}

void DialogFrame::trackDrag(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        // An empty condition accepts every press. A refused one records no offset and starts
        // nothing.
        if (m_dragCondition && !m_dragCondition(watched, press))
            break;
        m_dragging = true;
        // The offset is relative to the title bar, which therefore has to start at the dialog's
        // top-left corner. A press at (30, 10) with the cursor later at (530, 210) puts the dialog
        // at (500, 200).
        m_pressOffset = press->localPos().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::MouseMove:
        if (m_dragging)
            m_dialog->move(static_cast<QMouseEvent *>(event)->screenPos().toPoint() - m_pressOffset);
        break;
    default:
        break;
    }
}

QSize DialogFrame::targetSize() const
{
    if (!isMaxWindow)
        return m_designSize;
    // A 401 x 300 design at a factor of 1.5 gives 602 x 450.
    return QSize(qRound(m_designSize.width() * double(scaleFactor)), qRound(m_designSize.height() * double(scaleFactor)));
}

void DialogFrame::sizeAndCentre()
{
    sizeAndCentre(targetSize());
}

void DialogFrame::sizeAndCentre(const QSize &size)
{
    // The last showing left minimum and maximum equal, so without lifting both first, resize()
    // would be clamped to the old size.
    m_dialog->setMinimumSize(0, 0);
    m_dialog->setMaximumSize(LiftedMaximum, LiftedMaximum);
    m_dialog->resize(size);
    m_dialog->setMinimumSize(size);
    m_dialog->setMaximumSize(size);
    // The full geometry's size, not the available area, taken as absolute coordinates.
    const QRect screen = QApplication::primaryScreen()->geometry();
    // Uses the size just set: 600 x 450 on a 1920 x 1080 screen goes to (660, 315).
    m_dialog->move((screen.width() - m_dialog->width()) / 2, (screen.height() - m_dialog->height()) / 2);
}

void DialogFrame::sizeAndCentre(QLabel *text, QProgressBar *bar)
{
    sizeAndCentre();
    text->setFont(font(textPixelSize()));
    // The text already has its new font here, so the bar's height is read from the layout that
    // font produces.
    HeightFonts::prepare(m_dialog, QList<QWidget *>{bar});
    bar->setFont(font(heightPixelSize(bar)));
}

QFont DialogFrame::font(int pixelSize)
{
    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixelSize);
    return font;
}

int DialogFrame::textPixelSize(double share)
{
    return int(share * fontBaseHeight);
}

int DialogFrame::heightPixelSize(const QWidget *widget, double share)
{
    // A height of 31 at 0.5 gives 15. A height of 1 gives 0, which QFont rejects with a warning,
    // keeping its default size.
    return int(share * widget->height());
}

void DialogFrame::clearHover(QWidget *widget)
{
    widget->setAttribute(Qt::WA_UnderMouse, false);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(100, 50), QPointF(0, 0));
    // sendEvent delivers at once, which an event on the stack requires; a posted one would have to
    // be on the heap.
    QApplication::sendEvent(widget, &leave);
}

void DialogFrame::clearButtonHover()
{
    for (QAbstractButton *button : m_dialog->findChildren<QAbstractButton *>())
        clearHover(button);
}
