// A bank's file that is not what it claims, read within bounds of time and
// memory: each is refused naming the file, in a process of its own whose
// memory the test limits to a few times the file's size.
#include "statement/statement_file.h"

#include "platform/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>

using namespace nb::statement;

namespace {

// The address space this process has taken so far, from /proc.
std::size_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct HostileStatement {
    const char* name;
    std::function<void(std::ofstream&)> write;
    const char* says;
};

void PrintTo(const HostileStatement& statement, std::ostream* out)
{
    *out << statement.name;
}

class StatementBoundsTest : public testing::TestWithParam<HostileStatement> {};

TEST_P(StatementBoundsTest, IsRefusedInSecondsNamingTheFileWithinAFewTimesItsSize)
{
    nb::test::TempDir dir;
    const std::string path = dir.file("statement.csv");
    {
        std::ofstream file(path, std::ios::binary);
        GetParam().write(file);
    }
    const std::size_t fileBytes = std::filesystem::file_size(path);
    const std::size_t limit = addressSpaceInUse() + 3 * fileBytes + (64u << 20);

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The sanitizer's shadow memory takes terabytes of address space:
        // there only the time is bounded.
        const rlimit memory{limit, limit};
        if (!kAddressSanitizer)
            ::setrlimit(RLIMIT_AS, &memory);
        ::alarm(60);
        try {
            readStatementFile(path);
            std::fputs("the file was read\n", stderr);
            ::_exit(1);
        } catch (const StatementError& e) {
            const std::string text = e.what();
            const bool named = text.find(path) != std::string::npos && text.find(GetParam().says) != std::string::npos;
            if (!named)
                std::fprintf(stderr, "%s\n", e.what());
            ::_exit(named ? 0 : 2);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ::_exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(seconds, 30.0);
}

void repeat(std::ofstream& file, const std::string& piece, std::size_t times)
{
    std::string block;
    for (std::size_t i = 0; i < 4096; ++i)
        block += piece;
    for (std::size_t written = 0; written < times; written += 4096)
        file << block;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StatementBoundsTest,
    testing::Values(
        // 16 MiB of "x," with no line break: millions of fields in one line.
        HostileStatement{"OneEndlessLineOfFields", [](std::ofstream& f) { repeat(f, "x,", 8u << 20); }, "第 1 行"},
        // The same without a separator: one field of 16 MiB.
        HostileStatement{"OneEndlessField", [](std::ofstream& f) { repeat(f, "xy", 8u << 20); }, "第 1 行"},
        // Past the header, a line of 1,001 short fields.
        HostileStatement{"OverWide",
                         [](std::ofstream& f) {
                             f << "支票號碼,存入金額\nCK1,100\n";
                             repeat(f, "1,", 1024);
                             f << "1\n";
                         },
                         "第 3 行"},
        // A cheque number of a megabyte, within the bound of a line.
        HostileStatement{"MegabyteChequeNumber",
                         [](std::ofstream& f) {
                             f << "支票號碼,存入金額\n";
                             repeat(f, "9", 1000000);
                             f << ",100\n";
                         },
                         "第 2 行"}),
    [](const testing::TestParamInfo<HostileStatement>& info) { return std::string(info.param.name); });

} // namespace
