#ifndef STYLESHEET_H
#define STYLESHEET_H

class QString;
class QWidget;

// Qt's QWidget::setStyleSheet does not compare: even the sheet a widget already has makes Qt
// restyle the widget and everything below it. Sheets that change while the program runs go through
// here. No sheet of the program selects on a dynamic property, so none needs that restyle.
namespace StyleSheet {

// Gives widget the sheet unless it has exactly that sheet already.
void set(QWidget *widget, const QString &sheet);

} // namespace StyleSheet

#endif // STYLESHEET_H
