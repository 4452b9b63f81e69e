/*
 * Drives the note-batch window's save and delete against a database-backed test workstation, then
 * reads the stored tables back through scalar queries to compare with expected text. Each fixture
 * seeds bank accounts, notes and documents, opens the form and works its buttons and datasets the
 * way a clerk would. The save tests cover numbering, which marks count, totals recomputed from the
 * marked lines, refusals before a number is taken, undoing a failed write, and changes another
 * workstation committed meanwhile. The delete tests cover the confirmation, the removal of voucher
 * lines and undoing a failed deletion. The helpers joined, storedHeader and storedLines turn a row
 * into one text, so one assertion compares a whole row.
 */
#include "notebatch/workstation.h"

#include "data/firebird/database_error.h"
#include "notebatch/document_store.h"
#include "platform/programming_error.h"
#include "platform/silent_abort.h"

#include <gmock/gmock.h>
#include <algorithm>
#include <limits>
#include <gtest/gtest.h>

using namespace nb;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using nb::test::StoredLine;
using nb::test::Workstation;

namespace {

// The columns as one text, "|" between them, "<null>" for a null.
std::string joined(std::initializer_list<const char*> columns)
{
    // Builds one SQL expression, not a value. For example, joined({"A", "B"}) gives
    // "coalesce(cast(A as varchar(200)), '<null>') || '|' || coalesce(cast(B as varchar(200)),
    // '<null>')".
    std::string expression;
    for (const char* column : columns) {
        // The separator goes only between columns, so the text has no leading or trailing "|".
        if (!expression.empty())
            expression += " || '|' || ";
        // The cast lets numbers and dates join as text. The coalesce matters because a null joined
        // with || makes the whole SQL result null, which would hide every other column.
        expression += std::string("coalesce(cast(") + column + " as varchar(200)), '<null>')";
    }
    return expression;
}

// The money columns are cast to numeric(18, 2), so the expected texts can read amounts with two
// decimals, as 3500.00.
const std::string kHeaderColumns =
    joined({"MASTERBILLID", "BILL_DATE", "CHK_TYPE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID", "AGREE",
            "TOTAL_COUNT", "cast(TOTAL_AMOUNT as numeric(18, 2))", "cast(TOTAL_CURRAMT as numeric(18, 2))", "NOTE",
            "CHG_DATE", "CHG_USER", "DEP_NO", "MAIN_ACCNO"});
// CHKRAGT_DATE comes last and reads "<null>" in the N2 expectation, because the save leaves it
// unset.
const std::string kLineColumns =
    joined({"MASTERBILLID", "CHK_ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE",
            "cast(AMOUNT as numeric(18, 2))", "MONEY_ID", "cast(RATE as numeric(18, 2))",
            "cast(CURRAMT as numeric(18, 2))", "REMARK", "KEYINTIME", "CHECKED", "BILL_DATE", "CHG_DATE", "CHG_USER",
            "CHKRAGT_DATE"});

// Every save test starts from account B1 and its three notes. The tests expect a new document's
// number to begin with 20240501 and its counter to be the one for 2024/05/01.
class SaveTest : public ::testing::Test {
protected:
    SaveTest()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        // The stored N2 line shows RATE 1.50 and CURRAMT 3750 for a face value of 2500. So the
        // current-amount totals in these tests are 1.5 times the face totals, as 3500 gives 5250.
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/05/01", 2500);
        ws.addNote("N3", "B1", "2024/04/25", 300);
    }

    // A new document listing B1's notes, with those named ticked.
    void startDocument(std::initializer_list<const char*> ticked)
    {
        // Assigning replaces any earlier form, which the unique_ptr destroys.
        form = ws.open();
        form->clickButton("dbSBtnNew1");
        // Choosing the account is what fills the line dataset with B1's notes, so the ticks can
        // only follow it.
        masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
        for (const char* id : ticked)
            setMark(id, "T");
    }
    // The ASSERT_TRUE returns from this void helper only. After a failed locate the calling test
    // goes on, but the failure is still recorded.
    void setMark(const std::string& chkId, const std::string& mark)
    {
        DataSet& lines = lineData(*form);
        ASSERT_TRUE(lines.locate("CHK_ID", chkId));
        // Goes through edit and post like a grid edit, so the form sees the change the same way it
        // sees a clerk's change.
        lines.edit();
        lines.fieldByName("CHECKED").setAsString(mark);
        lines.post();
    }
    void save() { form->clickButton("dbSBtnSave"); }
    std::string header(const char* field) const { return masterData(*form).fieldByName(field).asString(); }
    // The CHK_IDs are ordered in a derived table and joined with spaces by Firebird's list(), so
    // the expectations read "N1 N2".
    std::string storedLines(const std::string& documentNo)
    {
        return ws.scalar("select list(CHK_ID, ' ') from (select CHK_ID from NOTEBATCH_SUB where MASTERBILLID = :ID "
                         "order by CHK_ID)",
                         {{"ID", documentNo}});
    }
    // The whole header row as one text, so a test can prove that a refused save changed no column.
    std::string storedHeader(const std::string& documentNo)
    {
        return ws.scalar("select " + kHeaderColumns + " from NOTEBATCH_MASTER where MASTERBILLID = :ID",
                         {{"ID", documentNo}});
    }

    // Owns the database, clock, UI log and answers, counters and files that the tests set up and
    // read.
    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

// With no account chosen the document has no lines. The refusal comes before numbering, so the
// number keeps its xxxx placeholder, the counter stays at 1 and nothing is stored.
TEST_F(SaveTest, ADocumentWithoutLinesIsRefusedBeforeItIsNumbered)
{
    form = ws.open();
    form->clickButton("dbSBtnNew1");
    EXPECT_THROW(save(), SilentAbort);
    EXPECT_EQ(ws.ui.last(), "warning: 該帳戶無未兌票據資料");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    EXPECT_EQ(header("MASTERBILLID"), "20240501xxxx");
    EXPECT_EQ(ws.counters(), "2024/05/01=1");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "0");
}

// The clock moves to 2024/05/02 to show that a line's CHG_DATE takes the clock while the number
// and BILL_DATE keep 2024/05/01. The stored totals are 2 notes, 1000 + 2500 = 3500, and 1.5 × 3500
// = 5250.
TEST_F(SaveTest, ANewDocumentStoresItsHeaderAndItsMarkedLinesUnderItsNumber)
{
    startDocument({"N1", "N2"});
    ws.clock.set({std::chrono::year{2024} / 5 / 2, std::chrono::hours{10}});
    save();

    // The streamed message prints the last UI entry only when the log is not empty.
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(header("MASTERBILLID"), "202405010001");
    EXPECT_EQ(header("MAIN_ACCNO"), "1102");
    EXPECT_EQ(storedHeader("202405010001"),
              "202405010001|2024/05/01||B1|012-345-678|台灣銀行|A001||2|3500.00|5250.00||||D01|1102");
    EXPECT_EQ(ws.scalar("select " + kLineColumns + " from NOTEBATCH_SUB where CHK_ID = 'N2'"),
              "202405010001|N2|C-N2|客戶N2|2024/04/28|2024/05/01|2500.00||1.50|3750.00||09:00:00 00|T|2024/05/01|"
              "2024/05/02|A001|<null>");
    EXPECT_EQ(storedLines("202405010001"), "N1 N2");

    // The window shows what was stored: no unmarked note, the final number.
    EXPECT_EQ(lineData(*form).recordCount(), 2u);
    EXPECT_EQ(lineData(*form).fieldByName("MASTERBILLID").asString(), "202405010001");
    EXPECT_EQ(masterData(*form).changeCount(), 0u);
}

// The marks "T" and "T " are stored; "F", the lower-case "t" and the empty mark are not. The
// totals therefore cover N1 and N2 only: 2 notes and 1000 + 2500 = 3500.
TEST_F(SaveTest, OnlyMarksBeginningWithCapitalTAreStored)
{
    ws.addNote("N4", "B1", "2024/04/26", 40);
    ws.addNote("N5", "B1", "2024/04/27", 50);
    startDocument({});
    setMark("N1", "T");
    setMark("N2", "T ");
    setMark("N3", "F");
    setMark("N4", "t");
    setMark("N5", "");
    save();
    EXPECT_EQ(storedLines("202405010001"), "N1 N2");
    EXPECT_EQ(ws.scalar("select TOTAL_COUNT || '/' || cast(TOTAL_AMOUNT as numeric(18, 2)) from NOTEBATCH_MASTER"),
              "2/3500.00");
}

// The totals typed into the header (7 and 999) are replaced by the marked lines' totals: N1 1000 +
// N3 300 = 1300, and 1.5 × 1300 = 1950. The field reads "1950" without decimals.
TEST_F(SaveTest, TheStoredTotalsAreThoseOfTheMarkedLines)
{
    startDocument({"N1", "N3"});
    masterData(*form).fieldByName("TOTAL_CURRAMT").setAsFloat(999);
    masterData(*form).fieldByName("TOTAL_COUNT").setAsFloat(7);
    save();
    EXPECT_EQ(ws.scalar("select TOTAL_COUNT || '/' || cast(TOTAL_AMOUNT as numeric(18, 2)) || '/' || "
                        "cast(TOTAL_CURRAMT as numeric(18, 2)) from NOTEBATCH_MASTER"),
              "2/1300.00/1950.00");
    EXPECT_EQ(header("TOTAL_CURRAMT"), "1950");
}

// The lines exist but none is ticked, and this refusal also comes before a number is taken.
TEST_F(SaveTest, ADocumentWithNothingMarkedIsRefusedBeforeItIsNumbered)
{
    startDocument({});
    EXPECT_THROW(save(), SilentAbort);
    EXPECT_EQ(ws.ui.last(), "warning: 交易失敗..!\n沒有勾選任何票據，請至少勾選一張票據");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    EXPECT_EQ(ws.counters(), "2024/05/01=1");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "0");
}

// The account row is removed after the document was started. '[' || MAIN_ACCNO || ']' reading "[]"
// rather than null shows an empty text was stored, not a null.
TEST_F(SaveTest, ABankAccountNoLongerListedLeavesTheLedgerCodeAlone)
{
    startDocument({"N1"});
    ws.sql("delete from BANK_ACCOUNT where ACNT_ID = 'B1'");
    save();
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    EXPECT_EQ(ws.scalar("select '[' || MAIN_ACCNO || ']' from NOTEBATCH_MASTER"), "[]");
    EXPECT_EQ(storedLines("202405010001"), "N1");
}

// The date is typed but the field keeps the focus. The save still reads it: "2024/ 5/ 9" becomes
// 2024/05/09 and gives the number prefix 20240509.
TEST_F(SaveTest, ADateTypedAndNotYetLeftIsSavedAndStoredNormalised)
{
    startDocument({"N1"});
    form->MaskEdit1.setText("2024/ 5/ 9");
    save(); // the field still has the focus
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    EXPECT_EQ(ws.scalar("select MASTERBILLID || ' ' || BILL_DATE from NOTEBATCH_MASTER"), "202405090001 2024/05/09");
    EXPECT_EQ(ws.scalar("select BILL_DATE from NOTEBATCH_SUB where MASTERBILLID = '202405090001'"), "2024/05/09");
    EXPECT_EQ(header("BILL_DATE"), "2024/05/09") << "the header as stored";
    EXPECT_EQ(form->MaskEdit1.text(), "2024/05/09");

    // A date that does not read stops the save with the field's own message.
    form->clickButton("dbSBtnEdit");
    form->MaskEdit1.setText("2024/13/01");
    // Month 13 does not read. The save stops with the field's warning and the focus back on it,
    // and the stored header is unchanged.
    EXPECT_THROW(save(), SilentAbort);
    EXPECT_EQ(ws.ui.log, (std::vector<std::string>{"warning: 日期格式錯誤..!", "focus: MaskEdit1"}));
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    // The first 24 characters are the 12-character number, "|", the 10-character date and "|" (12
    // + 1 + 10 + 1).
    EXPECT_EQ(storedHeader("202405090001").substr(0, 24), "202405090001|2024/05/09|");
}

// Rewriting a stored document replaces its lines but keeps CHG_DATE, CHG_USER, AGREE and CHK_TYPE
// as they were set directly in the database. TOTAL_COUNT falls to 1 once one line is unticked.
TEST_F(SaveTest, ARewriteReplacesTheLinesAndKeepsWhatTheModuleNeverSets)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}, {"N3", "T", 300}});
    ws.sql("update NOTEBATCH_MASTER set CHG_DATE = '2024/04/30', CHG_USER = 'Z9', AGREE = 'OK', CHK_TYPE = '1'");
    ws.addDocument("202405020001", "2024/05/02");
    form = ws.open();
    // The test does not fix which line is first, so it reads back the CHK_ID of the line it
    // unticked.
    form->bsSkinDBGrid1CellClick("CHECKED"); // unticks the first line while browsing
    const std::string unticked = lineData(*form).fieldByName("CHK_ID").asString();
    save();

    const std::string kept = unticked == "N1" ? "N3" : "N1";
    EXPECT_EQ(storedLines("202404300001"), kept);
    EXPECT_EQ(ws.scalar("select CHG_DATE || CHG_USER || AGREE || CHK_TYPE || TOTAL_COUNT from NOTEBATCH_MASTER "
                        "where MASTERBILLID = '202404300001'"),
              "2024/04/30Z9OK11");
    // A rewrite takes no new number, so no counter row appears.
    EXPECT_EQ(ws.counters(), "");

    // Moving away and back reloads the document from the store, which now holds the one kept line.
    form->clickButton("dbSBtnNext");
    form->clickButton("dbSBtnPrior");
    EXPECT_EQ(lineData(*form).recordCount(), 1u);
    EXPECT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), kept);
}

// The parameter sets CheckBox1; both states must give the same failed-save outcome.
class FailedSaveTest : public SaveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailedSaveTest, AFailedRewriteKeepsTheStoredDocumentAndLeavesItsVoucherAlone)
{
    // Emptying N3's EXPDATE makes the rewrite fail with "'' is not a valid date". The ACC_MAIN and
    // ACC_MAST rows tie voucher V1 to the document through SOURCE_ID.
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}, {"N3", "T", 300}});
    ws.sql("update NOTEBATCH_SUB set EXPDATE = '' where CHK_ID = 'N3'");
    ws.sql("update NOTEBATCH_MASTER set NOTE = 'before'");
    for (int line = 1; line <= 2; ++line)
        ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG) values "
               "('V1', :L, '202404300001', 'T')",
               {{"L", std::int64_t{line}}});
    ws.sql("insert into ACC_MAST (MASTERBILLID, SOURCE_ID) values ('V1', '202404300001')");
    const std::string before = storedHeader("202404300001");
    form = ws.open();
    form->CheckBox1.setChecked(GetParam());
    form->clickButton("dbSBtnEdit");
    masterData(*form).fieldByName("NOTE").setAsString("after");
    EXPECT_THROW(save(), SilentAbort);
    // The window stays in Edit, so the clerk's NOTE "after" survives the failure.
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit) << "the clerk goes on editing";

    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"warning: 交易失敗..!\n'' is not a valid date"})
        << "neither asked to rebuild nor removed";
    EXPECT_TRUE(ws.programsStarted.empty());
    // The counts 2/1/0 show that the voucher rows stay as they were and no NOTEBATCH_VOUCHER_DUE
    // row is added.
    EXPECT_EQ(ws.scalar("select (select count(*) from ACC_MAIN) || '/' || (select count(*) from ACC_MAST) "
                        "|| '/' || (select count(*) from NOTEBATCH_VOUCHER_DUE) from RDB$DATABASE"),
              "2/1/0");
    // The window shows the voucher found for the document's SOURCE_ID.
    EXPECT_EQ(form->ED_SourceID.text(), "V1");
    EXPECT_EQ(storedHeader("202404300001"), before);
    EXPECT_EQ(storedLines("202404300001"), "N1 N3");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    EXPECT_EQ(header("NOTE"), "after");
}

// Names the instances "on" and "off" after the checkbox state.
INSTANTIATE_TEST_SUITE_P(Link, FailedSaveTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "on" : "off"); });

// An empty ADVDATE on N3 makes a new save fail after number 0001 was taken. The counter reads 2
// and the header goes back to the placeholder.
TEST_F(SaveTest, AFailedNewDocumentStoresNothingAndStaysToBeMended)
{
    ws.sql("update CHKRCV set ADVDATE = '' where ID = 'N3'");
    startDocument({"N1", "N3"});
    EXPECT_THROW(save(), SilentAbort);
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"warning: 交易失敗..!\n'' is not a valid date"});
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "0");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB"), "0");
    EXPECT_EQ(ws.counters(), "2024/05/01=2");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    EXPECT_EQ(header("MASTERBILLID"), "20240501xxxx") << "the number taken went with the failed save";

    // With N3 unticked the same window saves under 0002, because 0001 went with the failed
    // attempt, and the counter reaches 3. The log still holds the first warning, hence size 1.
    setMark("N3", "F");
    save();
    EXPECT_EQ(ws.ui.log.size(), 1u) << ws.ui.last();
    EXPECT_EQ(storedLines("202405010002"), "N1") << "stored under a number of its own";
    EXPECT_EQ(ws.counters(), "2024/05/01=3");
}

// The counter still hands out 0001, so the insert hits the primary key PK_NOTEBATCH_MASTER. The
// database's message is passed on after the "SQL_Master: " prefix.
TEST_F(SaveTest, ANewDocumentNeverOverwritesAStoredOneOfTheSameNumber)
{
    // A document stored without the counter knowing it, as an import may leave it.
    ws.addDocument("202405010001", "2024/05/01", {{"OLD", "T", 77}});
    ws.sql("update NOTEBATCH_MASTER set NOTE = 'imported'");
    const std::string before = storedHeader("202405010001");
    startDocument({"N1"});
    EXPECT_THROW(save(), SilentAbort);

    ASSERT_EQ(ws.ui.log.size(), 1u);
    EXPECT_THAT(ws.ui.log[0], StartsWith("warning: 交易失敗..!\nSQL_Master: "));
    EXPECT_THAT(ws.ui.log[0], HasSubstr("PK_NOTEBATCH_MASTER")) << "the database's own words";
    EXPECT_EQ(storedHeader("202405010001"), before);
    EXPECT_EQ(storedLines("202405010001"), "OLD");
    EXPECT_EQ(ws.counters(), "2024/05/01=2");

    // Still new, it takes the next number when saved again.
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    // The retry takes 0002 and leaves the imported 0001 as it was.
    save();
    EXPECT_EQ(ws.ui.log.size(), 1u) << ws.ui.last();
    EXPECT_EQ(storedHeader("202405010001"), before);
    EXPECT_EQ(storedLines("202405010001"), "OLD");
    EXPECT_EQ(storedLines("202405010002"), "N1");
}

// A transaction already open on the form's write connection makes the save throw ProgrammingError
// instead of writing into it. After Cancel, SaveDocument called directly throws as well.
TEST_F(SaveTest, AnOpenWriteTransactionIsAProgramErrorNotASilentSuccess)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    startDocument({"N2"});
    // Gives the test the connection the form writes through.
    NoteBatchFormInternals::writeConnection(*form).startTransaction();
    EXPECT_THROW(save(), ProgrammingError);
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    EXPECT_EQ(header("MASTERBILLID"), "20240501xxxx");

    form->clickButton("dbSBtnCancel");
    EXPECT_THROW(form->SaveDocument(), ProgrammingError);
    // Once rolled back, the counter is still at 1 and only the seeded document is stored, so
    // neither call wrote anything.
    NoteBatchFormInternals::writeConnection(*form).rollback();
    EXPECT_EQ(ws.counters(), "2024/05/01=1");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "1");
    EXPECT_EQ(storedLines("202404300001"), "N1");
}

// A header total field and a value that cannot be stored as that total.
struct UnstorableTotal {
    const char* field;
    double value;
};

class UnstorableTotalTest : public SaveTest, public ::testing::WithParamInterface<UnstorableTotal> {};

// The window works the totals out before each save; the store still never
// puts a figure in their place that the header does not hold.
TEST_P(UnstorableTotalTest, FailsTheSaveAndStoresNothing)
{
    // Calls DocumentStore directly, bypassing the window's own total calculation. The number is
    // set by hand because the window would only give one during its save.
    startDocument({"N1", "N2"});
    DataSet& header = masterData(*form);
    header.fieldByName("MASTERBILLID").setAsString("202405010001");
    header.fieldByName(GetParam().field).setAsFloat(GetParam().value);
    // Built on the form's own write connection, date settings and the workstation clock, the same
    // parts the window's save uses.
    DocumentStore store(NoteBatchFormInternals::writeConnection(*form), form->environment().dateSettings, ws.clock);

    try {
        // A normal return means the bad total was stored, so the FAIL reports it.
        store.save(header, lineData(*form), "A001", nullptr, true);
        FAIL() << "stored";
    } catch (const ConversionError& e) {
        // The message must begin with the field's name and ": ".
        EXPECT_THAT(e.what(), StartsWith(std::string(GetParam().field) + ": "));
    }
    // The failed save must not leave its transaction open.
    EXPECT_FALSE(NoteBatchFormInternals::writeConnection(*form).inTransaction());
    EXPECT_EQ(ws.scalar("select (select count(*) from NOTEBATCH_MASTER) || '/' || (select count(*) from NOTEBATCH_SUB)"
                        " || '/' || (select count(*) from NOTEBATCH_VOUCHER_DUE) from RDB$DATABASE"),
              "0/0/0");
}

// The cases are a count with a fraction (2.5), a count of 1e20, a NaN amount and an infinite
// current amount. The names come from the field plus the case index, as TOTAL_COUNT_0.
INSTANTIATE_TEST_SUITE_P(
    Totals, UnstorableTotalTest,
    ::testing::Values(UnstorableTotal{"TOTAL_COUNT", 2.5}, UnstorableTotal{"TOTAL_COUNT", 1e20},
                      UnstorableTotal{"TOTAL_AMOUNT", std::numeric_limits<double>::quiet_NaN()},
                      UnstorableTotal{"TOTAL_CURRAMT", std::numeric_limits<double>::infinity()}),
    [](const auto& info) { return std::string(info.param.field) + "_" + std::to_string(info.index); });

TEST_F(SaveTest, QuotesInNumbersAndAccountsAreJustText)
{
    ws.addBankAccount("B'1", "012'9", "O'Bank", "11'02");
    ws.addNote("N'1", "B'1", "2024/04/20", 1000);
    ws.addNote("CK'1", "B1", "2024/04/20", 100);
    ws.addDocument("2024'0001", "2024/04/30", {{"CK'1", "T", 100}});
    // A doubled quote is SQL's escape, so the stored values are V'1 and 2024'0001.
    ws.sql("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG) values ('V''1', '2024''0001', 'T')");
    form = ws.open();
    EXPECT_EQ(form->ED_SourceID.text(), "V'1");

    form->clickButton("dbSBtnEdit");
    // Saving with CheckBox1 unchecked removes the document's voucher lines, as the count of 0
    // shows.
    save();
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    EXPECT_EQ(storedLines("2024'0001"), "CK'1");
    EXPECT_EQ(ws.scalar("select count(*) from ACC_MAIN"), "0") << "the link is off: its voucher went";

    // Queues the Yes answer for the delete confirmation.
    ws.ui.answers = {ModalResult::Yes};
    form->clickButton("dbSBtnDelete1");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "0");

    form->clickButton("dbSBtnNew1");
    masterData(*form).fieldByName("ACNT_ID").setAsString("B'1");
    // Choosing account B'1 fills BANK_NAME with O'Bank; the stored header then carries every
    // quoted value as text.
    EXPECT_EQ(header("BANK_NAME"), "O'Bank");
    setMark("N'1", "T");
    save();
    EXPECT_EQ(storedHeader("202405010001"),
              "202405010001|2024/05/01||B'1|012'9|O'Bank|A001||1|1000.00|1500.00||||D01|11'02");
    EXPECT_EQ(storedLines("202405010001"), "N'1");
}

// --- The save against the notes ---

TEST_F(SaveTest, ANoteOnAnotherDocumentIsNotCashedAgain)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    startDocument({"N2"});
    // setMark writes to the dataset directly, so the window's refusal of the tick is bypassed and
    // the store's own check is what is tested.
    setMark("N1", "T"); // past the window's refusal of the tick
    EXPECT_THROW(save(), SilentAbort);

    EXPECT_EQ(ws.ui.log,
              std::vector<std::string>{"warning: 交易失敗..!\n票據 N1 已在兌現單 202404300001，不可重複兌現"});
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID) from NOTEBATCH_MASTER"), "202404300001");
    EXPECT_EQ(storedLines("202404300001"), "N1");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB"), "1");

    // Once the other document lets go of it, the note is cashed here; what
    // the list said of it is no memo of the line.
    ws.sql("delete from NOTEBATCH_SUB where MASTERBILLID = '202404300001'");
    // After the other document releases N1, the same window saves under 0002, because 0001 went
    // with the refused attempt. No line gets a REMARK from the list.
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert) << "still to be mended";
    save();
    EXPECT_EQ(ws.ui.log.size(), 1u) << ws.ui.last();
    EXPECT_EQ(storedLines("202405010002"), "N1 N2");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB where REMARK <> ''"), "0");
}

// A marked line whose note changed since it was listed refuses the save.
struct ChangedNoteCase {
    const char* label;
    const char* change;
    const char* reason;
};

class ChangedNoteTest : public SaveTest, public ::testing::WithParamInterface<ChangedNoteCase> {};

// The stored document is dated 2024/04/30. Setting ACNT_ID again lists B1's notes, so N1 can be
// ticked before its CHKRCV row is changed.
TEST_P(ChangedNoteTest, RefusesTheSaveNamingTheNote)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N3", "T", 300}});
    form = ws.open();
    form->clickButton("dbSBtnEdit");
    masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    setMark("N1", "T");
    ws.sql(GetParam().change);
    EXPECT_THROW(save(), SilentAbort);

    EXPECT_EQ(ws.ui.log, std::vector<std::string>{std::string("warning: 交易失敗..!\n") + GetParam().reason});
    EXPECT_EQ(storedLines("202404300001"), "N3") << "the stored document stays as it was";
}

// In otherAmount, 1500.01 differs from the 1500 the line holds (1000 × 1.5). In
// dueAfterTheDocument, ADVDATE 2024/05/01 falls after the document's 2024/04/30.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedNoteTest,
    ::testing::Values(
        ChangedNoteCase{"otherAccount", "update CHKRCV set TRNACNT_ID = 'B2' where ID = 'N1'",
                        "票據 N1 不是託收於銀行帳戶 B1 的票據"},
        ChangedNoteCase{"dueAfterTheDocument", "update CHKRCV set ADVDATE = '2024/05/01' where ID = 'N1'",
                        "票據 N1 的預兌日期 2024/05/01 晚於兌現日期 2024/04/30"},
        ChangedNoteCase{"gone", "delete from CHKRCV where ID = 'N1'", "票據 N1 已不存在"},
        ChangedNoteCase{"otherAmount", "update CHKRCV set CURRAMT = 1500.01 where ID = 'N1'",
                        "票據 N1 的金額與應收票據資料不符"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- What another workstation stored meanwhile ---

TEST_F(SaveTest, TheWindowSavesAgainWhatItStoredAndIgnoresOtherDocuments)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}, {"N3", "T", 300}});
    ws.addDocument("202405020001", "2024/05/02", {{"N2", "T", 2500}});
    form = ws.open();
    form->CheckBox1.setChecked(false);
    form->clickButton("dbSBtnEdit");
    masterData(*form).fieldByName("NOTE").setAsString("first");
    save();
    ws.sql("update NOTEBATCH_MASTER set NOTE = 'theirs' where MASTERBILLID = '202405020001'");
    setMark("N3", "F");
    masterData(*form).fieldByName("NOTE").setAsString("second");
    save();

    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    EXPECT_EQ(storedLines("202404300001"), "N1");
    EXPECT_EQ(ws.scalar("select NOTE || ' ' || TOTAL_COUNT from NOTEBATCH_MASTER where MASTERBILLID = '202404300001'"),
              "second 1");
}

// Another workstation's change, committed while this window edits 202404300001.
struct ElsewhereCase {
    const char* label;
    const char* change;
    const char* message;
    const char* shownDocument;
    std::vector<std::string> shownLines;
};

class ChangedElsewhereTest : public SaveTest, public ::testing::WithParamInterface<ElsewhereCase> {};

// The change is committed after the edit began. A snapshot of the stored header and lines lets the
// test prove nothing was written.
TEST_P(ChangedElsewhereTest, RefusesTheSaveAndShowsWhatIsStored)
{
    const ElsewhereCase& c = GetParam();
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}, {"N3", "T", 300}});
    ws.addDocument("202405020001", "2024/05/02", {{"N2", "T", 2500}});
    form = ws.open();
    form->clickButton("dbSBtnEdit");
    masterData(*form).fieldByName("NOTE").setAsString("mine");
    setMark("N1", "F");
    ws.sql(c.change);
    const std::string stored = storedHeader("202404300001") + "#" + storedLines("202404300001");
    // With the voucher builder installed, any voucher program start would appear in
    // programsStarted.
    ws.installVoucherBuilder();
    // Called without EXPECT_THROW: this refusal returns normally and leaves the window in Browse.
    save();

    EXPECT_EQ(ws.ui.log, std::vector<std::string>{std::string("warning: 交易失敗..!\n兌現單 202404300001 ") + c.message});
    EXPECT_EQ(storedHeader("202404300001") + "#" + storedLines("202404300001"), stored) << "nothing written";
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(header("MASTERBILLID"), c.shownDocument);
    // NOTE reads empty because the window reloaded the stored document and dropped the edit
    // "mine".
    EXPECT_EQ(header("NOTE"), "");
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < lineData(*form).recordCount(); ++row)
        shown.push_back(lineData(*form).textAt(row, lineData(*form).fieldByName("CHK_ID").index()));
    // Sorted because the test fixes only which lines are shown, not their order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shownLines);
    EXPECT_TRUE(ws.programsStarted.empty()) << "no voucher for a document this window did not store";

    // What the window shows now is what a new edit starts from.
    ws.ui.log.clear();
    // A fresh edit from what is now shown saves without a conflict.
    form->clickButton("dbSBtnEdit");
    masterData(*form).fieldByName("NOTE").setAsString("again");
    save();
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{}) << ws.ui.last();
    EXPECT_EQ(ws.scalar("select NOTE from NOTEBATCH_MASTER where MASTERBILLID = :ID", {{"ID", c.shownDocument}}),
              "again");
}

// When the document is deleted, the window moves to 202405020001 with its N2. In every other case
// it reloads 202404300001, with N9 shown when a line was added.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedElsewhereTest,
    ::testing::Values(
        ElsewhereCase{"deleted",
                      "execute block as begin delete from NOTEBATCH_MASTER where MASTERBILLID = '202404300001'; "
                      "delete from NOTEBATCH_SUB where MASTERBILLID = '202404300001'; end",
                      "已被其他工作站刪除，此次修改未儲存", "202405020001", {"N2"}},
        ElsewhereCase{"headerChanged", "update NOTEBATCH_MASTER set AGREE = 'OK' where MASTERBILLID = '202404300001'",
                      "已被其他工作站修改，此次修改未儲存", "202404300001", {"N1", "N3"}},
        ElsewhereCase{"lineRemoved", "delete from NOTEBATCH_SUB where CHK_ID = 'N3'",
                      "已被其他工作站修改，此次修改未儲存", "202404300001", {"N1"}},
        ElsewhereCase{"lineChanged", "update NOTEBATCH_SUB set KEYINTIME = '10:00:00 00' where CHK_ID = 'N3'",
                      "已被其他工作站修改，此次修改未儲存", "202404300001", {"N1", "N3"}},
        ElsewhereCase{"lineAdded",
                      "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CHECKED) values ('202404300001', 'N9', 'F')",
                      "已被其他工作站修改，此次修改未儲存", "202404300001", {"N1", "N3", "N9"}}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Deletion ---

class DeleteTest : public ::testing::Test {
protected:
    // Two documents, each with one voucher line and header (V1 for the first, V2 for the second),
    // and a counter for 2024/04/30 at 2. The form opens on 202404300001, the document the delete
    // question names.
    DeleteTest()
    {
        ws.addDocument("202404300001", "2024/04/30", {{"CK1", "T", 100}, {"CK2", "T", 200}});
        ws.addDocument("202405010001", "2024/05/01", {{"CK3", "T", 300}});
        ws.sql("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/04/30', 2)");
        for (const auto& [voucher, source] : {std::pair{"V1", "202404300001"}, std::pair{"V2", "202405010001"}}) {
            ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG) values (:V, 1, :S, 'T')",
                   {{"V", std::string(voucher)}, {"S", std::string(source)}});
            ws.sql("insert into ACC_MAST (MASTERBILLID, SOURCE_ID) values (:V, :S)",
                   {{"V", std::string(voucher)}, {"S", std::string(source)}});
        }
        form = ws.open();
    }

    // Header count, line count, voucher lines and voucher headers.
    std::string storedState()
    {
        return ws.scalar("select (select count(*) from NOTEBATCH_MASTER) || ' ' || (select count(*) from NOTEBATCH_SUB) "
                         "|| ' ' || (select list(MASTERBILLID) from ACC_MAIN) || ' ' || (select count(*) from ACC_MAST) "
                         "from RDB$DATABASE");
    }

    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

TEST_F(DeleteTest, AnsweringNoKeepsEverything)
{
    const std::string before = storedState();
    // With no answer queued the reply is not Yes, so the delete stops with SilentAbort after
    // asking.
    EXPECT_THROW(form->clickButton("dbSBtnDelete1"), SilentAbort);
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"question: 確定刪除兌現單 202404300001？"});
    EXPECT_EQ(storedState(), before);
    EXPECT_EQ(masterData(*form).recordCount(), 2u);
}

TEST_F(DeleteTest, AnsweringYesRemovesTheDocumentAndItsVoucherLinesOnly)
{
    ws.ui.answers = {ModalResult::Yes};
    form->clickButton("dbSBtnDelete1");
    // The document's header, its two lines and V1's voucher line go, while both ACC_MAST headers
    // stay. The counter keeps 2, so deleting never hands a number back.
    EXPECT_EQ(storedState(), "1 1 V2 2") << "the voucher headers stay";
    EXPECT_EQ(ws.scalar("select MASTERBILLID from NOTEBATCH_MASTER"), "202405010001");
    EXPECT_EQ(ws.counters(), "2024/04/30=2");
    EXPECT_EQ(masterData(*form).recordCount(), 1u);
    EXPECT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), "CK3");
}

TEST_F(DeleteTest, AFailedDeletionLeavesTheDocumentWhole)
{
    // Makes the database refuse deleting ACC_MAIN rows of this document, so the deletion fails
    // partway.
    ws.refuse("ACC_MAIN", "delete", "old.SOURCE_ID = '202404300001'");
    const std::string before = storedState();
    ws.ui.answers = {ModalResult::Yes};
    EXPECT_THROW(form->clickButton("dbSBtnDelete1"), SilentAbort);
    EXPECT_THAT(ws.ui.last(), StartsWith("warning: 刪除失敗..!\n兌現單 202404300001 沒有刪除："));
    // The document, its lines and voucher rows are all still stored, and the window stays on the
    // document.
    EXPECT_EQ(storedState(), before);
    EXPECT_EQ(masterData(*form).recordCount(), 2u);
    EXPECT_EQ(masterData(*form).fieldByName("MASTERBILLID").asString(), "202404300001");
}

} // namespace
