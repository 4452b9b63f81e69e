#include "platform/termination_signals.h"
#include "setup/file_output.h"
#include "setup/setup_run.h"

#include <chrono>
#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM stop the run at its next checkpoint, which takes
    // back what it made; one stuck longer than the grace ends at once.
    nb::TerminationSignals termination(std::chrono::seconds(10));
    const auto checkpoint = [&termination] {
        if (const int signal = termination.received())
            throw nb::setup::SetupError(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM")
                                        + "; nothing of this run is kept");
    };
    const int status = nb::setup::runSetupCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                                  std::cerr, nb::setup::processEnvironment, checkpoint);
    termination.endAsSignalled();
    return status;
}
