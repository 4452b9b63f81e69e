/*
 * Checks buildVoucher against a fresh SiblingDatabase per test. Each test saves a cashing document
 * with addDocument, builds the voucher through the database's connection, then reads ACC_MAST,
 * ACC_MAIN and NOTEBATCH_VOUCHER_DUE back as text. The fixture tests cover numbering, rebuilding,
 * the ledger account fallback and rollback after a failure. The balance suite checks in whole
 * cents that debits, credits and the header total agree. The refusal suite checks each refusal
 * reason and what it leaves in the books.
 */
#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "data/money.h"
#include "notebatchtoacc/voucher_builder.h"
#include "siblings/sibling_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace nb::voucher;
using nb::test::SavedDocument;
using nb::test::SiblingDatabase;

namespace {

constexpr const char* kDocument = "202405070001";

// Every voucher row of both tables, to compare before and after.
std::string allVoucherRows(SiblingDatabase& db)
{
    // The two tables are separated by a line "--", so with both empty the text is "\n--\n".
    // Ordering by number and line makes texts from different builds comparable.
    return db.rows("select MASTERBILLID, VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, MEMO, SOURCE_ID from ACC_MAST"
                   " order by 1")
           + "\n--\n"
           + db.rows("select MASTERBILLID, LINE_NO, ACC_NO, DEBIT, CREDIT, MEMO, SOURCE_ID, SOURCE_FLAG, REMARK"
                     " from ACC_MAIN order by 1, 2");
}

class VoucherBuilderTest : public testing::Test {
protected:
    // Reads the fixture's settings at each call, so a test can change them between builds.
    BuiltVoucher build(const std::string& documentNo) { return buildVoucher(db.connection(), documentNo, settings); }

    SiblingDatabase db;
    VoucherSettings settings;
};

TEST_F(VoucherBuilderTest, DebitsTheBankAndCreditsEachTickedNoteInOneBalancedVoucher)
{
    // N3 is unticked (F). The voucher therefore has one bank debit of 1000.25 + 2500 = 3500.25,
    // i.e. 350025 cents, plus two credit lines, three lines in all.
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000.25}, {"N2", "聯華行", 2500}, {"N3", "退票", 700, "F"}}});

    const BuiltVoucher voucher = build(kDocument);
    EXPECT_EQ(voucher.number, "V202405070001");
    EXPECT_EQ(voucher.memo, "應收票據兌現 202405070001 台灣銀行");
    EXPECT_EQ(voucher.lineCount, 3u);
    EXPECT_EQ(voucher.total, 350025);
    EXPECT_TRUE(voucher.replaced.empty());

    EXPECT_EQ(db.rows("select MASTERBILLID, VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, MEMO, SOURCE_ID from ACC_MAST"),
              "V202405070001|2024/05/07|3500.25|3500.25|應收票據兌現 202405070001 台灣銀行|202405070001");
    EXPECT_EQ(db.rows("select LINE_NO, VOUCHER_DATE, ACC_NO, DEBIT, CREDIT, MEMO from ACC_MAIN order by LINE_NO"),
              "1|2024/05/07|1102|3500.25|0|兌現存入 台灣銀行 012-345-B1\n"
              "2|2024/05/07|1141|0|1000.25|票據 N1 大同公司\n"
              "3|2024/05/07|1141|0|2500|票據 N2 聯華行");
    // What the cashing window looks the voucher up by, on every line.
    EXPECT_EQ(db.rows("select distinct MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK from ACC_MAIN"),
              "V202405070001|202405070001|T|應收票據兌現 202405070001 台灣銀行");
}

TEST_F(VoucherBuilderTest, TheDocumentOwesNoVoucherOnceItIsBuilt)
{
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000}}});
    db.addDocument({"202405070002", "2024/05/07", {{"N2", "聯華行", 2000}}});
    // Both documents owe a voucher, and building the first must clear only its own row.
    for (const char* owing : {kDocument, "202405070002"})
        db.execute("insert into NOTEBATCH_VOUCHER_DUE (MASTERBILLID) values (:NO)", {{"NO", std::string(owing)}});
    build(kDocument);
    EXPECT_EQ(db.rows("select MASTERBILLID from NOTEBATCH_VOUCHER_DUE"), "202405070002");
}

TEST_F(VoucherBuilderTest, ADatabaseMadeBeforeTheTableOfVouchersOwedBuildsAlike)
{
    db.execute("drop table NOTEBATCH_VOUCHER_DUE");
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000}}});
    EXPECT_EQ(build(kDocument).number, "V202405070001");
}

TEST_F(VoucherBuilderTest, ADocumentSavedWithoutALedgerAccountDebitsItsBankAccountsOne)
{
    db.addBankAccount("B2", "第一銀行", "1103");
    // The document's ledger account is empty, so the debit falls back to 1103, the ledger account
    // of its bank account B2.
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 100}}, "B2", ""});

    build(kDocument);
    EXPECT_EQ(db.scalar("select ACC_NO from ACC_MAIN where LINE_NO = 1"), "1103");
}

TEST_F(VoucherBuilderTest, ANewNumberFollowsTheHighestSequenceOfItsDate)
{
    // Of these, 9999 and 10000 are sequences of 2024/05/07, ABCD is not numeric and 20240508 is
    // another date. The next number is therefore 10000 + 1, giving V2024050710001.
    for (const char* number : {"V202405079999", "V2024050710000", "V20240507ABCD", "V202405080050"})
        db.execute("insert into ACC_MAST (MASTERBILLID) values (:NO)", {{"NO", std::string(number)}});
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 100}}});

    EXPECT_EQ(build(kDocument).number, "V2024050710001");
}

TEST_F(VoucherBuilderTest, ARetransferReplacesEveryEarlierVoucherOfTheDocumentAndNothingElse)
{
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000}, {"N2", "聯華行", 2000}}});
    db.addDocument({"202405070002", "2024/05/07", {{"N5", "泰和企業社", 400}}});
    ASSERT_EQ(build(kDocument).number, "V202405070001");
    ASSERT_EQ(build("202405070002").number, "V202405070002");
    // An older voucher of the same document, and one of another kind of
    // source document that happens to carry the same number.
    db.addVoucher("V202405069999", kDocument, "T", {{"1102", 5, 0}, {"1141", 0, 5}});
    db.addVoucher("J0001", kDocument, "X", {{"1102", 7, 0}, {"4101", 0, 7}});
    const std::string otherDocumentsVoucher =
        db.rows("select * from ACC_MAIN where SOURCE_ID = '202405070002' order by LINE_NO");

    // The clerk drops a note and the accountant moves notes receivable.
    db.execute("delete from NOTEBATCH_SUB where CHK_ID = 'N2'");
    db.execute("update NOTEBATCH_MASTER set TOTAL_CURRAMT = 1000 where MASTERBILLID = :NO", {{"NO", kDocument}});
    settings.notesReceivableAccount = "1142";

    // With N2 gone the total is N1's 1000 and the credit goes to 1142. Both T-flagged vouchers of
    // the document are replaced while the number V202405070001 is used again.
    const BuiltVoucher voucher = build(kDocument);
    EXPECT_EQ(voucher.number, "V202405070001");
    EXPECT_EQ(voucher.replaced, (std::vector<std::string>{"V202405069999", "V202405070001"}));

    // J0001's total is empty because addVoucher never sets TOTAL_DEBIT, and the flag-X voucher is
    // left untouched.
    EXPECT_EQ(db.rows("select MASTERBILLID, SOURCE_ID, TOTAL_DEBIT from ACC_MAST order by 1"),
              "J0001|202405070001|\n"
              "V202405070001|202405070001|1000\n"
              "V202405070002|202405070002|400");
    EXPECT_EQ(db.rows("select MASTERBILLID, LINE_NO, ACC_NO, DEBIT, CREDIT from ACC_MAIN"
                      " where SOURCE_ID = :NO order by 1, 2",
                      {{"NO", std::string(kDocument)}}),
              "J0001|1|1102|7|0\n"
              "J0001|2|4101|0|7\n"
              "V202405070001|1|1102|1000|0\n"
              "V202405070001|2|1142|0|1000");
    // Compared with the text taken before the rebuild, so any change to the other document's lines
    // fails.
    EXPECT_EQ(db.rows("select * from ACC_MAIN where SOURCE_ID = '202405070002' order by LINE_NO"),
              otherDocumentsVoucher);
}

TEST_F(VoucherBuilderTest, AFailureHalfwayLeavesTheEarlierVoucherAsItWas)
{
    db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000}, {"N2", "聯華行", 2000}}});
    build(kDocument);
    const std::string before = allVoucherRows(db);

    // Longer than ACC_MAIN.ACC_NO holds: the credit lines fail after the old
    // voucher was deleted and the new header and debit line were written.
    settings.notesReceivableAccount = std::string(25, '9');
    EXPECT_THROW(build(kDocument), nb::fb::DatabaseError);
    // Equal text means the deleted old voucher is back and no new header or debit line remains.
    EXPECT_EQ(allVoucherRows(db), before);
}

// --- Balanced by construction ---

// The voucher's lines in cents, after checking that each holds whole cents.
struct VoucherCents {
    nb::Cents debit = 0;
    nb::Cents credit = 0;
    nb::Cents header = 0;
};

VoucherCents voucherCents(SiblingDatabase& db)
{
    VoucherCents cents;
    // A stored amount holds whole cents when converting it to cents and back gives the same
    // double. 100.01 passes, 100.005 would fail.
    auto wholeCents = [](double amount) {
        const nb::Cents c = nb::toCents(amount);
        EXPECT_EQ(nb::fromCents(c), amount) << "not a whole number of cents";
        return c;
    };
    nb::fb::Query lines(db.connection(), "Lines");
    lines.addLine("select DEBIT, CREDIT from ACC_MAIN");
    for (lines.open(); !lines.eof(); lines.next()) {
        cents.debit += wholeCents(lines.field(0).asFloat());
        cents.credit += wholeCents(lines.field(1).asFloat());
    }
    // Expects exactly one ACC_MAST row. With none, the empty text makes std::stod throw.
    cents.header = wholeCents(std::stod(db.scalar("select TOTAL_DEBIT from ACC_MAST")));
    EXPECT_EQ(db.scalar("select TOTAL_DEBIT - TOTAL_CREDIT from ACC_MAST"), "0");
    return cents;
}

struct BalanceCase {
    const char* name;
    std::vector<nb::test::NoteLine> notes;
    nb::Cents total;
};

class VoucherBalanceTest : public testing::TestWithParam<BalanceCase> {};

TEST_P(VoucherBalanceTest, DebitsExactlyTheSumOfTheCreditsAsBooked)
{
    SiblingDatabase db;
    // The header's total, as an older save may have summed it, plays no part.
    db.addDocument({kDocument, "2024/05/07", GetParam().notes, "B1", "1102", 0.123});
    const BuiltVoucher voucher = buildVoucher(db.connection(), kDocument, VoucherSettings{});
    EXPECT_EQ(voucher.total, GetParam().total);
    const VoucherCents cents = voucherCents(db);
    EXPECT_EQ(cents.debit, GetParam().total);
    EXPECT_EQ(cents.credit, GetParam().total);
    EXPECT_EQ(cents.header, GetParam().total);
}

std::vector<nb::test::NoteLine> manyNotes()
{
    std::vector<nb::test::NoteLine> notes;
    for (int i = 0; i < 10000; ++i) {
        // Faces step by 0.37 through 997 values from 100, so i = 1 gives 100.37. Every third note
        // is NTD at rate 1 and the rest are USD at 31.4159, so i = 1 books about 3153.21.
        const double face = 100 + (i % 997) * 0.37;
        const double rate = i % 3 == 0 ? 1 : 31.4159;
        notes.push_back({"N" + std::to_string(i), "客戶", face * rate, "T", face, i % 3 == 0 ? "NTD" : "USD", rate});
    }
    return notes;
}

// Rounds each note to cents before summing, because the voucher books each line in whole cents.
nb::Cents manyNotesTotal()
{
    nb::Cents total = 0;
    for (const auto& note : manyNotes())
        total += nb::toCents(note.localAmount);
    return total;
}

// In SeveralCurrencies the ticked notes book 3141.59, 221.30 and 1773.73, and unticked N4 is left
// out, for 513662 cents.
INSTANTIATE_TEST_SUITE_P(
    Documents, VoucherBalanceTest,
    testing::Values(
        // Each note books 100.01, though the two sum to 200.01 before rounding.
        BalanceCase{"FractionsOfACent", {{"N1", "大同公司", 100.005}, {"N2", "聯華行", 100.005}}, 20002},
        BalanceCase{"SeveralCurrencies",
                    {{"N1", "大同公司", 3141.59, "T", 100, "USD", 31.4159},
                     {"N2", "聯華行", 221.3, "T", 1000, "JPY", 0.2213},
                     {"N3", "泰和企業社", 1773.734528, "T", 50.5, "EUR", 35.123456},
                     {"N4", "退票", 99.99, "F", 99.99, "NTD", 1}},
                    314159 + 22130 + 177373},
        BalanceCase{"TenThousandNotes", manyNotes(), manyNotesTotal()}),
    [](const testing::TestParamInfo<BalanceCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::function<void(SiblingDatabase&)> arrange;
    TransferRefused::Reason reason;
};

class VoucherRefusalTest : public testing::TestWithParam<RefusalCase> {};

using Reason = TransferRefused::Reason;

// A document that cashes nothing keeps no voucher and owes none; any other
// refusal leaves the books as they were.
TEST_P(VoucherRefusalTest, RefusesAndKeepsTheEarlierVoucherUnlessTheDocumentCashesNothing)
{
    SiblingDatabase db;
    // The arrangement runs first, and the prior voucher of 10 and the owing row are added after
    // it, the same in every case.
    GetParam().arrange(db);
    db.addVoucher("V202405070001", kDocument, "T", {{"1102", 10, 0}, {"1141", 0, 10}});
    db.execute("insert into NOTEBATCH_VOUCHER_DUE (MASTERBILLID) values (:NO)", {{"NO", std::string(kDocument)}});
    const std::string before = allVoucherRows(db);

    try {
        buildVoucher(db.connection(), kDocument, VoucherSettings{});
        ADD_FAILURE() << "the transfer was not refused";
    } catch (const TransferRefused& refused) {
        EXPECT_EQ(refused.reason(), GetParam().reason) << refused.what();
        // Both the technical message and the clerk's text must name the document.
        EXPECT_NE(std::string(refused.what()).find(kDocument), std::string::npos) << refused.what();
        EXPECT_NE(refused.clerkText().find(kDocument), std::string::npos) << refused.clerkText();
        if (GetParam().reason == Reason::NothingToTransfer)
            EXPECT_NE(refused.clerkText().find("原有的傳票 V202405070001 已刪除"), std::string::npos)
                << refused.clerkText();
    }
    if (GetParam().reason == Reason::NothingToTransfer) {
        // Both tables are empty: the earlier voucher is deleted and nothing new is written.
        EXPECT_EQ(allVoucherRows(db), "\n--\n");
        EXPECT_EQ(db.rows("select MASTERBILLID from NOTEBATCH_VOUCHER_DUE"), "") << "owes none";
    } else {
        EXPECT_EQ(allVoucherRows(db), before);
        EXPECT_EQ(db.rows("select MASTERBILLID from NOTEBATCH_VOUCHER_DUE"), kDocument) << "still owed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, VoucherRefusalTest,
    testing::Values(
        RefusalCase{"Unknown", [](SiblingDatabase&) {}, Reason::DocumentNotFound},
        RefusalCase{"WithoutLines", [](SiblingDatabase& db) { db.addDocument({kDocument, "2024/05/07", {}}); },
                    Reason::NothingToTransfer},
        RefusalCase{"WithoutTickedLines",
                    [](SiblingDatabase& db) {
                        // The header total of 1000 is given, yet with its only note unticked the
                        // document still cashes nothing.
                        db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000, "F"}}, "B1", "1102", 1000});
                    },
                    Reason::NothingToTransfer},
        RefusalCase{"WithZeroAmountsOnly",
                    [](SiblingDatabase& db) { db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 0}}}); },
                    Reason::NothingToTransfer},
        RefusalCase{"WithoutABankLedgerAccount",
                    [](SiblingDatabase& db) {
                        // Neither the bank account nor the document has a ledger account, so there
                        // is no account to debit.
                        db.addBankAccount("B3", "土地銀行", "");
                        db.addDocument({kDocument, "2024/05/07", {{"N1", "大同公司", 1000}}, "B3", ""});
                    },
                    Reason::NoBankLedgerAccount},
        RefusalCase{"WithoutACashingDate",
                    [](SiblingDatabase& db) { db.addDocument({kDocument, "", {{"N1", "大同公司", 1000}}}); },
                    Reason::NoCashingDate}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
