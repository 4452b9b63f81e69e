/*
 * Tests that a DataSource relays its DataSet's state and data changes to its subscribers. Each
 * Listener subscribes to the three channels of one source and counts what arrives. The tests check
 * several things: that two sources on one dataset hear the same events, that disabled controls
 * collapse everything into one change, that repointing and destruction in either order leave no
 * dangling calls, that unsubscribing inside a handler works, and that edit() respects autoEdit.
 */
#include "fake_provider.h"

#include "data/dataset/data_source.h"

#include <gtest/gtest.h>

#include <memory>

namespace nb::test {
namespace {

// Tallies per channel; fields keeps every Field* a data handler received, in order, with nullptr
// for changes that concern the whole record rather than one field.
struct Counts {
    int state = 0;
    int data = 0;
    int any = 0;
    std::vector<Field*> fields;
};

// The lambdas capture this, so a Listener must stay where it was built; its Subscription members
// end the subscriptions when it is destroyed.
struct Listener {
    Counts counts;
    Subscription state, data, any;

    explicit Listener(DataSource& source)
    {
        state = source.onStateChange([this] { ++counts.state; });
        data = source.onDataChange([this](Field* f) {
            ++counts.data;
            counts.fields.push_back(f);
        });
        any = source.onChange([this] { ++counts.any; });
    }
};

TEST(DataSource, TellsEverySourceOfStateAndDataChanges)
{
    DataSet ds("T", simpleFields());
    DataSource first(&ds);
    DataSource second(&ds);
    Listener a(first);
    Listener b(second);

    fill(ds, 2); // open, two loaded rows, first()
    ds.edit();
    ds.fieldByName("NAME").setAsString("x");
    ds.post();

    for (const Counts* c : {&a.counts, &b.counts}) {
        EXPECT_EQ(c->state, 3); // browse, edit, browse
        // fields therefore holds six entries, and index 4 is the field write: 0 open, 1 and 2 the
        // loaded rows, 3 first, 4 the write, 5 post.
        EXPECT_EQ(c->data, 6);  // open, 2 loaded rows, first, field write, post
        // onChange fires for both kinds of change, so it counts exactly their sum.
        EXPECT_EQ(c->any, c->state + c->data);
    }
    EXPECT_EQ(a.counts.fields[4], &ds.fieldByName("NAME"));
    EXPECT_EQ(first.state(), DataSetState::Browse);
}

TEST(DataSource, DisabledControlsHearOneChangeOnTheLastEnable)
{
    DataSet ds("T", simpleFields());
    fill(ds, 3);
    DataSource source(&ds);
    Listener l(source);

    // Disabling nests, so two disables need two enables before anything is delivered.
    ds.disableControls();
    ds.disableControls();
    ds.next();
    ds.edit();
    ds.fieldByName("NAME").setAsString("x");
    ds.post();
    ds.enableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    EXPECT_EQ(l.counts.any, 0);

    ds.enableControls();
    EXPECT_FALSE(ds.controlsDisabled());
    // The last enable replaces everything that happened while disabled with one data change that
    // names no field.
    EXPECT_EQ(l.counts.data, 1);
    EXPECT_EQ(l.counts.fields.back(), nullptr);
    EXPECT_EQ(l.counts.state, 0) << "state is browse again, as when disabled";

    {
        // The scope re-enables on exit and compares the state against the one at disable time, so
        // the move to Edit yields one state notification.
        ControlsDisabledScope scope(ds);
        ds.edit();
    }
    EXPECT_EQ(l.counts.state, 1) << "the state moved to edit while disabled";
}

TEST(DataSource, RepointingAndDestructionInEitherOrder)
{
    auto master = std::make_unique<DataSet>("M", simpleFields());
    DataSet lines("L", simpleFields());
    fill(*master, 1);
    lines.createDataSet();

    auto source = std::make_unique<DataSource>(master.get());
    Listener l(*source);
    // Repointing counts as one state change and one data change for the source's listeners.
    source->setDataSet(&lines);
    EXPECT_EQ(l.counts.state, 1);
    EXPECT_EQ(l.counts.data, 1);
    master->next();
    EXPECT_EQ(l.counts.data, 1) << "the old dataset no longer reaches the source";

    source->setDataSet(master.get());
    // Destroying the dataset detaches it from any source still pointing at it, which then reports
    // Inactive.
    master.reset();
    EXPECT_EQ(source->dataSet(), nullptr);
    EXPECT_EQ(source->state(), DataSetState::Inactive);

    source->setDataSet(&lines);
    source.reset();
    lines.next(); // the destroyed source is not called
    // Destroying the source also ends the subscriptions it handed out.
    EXPECT_FALSE(l.state.active());
}

TEST(DataSource, ListenerMayUnsubscribeDuringANotification)
{
    DataSet ds("T", simpleFields());
    fill(ds, 2);
    DataSource source(&ds);
    int calls = 0;
    Subscription later;
    Subscription first = source.onDataChange([&](Field*) {
        ++calls;
        // Resetting a subscription that has not yet been called in this round keeps it from being
        // called at all, so only one call is counted.
        later.reset();
    });
    later = source.onDataChange([&](Field*) { ++calls; });

    ds.next();
    EXPECT_EQ(calls, 1);
    first.reset();
    ds.prior();
    EXPECT_EQ(calls, 1);
}

TEST(DataSource, EditFollowsAutoEdit)
{
    DataSet ds("T", simpleFields());
    fill(ds, 1);
    DataSource source(&ds);
    source.setAutoEdit(false);
    // With autoEdit off, edit() returns false and leaves the dataset in Browse.
    EXPECT_FALSE(source.edit());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    source.setAutoEdit(true);
    EXPECT_TRUE(source.edit());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
}

} // namespace
} // namespace nb::test
