/*
 * Writes an item's flags and colour into the model, and paints the closed box in two passes: the
 * style's frame and arrow first, then the current text as a button label.
 */
#include "dcombobox.h"

#include "centeraligneddelegate.h"
#include "share/debugpos.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

namespace {

// The standard item model keeps an item's flags under this role.
constexpr int FlagsRole = Qt::UserRole - 1;

const QColor DisabledItemColor(120, 120, 120);
const QColor EnabledItemColor(220, 220, 220);

} // namespace

DComboBox::DComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The view does not own its delegate; the combo box as parent deletes it.
    view()->setItemDelegate(new CenterAlignedDelegate(this));
}

void DComboBox::SetDisable(int index, bool disable)
{
    const QModelIndex item = model()->index(index, modelColumn(), rootModelIndex());
    if (!item.isValid()) {
        DEBUG_POS << "DComboBox::SetDisable Error:" << index;
        return;
    }
    // Enabling sets exactly these two flags, so others the item had, such as editable, are lost.
    const int flags = disable ? 0 : int(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    model()->setData(item, flags, FlagsRole);
    model()->setData(item, QBrush(disable ? DisabledItemColor : EnabledItemColor), Qt::ForegroundRole);
}

void DComboBox::paintEvent(QPaintEvent *)
{
    QStyleOptionComboBox comboOption;
    initStyleOption(&comboOption);
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        style()->drawComplexControl(QStyle::CC_ComboBox, &comboOption, &painter, this);
    }

    // The push-button label centres the text in the field left of the arrow.
    QPainter painter(this);
    QStyleOptionButton label;
    // initFrom sets rect to the whole widget, so the edit field's rect has to be assigned after
    // it.
    label.initFrom(this);
    label.rect = style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxEditField, this);
    label.text = currentText();
    style()->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, this);
}
