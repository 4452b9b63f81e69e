#include "clerkmessage/clerk_message.h"
#include "data/firebird/fb_client.h"
#include "notebatchtoacc/transfer_command.h"
#include "platform/host_dir.h"
#include "platform/termination_signals.h"

#include <chrono>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace nb::voucher;
    // SIGINT and SIGTERM end the database work at once, which rolls back a
    // voucher not yet committed, and then the program as the signal does.
    nb::TerminationSignals termination(std::chrono::seconds(5));
    termination.setListener([] { nb::fb::shutdownClient(); });
    const int status = runTransferCommand(std::vector<std::string>(argv + 1, argv + argc), nb::HostDir(), std::cout,
                                          std::cerr, nb::clerkMessageWindow(kTransferTitle));
    termination.endAsSignalled();
    return status;
}
