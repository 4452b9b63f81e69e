#pragma once

#include "data/firebird/connection_definition.h"
#include "data/firebird/fb_client.h"

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nb::fb {

class DatabaseError;

// The longest database name (a path, or "host:" and a path) a connection
// tries: the system's limit on a path.
inline constexpr std::size_t kMaxDatabaseNameBytes = PATH_MAX - 1;

// Something that keeps statements or cursors of a connection: the connection
// makes it let go of them before the attachment ends, and tells it when the
// connection itself goes away.
class ConnectionClient {
public:
    virtual void releaseStatements() noexcept = 0;
    virtual void forgetConnection() noexcept = 0;

protected:
    ~ConnectionClient() = default;
};

// One attachment to the database named by a connection definition, with at
// most one explicit transaction. Statements run outside it take effect when
// they complete. Two Connection objects are two attachments.
class Connection {
public:
    explicit Connection(std::string definitionName);
    // Connects with `definition` instead of reading the definition files.
    Connection(std::string definitionName, ConnectionDefinition definition);
    // Detaches without committing; never throws.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& definitionName() const { return definitionName_; }
    // The definition of the present attachment, or the one given at construction.
    const std::optional<ConnectionDefinition>& definition() const { return definition_; }

    // Reads the definition now and attaches; nothing when already connected.
    void connect();
    bool connected() const { return attachment_ != nullptr; }
    // Closes every statement of the connection, rolls back an open
    // transaction and detaches.
    void disconnect();

    // Read committed with record versions whatever the definition's
    // isolation, which governs the connection's other transactions.
    void startTransaction();
    // A read-only snapshot instead: every read in it sees the database as it
    // stood when it began, whatever others commit meanwhile.
    void startSnapshotTransaction();
    bool inTransaction() const { return transaction_ != nullptr; }
    // A failed commit leaves the transaction open for a rollback.
    void commit();
    // Raises "There is no active transaction" when none is open.
    void rollback();

    // What statements of this library need; each connects first.
    Firebird::IAttachment* attachment();
    unsigned dialect();
    // Another reference to the open explicit transaction, or null.
    Ref<Firebird::ITransaction> explicitTransaction();
    // A transaction for one statement run outside the explicit one.
    Ref<Firebird::ITransaction> startShortTransaction();
    // Where a select outside the explicit transaction reads: one read-only
    // read-committed transaction kept for the attachment's life, since
    // starting a transaction per select costs a synchronous page write.
    // It sees every commit at once and holds back no garbage collection.
    // Null under repeatable read, whose reads take short transactions.
    Ref<Firebird::ITransaction> readingTransaction();

    // After a failure on this connection: when it says the connection to
    // the database is lost (the server restarted, the network dropped),
    // lets go of the dead attachment, its transactions and the statements
    // of its clients without asking the engine, so that the next use
    // attaches anew. True when it did.
    bool letGoIfLost(const DatabaseError& failure) noexcept;

    // A variable of the engine's USER_SESSION context, set now when
    // connected and again on every later attachment: the database's
    // triggers read who the programs work for from it.
    void setSessionValue(const std::string& name, const std::string& value);

    void addClient(ConnectionClient* client);
    void removeClient(ConnectionClient* client) noexcept;

private:
    void attach(const ConnectionDefinition& definition);
    Ref<Firebird::ITransaction> beginTransaction(TransIsolation isolation, bool readOnly = false);
    void endRetainedTransaction() noexcept;
    void applySessionValues();

    std::string definitionName_;
    bool definitionGiven_ = false;
    std::optional<ConnectionDefinition> definition_;
    Ref<Firebird::IAttachment> attachment_;
    Ref<Firebird::ITransaction> transaction_;
    Ref<Firebird::ITransaction> reading_;
    // With CommitRetain on, a commit keeps the context of its transaction so
    // that cursors opened in it stay readable; it ends at the next start.
    Ref<Firebird::ITransaction> retained_;
    std::vector<ConnectionClient*> clients_;
    std::vector<std::pair<std::string, std::string>> sessionValues_;
};

// An explicit transaction for one block of work: rolled back when the block
// is left without commit().
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& connection);
    // A read-only snapshot (Connection::startSnapshotTransaction) instead.
    struct Snapshot {};
    TransactionGuard(Connection& connection, Snapshot);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();

private:
    Connection& connection_;
    bool committed_ = false;
};

} // namespace nb::fb
