#include "setup/setup_run.h"

#include <iostream>

int main(int argc, char** argv)
{
    return nb::setup::runSetupCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
