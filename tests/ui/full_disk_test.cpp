// The clerk's window on a database whose disk fills up: a real small
// filesystem, filled to the last byte, then freed again. The database's
// lock folder is on it too, beside the database, as the programs choose it.
#include "cashing_window_test.h"

#include "data/dataset/data_source.h"
#include "notebatch/marking.h"
#include "notebatchtoacc/transfer_command.h"
#include "siblings/program_run.h"
#include "support/scoped_environment.h"
#include "support/small_disk.h"
#include "support/test_engine.h"

#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

using namespace nb;

namespace {

constexpr int kNotes = 10000;
constexpr const char* kStored = "202404300001";

// Mounted before the workstation makes its database there. The engine
// reads its lock folder once per process, and each test runs in a process
// of its own: the folder is the programs' own, beside the database.
struct SmallDiskFirst {
    test::SmallDisk disk{40};
    const bool engineChosen = (test::useClassicTestEngine(), true);
    const test::ScopedEnvironment lockFolderBesideTheDatabase{"FIREBIRD_LOCK", std::nullopt};
};

// The digits 0 to 9 as rows of a column X, for statements that make rows
// ten thousand at a time.
std::string digits()
{
    std::string rows = "(select 0 x from RDB$DATABASE";
    for (int digit = 1; digit <= 9; ++digit)
        rows += " union all select " + std::to_string(digit) + " from RDB$DATABASE";
    return rows + ")";
}

// 0000 to 9999 as N, from four sets of digits a, b, c, d.
std::string tenThousand()
{
    return "(select lpad(a.x * 1000 + b.x * 100 + c.x * 10 + d.x, 4, '0') n from " + digits() + " a, " + digits()
        + " b, " + digits() + " c, " + digits() + " d)";
}

class FullDiskTest : protected SmallDiskFirst, public test::CashingWindowTest {
protected:
    FullDiskTest() : test::CashingWindowTest(disk.path()) {}

    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot();
        if (test::testServer())
            GTEST_SKIP() << "the database is on the test server, not on the small disk";
        CashingWindowTest::SetUp();
        // Ten thousand notes of B1 for the new document ...
        ws.sql("insert into CHKRCV (ID, CUST_ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT, CURRAMT, RATE, TRNACNT_ID, "
               "CHK_TYPE) select 'N' || n, 'C01', '客戶', '2024/04/28', '2024/04/20', 1000.25, 1000.25, 1, 'B1', "
               "'1' from " + tenThousand() + " t");
        // ... and a stored document of B2 with ten thousand lines.
        ws.sql("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT, RATE, "
               "CURRAMT, CHECKED, BILL_DATE) select '" + std::string(kStored) + "', 'M' || n, '客戶', '2024/04/28', "
               "'2024/04/20', 500, 1, 500, 'T', '2024/04/30' from " + tenThousand() + " t");
        ws.sql("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, TOTAL_COUNT, "
               "TOTAL_AMOUNT, TOTAL_CURRAMT, DEP_NO, MAIN_ACCNO) values ('" + std::string(kStored) + "', "
               "'2024/04/30', 'B2', '002-2', '第一銀行', 10000, 5000000, 5000000, 'D01', '1103')");
        open();
        focusOffTheDate();
    }

    // A new document of B1 with every one of its notes ticked.
    void prepareTheLargeDocument()
    {
        QTest::keyClick(window.get(), Qt::Key_F5);
        pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
        DataSet& lines = lineData(*form);
        ASSERT_EQ(lines.recordCount(), static_cast<std::size_t>(kNotes));
        {
            ControlsDisabledScope quiet(lines);
            for (lines.first(); !lines.eof(); lines.next())
                toggleMark(lines);
        }
        ASSERT_EQ(header("TOTAL_COUNT"), std::to_string(kNotes));
    }

    // Moves through the documents by the toolbar to the one of that number.
    void goTo(const std::string& number)
    {
        window->toolButton("dbSBtnFirst")->click();
        while (header("MASTERBILLID") != number && window->toolButton("dbSBtnNext")->isEnabled())
            window->toolButton("dbSBtnNext")->click();
        ASSERT_EQ(header("MASTERBILLID"), number);
    }

    // The voucher builder, the program itself: a process of its own that
    // attaches while the window has the database open.
    static int buildVoucher(std::string& said)
    {
        const test::ProgramRun run = test::runProgram(NB_VOUCHER_PROGRAM, {kStored, "T"}, 60000, test::Display::None);
        said = run.err;
        return run.exitCode;
    }

    // Documents, lines and voucher lines stored.
    std::string stored()
    {
        return ws.scalar("select count(*) || '/' || (select count(*) from NOTEBATCH_SUB) || '/' || "
                         "(select count(*) from ACC_MAIN) from NOTEBATCH_MASTER");
    }

    // What Firebird's validation finds wrong in the tables and indexes:
    // online, as the window still has the database open.
    std::string validationErrors()
    {
        const std::string command =
            "fbsvcmgr service_mgr -user SYSDBA action_validate dbname '" + ws.db.databasePath() + "' 2>&1";
        FILE* validation = ::popen(command.c_str(), "r");
        std::string errors;
        std::string said;
        char line[1024];
        while (validation && std::fgets(line, sizeof line, validation)) {
            said += line;
            std::string lower(line);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower.find("error") != std::string::npos)
                errors += line;
        }
        // Its report decides, not its status: the embedded service manager
        // of Debian's Firebird 3.0.11 may crash on its way out.
        if (validation)
            ::pclose(validation);
        if (said.find("Validation finished") == std::string::npos)
            errors += "the validation did not finish: " + said;
        return errors;
    }

    static bool saysDiskFull(const std::string& text)
    {
        return text.find(fb::kDiskFullText) != std::string::npos
            && text.find("No space left on device") != std::string::npos;
    }
};

TEST_F(FullDiskTest, TheSaveAndTheVoucherFailWholeSayingSoAndSucceedOnceSpaceIsFreed)
{
    prepareTheLargeDocument();
    disk.fill();
    const std::string before = stored();
    ASSERT_EQ(before, "1/10000/0");

    // The save of 10,000 lines.
    QTest::keyClick(window.get(), Qt::Key_F8);
    ASSERT_FALSE(ui.log.empty());
    EXPECT_EQ(ui.last().rfind("warning: 交易失敗..!\n", 0), 0u) << ui.last();
    EXPECT_TRUE(saysDiskFull(ui.last())) << ui.last();
    EXPECT_EQ(stored(), before) << "nothing of the new document";
    // The clerk is still at the new document, every tick kept.
    EXPECT_EQ(header("TOTAL_COUNT"), std::to_string(kNotes));

    // Building the voucher of the stored document.
    std::string said;
    EXPECT_EQ(buildVoucher(said), voucher::kTransferDatabaseError);
    EXPECT_TRUE(saysDiskFull(said)) << said;
    EXPECT_EQ(stored(), before) << "no voucher line";

    // With space again the same save succeeds, and the voucher, without a
    // restart; the window goes on.
    disk.release();
    ui.log.clear();
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_TRUE(ui.log.empty()) << ui.last();
    const std::string number = header("MASTERBILLID");
    EXPECT_EQ(number.find("xxxx"), std::string::npos) << number;
    EXPECT_EQ(stored(), "2/20000/0");
    EXPECT_EQ(buildVoucher(said), voucher::kTransferDone) << said;
    EXPECT_EQ(stored(), "2/20000/10001");
    goTo(kStored);
    EXPECT_EQ(lineData(*form).recordCount(), static_cast<std::size_t>(kNotes));
    goTo(number);
    EXPECT_EQ(lineData(*form).recordCount(), static_cast<std::size_t>(kNotes));
    EXPECT_EQ(validationErrors(), "");
}

// A deletion and the numbering of a new date write in place, in room the
// database file has kept: on a full disk they are whole either way, and
// say so when they fail.
TEST_F(FullDiskTest, DeletingAndNumberingOnAFullDiskAreWholeEitherWay)
{
    disk.fill();
    goTo(kStored);
    const auto deleteTheStored = [this] {
        ui.log.clear();
        goTo(kStored);
        ui.answers.push_back(ModalResult::Yes);
        window->toolButton("dbSBtnDelete1")->click();
        return ui.log.size() > 1;
    };
    const bool deletionFailed = deleteTheStored();
    if (deletionFailed) {
        EXPECT_TRUE(saysDiskFull(ui.log[1])) << ui.log[1];
        EXPECT_EQ(stored(), "1/10000/0") << "the document is whole";
    } else {
        EXPECT_EQ(stored(), "0/0/0") << "the document is gone whole";
    }

    const auto numberTheDate = [this](const QString& digits) {
        ui.log.clear();
        typeDate(digits);
        QTest::keyClick(c().MaskEdit1, Qt::Key_Tab);
        return !ui.log.empty();
    };
    QTest::keyClick(window.get(), Qt::Key_F5);
    const bool numberingFailed = numberTheDate(QStringLiteral("20240502"));
    if (numberingFailed) {
        EXPECT_TRUE(saysDiskFull(ui.last())) << ui.last();
        EXPECT_EQ(ws.counters().find("2024/05/02"), std::string::npos) << ws.counters();
    } else {
        EXPECT_NE(ws.counters().find("2024/05/02=1"), std::string::npos) << ws.counters();
    }
    EXPECT_EQ(validationErrors(), "");

    // What failed works once space is freed, in the same window.
    disk.release();
    if (numberingFailed) {
        EXPECT_FALSE(numberTheDate(QStringLiteral("20240503"))) << ui.last();
        EXPECT_NE(ws.counters().find("2024/05/03=1"), std::string::npos) << ws.counters();
    }
    if (deletionFailed) {
        window->toolButton("dbSBtnCancel")->click();
        EXPECT_FALSE(deleteTheStored()) << ui.last();
        EXPECT_EQ(stored(), "0/0/0");
    }
}

} // namespace
