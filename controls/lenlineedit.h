#ifndef LENLINEEDIT_H
#define LENLINEEDIT_H

#include <QLineEdit>

// A line edit that cuts what the user types back to a length limit; a CJK ideograph weighs two units.
class LenLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LenLineEdit(QWidget *parent = nullptr);

    // Nothing in the program calls it.
    void setLenLimit(int limit);

public slots:
    void slotFilter(const QString &text);

private:
    int lenLimit = 1;
};

#endif // LENLINEEDIT_H
