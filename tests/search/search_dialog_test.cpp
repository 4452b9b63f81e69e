/*
 * Drives the note-batch form's search dialog against a test workstation's database. SetUp inserts
 * three documents and two lines and opens the form. Each test installs a searchScript that plays
 * the user while the dialog is open; N8Click opens it for document headers and N9Click for lines.
 * The tests fix how text becomes a LIKE pattern per mode, how choices persist per table in
 * Search.ini, what reset and cancel restore, and which document is current afterwards.
 */
#include "notebatch/workstation.h"

#include "platform/ini_file.h"
#include "platform/silent_abort.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>

using namespace nb;
using nb::test::Workstation;

namespace {

class SearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The quote and percent sign in this note let the match cases show that user text is bound
        // as a pattern, not pasted into SQL, while % still acts as a wildcard.
        ws.sql("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, NOTE) values ('202405010001', '2024/05/01', 'it''s 50% off')");
        ws.sql("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, NOTE) values ('202405010002', '2024/05/01', 'plain')");
        // Only this document has line CK-B, and its note's underscore serves the wildcard cases.
        ws.sql("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, NOTE) values ('202405020001', '2024/05/02', 'x_y')");
        ws.sql("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CHECKED) values ('202405010001', 'CK-A', 'T')");
        ws.sql("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CHECKED) values ('202405020001', 'CK-B', 'T')");
        form = ws.open();
    }

    std::string current() const { return masterData(*form).fieldByName("MASTERBILLID").asString(); }

    // Finds the field by name in ComboBox2 and sets what a user's pick would set: the index and
    // the ComboBox1 label at that position. If no name matches, the previous choice stays.
    static void choose(SearchDialog& dialog, const std::string& field, int mode, const std::string& text)
    {
        for (std::size_t i = 0; i < dialog.ComboBox2.size(); ++i)
            if (dialog.ComboBox2[i] == field) {
                dialog.comboIndex = static_cast<int>(i);
                dialog.comboText = dialog.ComboBox1[i];
            }
        dialog.RadioGroup1 = mode;
        dialog.Edit1 = text;
    }

    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

TEST_F(SearchDialogTest, FirstUseOffersEveryFieldWithSubstringModeAndTheFirstFieldChosen)
{
    std::vector<std::string> labels;
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        labels = dialog.ComboBox1;
        EXPECT_EQ(dialog.RadioGroup1, SearchDialog::Substring);
        EXPECT_EQ(dialog.Edit1, "");
        EXPECT_EQ(dialog.comboIndex, 0);
        EXPECT_EQ(dialog.comboText, "兌現單號");
    };
    form->N8Click();
    // The header dialog offers 16 fields; checking the last label pins their order.
    ASSERT_EQ(labels.size(), 16u);
    EXPECT_EQ(labels[15], "科目");
}

const std::string kLongText(5000, 'a');

struct MatchCase {
    const char* label;
    const char* field;
    int mode;
    const char* text;
    std::size_t found;
};

class SearchMatchTest : public SearchDialogTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(SearchMatchTest, BindsTheTextAsALikePattern)
{
    std::size_t found = 0;
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, GetParam().field, GetParam().mode, GetParam().text);
        try {
            // A refused search ends in SilentAbort; catching it lets the count below still run and
            // give 0.
            dialog.SpeedButton1Click();
        } catch (const SilentAbort&) {
        }
        // Results count only when the grid's source was switched to CDS_Query; otherwise it still
        // shows the caller's records.
        found = dialog.SearchSource->dataSet() == &dialog.CDS_Query ? dialog.CDS_Query.recordCount() : 0;
    };
    form->N8Click();
    EXPECT_EQ(found, GetParam().found);
}

// WholeText needs the whole value: 20240501 finds none, while Prefix finds both 20240501
// documents. it's matches one note, and %off and pl_in match whole notes because % and _ stay
// wildcards. An empty prefix matches all three non-null notes.
INSTANTIATE_TEST_SUITE_P(
    Modes, SearchMatchTest,
    ::testing::Values(MatchCase{"whole", "MASTERBILLID", SearchDialog::WholeText, "202405010002", 1},
                      MatchCase{"wholeIsNotPrefix", "MASTERBILLID", SearchDialog::WholeText, "20240501", 0},
                      MatchCase{"prefix", "MASTERBILLID", SearchDialog::Prefix, "20240501", 2},
                      MatchCase{"substring", "NOTE", SearchDialog::Substring, "lai", 1},
                      MatchCase{"quoteCannotBreakOut", "NOTE", SearchDialog::Substring, "it's", 1},
                      MatchCase{"percentIsAWildcard", "NOTE", SearchDialog::WholeText, "%off", 1},
                      MatchCase{"underscoreIsAWildcard", "NOTE", SearchDialog::WholeText, "x_y", 1},
                      MatchCase{"underscoreMatchesAnyCharacter", "NOTE", SearchDialog::WholeText, "pl_in", 1},
                      MatchCase{"emptyPrefixMatchesNonNull", "NOTE", SearchDialog::Prefix, "", 3},
                      MatchCase{"veryLongText", "NOTE", SearchDialog::Substring, kLongText.c_str(), 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SearchDialogTest, NothingFoundIsSaidAndTheGridKeepsItsRecords)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "NOTE", SearchDialog::WholeText, "nothing like this");
        dialog.SpeedButton1Click();
        // When nothing is found, the grid stays on the form's master data set.
        EXPECT_EQ(dialog.SearchSource->dataSet(), &masterData(*form));
    };
    form->N8Click();
    EXPECT_NE(std::find(ws.ui.log.begin(), ws.ui.log.end(), "message: 找不到該條件資料!"), ws.ui.log.end());
}

TEST_F(SearchDialogTest, SettingsAreRememberedPerTable)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) { choose(dialog, "NOTE", SearchDialog::Prefix, "pl"); };
    form->N8Click();
    IniFile ini(ws.dir() + "Search.ini");
    // 11 is NOTE's position in the header field list, and Prefix is stored as 1.
    EXPECT_EQ(ini.readInteger("NOTEBATCH_MASTER", "Combo", -9), 11);
    EXPECT_EQ(ini.readInteger("NOTEBATCH_MASTER", "Radio", -9), 1);
    EXPECT_EQ(ini.readString("NOTEBATCH_MASTER", "Edit"), "pl");

    ws.ui.searchScript = [&](SearchDialog& dialog) {
        EXPECT_EQ(dialog.comboText, "備註");
        EXPECT_EQ(dialog.RadioGroup1, SearchDialog::Prefix);
        EXPECT_EQ(dialog.Edit1, "pl");
    };
    form->N8Click();

    ws.ui.searchScript = [&](SearchDialog& dialog) {
        // N9Click reads the same file, but the lines' table has no section in it, so defaults
        // apply. These are WholeText, empty text and the first field, unlike a first use with no
        // file, which starts in Substring mode.
        EXPECT_EQ(dialog.RadioGroup1, SearchDialog::WholeText) << "an existing file without this table's section";
        EXPECT_EQ(dialog.Edit1, "");
        EXPECT_EQ(dialog.comboText, "單號") << "the first field";
    };
    form->N9Click();
}

TEST_F(SearchDialogTest, AFieldIndexBeyondTheListChoosesNothingAndSearchIsRefused)
{
    // An out-of-range index leaves no field chosen, and a non-numeric mode falls back to
    // WholeText; a search is then refused with a message and SilentAbort.
    ws.writeFile("Search.ini", "[NOTEBATCH_MASTER]\nCombo=99\nRadio=garbage\n");
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        EXPECT_EQ(dialog.comboIndex, -1);
        EXPECT_EQ(dialog.comboText, "");
        EXPECT_EQ(dialog.RadioGroup1, SearchDialog::WholeText);
        dialog.Edit1 = "x";
        EXPECT_THROW(dialog.SpeedButton1Click(), SilentAbort);
    };
    form->N8Click();
    EXPECT_NE(std::find(ws.ui.log.begin(), ws.ui.log.end(), "message: 請選擇查詢條件!"), ws.ui.log.end());
}

TEST_F(SearchDialogTest, ResetRenamesAllButTheLastEntryAndShowsTheCallersRecords)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "NOTE", SearchDialog::Prefix, "pl");
        dialog.SpeedButton1Click();
        // Both ends are renamed to show that reset restores every label except the last.
        dialog.ComboBox1.back() = "untouched";
        dialog.ComboBox1.front() = "renamed";
        dialog.SpeedButton2Click();
        EXPECT_EQ(dialog.Edit1, "");
        EXPECT_EQ(dialog.SearchSource->dataSet(), &masterData(*form));
        EXPECT_EQ(dialog.ComboBox1.front(), "兌現單號");
        EXPECT_EQ(dialog.ComboBox1.back(), "untouched");
        EXPECT_EQ(dialog.RadioGroup1, SearchDialog::Prefix);
    };
    form->N8Click();
}

TEST_F(SearchDialogTest, AResetThatCannotShowTheCallersRecordsRenamesAndThenSaysWhy)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "NOTE", SearchDialog::Prefix, "pl");
        dialog.SpeedButton1Click();
        dialog.ComboBox1.front() = "renamed";
        // A data-change handler that throws makes showing the caller's records fail, to check that
        // labels are restored before the error propagates.
        Subscription failingGrid =
            dialog.SearchSource->onDataChange([](Field*) { throw std::runtime_error("DBGrid1: cannot show"); });
        try {
            dialog.SpeedButton2Click();
            ADD_FAILURE() << "the failure was dropped";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "DBGrid1: cannot show");
        }
        EXPECT_EQ(dialog.ComboBox1.front(), "兌現單號");
    };
    form->N8Click();
}

TEST_F(SearchDialogTest, AcceptedHeaderSearchMakesTheFoundDocumentCurrent)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "MASTERBILLID", SearchDialog::WholeText, "202405020001");
        dialog.SpeedButton1Click();
        dialog.accept();
    };
    form->N8Click();
    EXPECT_EQ(current(), "202405020001");
    EXPECT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), "CK-B");
    // After acceptance, the form no longer holds the dialog's result data set.
    EXPECT_EQ(NoteBatchFormInternals::searchResult(*form).dataSet(), nullptr) << "the result went with the dialog";
}

TEST_F(SearchDialogTest, LineSearchOverAllDocumentsLandsOnTheLinesDocument)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "CHK_ID", SearchDialog::WholeText, "CK-B");
        dialog.SpeedButton1Click();
        dialog.accept();
    };
    form->N9Click();
    EXPECT_EQ(current(), "202405020001");
}

TEST_F(SearchDialogTest, CancelOrAFruitlessAcceptedSearchMovesNothing)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) { dialog.cancel(); };
    form->N8Click();
    EXPECT_EQ(current(), "202405010001");

    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "MASTERBILLID", SearchDialog::Prefix, "2024");
        dialog.SpeedButton1Click();
        // The fruitless second search replaces the first result, so accepting moves nothing.
        choose(dialog, "MASTERBILLID", SearchDialog::WholeText, "nothing");
        dialog.SpeedButton1Click();
        dialog.accept();
    };
    form->N8Click();
    EXPECT_EQ(current(), "202405010001");
}

TEST_F(SearchDialogTest, EscAfterAnEarlierAcceptedUseCountsAsAccepted)
{
    form->clickButton("dbSBtnLast");
    ws.ui.searchScript = [&](SearchDialog& dialog) { dialog.accept(); };
    form->N8Click();
    form->clickButton("dbSBtnFirst");
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        choose(dialog, "MASTERBILLID", SearchDialog::WholeText, "202405020001");
        dialog.SpeedButton1Click();
        // Esc in the field choice closes without touching the flag.
    };
    // The script returns without accept or cancel, as Esc would; the earlier accept still counts,
    // so the found document becomes current.
    form->N8Click();
    EXPECT_EQ(current(), "202405020001");
}

TEST_F(SearchDialogTest, ACalculatedFieldCannotBeSearchedAndTheErrorIsTheDatabases)
{
    ws.ui.searchScript = [&](SearchDialog& dialog) {
        // RECID is calculated, so the query fails in the database and the click throws.
        choose(dialog, "RECID", SearchDialog::WholeText, "1");
        EXPECT_ANY_THROW(dialog.SpeedButton1Click());
    };
    form->N9Click();
}

} // namespace
