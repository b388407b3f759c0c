#include "heightfonts.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char FormFont[] = "formFont";

// A scroll area places its viewport and its widget on a layout request, not through a layout.
void layOut(QWidget *widget)
{
    if (widget->layout())
        widget->layout()->activate();
    if (qobject_cast<QAbstractScrollArea *>(widget)) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(widget, &request);
    }
}

} // namespace

void HeightFonts::restoreFormFont(QWidget *widget)
{
    const QVariant formFont = widget->property(FormFont);
    if (formFont.isValid())
        widget->setFont(formFont.value<QFont>());
    else
        widget->setProperty(FormFont, widget->font());
}

int HeightFonts::fittingPixelSize(QFont font, const QStringList &texts, int width)
{
    const auto fits = [&font, &texts, width] {
        const QFontMetrics metrics(font);
        for (const QString &text : texts) {
            // QPainter centres the text's advance; the ink may reach past it on either side.
            const int left = (width - metrics.horizontalAdvance(text)) / 2;
            const QRect ink = metrics.boundingRect(text).translated(left, 0);
            if (ink.left() < 0 || ink.right() >= width)
                return false;
        }
        return true;
    };
    while (font.pixelSize() > 1 && !fits())
        font.setPixelSize(font.pixelSize() - 1);
    return font.pixelSize();
}

void HeightFonts::settle(QWidget *root)
{
    // A widget whose font changed invalidates only its parent's layout; its parent's own size
    // hint is renewed one posted event later. Here every size hint is read afresh at once.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->updateGeometry();
    // Parents come before their children, so each one fills the size its parent just gave.
    layOut(root);
    for (QWidget *widget : widgets)
        layOut(widget);
}
