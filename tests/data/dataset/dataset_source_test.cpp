/*
 * Checks how a DataSet fills itself from a provider's result, and how refresh and refreshRecord
 * read that result again. The Filling fixture gives a FakeProvider three rows whose columns differ
 * from the set's fields in letter case, in number and in value type. The tests can then see name
 * matching, conversion, the afterOpen, afterScroll and afterRefresh events, and the change log at
 * work around each fetch.
 */
#include "fake_provider.h"

#include <gtest/gtest.h>

namespace nb::test {
namespace {

class Filling : public ::testing::Test {
protected:
    Filling() : ds("CDS_NoteBatchMaster", simpleFields())
    {
        // "id" and "Amount" match ID and AMOUNT without regard to case. EXTRA matches no field,
        // and NAME has no column, so NAME stays null.
        provider.columnNames = {"id", "EXTRA", "Amount"};
        // The AMOUNT column holds a float, a numeric string and an integer, so each kind must be
        // converted to the float field.
        provider.rows = {{std::string("1"), std::string("x"), 1.5},
                         {std::string("2"), Value{}, std::string("2.5")},
                         {std::string("3"), std::int64_t{7}, std::int64_t{3}}};
        ds.setProvider(&provider);
        ds.setCommandText("select * from T");
    }

    FakeProvider provider;
    DataSet ds;
};

// afterOpen already sees Browse. Landing on the first row counts as one scroll. The parameter
// given to setParam reaches the provider as its only parameter.
TEST_F(Filling, MatchesColumnsToFieldsByNameWithoutCase)
{
    int opened = 0;
    int scrolled = 0;
    ds.afterOpen = [&](DataSet& d) {
        ++opened;
        EXPECT_EQ(d.state(), DataSetState::Browse);
    };
    ds.afterScroll = [&](DataSet&) { ++scrolled; };
    ds.setParam("MASTERBILLID", std::string("202401010001"));

    ds.open();

    EXPECT_EQ(provider.lastCommand, "select * from T");
    ASSERT_EQ(provider.lastParams.size(), 1u);
    EXPECT_EQ(provider.lastParams[0].value, Value(std::string("202401010001")));
    EXPECT_EQ(ds.recordCount(), 3u);
    EXPECT_EQ(ds.valueAt(1, 2), Value(2.5)) << "text converted to the float field";
    EXPECT_EQ(ds.valueAt(2, 2), Value(3.0));
    EXPECT_TRUE(ds.valueAt(0, 1).index() == 0) << "NAME has no column";
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(ds.changeCount(), 0u);
}

// With no row to land on, open runs no scroll, and both flags are set.
TEST_F(Filling, OpeningAnEmptyResultRunsNoScroll)
{
    provider.rows.clear();
    int scrolled = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolled; };
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.bof() && ds.eof());
    EXPECT_EQ(scrolled, 0);
}

// "four" cannot become a float, so open throws ConversionError and the set is left inactive. A set
// with neither a provider nor a packet names itself in the DataError.
TEST_F(Filling, AFailedFetchLeavesTheSetClosed)
{
    provider.rows.push_back({std::string("4"), Value{}, std::string("four")});
    EXPECT_THROW(ds.open(), ConversionError);
    EXPECT_FALSE(ds.active());

    DataSet withoutProvider("U", simpleFields());
    try {
        withoutProvider.open();
        FAIL();
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "U: Missing data provider or data packet");
    }
}

// rows[2] is the third record, where the cursor stands. refresh fetches a second time, keeps
// record 3, reads "3b" and runs no scroll. Once the last row is dropped, record 3 is beyond the
// two rows, so the cursor is clamped to 2.
TEST_F(Filling, RefreshRefetchesAtTheSamePosition)
{
    ds.open();
    ds.next();
    ds.next();
    int scrolled = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolled; };
    provider.rows[2][0] = std::string("3b");

    ds.refresh();

    EXPECT_EQ(provider.fetchCount, 2);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "3b");
    EXPECT_EQ(scrolled, 0);

    provider.rows.pop_back();
    ds.refresh();
    EXPECT_EQ(ds.recNo(), 2) << "clamped to the rows there are";
}

TEST_F(Filling, RefreshIsRefusedOnceAChangeWasPosted)
{
    ds.open();
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");

    // The pending change is posted first, then the log refuses.
    try {
        ds.refresh();
        FAIL();
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_NoteBatchMaster: Must apply updates before refreshing data");
    }
    // The post went through, so the set is browsing with the new NAME. The refused refresh fetched
    // nothing more.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "changed");
    EXPECT_EQ(provider.fetchCount, 1);

    // Reopening starts a new log.
    ds.close();
    ds.open();
    // An edit that is cancelled logs nothing, so refresh is allowed.
    ds.edit();
    ds.cancel();
    EXPECT_NO_THROW(ds.refresh());
}

// A single logged deletion is enough to refuse a refresh.
TEST_F(Filling, DeletionAlsoBlocksRefresh)
{
    ds.open();
    ds.remove();
    EXPECT_THROW(ds.refresh(), DataError);
}

// mergeChangeLog empties the log, so refresh proceeds. The posts never reached the provider, so
// its three rows come back.
TEST_F(Filling, ChangesWrittenElsewhereNoLongerBlockRefresh)
{
    ds.open();
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");
    ds.post();
    ds.remove();
    int refreshed = 0;
    ds.afterRefresh = [&](DataSet&) { ++refreshed; };

    ds.mergeChangeLog();
    ds.refresh();
    EXPECT_EQ(ds.changeCount(), 0u);
    EXPECT_EQ(ds.recordCount(), 3u) << "what the source holds";
    EXPECT_EQ(refreshed, 1);
}

// refreshRecord runs its own command and replaces only the current record from the single row
// returned, keeping position and bookmark without a scroll. An empty result drops the record
// without logging it and makes the next record current, which is one scroll. It is refused outside
// Browse and when two rows come back, and the current record "3" keeps AMOUNT 3.0.
TEST_F(Filling, RefreshRecordReadsTheCurrentRecordAloneAgain)
{
    ds.open();
    ds.next();
    const Bookmark mark = ds.getBookmark();
    int scrolled = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolled; };
    provider.rows = {{std::string("2"), std::string("x"), 20.25}};

    EXPECT_TRUE(ds.refreshRecord("select * from T where ID = :ID", {{"ID", std::string("2")}}));
    EXPECT_EQ(provider.lastCommand, "select * from T where ID = :ID");
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.fieldByName("AMOUNT").asFloat(), 20.25);
    EXPECT_TRUE(ds.bookmarkValid(mark));
    EXPECT_EQ(scrolled, 0);

    // Gone at the source: it leaves the set, unlogged, and the next is current.
    provider.rows.clear();
    EXPECT_FALSE(ds.refreshRecord("select * from T where ID = :ID", {{"ID", std::string("2")}}));
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(ds.fieldByName("ID").asString(), "3");
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(ds.changeCount(), 0u);

    ds.edit();
    EXPECT_THROW(ds.refreshRecord("select * from T", {}), DataError) << "only while browsing";
    ds.cancel();
    provider.rows = {{std::string("1"), Value{}, 1.0}, {std::string("3"), Value{}, 3.0}};
    EXPECT_THROW(ds.refreshRecord("select * from T", {}), DataError) << "more than one record";
    EXPECT_EQ(ds.fieldByName("AMOUNT").asFloat(), 3.0);
}

} // namespace
} // namespace nb::test
