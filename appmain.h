#ifndef APPMAIN_H
#define APPMAIN_H

#include <memory>

class QApplication;

// The application object as the program runs with it: the pictures registered and the high-DPI
// attributes set before it exists, then the window icon, the style and the font substitution.
// Whatever must come before the application object goes at the start of it.
std::unique_ptr<QApplication> createApplication(int &argc, char *argv[]);

// The body of the program's main function; tests run it in a child process.
int appMain(int argc, char *argv[]);

#endif // APPMAIN_H
