#include "clerkmessage/clerk_message.h"
#include "notebatchtoacc/transfer_command.h"
#include "platform/host_dir.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace nb::voucher;
    return runTransferCommand(std::vector<std::string>(argv + 1, argv + argc), nb::HostDir(), std::cout, std::cerr,
                              nb::clerkMessageWindow(kTransferTitle));
}
