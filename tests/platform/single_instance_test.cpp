/*
 * Tests SingleInstanceLock with its lock files kept under a private XDG_RUNTIME_DIR. A lock stays
 * held while its object lives, or the object it was moved into, and a second acquirer is refused.
 * The lock is released when the holder is killed outright, and names are flattened so their file
 * stays in that folder.
 */
#include "platform/single_instance.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace nb {
namespace {

class SingleInstanceLockTest : public ::testing::Test {
protected:
    // Our own runtime folder, so parallel runs and real programs never meet.
    void SetUp() override
    {
        // The old value is kept so TearDown can restore it, or unset the variable if it had none.
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        if (previous)
            m_previousRuntimeDir = previous;
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_previousRuntimeDir)
            ::setenv("XDG_RUNTIME_DIR", m_previousRuntimeDir->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    test::TempDir dir;
    const std::string name = "TFormPrintPick";

private:
    std::optional<std::string> m_previousRuntimeDir;
};

TEST_F(SingleInstanceLockTest, HeldWhileTheObjectLives)
{
    EXPECT_FALSE(SingleInstanceLock::isHeld(name));
    {
        auto lock = SingleInstanceLock::tryAcquire(name);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(SingleInstanceLock::isHeld(name));
        EXPECT_FALSE(SingleInstanceLock::tryAcquire(name));
        EXPECT_FALSE(SingleInstanceLock::isHeld("TFormOther"));

        SingleInstanceLock moved = std::move(*lock);
        lock.reset();
        EXPECT_TRUE(SingleInstanceLock::isHeld(name));
    }
    EXPECT_FALSE(SingleInstanceLock::isHeld(name));
    EXPECT_TRUE(SingleInstanceLock::tryAcquire(name));
}

TEST_F(SingleInstanceLockTest, ReleasedWhenTheHoldingProcessDies)
{
    // The child reports over the pipe whether it got the lock, so the parent checks only once the
    // lock is really held rather than racing the fork.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = SingleInstanceLock::tryAcquire(name);
        const char held = lock ? '1' : '0';
        [[maybe_unused]] auto written = ::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, '1');
    EXPECT_TRUE(SingleInstanceLock::isHeld(name));
    EXPECT_FALSE(SingleInstanceLock::tryAcquire(name));

    // Killed, not asked to exit: no code of the holder runs to release it.
    ::kill(child, SIGKILL);
    // Reaping the child ensures it has fully ended before the release is checked.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(SingleInstanceLock::isHeld(name));
}

TEST_F(SingleInstanceLockTest, NamesCannotLeaveTheLockFolder)
{
    const std::filesystem::path path = SingleInstanceLock::lockFilePath("../etc/x y");
    EXPECT_EQ(path.parent_path(), dir.path());
    // Slashes and spaces become underscores, so "../etc/x y" yields ".._etc_x_y" and the dots are
    // only part of one file name.
    EXPECT_EQ(path.filename(), "notebatch-" + std::to_string(::getuid()) + "-.._etc_x_y.lock");

    auto lock = SingleInstanceLock::tryAcquire("../etc/x y");
    ASSERT_TRUE(lock);
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
} // namespace nb
