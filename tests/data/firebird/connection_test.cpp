/*
 * Exercises the Firebird Connection against the fresh temporary database of the DatabaseTest
 * fixture. It covers attaching on demand from the named definition, the error text of failed
 * attachments, explicit and guarded transactions, the read-only transaction shared by statements
 * outside them, and how engine errors are classified. Most tests pair the fixture's connection
 * with a second Connection through the same definition, to see what another attachment can read.
 * insertCounter is the common write, one row per date into TEMP_NOTEBATCHID, and the fixture's
 * countRows reads the result back.
 */
#include "database_test.h"

#include "platform/text_encoding.h"


namespace nb::fb {
namespace {

// Writes in whatever transaction `on` has open, or commits at once when none is open, as
// StatementsOutsideATransactionTakeEffectAtOnce expects. A second call with the same date is
// refused as a duplicate key.
void insertCounter(Connection& on, const std::string& date)
{
    // The query's name becomes the prefix of its error text, which DuplicateKeyIsAUniqueViolation
    // checks.
    Query query(on, "SQL_ID");
    query.addLine("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values (:D, 1)");
    query.setParam("D", date);
    query.execSql();
}

using ConnectionTest = DatabaseTest;

// The definition file is read when connect() runs, not when the Connection is built. The object
// made before the file points at a missing database fails, and the same object succeeds once the
// file is rewritten.
TEST_F(ConnectionTest, TakesItsParametersFromTheDefinitionAtConnectTime)
{
    Connection later("Lodmar");
    database.writeDefinition(database.definitionFiles().set("Database", database.folder() + "missing.fdb"));
    // A failed connect leaves the object unattached, so a later connect() on it can still succeed.
    EXPECT_THROW(later.connect(), DatabaseError);
    EXPECT_FALSE(later.connected());

    // Writes the fixture's unmodified definition back, restoring the real database path.
    database.writeDefinition(database.definitionFiles());
    later.connect();
    EXPECT_TRUE(later.connected());
    EXPECT_EQ(later.definition()->database, database.databasePath());
    later.disconnect();
    EXPECT_FALSE(later.connected());
}

TEST_F(ConnectionTest, FailureTextNeverShowsThePassword)
{
    const std::string password = "Pw4Secret";
    this->database.writeDefinition(this->database.definitionFiles()
                                       .set("Database", this->database.folder() + "absent.fdb")
                                       .set("Password", password));
    Connection failing("Lodmar");
    // A missing database makes the engine fail while the chosen password is in the definition.
    const std::string text = errorText([&] { failing.connect(); });
    // Guards against a connect that unexpectedly succeeded, which would let the find check below
    // pass without testing anything.
    EXPECT_NE(text, "(no error)");
    EXPECT_EQ(text.find(password), std::string::npos) << text;
}

// Short passwords and ones made of the mask's own character also occur in
// the words of an error; the text shows those words as they are.
class FailureTextPasswordTest : public DatabaseTest, public testing::WithParamInterface<const char*> {};

TEST_P(FailureTextPasswordTest, ShowsTheDatabasePathUnchanged)
{
    // The path holds both '*' and 'x', the characters the parameters are made of, so each password
    // value occurs inside the path itself.
    const std::string absent = database.folder() + "nonexistent-*-x/absent.fdb";
    database.writeDefinition(database.definitionFiles().set("Database", absent).set("Password", GetParam()));
    Connection failing("Lodmar");
    const std::string text = errorText([&] { failing.connect(); });
    EXPECT_NE(text.find(absent), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Passwords, FailureTextPasswordTest, testing::Values("*", "**", "***", "x"));

// The engine's text about a long name once filled its buffer and came back
// without its end, followed by whatever lay in memory after it.
TEST_F(ConnectionTest, ALongDatabaseNameGivesAWholeTextThatSaysWhy)
{
    // Each case gives the total length of the name and a phrase the error must contain. 3000 is
    // under the 4095 bytes named in the second phrase, so the two lengths reach different
    // refusals.
    const struct {
        std::size_t length;
        const char* says;
    } cases[] = {{3000, "File name too long"}, {5000, "is too long (5000 bytes, at most 4095)"}};
    for (const auto& c : cases) {
        std::string name = database.folder();
        // Pads the fixture folder with 'a' up to exactly c.length bytes; for example, a 40-byte
        // folder gets 2960 of them in the 3000 case.
        name += std::string(c.length - name.size(), 'a');
        // The definition is built in memory, so the full-length name reaches connect() untouched.
        Connection failing("Lodmar", [&] {
            ConnectionDefinition definition = database.definition();
            definition.database = name;  // a definition file cuts its values to 2047 characters
            return definition;
        }());
        const std::string text = errorText([&] { failing.connect(); });
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // The text must be valid UTF-8 and at most the name plus 400 bytes long. A cut-off message
        // followed by unrelated memory would fail one of these two checks.
        EXPECT_TRUE(utf8Length(text).has_value()) << "not text: " << text;
        EXPECT_LT(text.size(), c.length + 400);
    }
}

TEST_F(ConnectionTest, CommitAndRollbackWithoutTransactionAreRefused)
{
    EXPECT_FALSE(connection.inTransaction());
    // With nothing open, commit and rollback raise a DatabaseError with this exact text instead of
    // doing nothing.
    EXPECT_EQ(errorText([&] { connection.rollback(); }), "There is no active transaction");
    EXPECT_EQ(errorText([&] { connection.commit(); }), "There is no active transaction");
}

TEST_F(ConnectionTest, SecondAttachmentSeesWritesOnlyAfterCommit)
{
    // other is never connected explicitly; countRows attaches it on first use, as
    // AttachesAtFirstUse shows.
    Connection other("Lodmar");
    connection.startTransaction();
    EXPECT_TRUE(connection.inTransaction());
    insertCounter(connection, "2024/01/01");
    // Inside the open transaction this attachment sees its own insert, while the other attachment
    // sees nothing uncommitted.
    EXPECT_EQ(countRows(connection, "TEMP_NOTEBATCHID"), 1);
    EXPECT_EQ(countRows(other, "TEMP_NOTEBATCHID"), 0);
    connection.commit();
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(countRows(other, "TEMP_NOTEBATCHID"), 1);
}

// Covers three ways a write ends: an explicit rollback, a TransactionGuard left without commit,
// and a guard that commits.
TEST_F(ConnectionTest, RolledBackWritesAreGone)
{
    connection.startTransaction();
    insertCounter(connection, "2024/01/01");
    connection.rollback();
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(countRows(connection, "TEMP_NOTEBATCHID"), 0);

    {
        // Leaving this scope without commit() discards the insert, and no transaction stays open
        // afterwards.
        TransactionGuard abandoned(connection);
        insertCounter(connection, "2024/01/02");
    }
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(countRows(connection, "TEMP_NOTEBATCHID"), 0);

    {
        TransactionGuard kept(connection);
        insertCounter(connection, "2024/01/03");
        kept.commit();
    }
    EXPECT_EQ(countRows(connection, "TEMP_NOTEBATCHID"), 1);
}

TEST_F(ConnectionTest, StatementsOutsideATransactionTakeEffectAtOnce)
{
    Connection other("Lodmar");
    // With no transaction started, the insert is committed on its own, so a separate attachment
    // counts it immediately.
    insertCounter(connection, "2024/01/01");
    EXPECT_EQ(countRows(other, "TEMP_NOTEBATCHID"), 1);
}

TEST_F(ConnectionTest, ReadsOutsideATransactionShareOneReadOnlyTransactionThatSeesEveryCommit)
{
    insertCounter(connection, "2024/01/01");
    // Counts this attachment's transactions and takes the smallest read-only flag among them. The
    // pair {1, 1} means there is exactly one transaction and it is read-only.
    const auto transactions = [&] {
        Query monitor(connection, "Monitor");
        monitor.addLine("select count(*), min(MON$READ_ONLY) from MON$TRANSACTIONS");
        monitor.addLine(" where MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        monitor.open();
        return std::pair{monitor.field(0).asInteger(), monitor.field(1).asInteger()};
    };

    Query first(connection, "SQLQuery1");
    first.addLine("select BILL_DATE from TEMP_NOTEBATCHID");
    first.open();
    Query second(connection, "SQLQuery2");
    second.addLine("select count(*) from TEMP_NOTEBATCHID");
    second.open();
    // Both open queries and the monitor query itself run in that single transaction.
    EXPECT_EQ(transactions(), (std::pair<std::int64_t, std::int64_t>{1, 1}));

    Connection other("Lodmar");
    insertCounter(other, "2024/01/02");
    // Reopening with no commit on this attachment counts the fixture's row plus the one the other
    // attachment committed, giving 2.
    second.open();
    EXPECT_EQ(second.field(0).asInteger(), 2) << "read committed: the other attachment's commit shows";
}

TEST_F(ConnectionTest, AttachesAtFirstUse)
{
    // Neither connect() nor any earlier read is needed: a query or startTransaction attaches on
    // demand.
    Connection lazy("Lodmar");
    EXPECT_FALSE(lazy.connected());
    EXPECT_EQ(countRows(lazy, "TEMP_NOTEBATCHID"), 0);
    EXPECT_TRUE(lazy.connected());

    Connection lazyTransaction("Lodmar");
    lazyTransaction.startTransaction();
    EXPECT_TRUE(lazyTransaction.connected());
    // Ends the transaction that was started only to trigger the attachment.
    lazyTransaction.rollback();
}

TEST_F(ConnectionTest, DisconnectClosesOpenResults)
{
    insertCounter(connection, "2024/01/01");
    insertCounter(connection, "2024/01/02");
    Query reader(connection, "SQLQuery1");
    reader.addLine("select BILL_DATE from TEMP_NOTEBATCHID");
    reader.open();
    connection.startTransaction();
    // Drops the attachment, the open transaction and the reader's open result, all together.
    connection.disconnect();
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_FALSE(reader.active());

    reader.open();  // reconnects and prepares again
    // The two rows inserted outside any transaction were committed, so they survive the
    // disconnect.
    EXPECT_FALSE(reader.eof());
}

TEST_F(ConnectionTest, DuplicateKeyIsAUniqueViolation)
{
    insertCounter(connection, "2024/01/01");
    try {
        insertCounter(connection, "2024/01/01");
        FAIL() << "duplicate key accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.what();
        EXPECT_FALSE(e.isUpdateConflict());
        // The message starts with the query's name, "SQL_ID", followed by a colon and a space.
        EXPECT_EQ(std::string(e.what()).rfind("SQL_ID: ", 0), 0u) << e.what();
        EXPECT_EQ(e.sqlState(), "23000");
    }
}

TEST_F(ConnectionTest, LockedRowWithoutWaitingIsAnUpdateConflict)
{
    insertCounter(connection, "2024/01/01");
    ConnectionDefinition noWait = database.definition();
    // With waiting off, an update of a row locked by another transaction fails at once instead of
    // blocking until that transaction ends.
    noWait.waitOnLocks = false;
    Connection other("Lodmar", noWait);

    // holder keeps the row lock until the end of the test, when its guard ends without commit.
    TransactionGuard holder(connection);
    exec(connection, "update TEMP_NOTEBATCHID set LAST_ID = 2");
    TransactionGuard contender(other);
    try {
        exec(other, "update TEMP_NOTEBATCHID set LAST_ID = 3");
        FAIL() << "second update did not meet the lock";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.isUpdateConflict()) << e.what();
        // Only the SQLSTATE class is fixed: it must start with 40.
        EXPECT_EQ(e.sqlState().substr(0, 2), "40") << e.what();
    }
}

// One parameter row: the isolation set in the definition and the mode expected outside the
// explicit transaction.
struct IsolationCase {
    TransIsolation isolation;
    // MON$ISOLATION_MODE of a statement run outside the explicit transaction:
    // 1 repeatable read, 2 read committed, 3 read committed without versions.
    std::int64_t modeOutside;
};

// Lets gtest name a failing case by its isolation number instead of printing the raw bytes of the
// struct.
void PrintTo(const IsolationCase& c, std::ostream* os)
{
    *os << "definition isolation " << static_cast<int>(c.isolation);
}

class IsolationTest : public DatabaseTest, public testing::WithParamInterface<IsolationCase> {};

// Statements outside a transaction follow the definition's isolation. startTransaction opens a
// read committed one for each of the three definitions, so the row the fixture's connection
// commits shows up inside it.
TEST_P(IsolationTest, TheExplicitTransactionIsReadCommittedTheOthersFollowTheDefinition)
{
    // Reads the mode of the transaction the monitor query itself runs in, which is the
    // connection's current one.
    const auto mode = [](Connection& on) {
        Query monitor(on, "Monitor");
        monitor.addLine("select MON$ISOLATION_MODE from MON$TRANSACTIONS");
        monitor.addLine(" where MON$TRANSACTION_ID = CURRENT_TRANSACTION");
        monitor.open();
        return monitor.field(0).asInteger();
    };
    ConnectionDefinition definition = database.definition();
    definition.isolation = GetParam().isolation;
    Connection reader("Lodmar", definition);
    EXPECT_EQ(mode(reader), GetParam().modeOutside);

    TransactionGuard transaction(reader);
    EXPECT_EQ(mode(reader), 2);
    EXPECT_EQ(countRows(reader, "TEMP_NOTEBATCHID"), 0);
    insertCounter(connection, "2024/01/01");
    EXPECT_EQ(countRows(reader, "TEMP_NOTEBATCHID"), 1) << "another attachment's commit shows inside it";
}

INSTANTIATE_TEST_SUITE_P(Isolations, IsolationTest,
                         testing::Values(IsolationCase{TransIsolation::ReadCommitted, 2},
                                         IsolationCase{TransIsolation::RepeatableRead, 1},
                                         IsolationCase{TransIsolation::DirtyRead, 3}));

// With commitRetain on, the reader can go on to the third row after commit. With it off, reading
// on after commit raises a DatabaseError.
TEST_F(ConnectionTest, CommitRetainKeepsTheResultsOfTheTransactionReadable)
{
    for (const char* date : {"2024/01/01", "2024/01/02", "2024/01/03"})
        insertCounter(connection, date);
    for (const bool retain : {true, false}) {
        SCOPED_TRACE(retain ? "CommitRetain on" : "CommitRetain off");
        ConnectionDefinition definition = database.definition();
        definition.commitRetain = retain;
        Connection writer("Lodmar", definition);
        writer.startTransaction();
        Query reader(writer, "SQLQuery1");
        reader.addLine("select BILL_DATE from TEMP_NOTEBATCHID order by BILL_DATE");
        reader.open();
        writer.commit();
        EXPECT_FALSE(writer.inTransaction());
        if (retain) {
            // Two steps from the first row reach the last of the three dates in the ordered
            // result.
            reader.next();
            reader.next();
            EXPECT_EQ(reader.field("BILL_DATE").asString(), "2024/01/03");
            writer.startTransaction();  // ends the retained one
            writer.commit();
        } else {
            EXPECT_THROW((reader.next(), reader.next()), DatabaseError);
        }
    }
}

} // namespace
} // namespace nb::fb
