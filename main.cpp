/*
 * Hands the process arguments to appMain and returns its result.
 */
#include "appmain.h"

int main(int argc, char *argv[])
{
    return appMain(argc, argv);
}
