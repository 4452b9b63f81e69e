#include "ledgersheet/voucher_sheet.h"
#include "notebatchtoacc/voucher_builder.h"
#include "platform/temp_dir.h"
#include "siblings/program_run.h"
#include "siblings/sibling_database.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <sstream>

using namespace nb::ledger;
using nb::test::ProgramRun;
using nb::test::runProgram;
using nb::test::SiblingDatabase;

namespace {

// Paths of the built library and the built host, taken from the NB_LEDGERSHEET and NB_LEDGER_HOST
// macros; the viewer test copies both into one folder.
const std::string kLibrary = NB_LEDGERSHEET;
const std::string kHost = NB_LEDGER_HOST;

// gtest makes a new fixture for each TEST_F, so each test starts from its own database.
class VoucherSheetTest : public testing::Test {
protected:
    SiblingDatabase db;
};

TEST_F(VoucherSheetTest, ReadsTheHeaderAndTheLinesInLineOrder)
{
    db.execute("insert into ACC_MAST (MASTERBILLID, VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, MEMO, SOURCE_ID)"
               " values ('V202405070001', '2024/05/07', 300, 300, '應收票據兌現', '202405070001')");
    for (const auto& [line, account, debit, credit] :
         {std::tuple{2, "1141", 0.0, 300.0}, std::tuple{1, "1102", 300.0, 0.0}})
        db.execute("insert into ACC_MAIN (MASTERBILLID, LINE_NO, ACC_NO, DEBIT, CREDIT, MEMO)"
                   " values ('V202405070001', :LINE, :ACC, :DEBIT, :CREDIT, 'm')",
                   {{"LINE", std::int64_t{line}}, {"ACC", std::string(account)}, {"DEBIT", debit}, {"CREDIT", credit}});

    // The result tests as false when nothing is found. lines[0] must be 1102 because it has
    // LINE_NO 1, even though it was inserted second.
    const auto sheet = readVoucherSheet(db.connection(), "V202405070001");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->date, "2024/05/07");
    EXPECT_EQ(sheet->memo, "應收票據兌現");
    EXPECT_EQ(sheet->sourceId, "202405070001");
    EXPECT_EQ(sheet->totalDebit, 300);
    EXPECT_EQ(sheet->totalCredit, 300);
    ASSERT_EQ(sheet->lines.size(), 2u);
    EXPECT_EQ(sheet->lines[0].account, "1102");
    EXPECT_EQ(sheet->lines[0].debit, 300);
    EXPECT_EQ(sheet->lines[1].account, "1141");
    EXPECT_EQ(sheet->lines[1].credit, 300);
}

TEST_F(VoucherSheetTest, AVoucherOfLinesOnlyTakesItsHeaderFromThem)
{
    // No header row is written, so this checks that the header comes from the lines. The date and
    // memo expected below appear nowhere in this call and so come from the rows addVoucher writes.
    // The totals are the sums of the lines: debit 7+0=7 and credit 0+7=7.
    db.addVoucher("J0001", "202405070001", "X", {{"1102", 7, 0}, {"4101", 0, 7}}, /*withHeader=*/false);

    const auto sheet = readVoucherSheet(db.connection(), "J0001");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->date, "2024/01/02");
    EXPECT_EQ(sheet->memo, "earlier voucher");
    EXPECT_EQ(sheet->totalDebit, 7);
    EXPECT_EQ(sheet->totalCredit, 7);
    EXPECT_EQ(sheet->lines.size(), 2u);
}

TEST_F(VoucherSheetTest, AnUnknownOrEmptyNumberFindsNothing)
{
    db.addVoucher("V202405070001", "202405070001", "T", {{"1102", 7, 0}});
    // Both an unknown number and an empty one give an empty result, even though another voucher
    // exists.
    EXPECT_FALSE(readVoucherSheet(db.connection(), "V209901010001"));
    EXPECT_FALSE(readVoucherSheet(db.connection(), ""));
}

TEST(LedgerHandOverTest, TheNumberComesFromTheAccBillSectionOfPublicIni)
{
    const nb::test::TempDir folder;
    const std::string dir = folder.path().string() + "/";
    // An empty number is expected while the folder holds no public.ini.
    EXPECT_EQ(voucherNumberToShow(dir), "");
    // The section and key are written in lower case here, while the viewer test writes [ACCBILL]
    // MASTERBILLID, so both spellings must be matched. The MASTERBILLID under [Other] must be
    // ignored.
    nb::test::writeFile(dir + "public.ini", "[Other]\nMASTERBILLID=X\n[accbill]\nmasterbillid=V202405070001\n");
    EXPECT_EQ(voucherNumberToShow(dir), "V202405070001");
}

TEST(LedgerSheetLibraryTest, ExportsShowForm3AndNothingElse)
{
    // RTLD_NOW resolves every symbol at load time, so a dependency that cannot be resolved fails
    // here instead of at the first call.
    void* handle = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(handle, "ShowForm3"), nullptr);
    ::dlclose(handle);

    // nm -D --defined-only lists the dynamic symbols the library defines itself. Each line is read
    // as address, type and name, and the names must be exactly ShowForm3.
    const ProgramRun nm = runProgram("nm", {"-D", "--defined-only", kLibrary});
    ASSERT_EQ(nm.exitCode, 0) << nm.err;
    std::istringstream lines(nm.out);
    std::vector<std::string> symbols;
    for (std::string address, type, name; lines >> address >> type >> name;)
        symbols.push_back(name);
    EXPECT_EQ(symbols, std::vector<std::string>{"ShowForm3"});
}

// mode is passed to the host as its first argument ("app" or "noapp"). voucherNo is written into
// public.ini. Each entry of shows is a substring that must appear somewhere in the host's standard
// output.
struct ViewerCase {
    const char* name;
    const char* mode;
    const char* voucherNo;
    std::vector<std::string> shows;
};

// The real library, called from a stand-in host in a workstation folder of
// its own, shows a voucher the real builder made: the voucher number
// travels through public.ini there.
class LedgerSheetViewerTest : public testing::TestWithParam<ViewerCase> {};

TEST_P(LedgerSheetViewerTest, ShowsTheVoucherNamedInPublicIni)
{
    SiblingDatabase db;
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 300}}});
    // The cases expect V202405070001, the number the builder gives this document.
    nb::voucher::buildVoucher(db.connection(), "202405070001", {});
    // The database folder serves as the workstation folder. The host loads LedgerSheet.so from its
    // own folder, so both files go there.
    const std::filesystem::path folder = db.folder();
    const auto copy = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(kHost, folder / "nb_ledger_host", copy);
    std::filesystem::copy_file(kLibrary, folder / "LedgerSheet.so", copy);
    nb::test::writeFile((folder / "public.ini").string(),
                        std::string("[ACCBILL]\nMASTERBILLID=") + GetParam().voucherNo + "\n");

    // The host exits 0 once ShowForm3 resolves, whatever the viewer did. The viewer's own result
    // is read from the "returned:" line.
    const ProgramRun run = runProgram((folder / "nb_ledger_host").string(), {GetParam().mode});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const std::string& expected : GetParam().shows)
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in:\n" << run.out << run.err;
}

// A shown sheet returns -1, a refusal returns 0. The "line:" entries are account|debit|credit,
// with an empty cell where the amount is zero. "application left behind: no" checks that in noapp
// mode the library removes the application it made.
INSTANTIATE_TEST_SUITE_P(
    Calls, LedgerSheetViewerTest,
    testing::Values(
        ViewerCase{"InsideTheHostsApplication",
                   "app",
                   "V202405070001",
                   {"window: 傳票資料 V202405070001", "ED_VoucherNo=V202405070001", "ED_SourceID=202405070001",
                    "ED_TotalDebit=300.00", "ED_Memo=應收票據兌現 202405070001 台灣銀行", "lines: 2", "line: 1102|300.00|", "line: 1141||300.00", "returned: -1",
                    "application kept: yes"}},
        ViewerCase{"WithAnApplicationOfItsOwn",
                   "noapp",
                   "V202405070001",
                   {"window: 傳票資料 V202405070001", "lines: 2", "returned: -1", "application left behind: no"}},
        ViewerCase{"UnknownNumber", "app", "V209901010001",
                   {"message: 找不到傳票資料：傳票編號 V209901010001", "returned: 0"}},
        // A document without a voucher: how to make one.
        ViewerCase{"EmptyNumber", "noapp", "", {"message: 這張兌現單還沒有傳票", "「會計系統連結」", "「傳票拋轉」", "returned: 0"}}),
    [](const testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

} // namespace
