// SIGINT and SIGTERM end the programs of a workstation promptly, as the
// signal does, once the Firebird client (which installs handlers of its
// own for both) has started: the host with its window, the voucher builder
// in the middle of its transaction, the print program with its preview,
// and the set-up tool in the middle of its data or of a backup.
#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatch/workstation.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace nb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the process has a handler installed for the signal: the Firebird
// client installs one for SIGINT and SIGTERM once it has started.
bool catches(pid_t pid, int signalNumber)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1)) & 1u;
    }
    return false;
}

// Waits until the program's Firebird client has started and `busy` holds,
// sends the signal and expects the program to end by it within seconds.
void expectEndsBySignal(test::ChildProcess& program, int signalNumber, const std::function<bool()>& busy = {})
{
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil([&] { return !program.running() || (catches(program.pid(), SIGTERM) && (!busy || busy())); },
                          60s));
    ASSERT_TRUE(program.running()) << "ended before the signal: " << program.describeEnd();
    program.signal(signalNumber);
    EXPECT_TRUE(program.waitFor(15s)) << "still running after " << strsignal(signalNumber);
    EXPECT_TRUE(program.killedBy(signalNumber)) << program.describeEnd();
}

// The host beside its module in a workstation folder made by the set-up
// tool, the window open on the demo data.
class HostSignalTest : public testing::TestWithParam<int> {};

TEST_P(HostSignalTest, EndsTheWindowAndTheHost)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "ws";
    test::ChildProcess setup({NB_SETUP_PROGRAM, folder.string(), "--demo"}, {{"FIREBIRD", ""}});
    ASSERT_TRUE(setup.waitFor(120s));
    ASSERT_TRUE(setup.exitedWith(0)) << setup.describeEnd();
    // The set-up tool gave the folder the host and the module beside it.
    ASSERT_TRUE(fs::exists(folder / "notebatch") && fs::exists(folder / "NoteBatch.so"));

    test::ChildProcess host({(folder / "notebatch").string()},
                            {{"QT_QPA_PLATFORM", "offscreen"}, {"FIREBIRD", ""}, {"NOTEBATCH_DBX_DIR", ""}},
                            folder.string());
    expectEndsBySignal(host, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, HostSignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A voucher builder waiting on a row another workstation holds: the signal
// ends it, and its transaction comes to nothing.
TEST(SiblingSignalTest, TheVoucherBuilderEndsAndItsTransactionIsRolledBack)
{
    test::Workstation ws;
    ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
    ws.addDocument("202405010001", "2024/05/01", {{"N1", "T", 1000}});
    ws.sql("insert into ACC_MAST (MASTERBILLID, VOUCHER_DATE, SOURCE_ID) values ('V-OLD', '2024/05/01', "
           "'202405010001')");
    ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG) values ('V-OLD', 1, "
           "'202405010001', 'T')");

    fb::Connection holder("Lodmar");
    holder.startTransaction();
    fb::Query hold(holder, "Hold");
    hold.addLine("update ACC_MAIN set MEMO = 'held' where MASTERBILLID = 'V-OLD'");
    hold.execSql();

    test::ChildProcess builder({NB_VOUCHER_PROGRAM, "202405010001", "T"});
    // Once its client has started, it soon waits on the held row.
    const auto started = std::chrono::steady_clock::now();
    expectEndsBySignal(builder, SIGTERM, [&] { return std::chrono::steady_clock::now() - started > 1500ms; });
    holder.rollback();
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID) from ACC_MAST"), "V-OLD") << "the old voucher stays, no new one";
    EXPECT_EQ(ws.scalar("select count(*) from ACC_MAIN"), "1");
}

TEST(SiblingSignalTest, ThePrintProgramEndsWithItsPreviewOpen)
{
    test::Workstation ws;
    ws.addDocument("202405010001", "2024/05/01", {{"N1", "T", 1000}});
    test::TempDir runtime; // its own single-instance lock, apart from other tests'
    test::ChildProcess print({NB_PRINT_PROGRAM, "FormNoteBatch", "202405010001"},
                             {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtime.path().string()}});
    expectEndsBySignal(print, SIGINT);
}

// The set-up tool in the middle of writing benchmark data: it stops, takes
// back what it made, and ends as the signal does.
TEST(SetupSignalTest, TheSetupToolStopsAndLeavesNothing)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "bench";
    test::ChildProcess setup({NB_SETUP_PROGRAM, folder.string(), "--scale", "2000000"}, {{"FIREBIRD", ""}});
    expectEndsBySignal(setup, SIGINT, [&] { return fs::exists(folder / "notebatch.fdb"); });
    EXPECT_FALSE(fs::exists(folder)) << "nothing of the run is left";
}

// A backup from a server that takes the connection and never answers: the
// signal ends the set-up tool and gbak with it, and no half-written backup
// is left.
TEST(SetupSignalTest, ABackupStopsAndLeavesNoFile)
{
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);

    test::TempDir scratch;
    const fs::path folder = scratch.path() / "ws";
    test::ChildProcess setup({NB_SETUP_PROGRAM, folder.string()}, {{"FIREBIRD", ""}});
    ASSERT_TRUE(setup.waitFor(120s));
    ASSERT_TRUE(setup.exitedWith(0)) << setup.describeEnd();
    IniFile((folder / "dbxconnections.ini").string())
        .writeString("Lodmar", "Database", "127.0.0.1/" + std::to_string(ntohs(address.sin_port)) + ":/nb.fdb");

    const auto pending = [&] {
        for (const auto& entry : fs::directory_iterator(scratch.path()))
            if (entry.path().filename().string().rfind("nb.fbk", 0) == 0)
                return true;
        return false;
    };
    test::ChildProcess backup({NB_SETUP_PROGRAM, folder.string(), "--backup", (scratch.path() / "nb.fbk").string()},
                              {{"FIREBIRD", ""}});
    ASSERT_TRUE(test::waitUntil([&] { return pending() || !backup.running(); }, 60s));
    ASSERT_TRUE(backup.running()) << backup.describeEnd();
    std::this_thread::sleep_for(500ms);  // gbak waits on the silent server
    backup.signal(SIGTERM);
    EXPECT_TRUE(backup.waitFor(15s)) << "still running after SIGTERM";
    EXPECT_TRUE(backup.killedBy(SIGTERM)) << backup.describeEnd();
    EXPECT_FALSE(pending()) << "a backup file is left";
    ::close(silent);
}

} // namespace
} // namespace nb
