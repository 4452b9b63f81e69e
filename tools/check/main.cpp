#include "check/check_command.h"
#include "check/history_command.h"
#include "data/firebird/fb_client.h"
#include "platform/termination_signals.h"

#include <chrono>
#include <iostream>

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM end its reading of the database, then the program
    // as the signal does; it writes nothing.
    nb::TerminationSignals termination(std::chrono::milliseconds(200));
    termination.setListener([] { nb::fb::shutdownClient(); });
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = nb::check::asksForHistory(args) ? nb::check::runHistoryCommand(args, std::cout, std::cerr)
                                                        : nb::check::runBooksCheck(args, std::cout, std::cerr);
    termination.endAsSignalled();
    return status;
}
