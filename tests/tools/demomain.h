#ifndef DEMOMAIN_H
#define DEMOMAIN_H

// The body of the demo program's main function: the program's own start (appMain) against the
// simulated device behind the hidapi double, until the window is closed. Tests run it in a
// child process.
int demoMain(int argc, char *argv[]);

#endif // DEMOMAIN_H
