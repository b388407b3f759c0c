/*
 * Starts demoMain() and passes its exit code on to the system.
 */
#include "demomain.h"

int main(int argc, char *argv[])
{
    return demoMain(argc, argv);
}
