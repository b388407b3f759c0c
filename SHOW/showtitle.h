#ifndef SHOWTITLE_H
#define SHOWTITLE_H

#include <QDialog>
#include <QLabel>

// A framed dialog shows its title twice: to the system and in its own title bar.
inline void showTitle(QDialog *dialog, QLabel *titleText, const char *title)
{
    const QString text = QString::fromUtf8(title);
    dialog->setWindowTitle(text);
    titleText->setText(text);
}

#endif // SHOWTITLE_H
