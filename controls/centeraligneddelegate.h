#ifndef CENTERALIGNEDDELEGATE_H
#define CENTERALIGNEDDELEGATE_H

#include <QStyledItemDelegate>

// Paints list items like the standard delegate, but centred.
class CenterAlignedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif // CENTERALIGNEDDELEGATE_H
