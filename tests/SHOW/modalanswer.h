#ifndef MODALANSWER_H
#define MODALANSWER_H

#include <functional>

class QDialog;

// What exec() returns when the answer never came and the safety timer ended the dialog.
constexpr int NotAnswered = -99;

// Runs the dialog with exec() and, once it is the active modal widget and the active
// window, calls answer from inside its event loop. A dialog still open after a few seconds ends with NotAnswered.
int execAnswered(QDialog &dialog, const std::function<void()> &answer);

#endif // MODALANSWER_H
