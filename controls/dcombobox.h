#ifndef DCOMBOBOX_H
#define DCOMBOBOX_H

#include <QComboBox>

// A combo box that centres its current text and its list items, and can grey out single items.
class DComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DComboBox(QWidget *parent = nullptr);

    void SetDisable(int index, bool disable);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // DCOMBOBOX_H
