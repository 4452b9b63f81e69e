// notebatch-start and what it shares with notebatch-setup: where a user's
// workstation lives, the programs a workstation gets, and the first and
// later starts of the built program.
#include "platform/temp_dir.h"
#include "setup/workstation_programs.h"
#include "start/start_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/wait.h>

namespace nb::start {
namespace {

namespace fs = std::filesystem;

// One row of the table for how parseStartOptions picks the workstation folder. The environment map
// is all the lookup can see, since any other name reads as an empty string, and an empty
// `expected` means the arguments must be refused with setup::UsageError.
struct FolderCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    const char* expected; // empty: refused
};

class StartFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(StartFolderTest, IsTheOptionTheVariableOrTheUsersOwn)
{
    const FolderCase& c = GetParam();
    const auto environment = [&c](const std::string& name) {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? std::string() : found->second;
    };
    // Checks only the first character, which treats `expected` as a C string and the empty one as
    // the refusal marker.
    if (*c.expected == '\0') {
        EXPECT_THROW(parseStartOptions(c.args, environment), setup::UsageError);
        return;
    }
    // fs::path compares element by element and keeps "..", so the "OptionWithEquals" row passes
    // only if "/srv/nb/../nb/ws3" comes back lexically normalised to "/srv/nb/ws3".
    EXPECT_EQ(parseStartOptions(c.args, environment).workstation, fs::path(c.expected));
}

// The rows cover the order of choice: the option before NOTEBATCH_WORKSTATION, before an absolute
// XDG_DATA_HOME, before HOME. "--demo" adds "-demo" to whichever folder wins unless the option
// names one. The last three rows are refused: with neither HOME nor the variable there is no
// folder, "--workstation" needs a value, and "--demo-data" is not read as "--demo". The final
// lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Folders, StartFolderTest,
    ::testing::Values(
        FolderCase{"Home", {}, {{"HOME", "/home/clerk"}}, "/home/clerk/.local/share/notebatch/workstation"},
        FolderCase{"DataHome", {}, {{"HOME", "/home/clerk"}, {"XDG_DATA_HOME", "/data"}}, "/data/notebatch/workstation"},
        // The base directory rules: a relative XDG_DATA_HOME is ignored.
        FolderCase{"RelativeDataHome", {}, {{"HOME", "/h"}, {"XDG_DATA_HOME", "data"}},
                   "/h/.local/share/notebatch/workstation"},
        FolderCase{"Variable", {}, {{"HOME", "/h"}, {"NOTEBATCH_WORKSTATION", "/srv/nb/ws1"}}, "/srv/nb/ws1"},
        FolderCase{"Option", {"--workstation", "/srv/nb/ws2"}, {{"NOTEBATCH_WORKSTATION", "/srv/nb/ws1"}},
                   "/srv/nb/ws2"},
        FolderCase{"OptionWithEquals", {"--workstation=/srv/nb/../nb/ws3"}, {}, "/srv/nb/ws3"},
        // The demo beside the workstation, unless a folder is named for it.
        FolderCase{"Demo", {"--demo"}, {{"HOME", "/h"}}, "/h/.local/share/notebatch/workstation-demo"},
        FolderCase{"DemoBesideTheVariable", {"--demo"}, {{"NOTEBATCH_WORKSTATION", "/srv/nb/ws1"}}, "/srv/nb/ws1-demo"},
        FolderCase{"DemoNamed", {"--demo", "--workstation", "/tmp/示範"}, {{"HOME", "/h"}}, "/tmp/示範"},
        FolderCase{"Nowhere", {}, {}, ""}, FolderCase{"OptionWithoutFolder", {"--workstation"}, {{"HOME", "/h"}}, ""},
        FolderCase{"Unknown", {"--demo-data"}, {{"HOME", "/h"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills an "installed" folder with one file for each name in kWorkstationPrograms, holding
// "program <name>" so a test can tell which copy it reads, and leaves the "ws" workstation folder
// empty.
class WorkstationProgramsTest : public ::testing::Test {
protected:
    WorkstationProgramsTest()
    {
        fs::create_directories(installed());
        fs::create_directories(workstation());
        for (const char* name : setup::kWorkstationPrograms)
            test::writeFile((installed() / name).string(), std::string("program ") + name);
    }
    fs::path installed() const { return scratch_.path() / "installed"; }
    fs::path workstation() const { return scratch_.path() / "ws"; }

private:
    test::TempDir scratch_;
};

TEST_F(WorkstationProgramsTest, AWorkstationGetsACopyOfEachProgramFound)
{
    // With PrintPick removed, copyPrograms skips the missing program instead of failing, so it
    // returns one fewer than the number of names.
    fs::remove(installed() / "PrintPick");
    const auto made = setup::copyPrograms(installed(), workstation());
    EXPECT_EQ(made.size(), setup::kWorkstationPrograms.size() - 1);
    EXPECT_EQ(test::readFile((workstation() / "NoteBatch.so").string()), "program NoteBatch.so");
    EXPECT_FALSE(fs::exists(workstation() / "PrintPick"));
    // Its own copy: the package replacing its file leaves the workstation's.
    fs::remove(installed() / "NoteBatch.so");
    test::writeFile((installed() / "NoteBatch.so").string(), "newer");
    EXPECT_EQ(test::readFile((workstation() / "NoteBatch.so").string()), "program NoteBatch.so");
}

// The workstation starts as an exact copy with matching modification times. PrintPick then gets
// the same time but another size, and the installed notebatch is rewritten. The refresh must
// replace both and leave NoteBatch.so alone, so a file counts as changed when either its time or
// its size differs.
TEST_F(WorkstationProgramsTest, ARefreshReplacesOnlyProgramsWhoseOriginalChanged)
{
    for (const char* name : setup::kWorkstationPrograms)
        fs::copy_file(installed() / name, workstation() / name);
    // copy_file does not carry the modification time over, so the times are copied by hand;
    // without this every program would look changed.
    for (const char* name : setup::kWorkstationPrograms)
        fs::last_write_time(workstation() / name, fs::last_write_time(installed() / name));
    // The same time but another size: another program all the same.
    test::writeFile((workstation() / "PrintPick").string(), "an older print program");
    fs::last_write_time(workstation() / "PrintPick", fs::last_write_time(installed() / "PrintPick"));
    fs::remove(installed() / "notebatch");
    test::writeFile((installed() / "notebatch").string(), "upgraded host");

    // An empty result means no program failed to refresh.
    EXPECT_TRUE(setup::refreshPrograms(installed(), workstation()).empty());
    EXPECT_EQ(test::readFile((workstation() / "notebatch").string()), "upgraded host");
    EXPECT_EQ(test::readFile((workstation() / "NoteBatch.so").string()), "program NoteBatch.so");
    EXPECT_EQ(test::readFile((workstation() / "PrintPick").string()), "program PrintPick");
}

TEST_F(WorkstationProgramsTest, ARefreshThatCannotReplaceSaysWhichAndGoesOn)
{
    // A folder where the program should be cannot be replaced by a file.
    fs::create_directories(workstation() / "NoteBatchToAcc" / "inside");
    // The directory makes only NoteBatchToAcc fail, and the one message names it. LedgerSheet.so
    // was never in the empty workstation, yet it is there afterwards, so the refresh also copies
    // missing programs and goes on past a failure.
    const auto failures = setup::refreshPrograms(installed(), workstation());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find("NoteBatchToAcc"), std::string::npos);
    EXPECT_EQ(test::readFile((workstation() / "LedgerSheet.so").string()), "program LedgerSheet.so");
}

struct StartRun {
    int status;
    std::string output;
};

// The built program, its output and errors together, without a display.
StartRun runStart(const std::string& args, const fs::path& home)
{
    // Unsetting the display variables keeps the window module from finding a display. Unsetting
    // XDG_DATA_HOME and NOTEBATCH_WORKSTATION leaves HOME as the only source of the folder.
    // NB_START_PROGRAM joins the neighbouring literals at compile time, and 2>&1 merges the error
    // output into the pipe.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME "
                                "-u NOTEBATCH_WORKSTATION HOME='"
                                + home.string() + "' " NB_START_PROGRAM " " + args + " 2>&1";
    StartRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    // pclose gives a wait status; a program ended by a signal reports -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(StartProgramTest, TheFirstStartMakesTheUsersWorkstationAndLaterStartsOpenIt)
{
    test::TempDir home;
    const fs::path workstation = home.path() / ".local/share/notebatch/workstation";

    // The first start under an empty HOME makes the default workstation and prints its path. The
    // later start must not print that path again, because the notice comes only when a workstation
    // is made.
    const StartRun first = runStart("", home.path());
    // Without a display the window's module says so and the host ends normally.
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(workstation.string()), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("no display"), std::string::npos) << first.output;
    for (const char* file : {"dbxconnections.ini", "notebatch.fdb", "notebatch", "NoteBatch.so", "Power.dat"})
        EXPECT_TRUE(fs::exists(workstation / file)) << file;

    const StartRun later = runStart("", home.path());
    EXPECT_EQ(later.status, 0) << later.output;
    EXPECT_EQ(later.output.find(workstation.string()), std::string::npos) << "a second notice: " << later.output;
}

TEST(StartProgramTest, TheDemoOpensAWorkstationOfItsOwnBesideTheUsersAfterTheFirstStartToo)
{
    test::TempDir home;
    const fs::path workstation = home.path() / ".local/share/notebatch/workstation";
    const fs::path demo = home.path() / ".local/share/notebatch/workstation-demo";
    ASSERT_EQ(runStart("", home.path()).status, 0);

    // The user's workstation already exists from the start above. The demo still gets its own
    // folder with Bill.ini, and the user's folder gets none. The second demo start, with
    // --no-notice, prints no "made" line but still reaches the window module.
    const StartRun first = runStart("--demo", home.path());
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("made the demo workstation " + demo.string()), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("no display"), std::string::npos) << "the window opens on it: " << first.output;
    EXPECT_TRUE(fs::exists(demo / "Bill.ini")) << "with the demo's bank files and settings";
    EXPECT_FALSE(fs::exists(workstation / "Bill.ini")) << "the user's own workstation is left as it was";

    const StartRun again = runStart("--demo --no-notice", home.path());
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("made"), std::string::npos) << again.output;
    EXPECT_NE(again.output.find("no display"), std::string::npos) << again.output;
}

TEST(StartProgramTest, AWorkstationThatCannotBeMadeIsReportedWithNothingStarted)
{
    test::TempDir home;
    test::writeFile(home.file("not-a-folder"), "");
    // A regular file stands where the workstation folder should be. The run must exit with 1, name
    // the path, and never print "no display", which shows the window module was never reached.
    const StartRun run = runStart("--workstation '" + home.file("not-a-folder") + "'", home.path());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("not-a-folder"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no display"), std::string::npos) << run.output;
}

} // namespace
} // namespace nb::start
