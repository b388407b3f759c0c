/*
 * Finds where two pictures differ by growing a box over the unequal pixels, and where a painting
 * leaves ink by comparing it with the blank picture; equal pictures give an empty box.
 */
#include "pictures.h"

#include <QPainter>

QRect differingPixels(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QRect inkOf(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QImage blank = image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return differingPixels(image, blank);
}
