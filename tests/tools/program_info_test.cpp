// Every program a person may run answers --help and --version and does
// nothing else then.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// status is the exit code, or -1 when the program did not exit normally; output holds stdout and
// stderr merged.
struct Answer {
    int status;
    std::string output;
};

// The program path is wrapped in single quotes for the shell, and 2>&1 merges stderr into the
// pipe; the pipe is read in 4096-byte chunks until fread returns 0, and only then closed.
Answer ask(const std::string& program, const char* option)
{
    Answer answer{-1, {}};
    FILE* pipe = ::popen(("'" + program + "' " + option + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        answer.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    // A program killed by a signal gives -1, which fails the status checks.
    answer.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return answer;
}

class ProgramInfoTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ProgramInfoTest, AnswersHelpAndVersion)
{
    const auto [name, path] = GetParam();
    const Answer help = ask(path, "--help");
    EXPECT_EQ(help.status, 0) << help.output;
    // rfind with position 0 is a starts-with test: the help must begin with "usage: " and the
    // program's name.
    EXPECT_EQ(help.output.rfind(std::string("usage: ") + name, 0), 0u) << help.output;

    const Answer version = ask(path, "--version");
    EXPECT_EQ(version.status, 0) << version.output;
    // The version line must match exactly, trailing newline included; NB_VERSION is a string
    // literal joined to the others when compiled.
    EXPECT_EQ(version.output, std::string(name) + " (NoteBatch) " NB_VERSION "\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramInfoTest,
                         ::testing::Values(std::pair{"notebatch", NB_HOST_PROGRAM},
                                           std::pair{"notebatch-setup", NB_SETUP_PROGRAM},
                                           std::pair{"notebatch-start", NB_START_PROGRAM},
                                           std::pair{"NoteBatchToAcc", NB_TRANSFER_PROGRAM},
                                           std::pair{"PrintPick", NB_PRINT_PROGRAM},
                                           std::pair{"notebatch-check", NB_CHECK_PROGRAM}),
                         [](const auto& info) {
                             // Test names may not contain '-', so notebatch-setup becomes
                             // notebatch_setup.
                             std::string name = info.param.first;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
