#include "printpick/print_pick_command.h"

int main(int argc, char** argv)
{
    return nb::printpick::runPrintPick(argc, argv);
}
