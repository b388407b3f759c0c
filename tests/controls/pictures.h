#ifndef PICTURES_H
#define PICTURES_H

#include <QImage>
#include <QRect>
#include <functional>

class QPainter;

// The rectangle of pixels that differ between two pictures of the same size.
QRect differingPixels(const QImage &a, const QImage &b);

// Where a painting puts ink on a transparent picture of the given size.
QRect inkOf(const QSize &size, const std::function<void(QPainter &)> &paint);

#endif // PICTURES_H
