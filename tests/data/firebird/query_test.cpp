/*
 * Runs the Firebird query wrapper against a test database and checks several behaviours: parameter
 * binding and the engine's conversions, reading fields by name or position, stepping through rows,
 * reusing one query, failure on close, error text, and how each column type reads back as a Value.
 * A query gets its SQL from addLine and loses it with clearSql. setParam gives it values, and then
 * open runs it for a cursor while execSql runs it without one. Most tests share the fixture's
 * query named SQLQuery1, and addNote fills CHKRCV through a separate query. Error messages start
 * with the query's name, so the errorText checks include that prefix.
 */
#include "database_test.h"

#include <vector>

namespace nb::fb {
namespace {

class QueryTest : public DatabaseTest {
protected:
    // Inserts one CHKRCV row with CHK_TYPE fixed to '1'. It uses a query of its own, so the
    // fixture's query keeps its text and parameters for the test that calls this.
    void addNote(const std::string& id, const std::string& account, double amount)
    {
        Query insert(connection, "Setup");
        insert.addLine("insert into CHKRCV (ID, TRNACNT_ID, AMOUNT, CHK_TYPE)");
        insert.addLine("values (:ID, :ACNT, :AMOUNT, '1')");
        insert.setParam("ID", id);
        insert.setParam("ACNT", account);
        insert.setParam("AMOUNT", amount);
        insert.execSql();
    }

    // Named SQLQuery1, which is the name the error checks expect at the head of each message.
    Query query{connection, "SQLQuery1"};
};

// One row of the conversion table. It holds the Value bound to :V and the Value expected when the
// column is read back.
struct BindCase {
    const char* column;   // of CHKRCV, or LAST_ID of TEMP_NOTEBATCHID
    Value bound;
    Value read;
};

class ParameterTypes : public QueryTest, public testing::WithParamInterface<BindCase> {};

TEST_P(ParameterTypes, ConvertAsTheEngineConvertsToTheColumn)
{
    const std::string column = GetParam().column;
    // LAST_ID belongs to TEMP_NOTEBATCHID, which also needs a BILL_DATE, so that column gets its
    // own insert.
    const bool counter = column == "LAST_ID";
    query.addLine(counter ? "insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/01/01', :V)"
                          : "insert into CHKRCV (ID, " + column + ") values ('N1', :V)");
    // Binds to the marker :V under the lower-case name v, so setParam matches names without regard
    // to case.
    query.setParam("v", GetParam().bound);
    query.execSql();

    query.clearSql();
    query.addLine("select " + column + " from " + (counter ? "TEMP_NOTEBATCHID" : "CHKRCV"));
    query.open();
    // Compares whole Values, so the type read back must match as well as the content. For example,
    // an integer bound to CUST_NAME reads back as the string 123.
    EXPECT_EQ(query.field(column).value(), GetParam().read);
}

// Covers each column with a native value, a value of another type, and null. Examples: 7 into
// AMOUNT reads back as 7.0, the text 8.25 as 8.25, the text 42 into LAST_ID as the integer 42, and
// 3.0 as 3. Text containing CJK characters, quotes and a colon comes back unchanged, and an empty
// string stays empty rather than turning into null.
INSTANTIATE_TEST_SUITE_P(
    Values, ParameterTypes,
    testing::Values(BindCase{"CUST_NAME", std::string("台北 O'Brien \"A:B\""), std::string("台北 O'Brien \"A:B\"")},
                    BindCase{"CUST_NAME", std::string(), std::string()},
                    BindCase{"CUST_NAME", std::int64_t{123}, std::string("123")},
                    BindCase{"CUST_NAME", Value{}, Value{}},
                    BindCase{"AMOUNT", 1234.56, 1234.56},
                    BindCase{"AMOUNT", std::int64_t{7}, 7.0},
                    BindCase{"AMOUNT", std::string("8.25"), 8.25},
                    BindCase{"AMOUNT", Value{}, Value{}},
                    BindCase{"LAST_ID", std::string("42"), std::int64_t{42}},
                    BindCase{"LAST_ID", 3.0, std::int64_t{3}},
                    BindCase{"LAST_ID", std::int64_t{2147483647}, std::int64_t{2147483647}}));

TEST_F(QueryTest, RepeatedParametersAndColonsInLiteralsBindCorrectly)
{
    addNote("N1", "A:1", 10);
    addNote("N2", "B", 20);
    query.addLine("select ID, 'x:y' as TAG from CHKRCV");
    // The names :ACNT and :acnt are one parameter, so one setParam fills both. The :ignored after
    // -- is inside a comment and is not a marker.
    query.addLine("where TRNACNT_ID = :ACNT or ID = :acnt -- :ignored");
    // The bound value A:1 and the literal 'x:y' both contain colons, and neither may be taken for
    // a marker.
    query.setParam("Acnt", std::string("A:1"));
    query.open();
    EXPECT_EQ(query.field("ID").asString(), "N1");
    EXPECT_EQ(query.field("TAG").asString(), "x:y");
    // Only N1 matches: N2 has account B and an ID other than A:1. So a single next reaches eof.
    query.next();
    EXPECT_TRUE(query.eof());
}

// On an empty result, each field still reads before any row. It is null, and the typed readers
// give empty text, 0 and 0.0, while fieldCount still reports the two selected columns.
TEST_F(QueryTest, EmptyResultReadsAsNulls)
{
    query.addLine("select ID, AMOUNT from CHKRCV");
    query.open();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.fieldCount(), 2u);
    for (const char* name : {"ID", "AMOUNT"}) {
        EXPECT_TRUE(query.field(name).isNull());
        EXPECT_EQ(query.field(name).asString(), "");
        EXPECT_EQ(query.field(name).asInteger(), 0);
        EXPECT_EQ(query.field(name).asFloat(), 0.0);
    }
}

TEST_F(QueryTest, FieldsReadByNameWithoutRegardToCaseOrByPosition)
{
    addNote("N1", "A", 12.5);
    query.addLine("select ID, AMOUNT as Face_Amount from CHKRCV");
    query.open();
    // The alias Face_Amount comes back upper-cased, and lookups by name then ignore case either
    // way.
    EXPECT_EQ(query.fieldName(1), "FACE_AMOUNT");
    EXPECT_EQ(query.field("face_amount").asFloat(), 12.5);
    EXPECT_EQ(query.field(1).asString(), "12.5");
    EXPECT_EQ(query.field("id").asString(), "N1");
    EXPECT_EQ(query.field(0).name(), "ID");
    // An unknown name throws, and the message has the query name in front.
    EXPECT_EQ(errorText([&] { query.field("NOPE"); }), "SQLQuery1: Field 'NOPE' not found");
}

TEST_F(QueryTest, StepsThroughEveryRowAndStaysOnTheLastAtTheEnd)
{
    // Rows are inserted out of order, so the expected N1 N2 N3 comes from the order by clause.
    addNote("N2", "A", 2);
    addNote("N1", "A", 1);
    addNote("N3", "A", 3);
    query.addLine("select ID from CHKRCV order by ID");
    query.open();
    std::vector<std::string> ids;
    while (!query.eof()) {
        ids.push_back(query.field("ID").asString());
        query.next();
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"N1", "N2", "N3"}));
    // A next past the end keeps eof and leaves the last row's values readable.
    query.next();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.field("ID").asString(), "N3");
}

TEST_F(QueryTest, SameTextRunsAgainWithNewParameterValues)
{
    addNote("N1", "A", 1);
    addNote("N2", "B", 2);
    addNote("N3", "B", 3);
    // The counts are 1, 2 and 0 for A, B and C. Account C matches nothing, yet count(*) still
    // returns one row holding 0.
    for (const auto& [account, expectedCount] : {std::pair{"A", 1}, std::pair{"B", 2}, std::pair{"C", 0}}) {
        // On the first round the query has not been opened yet, so close must also accept a query
        // that is already closed.
        query.close();
        query.clearSql();
        query.addLine("select count(*) as N from CHKRCV where TRNACNT_ID = :ACNT");
        query.setParam("ACNT", std::string(account));
        query.open();
        EXPECT_EQ(query.field("N").asInteger(), expectedCount) << account;
    }
    query.clearSql();
    query.addLine("select sum(AMOUNT) as S from CHKRCV where TRNACNT_ID = :ACNT");
    query.setParam("ACNT", std::string("B"));
    query.open();
    // Account B holds the amounts 2 and 3, so the sum is 5.0.
    EXPECT_EQ(query.field("S").asFloat(), 5.0);
}

TEST_F(QueryTest, ACloseWhoseCommitFailsLeavesTheQueryClosed)
{
    for (const char* id : {"N1", "N2", "N3"})
        addNote(id, "B1", 1);
    // Each read in a short transaction of its own, committed at close.
    ConnectionDefinition definition = database.definition();
    // Sets the isolation on a copy of the database's definition, so only the reader connection
    // uses RepeatableRead.
    definition.isolation = TransIsolation::RepeatableRead;
    Connection reader("Lodmar", definition);
    Query attachment(reader, "Attachment", "select CURRENT_CONNECTION from RDB$DATABASE");
    attachment.open();
    // CURRENT_CONNECTION gives the reader's attachment id, which selects the MON$ATTACHMENTS row
    // deleted below.
    const std::int64_t readerId = attachment.field(0).asInteger();
    attachment.close();

    Query notes(reader, "SQLQuery1", "select ID from CHKRCV order by ID");
    notes.open();
    ASSERT_TRUE(notes.active());
    // The reader's attachment ends under it: its transaction cannot commit.
    Query end(connection, "End", "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID");
    end.setParam("ID", readerId);
    end.execSql();

    // The close still throws DatabaseError, but the query must end up inactive and at eof, and it
    // must refuse field access with the closed-dataset message.
    EXPECT_THROW(notes.close(), DatabaseError);
    EXPECT_FALSE(notes.active());
    EXPECT_TRUE(notes.eof());
    EXPECT_EQ(errorText([&] { notes.field(0); }), "SQLQuery1: Cannot perform this operation on a closed dataset");
}

TEST_F(QueryTest, ErrorsBeginWithTheComponentName)
{
    query.addLine("selec * from CHKRCV");
    // A syntax error only needs the prefix checked, because the rest of the text comes from the
    // engine.
    EXPECT_EQ(errorText([&] { query.open(); }).rfind("SQLQuery1: ", 0), 0u);

    query.clearSql();
    query.addLine("select * from CHKRCV where ID = :ID");
    EXPECT_EQ(errorText([&] { query.setParam("OTHER", std::string("x")); }),
              "SQLQuery1: Parameter 'OTHER' not found");
    // The setParam call on OTHER failed, so ID never got a value, and open names the missing
    // parameter.
    EXPECT_EQ(errorText([&] { query.open(); }), "SQLQuery1: No value for parameter 'ID'");

    query.clearSql();
    query.addLine("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/01/01', :N)");
    query.setParam("N", std::string("not a number"));
    // The text cannot convert to the LAST_ID column, and the engine error still carries the
    // query's prefix.
    EXPECT_EQ(errorText([&] { query.execSql(); }).rfind("SQLQuery1: ", 0), 0u);
    query.setParam("N", std::int64_t{1});
    // With a valid value the statement is an insert, so open finds no cursor and reports that.
    EXPECT_EQ(errorText([&] { query.open(); }), "SQLQuery1: Cursor not returned from Query");
}

// CHAR columns pad with spaces to their length, so 'ab' reads as 'ab   ' and '中' as '中  '. Dates
// read as yyyy/mm/dd text, and the timestamp drops its fraction. The boolean reads as the integer
// 1, and numeric and decimal columns read as doubles.
TEST_F(QueryTest, ColumnsOfEveryTypeReadInTheModulesTerms)
{
    exec(connection,
         "create table TYPES (VC varchar(10), CH char(5), CHW char(3), SI smallint, I integer, BI bigint,"
         " F float, D double precision, N numeric(10,2), DC decimal(18,4), DT date, TS timestamp, TM time,"
         " B blob sub_type text, BO boolean, NL integer)");
    exec(connection,
         "insert into TYPES values ('abc', 'ab', '中', -3, 42, 9000000000, 1.5, 0.1, 123.45, -1.0001,"
         " '2024-02-29', '2024-02-29 13:04:05.678', '07:08:09', '長い text', true, null)");
    query.addLine("select * from TYPES");
    query.open();

    ASSERT_EQ(query.fieldCount(), 16u);
    const auto expectValue = [&](const char* name, const Value& value) {
        EXPECT_EQ(query.field(name).value(), value) << name;
    };
    expectValue("VC", std::string("abc"));
    expectValue("CH", std::string("ab   "));
    expectValue("CHW", std::string("中  "));
    expectValue("SI", std::int64_t{-3});
    expectValue("I", std::int64_t{42});
    expectValue("BI", std::int64_t{9000000000});
    expectValue("F", 1.5);
    expectValue("D", 0.1);
    expectValue("N", 123.45);
    expectValue("DC", -1.0001);
    expectValue("DT", std::string("2024/02/29"));
    expectValue("TS", std::string("2024/02/29 13:04:05"));
    expectValue("TM", std::string("07:08:09"));
    expectValue("B", std::string("長い text"));
    expectValue("BO", std::int64_t{1});
    expectValue("NL", Value{});
    // The double 0.1 turns into the text 0.1, not a longer run of digits.
    EXPECT_EQ(query.field("D").asString(), "0.1");
    EXPECT_EQ(query.field("I").asString(), "42");
}

} // namespace
} // namespace nb::fb
