// What the window shows and stores is what the database holds: a deletion
// or save never touches what the window did not see, a failed save or a
// failed read leaves nothing unstored on screen, and every re-read keeps the
// document the clerk was looking at. Another workstation's work is played
// by statements on an attachment of the test's own.
#include "cashing_window_test.h"

#include "modal_driver.h"
#include "ui/bound_controls.h"
#include "ui/dataset_grid.h"
#include "ui/search_dialog_window.h"

#include <QCheckBox>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace nb;
using nb::test::StoredLine;

namespace {

// Each test starts with notes N1 to N4 stored with the same other arguments, so the tests can tick
// them by name after picking B1 in the window. Helpers read the database through `ws` and compare
// it with what the window shows.
class StoredTruthTest : public test::CashingWindowTest {
protected:
    void SetUp() override
    {
        // The base setup runs first; the notes are added only after it.
        CashingWindowTest::SetUp();
        for (const char* note : {"N1", "N2", "N3", "N4"})
            ws.addNote(note, "B1", "2024/04/20", 1000);
    }

    // The key goes to the window as a whole, so the F5 to F9 keys reach the window's own key
    // handling rather than whichever control has focus.
    void press(Qt::Key key) { QTest::keyClick(window.get(), key); }
    void click(const char* button) { window->toolButton(button)->click(); }
    // The row of the note on the grid; fails the test when it is not there.
    int rowOf(const std::string& note)
    {
        // The position in lineIds is taken as the grid row. When the note is missing, the
        // expectation fails but the function still returns one past the last row, so a later click
        // lands outside the grid.
        const auto ids = lineIds();
        const auto at = std::find(ids.begin(), ids.end(), note);
        EXPECT_NE(at, ids.end()) << note;
        return static_cast<int>(at - ids.begin());
    }
    std::string shownNumber() const { return c().DBEdit1->text().toStdString(); }
    // The ticked notes on screen, in order.
    std::string shownTicks() const
    {
        std::string ticked;
        // When the line data set is not active, for instance after a failed read, nothing counts
        // as ticked and the result is empty.
        const DataSet& lines = lineData(*form);
        if (!lines.active())
            return ticked;
        const auto& model = c().bsSkinDBGrid1->gridModel();
        // Rows are walked in grid order, and CHECKED is read from the data set at the same row
        // index. For example, N1 and N3 ticked give "N1,N3".
        for (int row = 0; row < model.rowCount(); ++row)
            if (lines.textAt(static_cast<std::size_t>(row), lines.fieldByName("CHECKED").index()) == "T")
                ticked += (ticked.empty() ? "" : ",") + cell(row, "CHK_ID").data().toString().toStdString();
        return ticked;
    }
    std::string storedNotes(const std::string& number)
    {
        // The ordered inner select gives the note ids in sorted order, for example "N1,N2".
        // Coalesce turns the null that list returns over no rows into an empty string.
        return ws.scalar("select coalesce(list(CHK_ID, ','), '') from (select CHK_ID from NOTEBATCH_SUB"
                         " where MASTERBILLID = :ID order by 1)",
                         {{"ID", number}});
    }
    std::string storedDocuments()
    {
        // The stored document numbers in sorted order, separated by spaces, for example
        // "202404300001 202404300002"; empty when none is stored.
        return ws.scalar("select coalesce(list(MASTERBILLID, ' '), '') from "
                         "(select MASTERBILLID from NOTEBATCH_MASTER order by 1)");
    }
    // Another workstation's save of `number` with these notes ticked.
    void storedElsewhere(const std::string& number, const std::string& date, const std::vector<StoredLine>& lines)
    {
        // The earlier copy is removed first so that addDocument can store the same number again
        // with a different set of lines.
        deletedElsewhere(number);
        ws.addDocument(number, date, lines);
    }
    void deletedElsewhere(const std::string& number)
    {
        // Lines go before the header row. A number that is not stored deletes zero rows and is not
        // an error.
        ws.sql("delete from NOTEBATCH_SUB where MASTERBILLID = :ID", {{"ID", number}});
        ws.sql("delete from NOTEBATCH_MASTER where MASTERBILLID = :ID", {{"ID", number}});
    }
    void addVoucher(const std::string& voucherNo, const std::string& documentNo)
    {
        // One voucher header and one voucher line, both pointing at the document through
        // SOURCE_ID, so vouchersOf then reads "1/1".
        ws.sql("insert into ACC_MAST (MASTERBILLID, VOUCHER_DATE, MEMO, SOURCE_ID) values (:NO, '2024/04/30', "
               "'voucher', :SRC)",
               {{"NO", voucherNo}, {"SRC", documentNo}});
        ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, VOUCHER_DATE, ACC_NO, DEBIT, CREDIT, MEMO, SOURCE_ID,"
               " SOURCE_FLAG, REMARK) values (:NO, 1, '2024/04/30', '1102', 1500, 0, 'line', :SRC, 'T', 'voucher')",
               {{"NO", voucherNo}, {"SRC", documentNo}});
    }
    std::string vouchersOf(const std::string& documentNo)
    {
        // Counts voucher headers and voucher lines as "headers/lines": "1/1" after one addVoucher,
        // "0/0" when none exists.
        return ws.scalar("select count(*) from ACC_MAST where SOURCE_ID = :SRC", {{"SRC", documentNo}}) + "/"
               + ws.scalar("select count(*) from ACC_MAIN where SOURCE_ID = :SRC", {{"SRC", documentNo}});
    }
    // The accounting link box, as the clerk clicks it.
    void setLink(bool on)
    {
        // The box is clicked only when its state differs, so calling this twice with the same
        // value clicks once. The click goes near the left edge at mid height, not at the widget's
        // centre.
        if (c().CheckBox1->isChecked() != on)
            QTest::mouseClick(c().CheckBox1, Qt::LeftButton, {}, QPoint(6, c().CheckBox1->height() / 2));
        // A failing ASSERT here returns only from this helper; the calling test goes on running.
        ASSERT_EQ(c().CheckBox1->isChecked(), on);
    }
    bool anyError() const
    {
        // Only entries with the "error: " prefix count; warnings, questions and messages do not.
        return std::any_of(ui.log.begin(), ui.log.end(), [](const std::string& e) { return e.starts_with("error: "); });
    }
};

// The first eight digits of each number match the date the tests store the document under,
// followed by a four-digit counter.
const std::string kFirst = "202404300001";
const std::string kSecond = "202404300002";

// --- Deletion ---

struct DeletionCase {
    const char* name;
    // What another workstation does after the window read the document.
    std::function<void(StoredTruthTest&)> elsewhere;
    const char* told; // the warning after the question; empty: none
    // Stored document numbers after the deletion, in the form storedDocuments returns.
    const char* storedAfter;
    const char* shownAfter; // number and ticks
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

// The case lambdas receive the base fixture and cast it back to this class to reach these helpers.
class DeletionTest : public StoredTruthTest, public ::testing::WithParamInterface<DeletionCase> {
public:
    // Replaces kFirst in the database with a copy holding these lines.
    void storedAgain(const std::vector<StoredLine>& lines) { storedElsewhere(kFirst, "2024/04/30", lines); }
    void deleted() { deletedElsewhere(kFirst); }
};

TEST_P(DeletionTest, ADeletionRemovesOnlyTheDocumentTheClerkSaw)
{
    ws.addDocument(kFirst, "2024/04/30", {{"N1", "T", 1000}});
    ws.addDocument(kSecond, "2024/04/30", {{"N3", "T", 1000}});
    open();
    focusOffTheDate();
    ASSERT_EQ(shownNumber(), kFirst);
    // Runs after the window has read kFirst and before the deletion is asked for, so the window's
    // copy no longer matches the database.
    GetParam().elsewhere(static_cast<DeletionTest&>(*this));

    // The queued Yes answers the confirmation that F6 raises.
    ui.answers = {ModalResult::Yes};
    press(Qt::Key_F6);
    ASSERT_GE(ui.log.size(), 1u);
    EXPECT_EQ(ui.log[0], "question: 確定刪除兌現單 " + kFirst + "？");
    // An empty `told` means the question must be the only entry in the log.
    if (*GetParam().told)
        EXPECT_EQ(ui.log, (std::vector<std::string>{ui.log[0], GetParam().told}));
    else
        EXPECT_EQ(ui.log.size(), 1u) << ui.last();
    EXPECT_EQ(storedDocuments(), GetParam().storedAfter);
    // When kFirst is gone after the deletion, the window moves on to kSecond and its tick N3.
    EXPECT_EQ(shownNumber() + " " + shownTicks(), GetParam().shownAfter);
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
}

// Each case's name also becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Workstations, DeletionTest,
    ::testing::Values(
        DeletionCase{"ChangedElsewhereIsRefusedAndShownAsStored",
                     [](StoredTruthTest& t) {
                         // The window read kFirst with only N1. After the refused deletion it must
                         // show the stored N1 and N2, not what it read.
                         static_cast<DeletionTest&>(t).storedAgain({{"N1", "T", 1000}, {"N2", "T", 1000}});
                     },
                     "warning: 刪除失敗..!\n兌現單 202404300001 已被其他工作站修改，此次刪除未執行",
                     "202404300001 202404300002", "202404300001 N1,N2"},
        DeletionCase{"DeletedElsewhereIsToldAsGone", [](StoredTruthTest& t) { static_cast<DeletionTest&>(t).deleted(); },
                     "warning: 刪除失敗..!\n兌現單 202404300001 已被其他工作站刪除，此次刪除未執行",
                     "202404300002", "202404300002 N3"},
        DeletionCase{"UnchangedIsDeleted", [](StoredTruthTest&) {}, "", "202404300002", "202404300002 N3"}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

// --- An emptied document ---

TEST_F(StoredTruthTest, AStoredDocumentLeftWithNoTickedNoteIsNotSaved)
{
    ws.addDocument(kFirst, "2024/04/30", {{"N1", "T", 1000}, {"N2", "T", 1000}});
    // The voucher lets the test check that the refused save leaves the voucher untouched ("1/1").
    addVoucher("V202404300001", kFirst);
    open();
    focusOffTheDate();
    // F7 starts the edit; the two clicks then untick both stored notes.
    press(Qt::Key_F7);
    clickCell(rowOf("N1"), "CHECKED");
    clickCell(rowOf("N2"), "CHECKED");
    ASSERT_EQ(shownTicks(), "");
    // Saving a stored document with no ticks is refused.
    press(Qt::Key_F8);

    EXPECT_EQ(ui.last(), "warning: 交易失敗..!\n兌現單 202404300001 沒有勾選任何票據：請至少勾選一張票據，或刪除這張兌現單");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit) << "the clerk goes on editing";
    EXPECT_EQ(storedNotes(kFirst), "N1,N2");
    EXPECT_EQ(vouchersOf(kFirst), "1/1");
    // Cancelling brings back the stored ticks.
    press(Qt::Key_F9);
    EXPECT_EQ(shownTicks(), "N1,N2");
    EXPECT_FALSE(anyError()) << ui.last();
}

// --- Refresh keeps the document ---

TEST_F(StoredTruthTest, RefreshKeepsTheDocumentShownAndSaysWhichWent)
{
    // Documents 202404300001 to 202404300004, each holding the note with the same last digit.
    for (int n = 1; n <= 4; ++n)
        ws.addDocument("20240430000" + std::to_string(n), "2024/04/30",
                       {{"N" + std::to_string(n), "T", 1000}});
    open();
    focusOffTheDate();
    // Two steps forward from the first document reach the third.
    click("dbSBtnNext");
    click("dbSBtnNext");
    ASSERT_EQ(shownNumber(), "202404300003");

    // Removing a document other than the one shown must not move the window or log anything.
    deletedElsewhere("202404300001");
    click("dbSBtnRefresh");
    EXPECT_EQ(shownNumber() + " " + shownTicks(), "202404300003 N3");
    EXPECT_TRUE(ui.log.empty()) << ui.last();

    // Removing the shown document moves the window to the next one, 202404300004, and logs one
    // message naming both numbers.
    deletedElsewhere("202404300003");
    click("dbSBtnRefresh");
    EXPECT_EQ(shownNumber() + " " + shownTicks(), "202404300004 N4");
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 兌現單 202404300003 已不存在，可能已被其他工作站刪除。"
                                                "現在顯示兌現單 202404300004。"}));
    // The log is cleared so that the check below sees only the deletion question.
    ui.log.clear();
    // The deletion then asks of the document shown.
    press(Qt::Key_F6);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"question: 確定刪除兌現單 202404300004？"}));
}

// --- A failed save ---

TEST_F(StoredTruthTest, AFailedSaveLeavesTheClerkEditingAndShowsNothingUnstored)
{
    ws.addDocument(kFirst, "2024/04/30", {{"N3", "T", 1000}});
    open();
    focusOffTheDate();
    // F5 starts a new document; picking B1 and ticking N1 prepare it.
    press(Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(rowOf("N1"), "CHECKED");
    // Another workstation cashes N1 first.
    ws.addDocument("202405010001", "2024/05/01", {{"N1", "T", 1000}});
    // Sets the counter row for that date so it reflects the number stored by hand just above.
    ws.sql("update TEMP_NOTEBATCHID set LAST_ID = 2 where BILL_DATE = '2024/05/01'");
    // The save fails because N1 is already in the stored document 202405010001.
    press(Qt::Key_F8);
    EXPECT_TRUE(ui.last().starts_with("warning: 交易失敗..!\n票據 N1")) << ui.last();
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    EXPECT_EQ(header("MASTERBILLID"), "20240501xxxx") << "no number of a document never stored";
    // The rejected tick stays on screen, because the clerk is still in the insert.
    EXPECT_EQ(shownTicks(), "N1");

    ui.log.clear();
    press(Qt::Key_F9);
    // After the cancel, a refresh and a step to the last record must find the document stored
    // elsewhere.
    click("dbSBtnRefresh");
    click("dbSBtnLast");
    EXPECT_EQ(shownNumber() + " " + shownTicks(), "202405010001 N1");
    click("dbSBtnFirst");
    EXPECT_EQ(shownNumber() + " " + shownTicks(), kFirst + " N3");
    // The failed insert leaves no extra record in the window.
    EXPECT_EQ(masterData(*form).recordCount(), 2u);
    EXPECT_FALSE(anyError()) << ui.last();
    EXPECT_EQ(storedDocuments(), kFirst + " 202405010001");
}

// --- A cancel whose re-read fails ---

TEST_F(StoredTruthTest, ACancelWhoseReadFailsKeepsTheDocumentFromBeingSavedUntilReadAgain)
{
    ws.addDocument(kFirst, "2024/04/30", {{"N1", "T", 1000}});
    open();
    focusOffTheDate();
    // Edit, pick B1 and tick N2. After the pick only the newly clicked note is ticked.
    press(Qt::Key_F7);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(rowOf("N2"), "CHECKED");
    ASSERT_EQ(shownTicks(), "N2");

    // The connection is lost at F9, and the database cannot be reached again.
    const std::string database = ws.db.databasePath();
    // With the file renamed, no new attachment can open the database. The delete from
    // MON$ATTACHMENTS then ends every user attachment except the test's own, including the
    // window's.
    std::filesystem::rename(database, database + ".away");
    ws.sql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0");
    // The cancel tries to re-read the document over the lost connection, and the read fails.
    press(Qt::Key_F9);
    EXPECT_TRUE(anyError()) << "the failed read is told";
    EXPECT_EQ(shownTicks(), "") << "nothing of the edit thrown away stays on screen";
    // The file is back, but the window has not read the document again yet.
    std::filesystem::rename(database + ".away", database);

    ui.log.clear();
    // The edit is refused, so the state stays Browse.
    press(Qt::Key_F7);
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    // The save is refused with a warning, and the stored lines stay as they were.
    press(Qt::Key_F8);
    EXPECT_TRUE(ui.log.size() >= 1 && ui.log[0].starts_with("warning: 兌現單 202404300001 尚未重新讀取成功"))
        << (ui.log.empty() ? "" : ui.log[0]);
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(storedNotes(kFirst), "N1");

    // Read again, it can be edited.
    ui.log.clear();
    // A successful refresh lifts the block, and F7 can edit again.
    click("dbSBtnRefresh");
    EXPECT_EQ(shownTicks(), "N1");
    press(Qt::Key_F7);
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    EXPECT_FALSE(anyError()) << ui.last();
}

// --- The search ---

struct SearchCase {
    const char* name;
    // Whether kFirst is deleted while it is highlighted in the dialog, just before Return picks
    // it.
    bool deletedBeforeThePick;
    const char* told;
    // Number and ticks shown after the pick, in the form the test compares.
    const char* shown;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchPickTest : public StoredTruthTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchPickTest, ADocumentStoredAfterTheWindowOpenedIsShownWhenPicked)
{
    ws.addDocument("202404280001", "2024/04/28", {{"N1", "T", 1000}});
    ws.addDocument("202404290001", "2024/04/29", {{"N2", "T", 1000}});
    open();
    focusOffTheDate();
    // With every row already fetched, kFirst, stored just after, cannot be in the window's data
    // set. The pick must read it from the database.
    ASSERT_TRUE(masterData(*form).allRowsFetched());
    ws.addDocument(kFirst, "2024/04/30", {{"N3", "T", 1000}});

    // The search dialog really runs. The first callback waits until the dialog has a grid; the
    // second types the number, confirms it, moves to the first row and picks it with Return.
    ui.realDialogs = true;
    test::whenModal<nb::ui::SearchDialogWindow>(
        [](nb::ui::SearchDialogWindow& dialog) { return dialog.findChild<nb::ui::DataSetGrid*>() != nullptr; },
        [&](nb::ui::SearchDialogWindow& dialog) {
            auto* grid = dialog.findChild<nb::ui::DataSetGrid*>(QStringLiteral("DBGrid1"));
            auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            QTest::keyClicks(text, QStringLiteral("202404300001"));
            QTest::keyClick(text, Qt::Key_Return);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            if (GetParam().deletedBeforeThePick)
                deletedElsewhere(kFirst);
            QTest::keyClick(grid, Qt::Key_Return);
        });
    // The N8 action opens the search, which logs "search" first.
    c().N8->trigger();
    EXPECT_EQ(shownNumber() + " " + shownTicks(), GetParam().shown);
    std::vector<std::string> expected{"search"};
    if (*GetParam().told)
        expected.push_back(GetParam().told);
    EXPECT_EQ(ui.log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, SearchPickTest,
    ::testing::Values(SearchCase{"StoredIsShown", false, "", "202404300001 N3"},
                      SearchCase{"GoneIsTold", true, "warning: 兌現單 202404300001 已不存在，可能已被其他工作站刪除。",
                                 "202404280001 N1"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// --- The voucher link ---

TEST_F(StoredTruthTest, WithTheLinkOffTheVoucherGoesWithTheSaveOrStays)
{
    ws.addDocument(kFirst, "2024/04/30", {{"N1", "T", 1000}});
    addVoucher("V202404300001", kFirst);
    // Every delete on ACC_MAST is refused, so removing the old voucher fails.
    ws.refuse("ACC_MAST", "delete", "1 = 1");
    open();
    focusOffTheDate();
    setLink(false);
    press(Qt::Key_F7);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    // After the pick, these two clicks leave N1 and N2 ticked.
    clickCell(rowOf("N1"), "CHECKED");
    clickCell(rowOf("N2"), "CHECKED");
    press(Qt::Key_F8);
    // The voucher could not go: neither did the change.
    EXPECT_TRUE(ui.last().starts_with("warning: 交易失敗..!")) << ui.last();
    EXPECT_EQ(storedNotes(kFirst), "N1");
    // The failed voucher removal rolls back the whole save: the lines and the voucher are
    // unchanged.
    EXPECT_EQ(vouchersOf(kFirst), "1/1");
}

TEST_F(StoredTruthTest, AnUpgradeWhileTheWindowIsOpenKeepsTheMarksOfVouchersOwed)
{
    // Without this table the save cannot record the due mark and warns. The table is re-created
    // while the window stays open.
    ws.sql("drop table NOTEBATCH_VOUCHER_DUE");
    ws.addDocument(kFirst, "2024/04/30", {{"N1", "T", 1000}});
    open();
    focusOffTheDate();
    setLink(true);
    press(Qt::Key_F7);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(rowOf("N1"), "CHECKED");
    clickCell(rowOf("N2"), "CHECKED");
    press(Qt::Key_F8);
    EXPECT_TRUE(logged("warning: 此資料庫無法記錄需重新拋轉的傳票：修改過的兌現單，其傳票與單據不符時不會標示。\n"
                       "請系統管理員升級資料庫。"));
    ws.sql("create table NOTEBATCH_VOUCHER_DUE (MASTERBILLID varchar(20) not null primary key, DUE_SINCE timestamp)");

    // Ticking N1, N2 and N3 after a fresh pick; the save must now find the new table and mark
    // kFirst in it.
    press(Qt::Key_F7);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    for (const char* note : {"N1", "N2", "N3"})
        clickCell(rowOf(note), "CHECKED");
    press(Qt::Key_F8);
    EXPECT_EQ(storedNotes(kFirst), "N1,N2,N3");
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID) from NOTEBATCH_VOUCHER_DUE"), kFirst);
}

// --- A lost commit ---

// The connection to the server drops while the save commits: the window
// cannot know whether the document was stored, says so, and shows what the
// database holds once it is reached again. Run on the server stage as well.
TEST_F(StoredTruthTest, ACommitWhoseConnectionDropsIsToldAsUncertainAndReadAgain)
{
    ws.addDocument(kFirst, "2024/04/30", {{"N3", "T", 1000}});
    // A commit that wrote lines takes a while, and says when it starts on
    // a sequence, which no rollback takes back.
    ws.sql("create sequence TEST_COMMITTING");
    // Marks any transaction that inserts note lines. Only such a commit bumps the sequence and
    // then spins 20000000 iterations, long enough for the watcher to end the window's attachments
    // mid-commit.
    ws.sql("create trigger TEST_MARK_LINES for NOTEBATCH_SUB after insert as "
           "begin rdb$set_context('USER_TRANSACTION', 'LINES', 1); end");
    ws.sql("create trigger TEST_SLOW_COMMIT on transaction commit as declare i integer = 0; declare n bigint; "
           "begin if (rdb$get_context('USER_TRANSACTION', 'LINES') is not null) then begin "
           "n = gen_id(TEST_COMMITTING, 1); while (i < 20000000) do i = i + 1; end end");
    open();
    focusOffTheDate();
    press(Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(rowOf("N1"), "CHECKED");

    // Every attachment of the window ends once the commit has begun.
    std::thread cutter([definition = ws.db.definition()] {
        fb::Connection watcher("Lodmar", definition);
        fb::Query committing(watcher, "Committing", "select gen_id(TEST_COMMITTING, 0) from RDB$DATABASE");
        for (int wait = 0; wait < 6000; ++wait) {
            committing.open();
            const bool begun = committing.field(0).asInteger() > 0;
            committing.close();
            if (begun)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        fb::Query end(watcher, "End",
                      "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                      "and MON$SYSTEM_FLAG = 0");
        end.execSql();
    });
    // F8 blocks in the slow commit until the watcher ends the attachment; the join waits for the
    // watcher to finish.
    press(Qt::Key_F8);
    cutter.join();
    ASSERT_FALSE(ui.log.empty());
    EXPECT_TRUE(ui.log[0].starts_with("warning: 與資料庫的連線在儲存時中斷：兌現單 202405010001 可能已經儲存，也可能沒有。"))
        << ui.log[0];

    // The window shows what the database holds.
    const std::string stored = storedDocuments();
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    if (stored == kFirst)
        EXPECT_EQ(shownNumber() + " " + shownTicks(), kFirst + " N3");
    else
        EXPECT_EQ(shownNumber() + " " + shownTicks(), "202405010001 N1");

    // The next document takes the next number and is stored.
    ws.sql("drop trigger TEST_SLOW_COMMIT");
    ui.log.clear();
    press(Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(rowOf("N2"), "CHECKED");
    press(Qt::Key_F8);
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse) << ui.last();
    // 202405010002 is expected in both outcomes, so the number named in the uncertain warning is
    // not handed out again.
    EXPECT_EQ(shownNumber() + " " + shownTicks(), "202405010002 N2");
    EXPECT_EQ(storedNotes("202405010002"), "N2");
}

} // namespace
