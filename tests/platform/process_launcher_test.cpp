/*
 * Launches small shell scripts written into a per-test temporary folder; the scripts report what
 * they received by writing files that the test polls for. The tests check that arguments arrive
 * literally, that extra environment entries are added or replace inherited ones, and that a
 * working folder is applied. A failed start must give false or an empty optional. After every
 * launch the test process has no child left to reap, even while a watched program is still
 * running.
 */
#include "platform/process_launcher.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace nb {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class StartDetachedTest : public ::testing::Test {
protected:
    // Writes its folder and then each argument on a line of its own; the
    // rename makes the file appear only once it is complete.
    std::string makeRecorder()
    {
        const std::string script = dir.file("recorder.sh");
        writeFile(script, "#!/bin/sh\n"
                          "out=\"$1\"; shift\n"
                          "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                          "mv \"$out.part\" \"$out\"\n");
        // writeFile creates a plain file, so the execute bit must be added before the script can
        // be started.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    // Polls up to 200 times at 50 ms intervals, giving a script about ten seconds before the check
    // fails.
    static bool waitForFile(const std::string& path)
    {
        for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(path);
    }

    static bool hasUnreapedChild()
    {
        // waitpid with WNOHANG fails with ECHILD only when no child exists at all; a 0 (child
        // still running) or a pid (one just reaped) both count as a child.
        return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
    }

    TempDir dir;
};

TEST_F(StartDetachedTest, PassesArgumentsUntouchedAndLeavesNoChild)
{
    const std::string script = makeRecorder();
    const std::string out = dir.file("argv.txt");
    std::filesystem::create_directory(dir.file("work"));

    // The empty, spaced and shell-special arguments must come back exactly as given, which rules
    // out any splitting, dropping or expansion on the way.
    ASSERT_TRUE(startDetached(script, {out, "FormNoteBatch", "", "two words", "$HOME;*"}, dir.file("work")));
    EXPECT_FALSE(hasUnreapedChild());
    ASSERT_TRUE(waitForFile(out));
    // The recorder's first line is pwd, so this also proves the working folder was used.
    EXPECT_EQ(readFile(out), dir.file("work") + "\nFormNoteBatch\n\ntwo words\n$HOME;*\n");
}

TEST_F(StartDetachedTest, AddsToTheEnvironmentAndReplacesAVariableOfTheSameName)
{
    ::setenv("NB_LAUNCH_KEPT", "kept", 1);
    ::setenv("NB_LAUNCH_MARK", "0", 1);
    const std::string script = dir.file("env.sh");
    writeFile(script, "#!/bin/sh\nenv | grep '^NB_LAUNCH_' | sort > \"$1.part\"\nmv \"$1.part\" \"$1\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string out = dir.file("env.txt");
    // The parent's variables are unset right after the call, yet the output must still show
    // NB_LAUNCH_KEPT, so the environment is taken at start; MARK=1 replaces the inherited 0, and
    // NEW keeps a=b whole after its first '='.
    ASSERT_TRUE(startDetached(script, {out}, {}, {"NB_LAUNCH_MARK=1", "NB_LAUNCH_NEW=a=b"}));
    ::unsetenv("NB_LAUNCH_KEPT");
    ::unsetenv("NB_LAUNCH_MARK");
    ASSERT_TRUE(waitForFile(out));
    EXPECT_EQ(readFile(out), "NB_LAUNCH_KEPT=kept\nNB_LAUNCH_MARK=1\nNB_LAUNCH_NEW=a=b\n");
}

TEST_F(StartDetachedTest, ReturnsFalseWhenTheProgramCannotStart)
{
    const std::string notExecutable = dir.file("plain.txt");
    writeFile(notExecutable, "#!/bin/sh\n");
    std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read);

    // Failure cases: a missing program, a file without execute permission, a missing working
    // folder and an empty path.
    EXPECT_FALSE(startDetached(dir.file("PrintPick"), {"FormNoteBatch", "1"}));
    EXPECT_FALSE(startDetached(notExecutable, {}));
    EXPECT_FALSE(startDetached(makeRecorder(), {dir.file("x")}, dir.file("no-such-folder")));
    EXPECT_FALSE(startDetached("", {}));
    EXPECT_FALSE(hasUnreapedChild());
}

TEST_F(StartDetachedTest, TheEndOfAWatchedProgramIsSeenWithoutWaitingForIt)
{
    const std::string script = dir.file("waiter.sh");
    writeFile(script, "#!/bin/sh\n"
                      ": > \"$1\"\n"
                      "while [ ! -e \"$2\" ]; do sleep 0.05; done\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string started = dir.file("started");
    const std::string release = dir.file("release");

    std::optional<ProgramWatch> watch = startWatched(script, {started, release});
    ASSERT_TRUE(watch);
    EXPECT_FALSE(hasUnreapedChild());
    ASSERT_TRUE(waitForFile(started));
    EXPECT_FALSE(watch->ended());
    // ended() with no argument answers at once; with a duration it waits up to that long.
    EXPECT_FALSE(watch->ended(std::chrono::milliseconds(100)));

    writeFile(release, "");
    EXPECT_TRUE(watch->ended(std::chrono::seconds(10)));
    EXPECT_FALSE(hasUnreapedChild());
}

TEST_F(StartDetachedTest, AWatchedProgramThatCannotStartGivesNoWatch)
{
    EXPECT_FALSE(startWatched(dir.file("NoteBatchToAcc"), {"202405010001", "T"}));
    EXPECT_FALSE(startWatched(makeRecorder(), {dir.file("x")}, dir.file("no-such-folder")));
    EXPECT_FALSE(hasUnreapedChild());
}

} // namespace
} // namespace nb
