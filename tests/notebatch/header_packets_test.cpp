/*
 * Checks that NoteBatchForm's header list, fetched from the database in packets of a set size,
 * behaves for the clerk exactly as if every document were loaded. fillBooks stores seven documents
 * of April and June, each with one line L1 to L7, plus three notes of B1. run() performs one named
 * clerk step. seen() renders the header position, state, date, line count, button states and UI
 * log, then clears the log. play() runs a script from open to end and adds the loaded and stored
 * document ids, so HeaderPacketsAgree can compare whole transcripts for packets of 2 and 1000. The
 * other tests check fetching on demand, documents stored elsewhere, how long reads hold a
 * transaction, and the packet setting.
 */
#include "notebatch/workstation.h"

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "forms/user_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

using namespace nb;
using nb::test::Workstation;

namespace {

// Documents of April and June around the new ones of 2024/05/01, each with
// a line, and three notes of B1 due for a new document.
void fillBooks(Workstation& ws)
{
    ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
    for (const char* note : {"N1", "N2", "N3"})
        ws.addNote(note, "B1", "2024/04/20", 1000);
    int line = 0;
    // Each document's date comes from its id, so 202404020001 gives 2024/04/02; line k gets note
    // Lk with amount 100·k.
    for (const char* id : {"202404010001", "202404020001", "202404020002", "202404030001", "202406010001",
                           "202406020001", "202406020002"})
        ws.addDocument(id, std::string(id).substr(0, 4) + "/" + std::string(id).substr(4, 2) + "/"
                               + std::string(id).substr(6, 2),
                       {{"L" + std::to_string(++line), "T", 100.0 * line}});
}

void searchAndAccept(SearchDialog& dialog, const std::string& field, const std::string& text)
{
    // Picks the field by its position in ComboBox2 and takes comboText from ComboBox1 at the same
    // index, so the two lists must stay in step.
    const auto entry = std::find(dialog.ComboBox2.begin(), dialog.ComboBox2.end(), field);
    ASSERT_NE(entry, dialog.ComboBox2.end()) << field;
    dialog.comboIndex = static_cast<int>(entry - dialog.ComboBox2.begin());
    dialog.comboText = dialog.ComboBox1[static_cast<std::size_t>(dialog.comboIndex)];
    dialog.RadioGroup1 = SearchDialog::WholeText;
    dialog.Edit1 = text;
    // Runs the whole-text search before accepting, so the accepted record is the one the search
    // landed on.
    dialog.SpeedButton1Click();
    dialog.accept();
}

// One clerk's step in the window, as the toolbar, the search and the
// document rules run it.
void run(NoteBatchForm& form, Workstation& ws, const std::string& op, int& newDocuments)
{
    static const std::map<std::string, std::string> buttons{{"first", "dbSBtnFirst"}, {"prior", "dbSBtnPrior"},
                                                            {"next", "dbSBtnNext"},   {"last", "dbSBtnLast"},
                                                            {"refresh", "dbSBtnRefresh"}};
    DataSet& header = masterData(form);
    if (const auto button = buttons.find(op); button != buttons.end()) {
        form.clickButton(button->second);
    } else if (op == "new") {
        form.clickButton("dbSBtnNew1");
        header.fieldByName("ACNT_ID").setAsString("B1");
        DataSet& lines = lineData(form);
        // The n-th new document ticks note Nn if it is listed; past N3 no note matches, and the
        // document saves with nothing ticked.
        if (lines.locate("CHK_ID", "N" + std::to_string(++newDocuments))) {
            lines.edit();
            lines.fieldByName("CHECKED").setAsString("T");
            lines.post();
        }
        form.clickButton("dbSBtnSave");
    } else if (op == "edit") {
        form.clickButton("dbSBtnEdit");
        header.fieldByName("NOTE").setAsString("edited");
        form.clickButton("dbSBtnSave");
    } else if (op == "delete") {
        // Queues the Yes that answers the delete question.
        ws.ui.answers.push_back(ModalResult::Yes);
        form.clickButton("dbSBtnDelete1");
    } else if (op == "search") {
        // The header search, accepted on a document near the end.
        ws.ui.searchScript = [](SearchDialog& dialog) { searchAndAccept(dialog, "MASTERBILLID", "202406020001"); };
        form.N8Click();
    } else if (op == "lineSearch") {
        // The line search over every document, accepted on a line of one.
        ws.ui.searchScript = [](SearchDialog& dialog) { searchAndAccept(dialog, "CHK_ID", "L5"); };
        form.N9Click();
    } else if (op == "browseSearch") {
        // The header search's own list, walked to its end and accepted.
        ws.ui.searchScript = [&header](SearchDialog& dialog) {
            while (!header.eof())
                header.next();
            dialog.accept();
        };
        form.N8Click();
    } else {
        // FAIL in a void helper ends only this step; play() carries on with the next one.
        FAIL() << "unknown op " << op;
    }
}

// The window as the clerk sees it after one step.
std::string seen(NoteBatchForm& form, Workstation& ws)
{
    std::ostringstream out;
    // The state is printed as its integer value, and the five flags follow the button order below.
    out << masterData(form).fieldByName("MASTERBILLID").asString() << " #"
        << masterData(form).recNo() << " state " << static_cast<int>(masterData(form).state())
        << " date " << form.MaskEdit1.text() << " lines " << lineData(form).recordCount() << " buttons";
    for (const char* button : {"dbSBtnFirst", "dbSBtnPrior", "dbSBtnNext", "dbSBtnLast", "dbSBtnDelete1"})
        out << ' ' << form.isButtonEnabled(button);
    for (const std::string& entry : ws.ui.log)
        out << " | " << entry;
    // Clearing the log makes each transcript line show only the messages raised by that step.
    ws.ui.log.clear();
    return out.str();
}

std::string play(int packetRecords, const std::string& script)
{
    Workstation ws;
    fillBooks(ws);
    ws.setPacketRecords(packetRecords);
    auto form = ws.open();
    std::ostringstream out;
    out << "open: " << seen(*form, ws) << '\n';
    std::istringstream words(script);
    int newDocuments = 0;
    for (std::string op; words >> op;) {
        // A thrown step is written into the transcript, so both packet sizes must raise the same
        // message at the same step.
        try {
            run(*form, ws, op, newDocuments);
        } catch (const std::exception& e) {
            out << "raised " << e.what() << "; ";
        }
        out << op << ": " << seen(*form, ws) << '\n';
    }
    out << "documents:";
    DataSet& header = masterData(*form);
    // Prints column 0 of every header record held at the end, then the stored ids in order. A new
    // or deleted document must therefore match in both the window and the table.
    for (std::size_t row = 0; row < header.recordCount(); ++row)
        out << ' ' << header.textAt(row, 0);
    out << "\nstored: " << ws.scalar("select list(MASTERBILLID, ' ') from "
                                     "(select MASTERBILLID from NOTEBATCH_MASTER order by 1)");
    return out.str();
}

class HeaderPacketsAgree : public ::testing::TestWithParam<const char*> {};

// Packets of two against one packet holding every document: the same
// window, step for step.
TEST_P(HeaderPacketsAgree, WithEveryDocumentLoaded)
{
    EXPECT_EQ(play(2, GetParam()), play(1000, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HeaderPacketsAgree,
    ::testing::Values("next next next next next next next next prior first",
                      "last prior prior prior next next next",
                      "next new next next next next next next next",
                      "next next next delete next delete delete delete",
                      "last delete delete prior",
                      "next next edit next next next last",
                      "search next prior lineSearch next",
                      "browseSearch prior first",
                      "next next refresh next next new refresh next"));

class HeaderPackets : public ::testing::Test {
protected:
    std::unique_ptr<NoteBatchForm> openInPacketsOf(int packetRecords)
    {
        fillBooks(ws);
        ws.setPacketRecords(packetRecords);
        return ws.open();
    }

    Workstation ws;
};

TEST_F(HeaderPackets, TheWindowOpensOnOnePacketAndFetchesMoreWhereItGoes)
{
    auto form = openInPacketsOf(3);
    DataSet& header = masterData(*form);
    // With packets of 3, the third Next moves to the fourth document, 202404030001, which fetches
    // the next packet for 6 loaded records and shows its line, L4.
    EXPECT_EQ(header.loadedRecordCount(), 3u);
    form->clickButton("dbSBtnNext");
    form->clickButton("dbSBtnNext");
    EXPECT_EQ(header.loadedRecordCount(), 3u);
    form->clickButton("dbSBtnNext");
    EXPECT_EQ(header.loadedRecordCount(), 6u);
    EXPECT_EQ(header.fieldByName("MASTERBILLID").asString(), "202404030001");
    EXPECT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), "L4");
}

// Another workstation stores documents after this window opened: one whose
// place in number order the window has not reached shows when it gets
// there; one whose place it passed shows after a refresh.
TEST_F(HeaderPackets, DocumentsStoredElsewhereShowWhenTheirPlaceIsReached)
{
    auto form = openInPacketsOf(2);
    DataSet& header = masterData(*form);
    // 202404010002 sorts inside the first packet of 2, already loaded, so the walk skips it.
    // 202406010002 sorts into a packet not yet fetched, so it shows. The refresh then brings the
    // total to 9.
    ws.addDocument("202404010002", "2024/04/01");
    ws.addDocument("202406010002", "2024/06/01");

    std::vector<std::string> walked;
    form->clickButton("dbSBtnFirst");
    for (; !header.eof(); form->clickButton("dbSBtnNext"))
        walked.push_back(header.fieldByName("MASTERBILLID").asString().substr(4));
    EXPECT_EQ(walked, (std::vector<std::string>{"04010001", "04020001", "04020002", "04030001", "06010001",
                                                "06010002", "06020001", "06020002"}));

    form->clickButton("dbSBtnRefresh");
    EXPECT_EQ(header.recordCount(), 9u);
    EXPECT_TRUE(header.locate("MASTERBILLID", std::string("202404010002")));
}

// Each look is a transaction of its own: the monitoring tables hold still
// for as long as the transaction that reads them.
long long databaseCounter(const char* column)
{
    fb::Connection probe("Lodmar");
    fb::Query query(probe, "Probe");
    query.addLine(std::string("select ") + column + " from MON$DATABASE");
    query.open();
    return query.field(0).asInteger();
}

TEST_F(HeaderPackets, AWindowLeftOpenHoldsBackNoGarbageCollection)
{
    auto form = openInPacketsOf(2);
    for (int i = 0; i < 4; ++i)
        form->clickButton("dbSBtnNext");
    // The next transaction number is noted after four Nexts have fetched more packets, and three
    // committed updates follow. Both the oldest snapshot and the oldest active transaction must
    // pass the noted number, which they cannot while the window holds a transaction started before
    // it.
    const long long afterReading = databaseCounter("MON$NEXT_TRANSACTION");
    for (int i = 0; i < 3; ++i)
        ws.sql("update NOTEBATCH_MASTER set NOTE = 'seen' where MASTERBILLID = '202404010001'");
    EXPECT_GT(databaseCounter("MON$OLDEST_SNAPSHOT"), afterReading);
    EXPECT_GT(databaseCounter("MON$OLDEST_ACTIVE"), afterReading);
}

TEST_F(HeaderPackets, ThePacketSizeIsAWorkstationSetting)
{
    // Zero, a negative number, non-numeric text and an empty value all fall back to 200.
    for (const char* value : {"0", "-3", "many", ""}) {
        ws.writeFile("Vantrel.ini", std::string("[FormNoteBatch]\nPacketRecords=") + value + "\n");
        EXPECT_EQ(WorkstationSettings(ws.dir(), "FormNoteBatch").readPacketRecords(), 200u) << value;
    }
    // Section and key match regardless of case, and a 0x prefix is read as hexadecimal: 0x10 gives
    // 16.
    ws.writeFile("Vantrel.ini", "[formnotebatch]\npacketrecords=0x10\n");
    EXPECT_EQ(WorkstationSettings(ws.dir(), "FormNoteBatch").readPacketRecords(), 16u);
}

} // namespace
