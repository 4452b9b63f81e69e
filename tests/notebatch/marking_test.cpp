/*
 * Tests how the line grid's CHECKED mark is toggled on a cashing document and how the header
 * totals follow it. MarkingTest lists two notes of B1 on a new document: N1 of 1000 and N2 of
 * 2500, with local amounts 1.5 times as much. A toggle goes through the grid's cell click on
 * CHECKED, or key 32 with CHECKED as the column. Further tests cover other columns and keys, an
 * empty list, mark texts other than T and F, and ticking a browsed document with and without the
 * edit right. ExactTotalsTest calls RecalcTotals directly on bare datasets and checks that totals
 * come out exact to the cent.
 */
#include "notebatch/workstation.h"

#include "data/notebatch_fields.h"
#include "notebatch/marking.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

using namespace nb;
using nb::test::totalsOf;
using nb::test::Workstation;

namespace {

class MarkingTest : public ::testing::Test {
protected:
    MarkingTest()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/21", 2500);
    }

    // A new document with the notes of B1 listed.
    void startDocument()
    {
        form = ws.open();
        form->clickButton("dbSBtnNew1");
        masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    }
    void goTo(const std::string& chkId) { ASSERT_TRUE(lineData(*form).locate("CHK_ID", chkId)); }
    std::string mark() const { return lineData(*form).fieldByName("CHECKED").asString(); }
    std::string currentId() const { return lineData(*form).fieldByName("CHK_ID").asString(); }

    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

TEST_F(MarkingTest, ClickAndSpaceToggleTheMarkAndTheTotalsFollow)
{
    startDocument();
    goTo("N1");
    form->bsSkinDBGrid1CellClick("CHECKED");
    EXPECT_EQ(mark(), "T");
    EXPECT_EQ(totalsOf(*form), "1/1000/1500");
    EXPECT_EQ(currentId(), "N1") << "the walk over the lines returns to the toggled one";

    goTo("N2");
    form->bsSkinDBGrid1KeyDown(32, "CHECKED");
    // N1 and N2 both ticked: 1000 + 2500 = 3500, and 1500 + 3750 = 5250.
    EXPECT_EQ(totalsOf(*form), "2/3500/5250");

    goTo("N1");
    form->bsSkinDBGrid1CellClick("CHECKED");
    EXPECT_EQ(mark(), "F");
    EXPECT_EQ(totalsOf(*form), "1/2500/3750");
    goTo("N2");
    form->bsSkinDBGrid1KeyDown(32, "CHECKED");
    EXPECT_EQ(totalsOf(*form), "0/0/0");
}

TEST_F(MarkingTest, OtherColumnsAndOtherKeysChangeNothing)
{
    startDocument();
    goTo("N1");
    // Only a click on the exact column name CHECKED, or key 32 on it, toggles. Lower-case checked,
    // AMOUNT, space on CHK_ID and key 13 on CHECKED change nothing.
    form->bsSkinDBGrid1CellClick("AMOUNT");
    form->bsSkinDBGrid1CellClick("checked");
    form->bsSkinDBGrid1KeyDown(32, "CHK_ID");
    form->bsSkinDBGrid1KeyDown(13, "CHECKED");
    EXPECT_EQ(mark(), "F");
    EXPECT_EQ(totalsOf(*form), "0/0/0");
}

TEST_F(MarkingTest, AToggleOnAnEmptyListDoesNothing)
{
    form = ws.open();
    form->clickButton("dbSBtnNew1");
    form->bsSkinDBGrid1CellClick("CHECKED");
    form->bsSkinDBGrid1KeyDown(32, "CHECKED");
    EXPECT_TRUE(lineData(*form).isEmpty());
    // TOTAL_COUNT is still null, so no totals were written, and the new document stays in insert.
    EXPECT_TRUE(masterData(*form).fieldByName("TOTAL_COUNT").isNull());
    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
}

// Totals count a mark that begins with "T"; a toggle asks for "T" exactly.
struct MarkCase {
    const char* label;
    const char* mark;
    bool counted;
    const char* afterToggle;
    const char* afterSecondToggle;
};

// Combines the fixture with a parameter, so every case starts from the same listed B1 document.
class MarkTextTest : public MarkingTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTextTest, TotalsAndTogglesReadTheMarkText)
{
    const MarkCase& c = GetParam();
    startDocument();
    goTo("N1");
    DataSet& lines = lineData(*form);
    lines.edit();
    lines.fieldByName("CHECKED").setAsString(c.mark);
    lines.post();
    EXPECT_EQ(totalsOf(*form), c.counted ? "1/1000/1500" : "0/0/0");

    form->bsSkinDBGrid1CellClick("CHECKED");
    EXPECT_EQ(mark(), c.afterToggle);
    form->bsSkinDBGrid1CellClick("CHECKED");
    EXPECT_EQ(mark(), c.afterSecondToggle);
    EXPECT_EQ(totalsOf(*form), std::string(c.afterSecondToggle) == "T" ? "1/1000/1500" : "0/0/0");
}

// "T " counts because totals look only at the first letter, yet a toggle sees it as not exactly T
// and sets T, so the second toggle gives F. Lower-case t and an empty mark neither count nor equal
// T.
INSTANTIATE_TEST_SUITE_P(Cases, MarkTextTest,
                         ::testing::Values(MarkCase{"ticked", "T", true, "F", "T"},
                                           MarkCase{"tickedWithBlanks", "T ", true, "T", "F"},
                                           MarkCase{"unticked", "F", false, "T", "F"},
                                           MarkCase{"lowerCase", "t", false, "T", "F"},
                                           MarkCase{"empty", "", false, "T", "F"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MarkingTest, TickingWhileBrowsingEditsTheDocumentAndCancelRestoresItsMarksAndTotals)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}, {"N2", "F", 2500}});
    form = ws.open();
    goTo("N2");
    // A click on a stored document in browse puts the header into edit, shows the edit status text
    // and adds N2 to the totals at once.
    form->bsSkinDBGrid1CellClick("CHECKED");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    EXPECT_EQ(form->bsSkinStatusPanel1.text(), "資料編輯狀態...");
    EXPECT_EQ(totalsOf(*form), "2/3500/5250");

    // Cancel brings back the stored marks and the totals of N1 alone.
    form->clickButton("dbSBtnCancel");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(totalsOf(*form), "1/1000/1500");
    goTo("N2");
    EXPECT_EQ(mark(), "F") << "the mark as stored";
}

TEST_F(MarkingTest, WithoutTheEditRightABrowsedDocumentKeepsItsMarks)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    // With the edit right at 0, the click is refused with a message and SilentAbort, the mark
    // stays T and the header stays in browse.
    ws.writeRights({1, 1, 0, 1, 1, 1, 1});
    form = ws.open();
    EXPECT_THROW(form->bsSkinDBGrid1CellClick("CHECKED"), SilentAbort);
    EXPECT_EQ(ws.ui.last(), "message: 權限不足...!");
    EXPECT_EQ(mark(), "T");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
}

// --- Totals exact to the cent ---

class ExactTotalsTest : public ::testing::Test {
protected:
    ExactTotalsTest()
    {
        // The header needs a current record for RecalcTotals to write into, hence the append.
        header.createDataSet();
        header.append();
        lines.createDataSet();
    }
    void addLine(double amount, double local, const char* mark = "T")
    {
        std::vector<Value> line(lines.fieldCount());
        line[lines.fieldByName("AMOUNT").index()] = amount;
        line[lines.fieldByName("CURRAMT").index()] = local;
        line[lines.fieldByName("CHECKED").index()] = std::string(mark);
        lines.appendRecord(line);
    }
    std::string total(const char* field) const { return header.fieldByName(field).asString(); }

    DataSet header{"CDS_NoteBatchMaster", headerFields()};
    DataSet lines{"CDS_NoteBatchSub", lineFields()};
};

TEST_F(ExactTotalsTest, TenThousandTwoDecimalAmountsTotalTheirDecimalSum)
{
    // Amounts up to 99,999.99 from a fixed pseudo-random sequence; summed as
    // doubles they come to 497959957.360002.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 10000; ++i) {
        seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
        // seed mod 10,000,000 divided by 100 gives amounts from 0.00 to 99,999.99.
        const double amount = static_cast<double>(seed % 10000000) / 100.0;
        addLine(amount, amount);
    }
    // An unticked line of 0.07 must not enter the totals.
    addLine(0.07, 0.07, "F");
    nb::RecalcTotals(lines, header);
    EXPECT_EQ(total("TOTAL_COUNT"), "10000");
    EXPECT_EQ(total("TOTAL_AMOUNT"), "497959957.36");
    EXPECT_EQ(total("TOTAL_CURRAMT"), "497959957.36");
}

TEST_F(ExactTotalsTest, EachAmountCountsToTheCentAsTheVoucherBooksIt)
{
    // 0.1 + 0.2 as doubles is not exactly 0.3, yet the total reads 0.3. Each 100.005 counts as
    // 100.01, giving 200.02 rather than the 200.01 of the plain sum.
    addLine(0.1, 100.005);
    addLine(0.2, 100.005);
    nb::RecalcTotals(lines, header);
    EXPECT_EQ(total("TOTAL_AMOUNT"), "0.3");
    EXPECT_EQ(total("TOTAL_CURRAMT"), "200.02");
}

} // namespace
