/*
 * Centres list items by changing a copy of the option and letting the base class paint.
 */
#include "centeraligneddelegate.h"

void CenterAlignedDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem centred(option);
    centred.displayAlignment = Qt::AlignCenter;
    QStyledItemDelegate::paint(painter, centred, index);
}
