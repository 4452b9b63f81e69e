/*
 * Runs the note-batch-to-accounting transfer against a SiblingDatabase and checks exit codes,
 * messages, and the rows left in ACC_MAST and ACC_MAIN. As the cases use them, 0 means done, 1 a
 * bad command line, 2 a document that does not exist, and 3 a database or setup error. Some tests
 * call runTransferCommand in the same process, with string streams and a callback for what the
 * clerk is told. Others start the built program as a child: without a display, on a virtual X
 * server as if started by the window, several at once, or while another connection holds an
 * uncommitted deletion.
 */
#include "data/firebird/query.h"
#include "notebatchtoacc/transfer_command.h"
#include "platform/temp_dir.h"
#include "platform/window_start.h"
#include "siblings/program_run.h"
#include "siblings/sibling_database.h"
#include "support/child_process.h"
#include "support/scoped_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

using nb::test::ProgramRun;
using nb::test::runProgram;
using nb::test::SiblingDatabase;

namespace {

// Path of the built program, from the NB_NOTEBATCHTOACC macro.
const std::string kProgram = NB_NOTEBATCHTOACC;

// A command line, the exit code it must end with, and a substring to find. The stream searched
// depends on that code.
struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;  // on standard output for 0, else on standard error
};

class NoteBatchToAccExitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(NoteBatchToAccExitTest, EndsWithTheCodeOfWhatHappened)
{
    SiblingDatabase db;
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 1000}}});

    // Display::None keeps the child away from any display, so a refusal ends the run instead of
    // waiting in a window.
    const ProgramRun run = runProgram(kProgram, GetParam().args, 60000, nb::test::Display::None);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    const std::string& text = GetParam().exitCode == 0 ? run.out : run.err;
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
    // A successful run leaves exactly one voucher header, and every failure leaves none.
    EXPECT_EQ(db.scalar("select count(*) from ACC_MAST"), GetParam().exitCode == 0 ? "1" : "0");
}

// The stored document is 202405070001. A number with non-digits is reported as not existing (2),
// not as bad usage (1).
INSTANTIATE_TEST_SUITE_P(
    CommandLines, NoteBatchToAccExitTest,
    testing::Values(ExitCase{"Done", {"202405070001", "T"}, 0, "V202405070001"},
                    ExitCase{"NoArguments", {}, 1, "usage"},
                    ExitCase{"WithoutTheSourceKind", {"202405070001"}, 1, "usage"},
                    ExitCase{"OfAnotherSourceKind", {"202405070001", "X"}, 1, "usage"},
                    ExitCase{"UnknownDocument", {"209901010001", "T"}, 2, "'209901010001' does not exist"},
                    ExitCase{"ProvisionalNumber", {"20240507xxxx", "T"}, 2, "does not exist"}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The window passes the number as the clerk left it; the voucher names the
// document as it is stored, or the window's own lookups would miss it.
TEST(NoteBatchToAccCommandTest, ATrailingBlankOfTheNumberStaysOutOfTheVoucher)
{
    SiblingDatabase db;
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 1000}}});
    std::ostringstream out, err;
    // The number carries two trailing blanks. The last argument is the callback for clerk
    // messages, empty here.
    EXPECT_EQ(nb::voucher::runTransferCommand({"202405070001  ", "T"}, db.folder(), out, err, {}), 0) << err.str();
    // SOURCE_ID is wrapped in brackets, so a kept blank would show inside them. The expected rows
    // are one distinct line value and the one header, both without blanks.
    EXPECT_EQ(db.rows("select distinct '[' || SOURCE_ID || ']' from ACC_MAIN union all"
                      " select '[' || SOURCE_ID || ']' from ACC_MAST"),
              "[202405070001]\n[202405070001]");
}

TEST(NoteBatchToAccCommandTest, AnAccountThatIsNotALedgerCodeBooksNothing)
{
    SiblingDatabase db;
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 1000}}});
    // The account holds quotes and an SQL condition, so it is not a ledger code. The command must
    // refuse it before booking anything.
    nb::test::writeFile(db.folder() + "NoteBatchToAcc.ini", "[Voucher]\nNotesReceivableAccount=1141' or '1'='1\n");
    std::ostringstream out, err;
    std::vector<std::string> told;
    // Exit code 3, with err naming the ini file, section and key. The callback must run exactly
    // once, and neither table may gain a row.
    EXPECT_EQ(nb::voucher::runTransferCommand({"202405070001", "T"}, db.folder(), out, err,
                                              [&](const std::string& text) { told.push_back(text); }),
              3);
    EXPECT_NE(err.str().find("NoteBatchToAcc.ini\" [Voucher] NotesReceivableAccount"), std::string::npos) << err.str();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(db.scalar("select count(*) from ACC_MAIN"), "0");
    EXPECT_EQ(db.scalar("select count(*) from ACC_MAST"), "0");
}

TEST(NoteBatchToAccProgramTest, ADatabaseItCannotReachEndsWithCodeThree)
{
    const nb::test::TempDir emptyFolder;
    // NOTEBATCH_DBX_DIR points at an empty folder, so the program finds no database definition and
    // must end with 3 and "database error".
    const nb::test::ScopedEnvironment noDefinition("NOTEBATCH_DBX_DIR", emptyFolder.path().string() + "/");

    const ProgramRun run = runProgram(kProgram, {"202405070001", "T"}, 60000, nb::test::Display::None);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("database error"), std::string::npos) << run.err;
}

// On a display a person sees, here a virtual X server; on the offscreen
// platform the same start ends at once (clerk_message_test).
TEST(NoteBatchToAccProgramTest, StartedByTheWindowARefusalWaitsInAWindowForTheClerk)
{
    // The test is skipped when no Xvfb binary is executable there.
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no virtual X server (package xvfb) to show the window on";
    // The display number lies in 200..899 and comes from the process id, so concurrent test
    // processes mostly get different displays. For example, pid 12345 gives 12345 % 700 = 445,
    // which is :645.
    const std::string display = ":" + std::to_string(200 + ::getpid() % 700);
    nb::test::ChildProcess screen({"/usr/bin/Xvfb", display, "-nolisten", "tcp"});
    // The server is counted as up once its socket /tmp/.X11-unix/X<n> exists. The test waits for
    // that for up to 20 seconds.
    ASSERT_TRUE(nb::test::waitUntil(
        [&] { return ::access(("/tmp/.X11-unix/X" + display.substr(1)).c_str(), F_OK) == 0; },
        std::chrono::seconds(20)))
        << "the virtual X server did not start";
    SiblingDatabase db;
    QProcess builder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable marks the child as started by the window, and xcb on the virtual display gives
    // it a screen to open the refusal window on.
    environment.insert(QString::fromLatin1(nb::kStartedByWindowVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    builder.setProcessEnvironment(environment);
    builder.setReadChannel(QProcess::StandardError);
    builder.start(QString::fromStdString(kProgram), {QStringLiteral("209901010001"), QStringLiteral("T")});
    ASSERT_TRUE(builder.waitForStarted());
    // Why goes to the error stream first, then the window opens.
    std::string err;
    // Standard error is polled in 50 ms steps for at most 60000 ms, collecting output until the
    // refusal text appears.
    for (int waited = 0; err.find("does not exist") == std::string::npos && waited < 60000; waited += 50) {
        builder.waitForReadyRead(50);
        err += builder.readAllStandardError().toStdString();
    }
    EXPECT_NE(err.find("does not exist"), std::string::npos) << err;
    // Still running one second later means the window is waiting for the clerk. The child is then
    // killed and reaped.
    EXPECT_FALSE(builder.waitForFinished(1000)) << "it ended without the clerk closing a window";
    builder.kill();
    builder.waitForFinished();
}

TEST(NoteBatchToAccProgramTest, TransfersRunningAtOnceGetNumbersOfTheirOwn)
{
    SiblingDatabase db;
    constexpr int documents = 4;
    // Documents 202405070001..0004, each with two notes of 100*i and 1. For example, document 3
    // holds 300 and 1.
    for (int i = 1; i <= documents; ++i)
        db.addDocument({"20240507000" + std::to_string(i), "2024/05/07",
                        {{"N" + std::to_string(i) + "a", "大同公司", 100.0 * i}, {"N" + std::to_string(i) + "b", "聯華行", 1}}});

    std::vector<std::unique_ptr<QProcess>> transfers;
    // All four are started before any is waited on, so their numbering overlaps.
    for (int i = 1; i <= documents; ++i) {
        auto& process = transfers.emplace_back(std::make_unique<QProcess>());
        process->start(QString::fromStdString(kProgram),
                       {QStringLiteral("20240507000%1").arg(i), QStringLiteral("T")});
    }
    for (auto& process : transfers) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    // Four distinct numbers whose lowest is 0001 and highest 0004 can only be 0001..0004, so there
    // are no duplicates and no gaps.
    EXPECT_EQ(db.scalar("select count(distinct MASTERBILLID) || ' ' || min(MASTERBILLID) || ' ' || max(MASTERBILLID)"
                        " from ACC_MAST"),
              "4 V202405070001 V202405070004");
    // One voucher per document, each balanced.
    EXPECT_EQ(db.rows("select SOURCE_ID, count(distinct MASTERBILLID), sum(DEBIT) - sum(CREDIT) from ACC_MAIN"
                      " group by SOURCE_ID order by 1"),
              "202405070001|1|0\n202405070002|1|0\n202405070003|1|0\n202405070004|1|0");
}

// A deletion that is not yet committed when the builder starts: the
// builder waits for it and then finds no document, rather than writing a
// voucher for notes that are free again.
TEST(NoteBatchToAccProgramTest, ADocumentDeletedWhileTheBuilderWaitsGetsNoVoucher)
{
    SiblingDatabase db;
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 100}}});
    // A second connection deletes the document's lines and header inside a transaction that stays
    // open until commit below. The builder is started only after both deletes have run.
    nb::fb::Connection deleting("Lodmar");
    nb::fb::TransactionGuard deletion(deleting);
    for (const char* table : {"NOTEBATCH_SUB", "NOTEBATCH_MASTER"}) {
        nb::fb::Query remove(deleting, "Delete");
        remove.addLine(std::string("delete from ") + table + " where MASTERBILLID = '202405070001'");
        remove.execSql();
    }

    QProcess transfer;
    // As a script runs it: a refusal must not wait in a window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display variables are removed so the child behaves as under a script.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    transfer.setProcessEnvironment(environment);
    transfer.start(QString::fromStdString(kProgram), {QStringLiteral("202405070001"), QStringLiteral("T")});
    ASSERT_TRUE(transfer.waitForStarted());
    // Long enough for the builder to reach the document and wait on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Committing lets the waiting builder go on. It must then find no document, end with 2, and
    // write no rows.
    deletion.commit();
    ASSERT_TRUE(transfer.waitForFinished(120000));
    EXPECT_EQ(transfer.exitCode(), 2) << transfer.readAllStandardError().toStdString();
    EXPECT_EQ(db.scalar("select count(*) from ACC_MAIN"), "0");
    EXPECT_EQ(db.scalar("select count(*) from ACC_MAST"), "0");
}

} // namespace
