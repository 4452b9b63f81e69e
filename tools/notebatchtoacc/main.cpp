#include "clerkmessage/clerk_message.h"
#include "notebatchtoacc/transfer_command.h"
#include "platform/host_dir.h"
#include "platform/termination_signals.h"

#include <chrono>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace nb::voucher;
    // SIGINT and SIGTERM cancel the database work under way, which rolls
    // back a voucher not yet committed, and then end the program as the
    // signal does.
    nb::TerminationSignals termination(std::chrono::seconds(5));
    const int status = runTransferCommand(std::vector<std::string>(argv + 1, argv + argc), nb::HostDir(), std::cout,
                                          std::cerr, nb::clerkMessageWindow(kTransferTitle), &termination);
    termination.endAsSignalled();
    return status;
}
