#ifndef KEYBOARD_H
#define KEYBOARD_H

class QString;
class QWidget;

// Text entered into a widget as a user enters it.
namespace Keyboard {

// Each character as its own key press: ASCII by its key, anything else as the text of an
// unknown key, the way an input method delivers Chinese; the two halves of a surrogate pair
// come as one press.
void type(QWidget *widget, const QString &text);
// All at once, as an input method commits what was composed or the candidate picked.
void commit(QWidget *widget, const QString &text);

} // namespace Keyboard

#endif // KEYBOARD_H
