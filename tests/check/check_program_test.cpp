/*
 * Runs the books-checking program as a separate process against small databases built through
 * SiblingDatabase, and checks its exit codes, text output and --json report. Books adds helpers
 * that insert notes, documents, vouchers and counters, which each test then spoils in a known way.
 * CleanBooksTest expects agreement and exit 0. SpoiltBooks plants one example of every finding in
 * a single database shared by its suite, and expects exactly those findings with exit 1.
 * OneCaseTest builds one database per case, and CouldNotCheckTest expects exit 2 with a reason and
 * no leaked password.
 */
#include "notebatchtoacc/voucher_builder.h"
#include "platform/temp_dir.h"
#include "siblings/program_run.h"
#include "siblings/sibling_database.h"
#include "support/definition_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

using nb::test::NoteLine;
using nb::test::ProgramRun;
using nb::test::SavedDocument;
using nb::test::SiblingDatabase;

constexpr const char* kDate = "2024/05/07";

// The folder is the only argument. --json asks for the machine-readable report instead of text.
ProgramRun check(const std::string& folder, bool json = false)
{
    std::vector<std::string> args{folder};
    if (json)
        args.emplace_back("--json");
    return nb::test::runProgram(NB_CHECK_PROGRAM, args);
}

// One entry of the findings or information lists.
struct Reported {
    std::string kind;
    std::string subject;
    std::string text;
};

struct JsonReport {
    bool agree = false;
    std::vector<Reported> findings;
    std::vector<Reported> information;
};

// A missing or non-array value yields an empty list, since toArray then gives an empty array.
std::vector<Reported> reported(const QJsonValue& list)
{
    std::vector<Reported> rows;
    for (const QJsonValue& row : list.toArray())
        rows.push_back({row["kind"].toString().toStdString(), row["subject"].toString().toStdString(),
                        row["text"].toString().toStdString()});
    return rows;
}

// A parse error fails the current test but still returns a report: agree false and both lists
// empty, read from an empty object.
JsonReport parseJson(const std::string& out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << out;
    const QJsonObject object = document.object();
    return {object["agree"].toBool(), reported(object["findings"]), reported(object["information"])};
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Books as the cashing window and the voucher builder keep them, to be
// spoilt one rule at a time.
class Books : public SiblingDatabase {
public:
    // Every Books also holds bank account B2, so a note can sit on an account other than the
    // default B1.
    Books() { addBankAccount("B2", "第一銀行", "1103"); }

    // EXPDATE and ADVDATE both take advanceDate, CURRAMT equals AMOUNT at rate 1, and the customer
    // is fixed.
    void addNote(const std::string& id, double amount, const std::string& account = "B1",
                 const std::string& advanceDate = "2024/05/01", const std::string& type = "1")
    {
        execute("insert into CHKRCV (ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT, CURRAMT, RATE, TRNACNT_ID, CHK_TYPE)"
                " values (:ID, '大同公司', :ADV, :ADV, :AMOUNT, :AMOUNT, 1, :ACNT, :TYPE)",
                {{"ID", id}, {"ADV", advanceDate}, {"AMOUNT", amount}, {"ACNT", account}, {"TYPE", type}});
    }

    // A document of B1 cashing each of `notes` at 1000, every one a note of
    // CHKRCV that agrees with its line.
    void addCashed(const std::string& number, const std::vector<std::string>& notes, const std::string& date = kDate)
    {
        std::vector<NoteLine> lines;
        for (const std::string& note : notes) {
            addNote(note, 1000);
            lines.push_back({note, "大同公司", 1000});
        }
        addDocument({number, date, lines});
    }

    // Builds the document's voucher as NoteBatchToAcc does; its number.
    std::string buildVoucher(const std::string& number)
    {
        // Built with empty options. Only the voucher number is kept.
        return nb::voucher::buildVoucher(connection(), number, {}).number;
    }

    // The clean cases set it one past the day's highest sequence, for example 3 after documents 1
    // and 2. The spoilt books set 1 for a day whose 0001 already exists, which is reported as
    // counter-behind.
    void setCounter(const std::string& date, int next)
    {
        execute("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values (:DATE, :NEXT)",
                {{"DATE", date}, {"NEXT", std::int64_t{next}}});
    }

    void markVoucherDue(const std::string& number)
    {
        execute("insert into NOTEBATCH_VOUCHER_DUE (MASTERBILLID, DUE_SINCE) values (:NO, current_timestamp)",
                {{"NO", number}});
    }
};

// For example, 7 gives 202405070007. The buffer holds the twelve digits and the terminator.
std::string documentNo(int sequence)
{
    char number[16];
    std::snprintf(number, sizeof number, "20240507%04d", sequence);
    return number;
}

// The parameter says whether NOTEBATCH_VOUCHER_DUE is kept.
class CleanBooksTest : public testing::TestWithParam<bool> {};

TEST_P(CleanBooksTest, AgreeAndEndWithZero)
{
    const bool withDueTable = GetParam();
    Books db;
    // A note number with a blank in it is credited all the same.
    db.addCashed(documentNo(1), {"N1", "N 2"});
    db.buildVoucher(documentNo(1));
    // Document 2 has no voucher and no due mark, and the books still agree.
    db.addCashed(documentNo(2), {"N3"});
    db.setCounter(kDate, 3);
    // Dropping the table gives a database without owed-voucher records.
    if (!withDueTable)
        db.execute("drop table NOTEBATCH_VOUCHER_DUE");

    // The text run must also end with 0 and say the books agree.
    const ProgramRun text = check(db.folder());
    EXPECT_EQ(text.exitCode, 0) << text.out << text.err;
    EXPECT_TRUE(contains(text.out, "The books agree")) << text.out;

    const ProgramRun json = check(db.folder(), true);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const JsonReport report = parseJson(json.out);
    EXPECT_TRUE(report.agree);
    EXPECT_TRUE(report.findings.empty()) << (report.findings.empty() ? "" : report.findings.front().text);
    // An older database is checked without the owed vouchers, and says so once.
    ASSERT_EQ(report.information.size(), withDueTable ? 0u : 1u);
    if (!withDueTable) {
        EXPECT_EQ(report.information.front().kind, "no-voucher-due-table");
    }
}

// Names the two instances after the database kind.
INSTANTIATE_TEST_SUITE_P(Databases, CleanBooksTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Current" : "WithoutTheDueTable"; });

// One example of every finding, each on a document of its own, and one
// voucher header that deleting a document leaves, as information.
class SpoiltBooks {
public:
    // Each fault sits on a document number of its own so that no two findings share a subject. The
    // program runs once as text and once as JSON at the end, and the results are kept for the
    // tests.
    SpoiltBooks()
    {
        // A database from before the unique index of notes.
        db.execute("drop index UX_NOTEBATCH_SUB_NOTE");
        // D1 goes on documents 1 and 2. The dropped index is what lets the second line be stored.
        db.addNote("D1", 1000);
        for (int document : {1, 2})
            db.addDocument({documentNo(document), kDate, {{"D1", "大同公司", 1000}}});

        // GONE is never added to CHKRCV.
        db.addDocument({documentNo(3), kDate, {{"GONE", "", 1000}}});
        // OTHER belongs to B2, so its line is of another account.
        db.addNote("OTHER", 1000, "B2");
        db.addDocument({documentNo(4), kDate, {{"OTHER", "", 1000}}});
        // Type 2 against the default type 1.
        db.addNote("TYPE2", 1000, "B1", "2024/05/01", "2");
        db.addDocument({documentNo(5), kDate, {{"TYPE2", "", 1000}}});
        // Advance date 2024/05/08, after the document's 2024/05/07.
        db.addNote("LATE", 1000, "B1", "2024/05/08");
        db.addDocument({documentNo(6), kDate, {{"LATE", "", 1000}}});
        // CHKRCV holds 1200 while the line says 1000.
        db.addNote("AMT", 1200);
        db.addDocument({documentNo(7), kDate, {{"AMT", "", 1000}}});
        db.addNote("TOT", 1000);
        // The header says 999.99 while its single line cashes 1000.
        db.addDocument(SavedDocument{documentNo(8), kDate, {{"TOT", "", 1000}}, "B1", "1102", 999.99});
        // A header with no lines.
        db.addDocument({documentNo(9), kDate, {}});
        // Lines of document 10, whose header is never written.
        db.execute("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CHECKED, AMOUNT, CURRAMT)"
                   " values (:NO, 'ORPHAN', 'T', 100, 100)",
                   {{"NO", documentNo(10)}});

        // Cashes the notes on a document, builds its voucher, and records the voucher number for
        // the ofVoucher cases.
        const auto withVoucher = [&](int document, const std::vector<std::string>& notes) {
            db.addCashed(documentNo(document), notes);
            return voucherOf[documentNo(document)] = db.buildVoucher(documentNo(document));
        };
        // The helper binds :V to a voucher number; the one below binds :D to a document number.
        const auto onVoucher = [&](const std::string& sql, const std::string& voucher) {
            db.execute(sql, {{"V", voucher}});
        };
        const auto onDocument = [&](const std::string& sql, int document) {
            db.execute(sql, {{"D", documentNo(document)}});
        };
        std::string v = withVoucher(11, {"UNB"});
        // Debit lines rise by 0.5, so the voucher reads debit 1000.50 against credit 1000.00.
        onVoucher("update ACC_MAIN set DEBIT = DEBIT + 0.5 where MASTERBILLID = :V and DEBIT > 0", v);
        onVoucher("update ACC_MAST set TOTAL_DEBIT = TOTAL_DEBIT + 0.5 where MASTERBILLID = :V", v);
        const std::string headless = withVoucher(12, {"NOHEAD"});
        // The document lost a note after its voucher was built.
        withVoucher(13, {"CR1", "CR2"});
        // CR2's line goes and the header totals are set to the remaining single note of 1000, so
        // the document itself agrees while its voucher still credits CR2.
        onDocument("delete from NOTEBATCH_SUB where MASTERBILLID = :D and CHK_ID = 'CR2'", 13);
        onDocument("update NOTEBATCH_MASTER set TOTAL_COUNT = 1, TOTAL_AMOUNT = 1000, TOTAL_CURRAMT = 1000"
                   " where MASTERBILLID = :D",
                   13);
        // The debit line's ledger code becomes 1199.
        onVoucher("update ACC_MAIN set ACC_NO = '1199' where MASTERBILLID = :V and DEBIT > 0",
                  withVoucher(14, {"DEBIT"}));
        withVoucher(15, {"GONEDOC"});
        // Header and lines both go; the voucher stays behind.
        onDocument("delete from NOTEBATCH_MASTER where MASTERBILLID = :D", 15);
        onDocument("delete from NOTEBATCH_SUB where MASTERBILLID = :D", 15);
        const std::string twice = withVoucher(16, {"TWICE"});
        // The link switched off, failing between its two deletions.
        onVoucher("delete from ACC_MAIN where MASTERBILLID = :V", withVoucher(17, {"HALF"}));
        // Deleted as the cashing window deletes: its ACC_MAST row stays.
        withVoucher(18, {"DELETED"});
        // Unlike document 15, its ACC_MAIN lines go too. The leftover header is expected as
        // information, not as a finding.
        onDocument("delete from NOTEBATCH_MASTER where MASTERBILLID = :D", 18);
        onDocument("delete from NOTEBATCH_SUB where MASTERBILLID = :D", 18);
        onDocument("delete from ACC_MAIN where SOURCE_ID = :D and SOURCE_FLAG = 'T'", 18);
        // Cashed with no voucher but marked due.
        db.addCashed(documentNo(19), {"OWED"});
        db.markVoucherDue(documentNo(19));
        // A voucher exists yet the document is marked due again, which is reported as stale.
        withVoucher(20, {"STALE"});
        db.markVoucherDue(documentNo(20));
        // Last, so that the builder's numbers above run on undisturbed: the
        // header of a voucher lost, a second voucher of document 16.
        onVoucher("delete from ACC_MAST where MASTERBILLID = :V", headless);
        // Each insert copies the rows of document 16's voucher under the number V202405069016,
        // giving that document two vouchers.
        for (const char* table : {"ACC_MAST (MASTERBILLID, VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, MEMO, SOURCE_ID)"
                                  " select 'V202405069016', VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, MEMO, SOURCE_ID"
                                  " from ACC_MAST",
                                  "ACC_MAIN (MASTERBILLID, LINE_NO, VOUCHER_DATE, ACC_NO, DEBIT, CREDIT, MEMO,"
                                  " SOURCE_ID, SOURCE_FLAG, REMARK) select 'V202405069016', LINE_NO, VOUCHER_DATE,"
                                  " ACC_NO, DEBIT, CREDIT, MEMO, SOURCE_ID, SOURCE_FLAG, REMARK from ACC_MAIN"})
            onVoucher(std::string("insert into ") + table + " where MASTERBILLID = :V", twice);

        // 21 is one past documents 1 to 20, so 2024/05/07 itself raises nothing.
        db.setCounter(kDate, 21);
        // 2024/05/08 stores 0001 while its counter says 1. 2024/05/09 gets no counter row at all.
        db.addCashed("202405080001", {"BEHIND"}, "2024/05/08");
        db.setCounter("2024/05/08", 1);
        db.addCashed("202405090001", {"UNCOUNTED"}, "2024/05/09");

        text = check(db.folder());
        json = check(db.folder(), true);
        report = parseJson(json.out);
    }

    Books db;
    std::map<std::string, std::string> voucherOf;
    ProgramRun text;
    ProgramRun json;
    JsonReport report;
};

// One expected finding: its test name, kind, subject and a part of its text.
struct FindingCase {
    const char* name;
    const char* kind;
    std::string subject;   // a document number, a note, a date
    bool ofVoucher;        // the subject is the voucher of that document
    const char* says;
};

const std::vector<FindingCase>& findingCases()
{
    // For ofVoucher cases, the subject is the document number, and the test maps it through
    // voucherOf. VoucherTwice and the due cases name the document itself.
    static const std::vector<FindingCase> cases = {
        {"NoteOnTwoDocuments", "note-on-two-documents", "D1", false, "on documents 202405070001 202405070002"},
        {"LineNoteMissing", "line-note-missing", documentNo(3), false, "note GONE, which CHKRCV does not hold"},
        {"LineNoteOfAnotherAccount", "line-note-other-account", documentNo(4), false, "bank account B2"},
        {"LineNoteOfWrongType", "line-note-wrong-type", documentNo(5), false, "type '2'"},
        {"LineNoteDueAfter", "line-note-due-after", documentNo(6), false, "due 2024/05/08"},
        {"LineAmounts", "line-amounts", documentNo(7), false, "CHKRCV has 1200.00"},
        {"HeaderTotals", "header-totals", documentNo(8), false, "local 999.99; its lines cash 1"},
        {"HeaderWithoutLines", "header-without-lines", documentNo(9), false, "has no lines"},
        {"LinesWithoutHeader", "lines-without-header", documentNo(10), false, "1 line carries"},
        {"VoucherUnbalanced", "voucher-unbalanced", documentNo(11), true, "debit 1000.50, credit 1000.00"},
        {"VoucherWithoutHeader", "voucher-header", documentNo(12), true, "has no ACC_MAST row"},
        {"VoucherCreditsANoteNoLongerHeld", "voucher-credits", documentNo(13), true, "credits note CR2"},
        {"VoucherDebitsAnotherAccount", "voucher-debit-account", documentNo(14), true, "1199"},
        {"VoucherOfAGoneDocument", "voucher-document-gone", documentNo(15), true, "which is gone"},
        {"VoucherTwice", "voucher-twice", documentNo(16), false, "V202405069016"},
        {"AccMastWithoutLines", "voucher-without-lines", documentNo(17), true, "has no ACC_MAIN lines"},
        {"VoucherOwed", "voucher-owed", documentNo(19), false, "owes its voucher"},
        {"VoucherStale", "voucher-stale", documentNo(20), false, "must be built again"},
        {"CounterBehind", "counter-behind", "2024/05/08", false, "202405080001 is stored"},
        {"CounterMissing", "counter-behind", "2024/05/09", false, "no counter row"},
    };
    return cases;
}

class SpoiltBooksTest : public testing::Test {
protected:
    // Made once for the suite: the books take a while to spoil.
    static void SetUpTestSuite() { books_ = std::make_unique<SpoiltBooks>(); }
    static void TearDownTestSuite() { books_.reset(); }
    // Shared by every test of the suite, which only read it.
    static std::unique_ptr<SpoiltBooks> books_;
};

std::unique_ptr<SpoiltBooks> SpoiltBooksTest::books_;

TEST_F(SpoiltBooksTest, NamesEachFinding)
{
    for (const FindingCase& c : findingCases()) {
        SCOPED_TRACE(c.name);
        // Duplicates of a kind and subject leave found at the last one. The count check in the
        // next test catches extras.
        const std::string subject = c.ofVoucher ? books_->voucherOf.at(c.subject) : c.subject;
        const Reported* found = nullptr;
        for (const Reported& finding : books_->report.findings)
            if (finding.kind == c.kind && finding.subject == subject)
                found = &finding;
        ASSERT_NE(found, nullptr) << c.kind << " " << subject << " not in\n" << books_->json.out;
        EXPECT_TRUE(contains(found->text, c.says)) << found->text;
        // The text output has the same line.
        EXPECT_TRUE(contains(books_->text.out, std::string(c.kind) + " " + subject + ": " + found->text))
            << books_->text.out;
    }
}

TEST_F(SpoiltBooksTest, EndsWithOneAndCountsNoInformation)
{
    // Findings end the program with 1 in both modes.
    EXPECT_EQ(books_->text.exitCode, 1) << books_->text.err;
    EXPECT_EQ(books_->json.exitCode, 1) << books_->json.err;
    EXPECT_FALSE(books_->report.agree);
    // Nothing beyond the examples: no rule fires on a neighbour's fault.
    EXPECT_EQ(books_->report.findings.size(), findingCases().size()) << books_->json.out;
    EXPECT_TRUE(contains(books_->text.out, std::to_string(findingCases().size()) + " findings."));

    // Document 18's leftover header is the only information entry.
    ASSERT_EQ(books_->report.information.size(), 1u) << books_->json.out;
    const Reported& left = books_->report.information.front();
    EXPECT_EQ(left.kind, "voucher-of-deleted-document");
    EXPECT_EQ(left.subject, books_->voucherOf.at(documentNo(18)));
    EXPECT_TRUE(contains(books_->text.out, "Information, not counted"));
}

// Books of one document of B1 cashing N1 at 1000, with its voucher; the
// voucher's number.
std::string cashedWithVoucher(Books& db)
{
    db.addCashed(documentNo(1), {"N1"});
    db.setCounter(kDate, 2);
    return db.buildVoucher(documentNo(1));
}

// Binds :D to document 1, the only document of these cases.
void onDocument(Books& db, const std::string& sql)
{
    db.execute(sql, {{"D", documentNo(1)}});
}

// One fault, or one state that the books once took for a fault, on a
// database of its own.
struct OneCase {
    const char* name;
    // Spoils the books; returns the finding's subject, if one is expected.
    std::function<std::string(Books&)> make;
    const char* kind;  // nullptr: the books agree
    const char* says;
};

const std::vector<OneCase>& oneCases()
{
    // Some entries plant a fault; the others build states that must still agree.
    static const std::vector<OneCase> cases = {
        {"VoucherDatedOtherwise",
         [](Books& db) {
             // The document's date moves after its voucher was built. The finding's subject is the
             // voucher.
             const std::string voucher = cashedWithVoucher(db);
             onDocument(db, "update NOTEBATCH_MASTER set BILL_DATE = '2024/05/08' where MASTERBILLID = :D");
             return voucher;
         },
         "voucher-date", "is dated 2024/05/07; its document 202405070001 is dated 2024/05/08"},
        {"VoucherRemovedWhileOwed",
         [](Books& db) {
             // The voucher's lines go while the document is marked due. The subject is the
             // document.
             const std::string voucher = cashedWithVoucher(db);
             db.markVoucherDue(documentNo(1));
             db.execute("delete from ACC_MAIN where MASTERBILLID = :V", {{"V", voucher}});
             return documentNo(1);
         },
         "voucher-removed", "still expects its voucher"},
        {"BankLedgerAccountChangedSince",
         [](Books& db) {
             // A ledger code changed after the voucher was built is not a finding.
             cashedWithVoucher(db);
             db.execute("update BANK_ACCOUNT set BANKSUB = '1199' where ACNT_ID = 'B1'");
             return std::string();
         },
         nullptr, nullptr},
        {"AmountsOfHalfACent",
         [](Books& db) {
             // 100.01 to the module, though the double lies just below the half cent.
             db.addNote("H1", 100.005);
             db.addDocument({documentNo(1), kDate, {{"H1", "大同公司", 100.005}}});
             db.setCounter(kDate, 2);
             db.buildVoucher(documentNo(1));
             return std::string();
         },
         nullptr, nullptr},
        {"BlanksAfterDocumentNumbers",
         [](Books& db) {
             // Trailing blanks are appended to document numbers in lines and in both voucher
             // tables. The check must still match them.
             cashedWithVoucher(db);
             onDocument(db, "update NOTEBATCH_SUB set MASTERBILLID = MASTERBILLID || '  ' where MASTERBILLID = :D");
             onDocument(db, "update ACC_MAIN set SOURCE_ID = SOURCE_ID || ' ' where SOURCE_ID = :D");
             onDocument(db, "update ACC_MAST set SOURCE_ID = SOURCE_ID || ' ' where SOURCE_ID = :D");
             return std::string();
         },
         nullptr, nullptr},
        {"BlanksAfterAccountsAndLedgerCodes",
         [](Books& db) {
             cashedWithVoucher(db);
             // Trailing blanks on the note's account, the header's main ledger code and every
             // voucher line's code.
             db.execute("update CHKRCV set TRNACNT_ID = 'B1 '");
             onDocument(db, "update NOTEBATCH_MASTER set MAIN_ACCNO = '1102  ' where MASTERBILLID = :D");
             db.execute("update ACC_MAIN set ACC_NO = ACC_NO || ' '");
             return std::string();
         },
         nullptr, nullptr},
        {"BlanksAfterDatesAndVoucherNumbers",
         [](Books& db) {
             cashedWithVoucher(db);
             // Trailing blanks on the advance date, voucher dates and numbers, and the counter's
             // date.
             db.execute("update CHKRCV set ADVDATE = :DATE", {{"DATE", std::string(kDate) + " "}});
             db.execute("update ACC_MAIN set VOUCHER_DATE = VOUCHER_DATE || ' ', MASTERBILLID = MASTERBILLID || ' '");
             db.execute("update TEMP_NOTEBATCHID set BILL_DATE = BILL_DATE || ' '");
             return std::string();
         },
         nullptr, nullptr},
    };
    return cases;
}

class OneCaseTest : public testing::TestWithParam<OneCase> {};

TEST_P(OneCaseTest, IsFoundAloneOrNotAtAll)
{
    Books db;
    const std::string subject = GetParam().make(db);
    const ProgramRun run = check(db.folder(), true);
    const JsonReport report = parseJson(run.out);
    // A case without kind must end with 0 and agree.
    if (!GetParam().kind) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(report.agree) << run.out;
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // Exactly one finding: the planted fault must not set off a second rule.
    ASSERT_EQ(report.findings.size(), 1u) << run.out;
    const Reported& found = report.findings.front();
    EXPECT_EQ(found.kind, GetParam().kind);
    EXPECT_EQ(found.subject, subject);
    EXPECT_TRUE(contains(found.text, GetParam().says)) << found.text;
}

// Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(Books, OneCaseTest, testing::ValuesIn(oneCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The benchmark's books, vouchers included, are books that agree.
TEST(BenchmarkBooks, Agree)
{
    const nb::test::TempDir scratch;
    const std::string folder = scratch.path().string() + "/bench";
    // The setup program builds the books in a scratch folder and is given a longer limit than the
    // default.
    const ProgramRun setup =
        nb::test::runProgram(NB_SETUP_PROGRAM, {folder, "--scale", "30", "--bench-notes", "100"}, 120000);
    ASSERT_EQ(setup.exitCode, 0) << setup.err;

    const ProgramRun run = check(folder, true);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const JsonReport report = parseJson(run.out);
    EXPECT_TRUE(report.agree) << run.out;
    EXPECT_TRUE(report.information.empty()) << run.out;
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> extraArgs;
    const char* says;
};

class CouldNotCheckTest : public testing::TestWithParam<RefusalCase> {};

// The definition names a database that is not there, with a password the
// output must never show.
TEST_P(CouldNotCheckTest, EndsWithTwoAndSaysWhy)
{
    const nb::test::TempDir folder;
    const std::string workstation = folder.path().string() + "/ws";
    std::filesystem::create_directories(workstation);
    // NoWorkstation writes no definition files, leaving the workstation folder empty.
    if (std::string(GetParam().name) != "NoWorkstation")
        nb::test::DefinitionFiles(folder.path().string() + "/missing/notebatch.fdb")
            .set("User_Name", "SYSDBA")
            .set("Password", "pw-secret-7")
            .writeTo(workstation + "/");

    // Both output modes must end with 2 and give the reason on stderr. In JSON mode the "error"
    // field must also carry it.
    for (const bool json : {false, true}) {
        std::vector<std::string> args{workstation};
        args.insert(args.end(), GetParam().extraArgs.begin(), GetParam().extraArgs.end());
        if (json)
            args.emplace_back("--json");
        const ProgramRun run = nb::test::runProgram(NB_CHECK_PROGRAM, args);
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_TRUE(contains(run.err, "could not check the books: ")) << run.err;
        EXPECT_TRUE(contains(run.err, GetParam().says)) << run.err;
        // Neither output stream may contain the definition's password.
        EXPECT_FALSE(contains(run.out + run.err, "pw-secret-7")) << run.out << run.err;
        if (json) {
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out));
            EXPECT_TRUE(contains(document.object()["error"].toString().toStdString(), GetParam().says)) << run.out;
        }
    }
}

// The three reasons for refusing, each with the words its message must contain.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CouldNotCheckTest,
    testing::Values(RefusalCase{"UnreachableDatabase", {}, "missing/notebatch.fdb"},
                    RefusalCase{"NoWorkstation", {}, "holds no workstation (no dbxconnections.ini)"},
                    RefusalCase{"UnknownOption", {"--repair"}, "unknown option --repair"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
