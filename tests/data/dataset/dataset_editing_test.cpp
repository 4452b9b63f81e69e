/*
 * Tests the editing life cycle of a DataSet. This covers the order in which events and
 * notifications fire for insert, cancel, edit, post and delete, and what edit, remove and cancel
 * do in unusual states. It also covers the error texts, vetoes thrown from before-handlers,
 * failing new-record handlers, and the way every moving operation settles a pending edit. EventLog
 * writes dataset events and DataSource notifications into one vector so that their relative order
 * can be compared. State entries carry the numeric DataSetState: 1 Browse, 2 Edit, 3 Insert, as
 * these sequences show.
 */
#include "fake_provider.h"

#include "data/dataset/data_source.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

namespace nb::test {
namespace {

// Records dataset events and data source notifications in one sequence.
struct EventLog {
    std::vector<std::string> entries;
    // Declared before the subscriptions, so the subscriptions are destroyed first and never
    // outlive the source.
    DataSource source;
    Subscription stateSub;
    Subscription dataSub;

    explicit EventLog(DataSet& ds) : source(&ds)
    {
        // Assigning these replaces any handler already set on ds.
        ds.onNewRecord = [this](DataSet&) { entries.push_back("newRecord"); };
        ds.beforePost = [this](DataSet&) { entries.push_back("beforePost"); };
        ds.afterPost = [this](DataSet&) { entries.push_back("afterPost"); };
        ds.beforeDelete = [this](DataSet&) { entries.push_back("beforeDelete"); };
        ds.afterDelete = [this](DataSet&) { entries.push_back("afterDelete"); };
        ds.afterCancel = [this](DataSet&) { entries.push_back("afterCancel"); };
        ds.afterScroll = [this](DataSet&) { entries.push_back("afterScroll"); };
        stateSub = source.onStateChange([this] {
            entries.push_back("state" + std::to_string(static_cast<int>(source.state())));
        });
        // A write to a single field is logged with the field's name; record-level changes are
        // logged as plain "data".
        dataSub = source.onDataChange([this](Field* f) { entries.push_back(f ? "data:" + f->name() : "data"); });
    }
};

using Log = std::vector<std::string>;

TEST(Editing, EventOrderOfEachOperation)
{
    DataSet ds("T", simpleFields());
    fill(ds, 2);
    EventLog log(ds);

    ds.insert();
    // The new record is in Insert state before onNewRecord runs, and afterScroll comes last.
    EXPECT_EQ(log.entries, (Log{"state3", "newRecord", "data", "afterScroll"}));

    log.entries.clear();
    ds.cancel();
    // Cancelling an insert goes back to the previous row, so afterScroll fires, followed by
    // afterCancel.
    EXPECT_EQ(log.entries, (Log{"state1", "data", "afterScroll", "afterCancel"}));

    log.entries.clear();
    ds.edit();
    ds.fieldByName("NAME").setAsString("x");
    ds.cancel();
    // Cancelling an edit stays on the same row, so there is no afterScroll.
    EXPECT_EQ(log.entries, (Log{"state2", "data:NAME", "state1", "data", "afterCancel"}));

    log.entries.clear();
    ds.cancel();
    EXPECT_EQ(log.entries, Log{}) << "nothing to discard";

    log.entries.clear();
    ds.edit();
    ds.fieldByName("NAME").setAsString("x");
    ds.post();
    // beforePost runs while the state is still Edit; afterPost runs after the return to Browse.
    EXPECT_EQ(log.entries, (Log{"state2", "data:NAME", "beforePost", "state1", "data", "afterPost"}));

    log.entries.clear();
    ds.remove();
    // Delete never leaves Browse, so it logs no state entry.
    EXPECT_EQ(log.entries, (Log{"beforeDelete", "afterDelete", "data", "afterScroll"}));
}

TEST(Editing, EditOnEmptySetStartsANewRecord)
{
    DataSet ds("T", simpleFields());
    ds.createDataSet();
    bool defaulted = false;
    ds.onNewRecord = [&](DataSet& d) {
        defaulted = true;
        d.fieldByName("ID").setAsString("new");
    };

    // On an empty set, edit starts an insert and runs onNewRecord.
    ds.edit();

    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_TRUE(defaulted);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "new");
    EXPECT_FALSE(ds.modified()) << "defaults alone do not make the record modified";
}

TEST(Editing, EditWhileEditingChangesNothing)
{
    DataSet ds("T", simpleFields());
    fill(ds, 1);
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "changed");
}

TEST(Editing, DeleteWhileInsertingDiscardsTheNewRecord)
{
    DataSet ds("T", simpleFields());
    fill(ds, 2);
    ds.next();
    int deletes = 0;
    ds.beforeDelete = [&](DataSet&) { ++deletes; };
    ds.insert();

    // Deleting while inserting only drops the unposted record: beforeDelete is not run and no
    // change is logged.
    ds.remove();

    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ds.fieldByName("ID").asString(), "2") << "back on the record current before the insert";
    EXPECT_EQ(ds.changeCount(), 0u);
}

TEST(Editing, DeleteInEditRemovesTheRecordWithItsChanges)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.last();
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");

    ds.remove();

    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"1", "2"}));
    // Deleting the last row makes the row before it current.
    EXPECT_EQ(ds.fieldByName("ID").asString(), "2") << "the last record went, so the one before is current";
}

TEST(Editing, ErrorTextsNameTheDataset)
{
    DataSet ds("CDS_NoteBatchMaster", simpleFields());
    ds.createDataSet();

    try {
        ds.remove();
        FAIL() << "delete on an empty set must fail";
    } catch (const DataError& e) {
        // Every DataError text is prefixed with the dataset name and ": ".
        EXPECT_STREQ(e.what(), "CDS_NoteBatchMaster: Cannot perform this operation on an empty dataset");
    }
    try {
        ds.post();
        FAIL() << "post while browsing must fail";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_NoteBatchMaster: Dataset not in edit or insert mode");
    }
    try {
        ds.fieldByName("NOPE");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_NoteBatchMaster: Field 'NOPE' not found");
    }
    ds.appendRecord({"1"});
    try {
        ds.fieldByName("NAME").setAsString("x");
        FAIL() << "a write needs edit or insert state";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_NoteBatchMaster: Dataset not in edit or insert mode");
    }
    // The refused write leaves the field as it was; a null reads as "".
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "");
}

TEST(Editing, EveryOperationOnAClosedSetFails)
{
    DataSet ds("T", simpleFields());
    // Each lambda captures ds by reference and runs against the never-opened set.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"first", [&] { ds.first(); }},     {"prior", [&] { ds.prior(); }},
        {"next", [&] { ds.next(); }},       {"last", [&] { ds.last(); }},
        {"insert", [&] { ds.insert(); }},   {"append", [&] { ds.append(); }},
        {"edit", [&] { ds.edit(); }},       {"post", [&] { ds.post(); }},
        {"cancel", [&] { ds.cancel(); }},   {"delete", [&] { ds.remove(); }},
        {"refresh", [&] { ds.refresh(); }}, {"empty", [&] { ds.emptyDataSet(); }},
        {"locate", [&] { ds.locate("ID", std::string("1")); }},
        {"appendRecord", [&] { ds.appendRecord({"1"}); }},
        {"write", [&] { ds.fieldByName("ID").setAsString("1"); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_STREQ(e.what(), "T: Cannot perform this operation on a closed dataset");
        }
    }
    // Reading is the exception: it yields null instead of throwing.
    EXPECT_TRUE(ds.fieldByName("ID").isNull()) << "reading a closed set gives null";
}

TEST(Editing, BeforePostVetoKeepsStateAndValues)
{
    DataSet ds("T", simpleFields());
    fill(ds, 1);
    ds.beforePost = [](DataSet&) { throw SilentAbort(); };

    ds.insert();
    ds.fieldByName("ID").setAsString("new");
    EXPECT_THROW(ds.post(), SilentAbort);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "new");
    EXPECT_TRUE(ds.modified());
    // The unposted insert already counts as a record, but it is not in the change log.
    EXPECT_EQ(ds.recordCount(), 2u);
    EXPECT_EQ(ds.changeCount(), 0u);

    ds.beforePost = nullptr;
    ds.post();
    EXPECT_EQ(ds.changeCount(), 1u);
    // The insert went in before "1", the row that was current.
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"new", "1"}));
}

TEST(Editing, RequiredFieldRefusesThePostByItsLabel)
{
    DataSet ds("T", simpleFields());
    // Opens an empty set; ID is required and NAME is not.
    fill(ds, 0);
    bool afterPostRan = false;
    ds.afterPost = [&](DataSet&) { afterPostRan = true; };
    ds.insert();
    ds.fieldByName("NAME").setAsString("no id");

    try {
        ds.post();
        FAIL();
    } catch (const DataError& e) {
        // The error names the field by its display label, not its name.
        EXPECT_STREQ(e.what(), "T: Field '編號' must have a value");
    }
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_FALSE(afterPostRan);
}

TEST(Editing, FailingNewRecordAbandonsTheInsert)
{
    DataSet ds("T", simpleFields());
    fill(ds, 2);
    ds.next();
    int scrolls = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolls; };
    ds.onNewRecord = [](DataSet& d) {
        d.fieldByName("ID").setAsString("half");
        throw std::runtime_error("counter table unreachable");
    };

    // The exception escapes insert, which drops the half-filled record and returns to the row that
    // was current, firing no afterScroll.
    EXPECT_THROW(ds.insert(), std::runtime_error);

    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ds.fieldByName("ID").asString(), "2");
    EXPECT_EQ(scrolls, 0);
}

TEST(Editing, BeforeDeleteVetoKeepsTheRecord)
{
    DataSet ds("T", simpleFields());
    fill(ds, 2);
    ds.beforeDelete = [](DataSet&) { throw SilentAbort(); };
    EXPECT_THROW(ds.remove(), SilentAbort);
    EXPECT_EQ(ds.recordCount(), 2u);
    EXPECT_EQ(ds.changeCount(), 0u);
}

// How each operation settles a pending edit: posted if a field changed,
// discarded if not.
struct PendingCase {
    const char* name;
    std::function<void(DataSet&)> operation;
    // Rows the operation deletes, each of which adds one change-log entry.
    std::size_t rowsItRemoves = 0;
};

class PendingEdit : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingEdit, ModifiedRecordIsPosted)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.next();
    std::vector<std::string> posted;
    ds.afterPost = [&](DataSet& d) { posted.push_back(d.fieldByName("NAME").asString()); };
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");

    GetParam().operation(ds);

    EXPECT_EQ(posted, std::vector<std::string>{"changed"});
    // A posted edit is one change; emptyDataSet adds three more, for 4 in all.
    EXPECT_EQ(ds.changeCount(), 1 + GetParam().rowsItRemoves);
}

TEST_P(PendingEdit, UnmodifiedRecordIsDiscarded)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.next();
    int posts = 0;
    ds.afterPost = [&](DataSet&) { ++posts; };
    ds.insert(); // an untouched new record

    GetParam().operation(ds);

    EXPECT_EQ(posts, 0);
    EXPECT_EQ(ds.changeCount(), GetParam().rowsItRemoves);
    // The insert case starts another insert and stays in Insert, so only Browse results have a
    // meaningful row count.
    if (ds.state() == DataSetState::Browse) {
        EXPECT_EQ(ds.recordCount(), 3 - GetParam().rowsItRemoves);
    }
}

TEST_P(PendingEdit, VetoedPostStopsTheOperation)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.edit();
    ds.fieldByName("NAME").setAsString("changed");
    ds.beforePost = [](DataSet&) { throw SilentAbort(); };
    int scrolls = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolls; };

    EXPECT_THROW(GetParam().operation(ds), SilentAbort);

    // The veto is raised before any move: the set is still editing record 1 and has not scrolled.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(scrolls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PendingEdit,
    ::testing::Values(PendingCase{"next", [](DataSet& d) { d.next(); }},
                      PendingCase{"first", [](DataSet& d) { d.first(); }},
                      PendingCase{"last", [](DataSet& d) { d.last(); }},
                      PendingCase{"insert", [](DataSet& d) { d.insert(); }},
                      PendingCase{"locate", [](DataSet& d) { d.locate("ID", std::string("3")); }},
                      PendingCase{"emptyDataSet", [](DataSet& d) { d.emptyDataSet(); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Editing, PostStoresEveryTypeAndEditStartsFromTheStoredValues)
{
    std::vector<FieldDef> defs = simpleFields();
    defs.push_back({.name = "COUNT", .type = FieldType::Integer});
    DataSet ds("T", defs);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("ID").setAsString("甲乙");
    ds.fieldByName("AMOUNT").setAsFloat(-1.5);
    ds.fieldByName("COUNT").setAsInteger(42);
    ds.post();

    ds.edit();
    // Each stored value comes back with its own type: text, null, double, and int64 for Integer.
    EXPECT_EQ(ds.fieldByName("ID").value(), Value(std::string("甲乙")));
    EXPECT_TRUE(ds.fieldByName("NAME").isNull());
    EXPECT_EQ(ds.fieldByName("AMOUNT").value(), Value(-1.5));
    EXPECT_EQ(ds.fieldByName("COUNT").value(), Value(std::int64_t{42}));
    ds.fieldByName("AMOUNT").clear();
    ds.post();
    EXPECT_TRUE(ds.fieldByName("AMOUNT").isNull());
    // One change for the first post and one for the post that cleared AMOUNT.
    EXPECT_EQ(ds.changeCount(), 2u);
}

TEST(Editing, EmptyDataSetRemovesEveryRowAndIsLogged)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    ds.next();

    ds.emptyDataSet();

    EXPECT_TRUE(ds.isEmpty());
    // An empty set is at both bof and eof, with recNo 0.
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 0);
    // Each removed row is logged separately.
    EXPECT_EQ(ds.changeCount(), 3u);
    ds.append(); // usable afterwards
    ds.fieldByName("ID").setAsString("x");
    ds.post();
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"x"}));
}

TEST(Editing, ReadOnlySetRefusesChanges)
{
    DataSet ds("T", simpleFields());
    fill(ds, 1);
    ds.setReadOnly(true);
    EXPECT_THROW(ds.insert(), DataError);
    EXPECT_THROW(ds.edit(), DataError);
    EXPECT_THROW(ds.remove(), DataError);
    // The refusals leave the state unchanged.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

} // namespace
} // namespace nb::test
