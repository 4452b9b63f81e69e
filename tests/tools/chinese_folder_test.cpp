// A workstation in a folder named in Chinese, made and used by the built
// programs under the C locale, whose character set holds no Chinese: the
// set-up with the demo data, the voucher builder, the print program and the
// books' check on the demo's oldest document.
#include "platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Step {
    const char* what;
    std::string command;
};

// Runs `command` by the shell in the C locale; its status, and its output
// and errors together.
std::pair<int, std::string> runInCLocale(const std::string& command)
{
    const std::string quoted = "'" + command + "'";
    FILE* pipe = ::popen(("env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C LANG=C QT_QPA_PLATFORM=offscreen sh -c "
                          + quoted + " 2>&1")
                             .c_str(),
                         "r");
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int raw = ::pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

TEST(ChineseFolderTest, AWorkstationThereIsMadeAndWorkedWithUnderTheCLocale)
{
    nb::test::TempDir scratch;
    // Quoted for the shell inside the single quotes of runInCLocale.
    const std::string folder = "\"" + (scratch.path() / "示範 工作站").string() + "\"";
    const std::string document = "$(date -d \"28 days ago\" +%Y%m%d)0001";
    const Step steps[] = {
        {"set-up", std::string(NB_SETUP_PROGRAM) + " " + folder + " --demo"},
        {"voucher builder", "cd " + folder + " && ./NoteBatchToAcc " + document + " T"},
        {"print program", "cd " + folder + " && ./PrintPick FormNoteBatch " + document + " --pdf 兌現單.pdf"},
        {"books' check", "cd " + folder + " && ./notebatch-check"},
    };
    for (const Step& step : steps) {
        const auto [status, output] = runInCLocale(step.command);
        ASSERT_EQ(status, 0) << step.what << ":\n" << output;
    }
    EXPECT_EQ(nb::test::readFile((scratch.path() / "示範 工作站" / "兌現單.pdf").string()).substr(0, 4), "%PDF");
}

} // namespace
