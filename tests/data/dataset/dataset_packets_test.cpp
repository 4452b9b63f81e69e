/*
 * Checks that a DataSet reading in keyset packets, a few rows at a time through fetchWindow,
 * behaves row for row like one that reads the whole result at open. Source keeps its sorted rows
 * in step with both sets through their beforeDelete and afterPost events, so a change made through
 * the set in packets shows in the windows it reads later. step writes what the clerk sees after
 * each operation, including any DataError, and the traces of both sets must match. The Packets
 * fixtures inspect the windows the fake recorded to check how much was fetched, and when.
 */
#include "fake_provider.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nb::test {
namespace {

// Pads to two digits so that byte order matches numeric order. For example, 7 gives "07", which
// sorts before "10".
std::string key(int i)
{
    return (i < 10 ? "0" : "") + std::to_string(i);
}

// Rows "01".."NN" in key order, changed as the cashing window changes its
// database: a deleted row leaves it, a posted row is stored in it.
class Source : public FakeProvider {
public:
    // Keys "01".."count", names "n01".. and amounts 10 * i, so the rows are in key order from the
    // start.
    explicit Source(int count)
    {
        columnNames = {"ID", "NAME", "AMOUNT"};
        for (int i = 1; i <= count; ++i)
            rows.push_back({key(i), "n" + key(i), 10.0 * i});
    }

    // Both sets are wired to one source, so every step reaches it twice. Erasing before inserting
    // keeps a posted ID to one row, and a second erase for the same delete finds nothing.
    void wire(DataSet& ds)
    {
        ds.beforeDelete = [this](DataSet& d) { erase(d.fieldByName("ID").asString()); };
        ds.afterPost = [this](DataSet& d) {
            const std::string id = d.fieldByName("ID").asString();
            erase(id);
            std::vector<Value> row{id, d.fieldByName("NAME").asString(), d.fieldByName("AMOUNT").asFloat()};
            // upper_bound on the ID column places the row in key order. For example, "z0" goes
            // after "07", ahead of any later "z" keys.
            rows.insert(std::upper_bound(rows.begin(), rows.end(), row,
                                         [](const auto& a, const auto& b) { return a[0] < b[0]; }),
                        row);
        };
    }

private:
    // std::get assumes the first column holds text, which every row built here does.
    void erase(const std::string& id)
    {
        std::erase_if(rows, [&](const auto& row) { return std::get<std::string>(row[0]) == id; });
    }
};

// Runs one operation as the window's buttons and rules would. A new record
// takes a key of its own: "z.." beyond every stored key, "0.." before them.
void run(DataSet& ds, const std::string& op, int index)
{
    // Only ID and NAME are set. AMOUNT keeps whatever the set gives a new record.
    const auto newRecord = [&](const std::string& id) {
        ds.fieldByName("ID").setAsString(id);
        ds.fieldByName("NAME").setAsString("new");
        ds.post();
    };
    // A "z" key sorts after every "01".."07" key, so a new record lands past the rows a packet set
    // has not read yet.
    if (op == "first") ds.first();
    else if (op == "prior") ds.prior();
    else if (op == "next") ds.next();
    else if (op == "last") ds.last();
    else if (op == "+5") ds.moveBy(5);
    else if (op == "-5") ds.moveBy(-5);
    else if (op == "new") { ds.insert(); newRecord("z" + std::to_string(index)); }
    else if (op == "newlow") { ds.insert(); newRecord("0" + std::to_string(index)); }
    else if (op == "append") { ds.append(); newRecord("y" + std::to_string(index)); }
    else if (op == "edit") { ds.edit(); ds.fieldByName("NAME").setAsString("edited"); ds.post(); }
    else if (op == "insert") ds.insert();
    else if (op == "delete") ds.remove();
    else if (op == "locate3") ds.locate("ID", std::string("03"));
    else if (op == "locate6") ds.locate("ID", std::string("06"));
    else if (op == "locatez") ds.locate("ID", std::string("z1"));
    else if (op == "locateMissing") ds.locate("ID", std::string("055"));
    else if (op == "locateName5") ds.locate("NAME", std::string("n05"));
    else if (op == "refresh") ds.refresh();
    else if (op == "empty") ds.emptyDataSet();
    else FAIL() << "unknown op " << op;
}

// Runs one step and says what the clerk can see of the set after it.
std::string step(DataSet& ds, const std::string& op, int index)
{
    // A DataError is written into the trace, so both sets must fail the same way at the same step.
    // Any other exception escapes and fails the test.
    std::ostringstream out;
    try {
        run(ds, op, index);
    } catch (const DataError& e) {
        out << "error " << e.what() << "; ";
    }
    // The state is printed as a number because DataSetState has no printer.
    out << op << ": #" << ds.recNo() << ' ' << ds.fieldByName("ID").asString() << (ds.bof() ? " bof" : "")
        << (ds.eof() ? " eof" : "") << " state " << static_cast<int>(ds.state()) << '\n';
    return out.str();
}

// Rows in the source, rows per packet, and the script of operations.
struct PacketCase {
    int rows;
    std::size_t packetRows;
    const char* script;
};

std::ostream& operator<<(std::ostream& os, const PacketCase& c)
{
    return os << c.rows << " rows in packets of " << c.packetRows << ", '" << c.script << "'";
}

class PacketsAgreeWithAFullSet : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketsAgreeWithAFullSet, RowForRow)
{
    const PacketCase& c = GetParam();
    Source source(c.rows);
    DataSet full("T", simpleFields());
    full.setProvider(&source);
    full.setCommandText("select * from T order by ID");
    source.wire(full);
    DataSet packets("T", simpleFields());
    packets.setProvider(&source);
    // The packets are keyed on ID, with c.packetRows rows per window.
    packets.setPackets({"T", "ID", c.packetRows});
    source.wire(packets);
    full.open();
    packets.open();

    // Each step runs on the set in packets first, which reads the source
    // after opening and sees it as its own steps left it; the full set read
    // it all at open.
    std::istringstream words(c.script);
    std::string fullTrace;
    std::string packetTrace;
    std::string op;
    // Both sets get the same index for a step, so their new records take the same keys.
    for (int index = 0; words >> op; ++index) {
        packetTrace += step(packets, op, index);
        fullTrace += step(full, op, index);
    }
    EXPECT_EQ(packetTrace, fullTrace);
    EXPECT_EQ(ids(packets), ids(full));
}

// Four row counts times two packet sizes times seventeen scripts gives 136 cases. Zero rows covers
// an empty source. Seven rows ends on a partial packet with either size: 2+2+2+1 or 3+3+1.
std::vector<PacketCase> packetCases()
{
    const char* scripts[] = {
        "next next next next next next next next",
        "last prior prior first next",
        "+5 -5 +5 +5 prior",
        "next delete delete delete next prior",
        "next next next delete next",
        "next new next next next next next last",
        "new newlow next next next next next",
        "locate6 prior prior locate3 next next next",
        "new locatez next next next",
        "locateName5 next next",
        "locateMissing next next next",
        "next next refresh next next next",
        "+5 refresh last refresh",
        "new refresh next",
        "append next prior first last",
        "next edit next next next",
        "next empty next insert",
    };
    std::vector<PacketCase> cases;
    for (int rows : {0, 1, 4, 7})
        for (std::size_t packetRows : {2u, 3u})
            for (const char* script : scripts)
                cases.push_back({rows, packetRows, script});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scripts, PacketsAgreeWithAFullSet, ::testing::ValuesIn(packetCases()));

// Seven rows "01".."07" with packets of three. The set is left closed, so each test opens it
// itself.
class Packets : public ::testing::Test {
protected:
    explicit Packets(int rows = 7) : source(rows)
    {
        ds.setProvider(&source);
        ds.setPackets({"T", "ID", 3});
    }

    Source source;
    DataSet ds{"T", simpleFields()};
};

// open asks for a first window with no lower bound and a limit of 3. Rows 2 and 3 are already
// held, so reaching them fetches nothing. Moving to row 4 asks for three rows after "03", so six
// are held. last asks for everything after "06" with no limit, which is just "07", making three
// windows.
TEST_F(Packets, HoldOnlyWhatTheCursorReached)
{
    ds.open();
    EXPECT_EQ(ds.loadedRecordCount(), 3u);
    ASSERT_EQ(source.windows.size(), 1u);
    EXPECT_TRUE(isNull(source.windows[0].after));
    EXPECT_EQ(source.windows[0].limit, 3u);

    ds.next();
    ds.next();
    EXPECT_EQ(source.windows.size(), 1u) << "the third row is held already";
    ds.next();
    EXPECT_EQ(ds.loadedRecordCount(), 6u);
    EXPECT_EQ(source.windows.back().after, Value(std::string("03")));
    EXPECT_FALSE(ds.allRowsFetched());

    ds.last();
    EXPECT_EQ(source.windows.back().after, Value(std::string("06")));
    EXPECT_EQ(source.windows.back().limit, 0u) << "the rest in one statement";
    EXPECT_EQ(ds.fieldByName("ID").asString(), "07");
    EXPECT_TRUE(ds.allRowsFetched());
    EXPECT_EQ(source.windows.size(), 3u);
}

// The first fetchNextPacket adds rows 4 to 6. recordCount counts all seven, which fetches the
// rest. The second fetchNextPacket then returns false.
TEST_F(Packets, CountingFetchesTheRestButViewsSeeWhatIsHeld)
{
    ds.open();
    EXPECT_EQ(ds.loadedRecordCount(), 3u);
    EXPECT_TRUE(ds.fetchNextPacket());
    EXPECT_EQ(ds.loadedRecordCount(), 6u);
    EXPECT_EQ(ds.recNo(), 1) << "fetching moves nothing";
    EXPECT_EQ(ds.recordCount(), 7u);
    EXPECT_FALSE(ds.fetchNextPacket());
}

// A locate on the key bounds its window through "05", so five rows are held. "05x" sorts after
// "05" and before "06", and eleven characters exceed the ID size of 10, so neither search reads
// more. A failed locate leaves "05" current. A locate on NAME cannot be bounded by the key, so it
// reads every row.
TEST_F(Packets, LocatingByTheKeyFetchesOnlyUpToIt)
{
    ds.open();
    EXPECT_TRUE(ds.locate("ID", std::string("05")));
    EXPECT_EQ(source.windows.back().through, Value(std::string("05")));
    EXPECT_EQ(ds.loadedRecordCount(), 5u);
    EXPECT_FALSE(ds.locate("ID", std::string("05x")));
    EXPECT_EQ(ds.loadedRecordCount(), 5u) << "nothing lies between 05 and 05x";
    EXPECT_FALSE(ds.locate("ID", std::string(11, '9'))) << "longer than the key holds";
    EXPECT_EQ(ds.loadedRecordCount(), 5u);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "05");

    EXPECT_TRUE(ds.locate("NAME", std::string("n07")));
    EXPECT_TRUE(ds.allRowsFetched()) << "another field can match anywhere";
}

class LongerPackets : public Packets {
protected:
    // Twenty rows leave unread rows beyond the cursor, so a bounded reread can be seen.
    LongerPackets() : Packets(20) {}
};

TEST_F(LongerPackets, RefreshReadsAgainUpToTheCursorsRecord)
{
    ds.open();
    // Reaching record 5 needs the second packet, so six rows are held before the refresh.
    ds.moveBy(4);
    ds.refresh();
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(ds.fieldByName("ID").asString(), "05");
    // Through the record's key, and a packet past it should it be gone.
    EXPECT_LE(ds.loadedRecordCount(), 8u);
}

// Record 3 is the last held row, so each move past it needs a window. With failWindows set, the
// fake's runtime_error passes through next, last and locate. The set stays on record 3 with three
// rows held. Once windows work again, next fetches and lands on "04".
TEST_F(Packets, AFailedPacketLeavesTheSetWhereItWas)
{
    ds.open();
    ds.moveBy(2);
    source.failWindows = true;
    EXPECT_THROW(ds.next(), std::runtime_error);
    EXPECT_THROW(ds.last(), std::runtime_error);
    EXPECT_THROW(ds.locate("ID", std::string("06")), std::runtime_error);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.bof() || ds.eof());
    EXPECT_EQ(ds.loadedRecordCount(), 3u);

    source.failWindows = false;
    ds.next();
    EXPECT_EQ(ds.fieldByName("ID").asString(), "04");
}

// A key that names no field is refused. So is any packet setting once createDataSet has made the
// set active.
TEST(PacketSettings, TheKeyMustBeAStoredFieldAndTheSetClosed)
{
    DataSet ds("T", simpleFields());
    EXPECT_THROW(ds.setPackets({"T", "NOPE", 2}), DataError);
    ds.createDataSet();
    EXPECT_THROW(ds.setPackets({"T", "ID", 2}), DataError);
}

} // namespace
} // namespace nb::test
