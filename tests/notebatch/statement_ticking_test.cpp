// Ticking the listed notes from the bank's own file, through the window's
// logic: the file, the account check, the review and the ticks.
#include "notebatch/workstation.h"

#include "platform/ini_file.h"
#include "platform/silent_abort.h"
#include "statement/statement.h"

#include <gtest/gtest.h>

using namespace nb;
using nb::test::totalsOf;
using nb::test::Workstation;

namespace {

// The notes of B1 are due on 2024/04/28, in the local currency.
class StatementTickingTest : public ::testing::Test {
protected:
    // N3 and N4 both carry 400, so an entry that gives only the amount matches two notes. CURRAMT
    // equal to AMOUNT with RATE 1 makes the three totals alike, as "1/1000/1000".
    StatementTickingTest()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/21", 2500);
        ws.addNote("N3", "B1", "2024/04/22", 400);
        ws.addNote("N4", "B1", "2024/04/22", 400);
        ws.addNote("N5", "B1", "2024/04/23", 700);
        ws.sql("update CHKRCV set CURRAMT = AMOUNT, RATE = 1");
    }

    // Starts a new B1 document with no line ticked.
    void startDocument()
    {
        form = ws.open();
        form->clickButton("dbSBtnNew1");
        masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    }
    // A CSV export of `account` with these rows (number, amount, date, memo).
    std::string writeExport(const std::string& account, const std::string& rows)
    {
        ws.writeFile("bank.csv", "帳號," + account + "\n票據號碼,存入金額,入帳日,摘要\n" + rows);
        return ws.dir() + "bank.csv";
    }
    // One mark per line in dataset order, as "TFFFF".
    std::string marks() const
    {
        std::string text;
        const DataSet& lines = lineData(*form);
        for (std::size_t row = 0; row < lines.recordCount(); ++row)
            text += lines.textAt(row, lines.fieldByName("CHECKED").index());
        return text;
    }
    // Confirms whatever the review proposes, remembering its summary.
    void confirmAsProposed()
    {
        ws.ui.statementScript = [this](StatementReview& review) {
            summaries.push_back(review.summary());
            review.btnTickMatchedClick();
        };
    }

    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
    std::vector<std::string> summaries;
};

// Only N1 matches on number and amount. N2 matches on number only (2000 against 2500), the
// unnumbered 400 fits both N3 and N4, N5's row is a return, and X9 matches no note. The second
// read proposes 0 because N1 is already ticked, and its three unmatched entries are N2, the
// unnumbered row and X9.
TEST_F(StatementTickingTest, ConfirmingTicksTheExactMatchesOnceHoweverOftenTheFileIsRead)
{
    startDocument();
    ws.ui.statementFile = writeExport("012-345-678", "N1,1000,2024/04/28,託收\n"
                                                     "N2,2000,2024/04/28,託收\n"
                                                     ",400,2024/04/28,託收\n"
                                                     "N5,700,2024/04/28,退票\n"
                                                     "X9,99,2024/04/28,託收\n");
    confirmAsProposed();
    form->actTickFromStatementExecute();
    EXPECT_EQ(marks(), "TFFFF") << "only N1 matched exactly; N2 by number, N3/N4 ambiguous, N5 returned";
    EXPECT_EQ(totalsOf(*form), "1/1000/1000");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);

    form->actTickFromStatementExecute();
    EXPECT_EQ(marks(), "TFFFF");
    EXPECT_EQ(totalsOf(*form), "1/1000/1000");
    EXPECT_EQ(summaries,
              (std::vector<std::string>{"將勾選 1 張，票面合計 1000.00；無對應票據的入帳 3 筆；退票 1 筆",
                                        "將勾選 0 張，票面合計 0.00；無對應票據的入帳 3 筆；退票 1 筆"}));
}

// The account without dashes is accepted. Entry 0 shows both 400 notes, so the review has 3 rows.
// The toggles end with N4 and N2 ticked: 400 + 2500 = 2900.
TEST_F(StatementTickingTest, TheClerkChoosesOneOfAnAmbiguousEntrysNotesAndANumberOnlyMatch)
{
    startDocument();
    ws.ui.statementFile = writeExport("012345678", ",400,2024/04/29,\nN2,3000,2024/04/28,\n");
    ws.ui.statementScript = [](StatementReview& review) {
        ASSERT_EQ(review.rowCount(), 3u);
        EXPECT_EQ(review.text(0, StatementReview::Match), "多張可能，請擇一");
        EXPECT_EQ(review.text(2, StatementReview::Match), "票號相符，金額不符");
        EXPECT_EQ(review.text(2, StatementReview::NoteAmount), "2500.00") << "both amounts shown";
        review.toggle(0);
        review.toggle(1); // the other note of the same entry instead
        review.toggle(2);
        review.btnTickMatchedClick();
    };
    form->actTickFromStatementExecute();
    EXPECT_EQ(marks(), "FTFTF");
    EXPECT_EQ(totalsOf(*form), "2/2900/2900");
}

// No script confirms the review, so closing it ticks nothing.
TEST_F(StatementTickingTest, CancellingChangesNothing)
{
    startDocument();
    ws.ui.statementFile = writeExport("012-345-678", "N1,1500,2024/04/28,\n");
    form->actTickFromStatementExecute();
    EXPECT_EQ(ws.ui.last(), "statement match");
    EXPECT_EQ(marks(), "FFFFF");
    EXPECT_EQ(totalsOf(*form), "0/0/0");
}

// The account check runs before the review, so nothing is shown and nothing is ticked.
TEST_F(StatementTickingTest, AFileOfAnotherAccountIsRefusedBeforeAnythingIsShown)
{
    startDocument();
    ws.ui.statementFile = writeExport("999-345-678", "N1,1500,2024/04/28,\n");
    EXPECT_THROW(form->actTickFromStatementExecute(), SilentAbort);
    EXPECT_EQ(ws.ui.last(), "warning: 銀行入帳檔的帳號 999-345-678 不是兌現帳戶 B1 的帳號 012-345-678，未勾選任何票據");
    EXPECT_EQ(marks(), "FFFFF");
}

// A camt.053 XML file with two statements; each account that differs from B1's is named.
TEST_F(StatementTickingTest, AFileOfSeveralOtherAccountsIsRefusedNamingEach)
{
    startDocument();
    const auto statementOf = [](const char* account) {
        return std::string("<Stmt><Acct><Id><Othr><Id>") + account
            + "</Id></Othr></Id></Acct><Ntry><Amt Ccy=\"TWD\">1000</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
              "<NtryDtls><TxDtls><Refs><ChqNb>N1</ChqNb></Refs></TxDtls></NtryDtls></Ntry></Stmt>";
    };
    ws.writeFile("others.xml", R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">)"
                                   + std::string("<BkToCstmrStmt>") + statementOf("555000111")
                                   + statementOf("777-1") + "</BkToCstmrStmt></Document>");
    ws.ui.statementFile = ws.dir() + "others.xml";
    EXPECT_THROW(form->actTickFromStatementExecute(), SilentAbort);
    EXPECT_EQ(ws.ui.last(),
              "warning: 銀行入帳檔的帳號 555000111、777-1 都不是兌現帳戶 B1 的帳號 012-345-678，未勾選任何票據");
    EXPECT_EQ(marks(), "FFFFF");
}

TEST_F(StatementTickingTest, AMalformedFileIsRefusedNamingItsLine)
{
    startDocument();
    ws.ui.statementFile = writeExport("012-345-678", "N1,1500,2024/04/28,\nN2,3O00,2024/04/28,\n");
    try {
        form->actTickFromStatementExecute();
        FAIL() << "read";
    } catch (const statement::StatementError& e) {
        EXPECT_NE(std::string(e.what()).find(ws.dir() + "bank.csv\" 第 4 行"), std::string::npos) << e.what();
    }
    EXPECT_EQ(marks(), "FFFFF");
}

// A note held by another document is shown with its document number, cannot be chosen, and
// toggling it changes nothing.
TEST_F(StatementTickingTest, ANoteOnAnotherDocumentIsShownAsSuchAndNeverTicked)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    startDocument();
    ws.ui.statementFile = writeExport("012-345-678", "N1,1500,2024/04/28,\n");
    ws.ui.statementScript = [](StatementReview& review) {
        EXPECT_EQ(review.text(0, StatementReview::Match), "已在兌現單 202404300001");
        EXPECT_FALSE(review.choosable(0));
        review.toggle(0);
        EXPECT_FALSE(review.chosen(0));
        review.btnTickMatchedClick();
    };
    form->actTickFromStatementExecute();
    EXPECT_EQ(marks(), "FFFFF");

    // The clerk's rule refuses it whichever way it comes, and then ticks none of the lot.
    EXPECT_THROW(form->tickLines({1, 0}), SilentAbort);
    EXPECT_EQ(ws.ui.last(), "warning: 票據 N1 已在兌現單 202404300001，不可重複兌現");
    EXPECT_EQ(marks(), "FFFFF");
}

// While browsing the action is disabled and running it does nothing. A new document enables it
// only once an account is chosen.
TEST_F(StatementTickingTest, OfferedOnlyWhileEditingAnAccountsDocumentAndTheFolderIsRemembered)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "F", 1000}});
    form = ws.open();
    EXPECT_FALSE(form->actTickFromStatementEnabled()) << "browsing";
    form->actTickFromStatementExecute();
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    form->clickButton("dbSBtnNew1");
    EXPECT_FALSE(form->actTickFromStatementEnabled()) << "no account yet";
    masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    EXPECT_TRUE(form->actTickFromStatementEnabled());

    form->actTickFromStatementExecute();
    // A cancelled file choice remembers no folder.
    EXPECT_EQ(ws.ui.last(), "statement file in: ") << "cancelled: nothing remembered";
    ws.ui.statementFile = writeExport("012-345-678", "");
    form->actTickFromStatementExecute();
    form->actTickFromStatementExecute();
    // ws.dir() ends with a separator, while the remembered folder does not.
    const std::string folder = ws.dir().substr(0, ws.dir().size() - 1);
    EXPECT_EQ(IniFile(ws.dir() + "Bill.ini").readString("Statement", "LastFolder"), folder);
    EXPECT_EQ(ws.ui.log.at(ws.ui.log.size() - 2), "statement file in: " + folder);
    // An export with no rows is refused with a warning naming the file.
    EXPECT_EQ(ws.ui.last(), "warning: 銀行入帳檔 \"" + ws.dir() + "bank.csv\" 沒有入帳資料，未勾選任何票據");
}

} // namespace
