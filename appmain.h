#ifndef APPMAIN_H
#define APPMAIN_H

// The body of the program's main function; tests run it in a child process.
int appMain(int argc, char *argv[]);

#endif // APPMAIN_H
