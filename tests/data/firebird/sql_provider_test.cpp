/*
 * Runs SqlProvider on a Firebird connection and records what it streams to a RowSink. It sends the
 * column names first, then for each row calls beginRow, one typed setter per cell, and endRow.
 * RecordingSink keeps those calls so tests can compare whole rows. addCounter inserts
 * TEMP_NOTEBATCHID rows, with a null LAST_ID when no value is given. The cases cover typed cells,
 * an empty result, named parameters, the connection's open transaction, keyset windows, and a
 * 5000-row result.
 */
#include "data/sql_provider.h"
#include "database_test.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace nb {
namespace {

// Keeps what the provider streams, each cell as the sink was told it.
class RecordingSink : public RowSink {
public:
    std::vector<std::string> names;
    std::vector<std::vector<Value>> rows;

    void columns(const std::vector<std::string>& columnNames) override { names = columnNames; }
    // Each row starts with every cell set to the text (unset). A cell the provider never sets then
    // fails the comparison instead of passing as null.
    void beginRow() override { rows.emplace_back(names.size(), Value{std::string("(unset)")}); }
    // The at call throws for any column index beyond the names given in columns.
    void setNull(std::size_t column) override { rows.back().at(column).emplace<std::monostate>(); }
    void setText(std::size_t column, std::string_view text) override { rows.back().at(column) = std::string(text); }
    void setInteger(std::size_t column, std::int64_t value) override { rows.back().at(column) = value; }
    void setFloat(std::size_t column, double value) override { rows.back().at(column) = value; }
    void endRow() override {}
};

class SqlProviderTest : public fb::DatabaseTest {
protected:
    void addCounter(const std::string& date, std::optional<std::int64_t> lastId)
    {
        fb::Query insert(connection, "Setup");
        insert.addLine("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values (:D, :N)");
        insert.setParam("D", date);
        // An empty Value binds SQL null.
        insert.setParam("N", lastId ? Value{*lastId} : Value{});
        insert.execSql();
    }

    SqlProvider provider{connection};
    RecordingSink sink;
};

TEST_F(SqlProviderTest, StreamsColumnNamesAndTypedCells)
{
    addCounter("2024/01/02", 5);
    addCounter("2024/01/01", std::nullopt);
    provider.fetch("select BILL_DATE, LAST_ID, cast(LAST_ID as double precision) / 2 as HALF\n"
                   "from TEMP_NOTEBATCHID order by BILL_DATE",
                   sink);
    EXPECT_EQ(sink.names, (std::vector<std::string>{"BILL_DATE", "LAST_ID", "HALF"}));
    ASSERT_EQ(sink.rows.size(), 2u);
    // A null LAST_ID also makes HALF null. In the other row, 5 cast to double and halved gives
    // 2.5, delivered through setFloat.
    EXPECT_EQ(sink.rows[0], (std::vector<Value>{std::string("2024/01/01"), Value{}, Value{}}));
    EXPECT_EQ(sink.rows[1], (std::vector<Value>{std::string("2024/01/02"), std::int64_t{5}, 2.5}));
}

TEST_F(SqlProviderTest, EmptyResultAnnouncesColumnsOnly)
{
    // Even with no rows, columns still receives the table's three names, and beginRow is never
    // called.
    provider.fetch("select * from ACC_DEPART", sink);
    EXPECT_EQ(sink.names, (std::vector<std::string>{"DEP_NO", "DEP_NAME", "DEP_ENAME"}));
    EXPECT_TRUE(sink.rows.empty());
}

TEST_F(SqlProviderTest, BindsNamedParameters)
{
    addCounter("2024/01/01", 1);
    addCounter("2024/01/02", 2);
    const std::string text = "select LAST_ID from TEMP_NOTEBATCHID where BILL_DATE = :D";
    for (const auto& [date, lastId] : {std::pair{"2024/01/02", 2}, std::pair{"2024/01/01", 1}}) {
        RecordingSink rows;
        // The key d matches the marker :D without regard to case, and each date finds exactly its
        // one row.
        provider.fetchWithParams(text, {{"d", std::string(date)}}, rows);
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0][0], Value{std::int64_t{lastId}});
    }
}

TEST_F(SqlProviderTest, ReadsInsideTheConnectionsOpenTransaction)
{
    fb::Connection other("Lodmar");
    // The guard's transaction is still open when both fetches run. The provider on the same
    // connection sees the new row, while the other connection sees none.
    fb::TransactionGuard transaction(connection);
    addCounter("2024/01/01", 1);
    provider.fetch("select * from TEMP_NOTEBATCHID", sink);
    EXPECT_EQ(sink.rows.size(), 1u);

    SqlProvider otherProvider(other);
    RecordingSink otherSink;
    otherProvider.fetch("select * from TEMP_NOTEBATCHID", otherSink);
    EXPECT_TRUE(otherSink.rows.empty());
}

TEST_F(SqlProviderTest, FetchesKeysetWindowsInKeyOrder)
{
    for (const char* date : {"2024/01/05", "2024/01/01", "2024/01/03", "2024/01/02", "2024/01/04"})
        addCounter(date, 1);
    // Returns the day part of each BILL_DATE in one window, taking the text from index 8
    // (2024/01/03 gives 03). It finds the column by name rather than by position.
    const auto days = [&](Value after, Value through, std::size_t limit) {
        RecordingSink rows;
        provider.fetchWindow({"TEMP_NOTEBATCHID", "BILL_DATE", std::move(after), std::move(through), limit}, rows);
        const auto column = std::find(rows.names.begin(), rows.names.end(), "BILL_DATE") - rows.names.begin();
        std::string days;
        for (const auto& row : rows.rows)
            days += std::get<std::string>(row.at(static_cast<std::size_t>(column))).substr(8) + " ";
        return days;
    };
    const Value none;
    // The after key is exclusive, through is inclusive, and limit caps the rows, with 0 meaning no
    // cap. For example, after 01/02 through 01/04 gives 03 04, and after the last day gives
    // nothing.
    EXPECT_EQ(days(none, none, 2), "01 02 ");
    EXPECT_EQ(days(std::string("2024/01/02"), none, 2), "03 04 ");
    EXPECT_EQ(days(std::string("2024/01/02"), std::string("2024/01/04"), 0), "03 04 ");
    EXPECT_EQ(days(std::string("2024/01/03"), none, 0), "04 05 ");
    EXPECT_EQ(days(none, std::string("2024/01/02"), 0), "01 02 ");
    EXPECT_EQ(days(std::string("2024/01/05"), none, 2), "");

    RecordingSink rows;
    // A table or key name with anything beyond a bare identifier makes fetchWindow throw
    // DatabaseError.
    EXPECT_THROW(provider.fetchWindow({"TEMP_NOTEBATCHID where 1=1", "BILL_DATE", none, none, 0}, rows),
                 fb::DatabaseError);
    EXPECT_THROW(provider.fetchWindow({"TEMP_NOTEBATCHID", "BILL_DATE--", none, none, 0}, rows), fb::DatabaseError);
}

TEST_F(SqlProviderTest, StreamsEveryRowOfALargerResult)
{
    {
        // All 5000 inserts run in one transaction that is committed before the fetch.
        fb::TransactionGuard transaction(connection);
        fb::Query insert(connection, "Setup");
        insert.addLine("insert into CHKRCV (ID, AMOUNT) values (:ID, :AMOUNT)");
        for (int i = 0; i < 5000; ++i) {
            char id[8];
            // The ids are zero-padded to five digits, so text order matches numeric order and
            // N04999 sorts last.
            std::snprintf(id, sizeof id, "N%05d", i);
            insert.setParam("ID", std::string(id));
            insert.setParam("AMOUNT", double(i));
            insert.execSql();
        }
        transaction.commit();
    }
    provider.fetch("select ID, AMOUNT from CHKRCV order by ID", sink);
    ASSERT_EQ(sink.rows.size(), 5000u);
    EXPECT_EQ(sink.rows[4999], (std::vector<Value>{std::string("N04999"), 4999.0}));
}

} // namespace
} // namespace nb
