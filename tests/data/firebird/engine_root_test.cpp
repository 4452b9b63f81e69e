/*
 * Tests the engine-root helpers, and two processes writing one embedded database.
 * createClassicEngineRoot builds a folder holding a Classic-mode firebird.conf plus symlinks named
 * plugins, intl, firebird.msg and plugins.conf. useEngineRootIfPresent points FIREBIRD at that
 * folder only when the folder exists and FIREBIRD is unset. The last test spawns the writer
 * program twice while this process holds an uncommitted insert, and expects all three rows after
 * commit.
 */
#include "data/firebird/engine_root.h"
#include "database_test.h"
#include "support/scoped_environment.h"
#include "platform/temp_dir.h"
#include "support/text_files.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

// posix_spawn gets this process's environment, so the children see the same FIREBIRD setting.
extern char** environ;

namespace nb::fb {
namespace {

namespace fs = std::filesystem;

TEST(EngineRoot, ClassicRootBorrowsTheInstallation)
{
    test::TempDir folder;
    const std::string root = folder.file("firebird");
    createClassicEngineRoot(root);
    // A second call over the existing folder must not throw and must leave the same result.
    createClassicEngineRoot(root);  // again, over what is there
    EXPECT_NE(test::readTextFile(root + "/firebird.conf").find("ServerMode = Classic"), std::string::npos);
    for (const char* borrowed : {"plugins", "intl", "firebird.msg", "plugins.conf"}) {
        EXPECT_TRUE(fs::exists(fs::path(root) / borrowed)) << borrowed;
        EXPECT_TRUE(fs::is_symlink(fs::path(root) / borrowed)) << borrowed;
    }
    EXPECT_TRUE(fs::exists(fs::path(root) / "plugins" / "libEngine12.so"));
}

TEST(EngineRoot, IsUsedOnlyWhenPresentAndNotChosenAlready)
{
    test::TempDir host;
    const test::ScopedEnvironment unset("FIREBIRD", std::nullopt);
    // No root folder exists yet, so the call returns false and FIREBIRD stays unset.
    EXPECT_FALSE(useEngineRootIfPresent(host.path().string() + "/"));
    EXPECT_EQ(std::getenv("FIREBIRD"), nullptr);

    createClassicEngineRoot(host.file("firebird"));
    {
        const test::ScopedEnvironment chosen("FIREBIRD", "/elsewhere");
        // An existing FIREBIRD value wins even though the root folder now exists.
        EXPECT_FALSE(useEngineRootIfPresent(host.path().string() + "/"));
        EXPECT_STREQ(std::getenv("FIREBIRD"), "/elsewhere");
    }
    EXPECT_TRUE(useEngineRootIfPresent(host.path().string() + "/"));
    EXPECT_EQ(std::string(std::getenv("FIREBIRD")), host.file("firebird"));
}

// Starts the writer with the date as its only argument and stores the child's pid. It returns
// posix_spawn's result, which is 0 on success.
int runWriter(pid_t& pid, const std::string& date)
{
    std::vector<std::string> args{NB_CONCURRENT_WRITER, date};
    std::vector<char*> argv;
    // arg.data() points into args, which lives until posix_spawn returns.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    // Gives -1 when waitpid fails or the child did not exit normally, for example when a signal
    // ended it.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

using EngineRootDatabaseTest = DatabaseTest;

TEST_F(EngineRootDatabaseTest, TwoProcessesWriteOneEmbeddedDatabase)
{
    // This process keeps its attachment and an open write while the others work.
    TransactionGuard transaction(connection);
    exec(connection, "insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/01/01', 1)");

    pid_t first = 0;
    pid_t second = 0;
    // Each child must finish with exit code 0 while this process's insert is still uncommitted.
    ASSERT_EQ(runWriter(first, "2024/01/02"), 0);
    ASSERT_EQ(runWriter(second, "2024/01/03"), 0);
    EXPECT_EQ(exitCodeOf(first), 0);
    EXPECT_EQ(exitCodeOf(second), 0);

    transaction.commit();
    EXPECT_EQ(countRows(connection, "TEMP_NOTEBATCHID"), 3);
}

} // namespace
} // namespace nb::fb
