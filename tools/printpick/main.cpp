#include "data/firebird/fb_client.h"
#include "platform/termination_signals.h"
#include "printpick/print_pick_command.h"

#include <chrono>

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM close the preview, or keep it from opening, and end
    // the program as the signal does; it writes nothing. A reading of the
    // database still under way when the grace runs out ends with the process.
    nb::TerminationSignals termination(std::chrono::milliseconds(200));
    const int status = nb::printpick::runPrintPick(argc, argv, &termination);
    // Here, on the thread that used the client, once nothing uses it.
    if (termination.received())
        nb::fb::shutdownClient();
    termination.endAsSignalled();
    return status;
}
