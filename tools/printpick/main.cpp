#include "data/firebird/fb_client.h"
#include "platform/termination_signals.h"
#include "printpick/print_pick_command.h"

#include <chrono>

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM end its reading of the database, then the program
    // as the signal does; it writes nothing.
    nb::TerminationSignals termination(std::chrono::milliseconds(200));
    termination.setListener([] { nb::fb::shutdownClient(); });
    const int status = nb::printpick::runPrintPick(argc, argv);
    termination.endAsSignalled();
    return status;
}
