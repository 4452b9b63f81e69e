#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/lock_file_space.h"
#include "data/firebird/lock_folder.h"
#include "platform/temp_dir.h"
#include "support/scoped_environment.h"
#include "support/small_disk.h"
#include "support/temp_database.h"
#include "support/test_engine.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace nb::fb {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct PermissionCase {
    const char* name;
    mode_t databaseMode;  // 0: no database file yet, its folder decides
    mode_t folderMode;
    mode_t lockMode;
};

class LockFolderPermissions : public testing::TestWithParam<PermissionCase> {};

// Whoever may write the database may write its lock folder, and the lock
// files made there keep the database's group.
TEST_P(LockFolderPermissions, FollowWhoMayWriteTheDatabase)
{
    test::TempDir dir;
    const fs::path folder = dir.path() / "data";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), GetParam().folderMode);
    const fs::path database = folder / "notebatch.fdb";
    if (GetParam().databaseMode) {
        test::writeFile(database, "");
        ::chmod(database.c_str(), GetParam().databaseMode);
    }
    const fs::path lock = lockFolderOf(database.string());
    EXPECT_EQ(lock, folder / kLockFolderName);

    prepareLockFolder(lock, database.string());
    EXPECT_EQ(modeOf(lock), GetParam().lockMode);
    prepareLockFolder(lock, database.string());  // again, over what is there
    EXPECT_EQ(modeOf(lock), GetParam().lockMode);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LockFolderPermissions,
    testing::Values(PermissionCase{"OwnerOnly", 0600, 0755, 0700},
                    PermissionCase{"SharedWithTheGroup", 0660, 0755, 02770},
                    PermissionCase{"ReadableByTheGroupOnly", 0640, 0755, 0700},
                    PermissionCase{"NewInAPrivateFolder", 0, 0755, 0700},
                    PermissionCase{"NewInAGroupFolder", 0, 02775, 02770}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockFolder, AFolderMadeWithFewerRightsGainsThem)
{
    test::TempDir dir;
    const fs::path database = dir.path() / "notebatch.fdb";
    test::writeFile(database, "");
    ::chmod(database.c_str(), 0660);
    const fs::path lock = dir.path() / kLockFolderName;
    fs::create_directory(lock);
    ::chmod(lock.c_str(), 0700);
    prepareLockFolder(lock, database.string());
    EXPECT_EQ(modeOf(lock), 02770);
}

TEST(LockFolder, OneFolderForEveryPathToTheDatabase)
{
    test::TempDir dir;
    fs::create_directory(dir.path() / "data");
    test::writeFile(dir.file("data/notebatch.fdb"), "");
    fs::create_directory_symlink(dir.path() / "data", dir.path() / "link");
    const fs::path expected = fs::canonical(dir.path() / "data") / kLockFolderName;
    EXPECT_EQ(lockFolderOf(dir.file("link/notebatch.fdb")), expected);
    EXPECT_EQ(lockFolderOf(dir.file("data/../data/notebatch.fdb")), expected);
}

TEST(LockFolder, AFileInItsPlaceIsRefusedByName)
{
    test::TempDir dir;
    test::writeFile(dir.file("notebatch.fdb"), "");
    test::writeFile(dir.file(kLockFolderName), "");
    try {
        prepareLockFolder(dir.path() / kLockFolderName, dir.file("notebatch.fdb"));
        FAIL() << "a file was taken for the lock folder";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file(kLockFolderName)), std::string::npos) << e.what();
    }
}

// An administrator's run as root must not lock a clerk out of the clerk's
// own database: the engine would hand its lock files to the firebird user.
TEST(LockFolder, RootIsRefusedAnotherUsersDatabaseNamingItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can open another user's database";
    test::TempDir dir;
    const std::string database = dir.file("notebatch.fdb");
    test::writeFile(database, "");
    ASSERT_EQ(::chown(database.c_str(), 65534, 65534), 0);
    try {
        prepareLockFolder(dir.path() / kLockFolderName, database);
        FAIL() << "root took the lock folder of another user's database";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("run this as "), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir.path() / kLockFolderName));
}

TEST(LockFolder, ChosenForLocalFilesOnlyAndOnlyOnce)
{
    test::TempDir dir;
    const std::string database = dir.file("notebatch.fdb");
    test::writeFile(database, "");
    {
        const test::ScopedEnvironment unset("FIREBIRD_LOCK", std::nullopt);
        EXPECT_FALSE(useLockFolderFor("localhost:/var/lib/firebird/3.0/data/notebatch.fdb"));
        EXPECT_FALSE(useLockFolderFor("localhost/3051:" + database));
        EXPECT_EQ(std::getenv("FIREBIRD_LOCK"), nullptr);

        EXPECT_TRUE(useLockFolderFor(database));
        EXPECT_EQ(std::string(std::getenv("FIREBIRD_LOCK")), dir.file(kLockFolderName));
        EXPECT_TRUE(fs::is_directory(dir.file(kLockFolderName)));
        // The engine reads it once: a second database keeps the first choice.
        EXPECT_FALSE(useLockFolderFor(dir.file("other/other.fdb")));
        EXPECT_EQ(std::string(std::getenv("FIREBIRD_LOCK")), dir.file(kLockFolderName));
    }
    const test::ScopedEnvironment chosen("FIREBIRD_LOCK", "/elsewhere");
    EXPECT_FALSE(useLockFolderFor(database));
    EXPECT_STREQ(std::getenv("FIREBIRD_LOCK"), "/elsewhere");
}

// A database file that is not there is named as missing, and no lock
// folder is made beside where it would be.
TEST(LockFolder, AMissingDatabaseIsNamedAsMissing)
{
    test::TempDir dir;
    ConnectionDefinition definition;
    definition.database = dir.file("gone.fdb");
    Connection connection("Lodmar", definition);
    try {
        connection.connect();
        FAIL() << "attached to a database that is not there";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("找不到資料庫 " + dir.file("gone.fdb"), 0), 0u) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir.path() / kLockFolderName));
}

// Every file the engine maps, with the disk blocks behind each of its bytes.
std::string sparseFilesIn(const fs::path& folder)
{
    std::string sparse;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        if (S_ISREG(info.st_mode) && info.st_blocks * 512 < info.st_size)
            sparse += entry.path().filename().string() + " (" + std::to_string(info.st_size) + " bytes) ";
    }
    return sparse;
}

// The lock folder beside a database on a small disk of its own, which fills
// up while nobody has the database open: the engine would make its lock
// files there and die at the first write into them.
TEST(LockFolder, AnAttachmentOnAFullDiskIsRefusedAsSuchAndWorksOnceSpaceIsFreed)
{
    if (test::testServer())
        GTEST_SKIP() << "the database is on the test server, with the server's lock files";
    test::SmallDisk disk(24);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    // The engine reads the lock folder once per process, and this test is a
    // process of its own: the folder is the one beside the database, as the
    // programs choose it.
    test::useClassicTestEngine();
    const test::ScopedEnvironment besideTheDatabase("FIREBIRD_LOCK", std::nullopt);
    const test::TempDatabase db(disk.path());
    const fs::path lock = lockFolderOf(db.databasePath());

    disk.fill();
    Connection refused("Lodmar");
    try {
        refused.connect();
        FAIL() << "attached on a full disk";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.isDiskFull()) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind(kDiskFullText, 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_STREQ(std::getenv("FIREBIRD_LOCK"), lock.c_str());

    disk.release();
    Connection connection("Lodmar");
    connection.connect();
    EXPECT_EQ(sparseFilesIn(lock), "");
    // The engine's files are there under the names the space was kept for.
    EXPECT_TRUE(fs::exists(lock / ("fb_lock_" + engineFileId(db.databasePath()))));
}

} // namespace
} // namespace nb::fb
