#include "notebatchtoacc/transfer_command.h"
#include "platform/host_dir.h"

#include <iostream>

int main(int argc, char** argv)
{
    return nb::voucher::runTransferCommand(std::vector<std::string>(argv + 1, argv + argc), nb::HostDir(), std::cout,
                                           std::cerr);
}
