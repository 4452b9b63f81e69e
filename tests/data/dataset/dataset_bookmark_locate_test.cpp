/*
 * Tests that bookmarks follow their record, not its position, and that locate finds only exact
 * whole values. A bookmark stays usable across inserts and deletes of other rows and across the
 * post of a new record. It is refused by another dataset and after its own record is deleted.
 * Locate moves and scrolls only on a match; otherwise it leaves the position and flags alone, and
 * it settles a pending edit first.
 */
#include "fake_provider.h"

#include "platform/silent_abort.h"

#include <gtest/gtest.h>

namespace nb::test {
namespace {

TEST(Bookmark, SurvivesInsertsAndDeletesOfOtherRows)
{
    DataSet ds("T", simpleFields());
    fill(ds, 4);
    ds.next();
    ds.next(); // on "3"
    // Rows are 1,2,3,4; after the edits below they are new,2,3, so "3" ends up as record 3.
    const Bookmark mark = ds.getBookmark();

    ds.first();
    ds.insert();
    ds.fieldByName("ID").setAsString("new");
    ds.post();
    ds.last();
    ds.remove(); // "4"
    ds.first();
    ds.next();
    ds.remove(); // "1"

    int scrolls = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolls; };
    // afterScroll is attached after the setup so that only the jump back is counted.
    ASSERT_TRUE(ds.bookmarkValid(mark));
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "3");
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(ds.bof());
    EXPECT_FALSE(ds.eof());
}

TEST(Bookmark, BecomesInvalidWhenItsRecordGoes)
{
    DataSet ds("T", simpleFields());
    DataSet other("U", simpleFields());
    fill(ds, 2);
    fill(other, 2);
    const Bookmark mark = ds.getBookmark();
    EXPECT_FALSE(other.bookmarkValid(mark));
    // A default-constructed bookmark is never valid.
    EXPECT_FALSE(ds.bookmarkValid(Bookmark{}));

    ds.remove();
    EXPECT_FALSE(ds.bookmarkValid(mark));
    // Deleting "1" made "2" current; the failed jump leaves it there.
    EXPECT_THROW(ds.gotoBookmark(mark), DataError);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "2");
}

TEST(Bookmark, OfANewRecordHoldsAfterItsPost)
{
    DataSet ds("T", simpleFields());
    fill(ds, 2);
    ds.append();
    // Taken while appending, before the record is posted.
    const Bookmark mark = ds.getBookmark();
    ds.fieldByName("ID").setAsString("new");
    ds.post();
    ds.first();
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "new");
}

TEST(Locate, FindsTheExactWholeValue)
{
    DataSet ds("T", simpleFields());
    ds.createDataSet();
    for (const char* id : {"A1", "a1", "A10", "B2"})
        ds.appendRecord({std::string(id), std::string("n"), 1.5});
    ds.appendRecord({std::string("C3"), std::string("n"), 2.5});
    ds.appendRecord({std::string("ABCDEFGHIJ")}); // as long as the field allows
    int scrolls = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolls; };

    EXPECT_TRUE(ds.locate("ID", std::string("a1")));
    EXPECT_EQ(ds.recNo(), 2);
    // Field names match without regard to case, but values do not, as "b2" below shows.
    EXPECT_TRUE(ds.locate("id", std::string("A10")));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_TRUE(ds.locate("AMOUNT", 2.5));
    EXPECT_EQ(ds.recNo(), 5);
    // Each successful locate scrolls once.
    EXPECT_EQ(scrolls, 3);

    ds.last();
    scrolls = 0;
    // No prefix match, no case folding, no trimming, no empty match, and no match for a value
    // longer than the stored one.
    for (const char* missing : {"A", "b2", "A1 ", "", "ABCDEFGHIJK"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(ds.locate("ID", std::string(missing)));
        EXPECT_EQ(ds.recNo(), 6);
        EXPECT_TRUE(ds.eof()) << "flags untouched when nothing is found";
    }
    EXPECT_EQ(scrolls, 0);
}

TEST(Locate, VetoedPostOfThePendingEditStopsTheSearch)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");
    ds.beforePost = [](DataSet&) { throw SilentAbort(); };

    // Locate has to post the pending edit before moving, and the veto thrown by beforePost reaches
    // the caller.
    EXPECT_THROW(ds.locate("ID", std::string("3")), SilentAbort);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 1);
}

} // namespace
} // namespace nb::test
