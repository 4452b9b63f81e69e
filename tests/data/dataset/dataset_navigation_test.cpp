/*
 * Checks the begin and end flags and the record number of a DataSet after short scripts of moves
 * and edits, and checks when afterScroll fires. Each NavigationFlags case builds a fresh set from
 * rows whose IDs run "1".."N", runs its script through run, then compares bof, eof and recNo with
 * the expected values. fill and ids come from the shared fake provider header.
 */
#include "fake_provider.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nb::test {
namespace {

// Runs a space-separated script of operations on the dataset.
void run(DataSet& ds, const std::string& script)
{
    // Words are split on whitespace. An unknown word hits FAIL, which returns from run only, so
    // the rest of the script is skipped.
    std::istringstream words(script);
    std::string op;
    while (words >> op) {
        if (op == "first") ds.first();
        else if (op == "last") ds.last();
        else if (op == "next") ds.next();
        else if (op == "prior") ds.prior();
        else if (op == "+5") ds.moveBy(5);
        else if (op == "-5") ds.moveBy(-5);
        else if (op == "insert") ds.insert();
        else if (op == "edit") ds.edit();
        else if (op == "post") ds.post();
        else if (op == "cancel") ds.cancel();
        else if (op == "delete") ds.remove();
        else if (op == "setid") ds.fieldByName("ID").setAsString("x");
        else FAIL() << "unknown op " << op;
    }
}

// One scenario: the rows appended first, the script run on them, and the bof, eof and recNo
// expected afterwards.
struct FlagCase {
    int rows;
    std::string script;
    bool bof;
    bool eof;
    int recNo;
};

// Lets gtest print a failing parameter by its row count and script instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const FlagCase& c)
{
    return os << c.rows << " rows, '" << c.script << "'";
}

class NavigationFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(NavigationFlags, SetsBeginAndEndAsTheNavigatorExpects)
{
    const FlagCase& c = GetParam();
    // Rows get only an ID, which is enough for every script here, including setid.
    DataSet ds("T", simpleFields());
    ds.createDataSet();
    for (int i = 1; i <= c.rows; ++i)
        ds.appendRecord({std::to_string(i)});

    run(ds, c.script);

    EXPECT_EQ(ds.bof(), c.bof);
    EXPECT_EQ(ds.eof(), c.eof);
    EXPECT_EQ(ds.recNo(), c.recNo);
}

// With no rows, every move leaves both flags set and recNo at 0. Insert or edit makes a record 1
// with neither flag set, and cancelling an insert returns to the empty state.
INSTANTIATE_TEST_SUITE_P(
    EmptySet, NavigationFlags,
    ::testing::Values(FlagCase{0, "", true, true, 0}, FlagCase{0, "first", true, true, 0},
                      FlagCase{0, "last", true, true, 0}, FlagCase{0, "next", true, true, 0},
                      FlagCase{0, "prior", true, true, 0}, FlagCase{0, "insert", false, false, 1},
                      FlagCase{0, "insert cancel", true, true, 0}, FlagCase{0, "edit", false, false, 1},
                      FlagCase{0, "insert setid post", false, false, 1}));

// With one row, next sets eof without leaving record 1, a second next changes nothing, and
// deleting the row empties the set. After a post or a cancel, neither flag is set.
INSTANTIATE_TEST_SUITE_P(
    OneRow, NavigationFlags,
    ::testing::Values(FlagCase{1, "", true, false, 1}, FlagCase{1, "next", false, true, 1},
                      FlagCase{1, "next next", false, true, 1}, FlagCase{1, "prior", true, false, 1},
                      FlagCase{1, "last", false, true, 1}, FlagCase{1, "last first", true, false, 1},
                      FlagCase{1, "delete", true, true, 0}, FlagCase{1, "insert cancel", false, false, 1},
                      FlagCase{1, "insert setid post", false, false, 1},
                      FlagCase{1, "edit setid post", false, false, 1}, FlagCase{1, "edit cancel", false, false, 1}));

// With three rows, moveBy(5) stops at record 3 with eof and moveBy(-5) stops at record 1 with bof.
// Deleting record 1 leaves record 1 current, and deleting the last leaves record 2. A new record
// takes the number of the record the cursor was on.
INSTANTIATE_TEST_SUITE_P(
    ThreeRows, NavigationFlags,
    ::testing::Values(FlagCase{3, "", true, false, 1}, FlagCase{3, "next", false, false, 2},
                      FlagCase{3, "last", false, true, 3}, FlagCase{3, "last next", false, true, 3},
                      FlagCase{3, "first prior", true, false, 1}, FlagCase{3, "next prior", false, false, 1},
                      FlagCase{3, "next prior prior", true, false, 1}, FlagCase{3, "last prior", false, false, 2},
                      FlagCase{3, "+5", false, true, 3}, FlagCase{3, "last -5", true, false, 1},
                      FlagCase{3, "delete", false, false, 1}, FlagCase{3, "last delete", false, false, 2},
                      FlagCase{3, "next insert", false, false, 2}, FlagCase{3, "next insert cancel", false, false, 2},
                      FlagCase{3, "last insert setid post", false, false, 3},
                      FlagCase{3, "first edit setid post", false, false, 1}));

// prior at record 1 and next at eof run no scroll. last runs one. first, two nexts and a next that
// only sets eof add four more, for 5 in all.
TEST(Navigation, MoveAtAnEndRunsNoEventAndNoNotification)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    int scrolls = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolls; };

    ds.prior(); // at beginning already
    EXPECT_EQ(scrolls, 0);

    ds.last();
    ds.next(); // eof already
    EXPECT_EQ(scrolls, 1);

    ds.first();
    ds.next();
    ds.next();
    ds.next(); // finds no later record: sets eof, cursor stays, still a scroll
    EXPECT_EQ(scrolls, 5);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
}

// fill leaves "1".."3" with record 1 current. next moves to "2" and insert puts "a" before it.
// append puts "b" after "3", and the cursor stays on that fifth record.
TEST(Navigation, InsertPlacesBeforeCurrentAndAppendAtEnd)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.next();
    ds.insert();
    ds.fieldByName("ID").setAsString("a");
    ds.post();
    ds.append();
    ds.fieldByName("ID").setAsString("b");
    ds.post();

    EXPECT_EQ(ids(ds), (std::vector<std::string>{"1", "a", "2", "3", "b"}));
    EXPECT_EQ(ds.recNo(), 5);
}

} // namespace
} // namespace nb::test
