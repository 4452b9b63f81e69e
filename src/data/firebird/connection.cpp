/*
 * Manages one database attachment and its transactions. Connect loads the definition when none was
 * given, checks the path length and that the file exists, attaches with UTF8 and the dialect, then
 * reapplies the stored session values. An explicit transaction in transaction_ runs read committed
 * or as a read-only snapshot. Reads outside it share reading_, a read-only transaction begun on
 * first use, and other statements outside it take short transactions. With commitRetain, a commit
 * parks its transaction in retained_ until the next start or disconnect. Registered clients are
 * told to release their statements before the attachment ends or is dropped as lost, and to forget
 * the connection when it is destroyed.
 */
#include "data/firebird/connection.h"

#include "data/firebird/database_error.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/query.h"
#include "platform/shown_value.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace nb::fb {

namespace {

// Builds a transaction parameter block in this order: version, read or write access, the
// isolation, then wait or no-wait from waitOnLocks. For example, ReadCommitted, writable and
// waiting gives version3, write, read_committed, rec_version, wait.
std::vector<unsigned char> transactionParameters(const ConnectionDefinition& definition, TransIsolation isolation,
                                                 bool readOnly = false)
{
    std::vector<unsigned char> tpb{isc_tpb_version3};
    tpb.push_back(readOnly ? isc_tpb_read : isc_tpb_write);
    switch (isolation) {
    case TransIsolation::RepeatableRead:
        tpb.push_back(isc_tpb_concurrency);
        break;
    case TransIsolation::DirtyRead:
        tpb.insert(tpb.end(), {isc_tpb_read_committed, isc_tpb_no_rec_version});
        break;
    case TransIsolation::ReadCommitted:
        tpb.insert(tpb.end(), {isc_tpb_read_committed, isc_tpb_rec_version});
        break;
    }
    tpb.push_back(definition.waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
    return tpb;
}

const char* const kNoActiveTransaction = "There is no active transaction";

// A database file that is not there is named as such, before a lock folder
// is made beside it or the engine reports an I/O error about it.
void requireDatabaseFile(const std::string& file, const std::string& definitionName)
{
    struct stat info {};
    // Returns quietly for names that are not local files, for files stat finds, and for stat
    // failures other than a missing file or path component, leaving those to the engine.
    if (!namesLocalFile(file) || ::stat(file.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return;
    // errno is saved before the message is built, because the string operations that follow may
    // change it.
    const int error = errno;
    throw DatabaseError("找不到資料庫 " + file + "（連線設定 " + definitionName
                        + "）。請確認資料庫檔案還在，或請系統管理員更正連線設定。\n" + std::strerror(error));
}

} // namespace

Connection::Connection(std::string definitionName) : definitionName_(std::move(definitionName)) {}

// definitionGiven_ stops connect from loading the definition from the files.
Connection::Connection(std::string definitionName, ConnectionDefinition definition)
    : definitionName_(std::move(definitionName)), definitionGiven_(true), definition_(std::move(definition))
{
}

Connection::~Connection()
{
    // disconnect comes first so clients release their statements while the attachment still
    // exists; only afterwards are they told to forget the connection.
    try {
        disconnect();
    } catch (...) {
        // The attachment is dropped either way; there is no one left to tell.
    }
    for (ConnectionClient* client : clients_)
        client->forgetConnection();
}

void Connection::connect()
{
    if (connected())
        return;
    // Without a given definition, the files are read again on every new attachment, so a changed
    // file takes effect at the next connect after a disconnect or lost connection.
    if (!definitionGiven_)
        definition_ = ConnectionDefinition::load(definitionName_);
    attach(*definition_);
}

void Connection::attach(const ConnectionDefinition& definition)
{
    // The system opens no longer path, and the engine's words about one are
    // cut before they say why.
    if (definition.database.size() > kMaxDatabaseNameBytes)
        throw DatabaseError("The database name of connection definition '" + definitionName_ + "' is too long ("
                            + std::to_string(definition.database.size()) + " bytes, at most "
                            + std::to_string(kMaxDatabaseNameBytes) + "): " + shownValue(definition.database));
    requireDatabaseFile(definition.database, definitionName_);
    useLockFolderFor(definition.database);
    // Any engine exception while building the parameters or attaching becomes a DatabaseError,
    // with no context, through raiseEngineError.
    try {
        Status status;
        Owned<Firebird::IXpbBuilder> dpb = newDatabaseParameters(status, definition.userName, definition.password);
        if (!definition.roleName.empty())
            dpb->insertString(&status, isc_dpb_sql_role_name, definition.roleName.c_str());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, definition.sqlDialect);

        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        attachment_.reset(provider->attachDatabase(&status, definition.database.c_str(),
                                                   dpb->getBufferLength(&status), dpb->getBuffer(&status)));
    } catch (const Firebird::FbException& failure) {
        raiseEngineError(failure, {});
    }
    // Session values are applied on every attachment, including one made again after a lost
    // connection, because USER_SESSION context belongs to one attachment.
    applySessionValues();
}

void Connection::setSessionValue(const std::string& name, const std::string& value)
{
    // Names are matched exactly; setting a known name again replaces its value in place, so the
    // list keeps one entry per name in first-set order.
    const auto known = std::find_if(sessionValues_.begin(), sessionValues_.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (known != sessionValues_.end())
        known->second = value;
    else
        sessionValues_.emplace_back(name, value);
    // When not connected, the value waits for the next attachment.
    if (connected())
        applySessionValues();
}

void Connection::applySessionValues()
{
    if (sessionValues_.empty())
        return;
    // One statement serves every pair: each open runs rdb$set_context with the new parameters, and
    // close ends that cursor before the next pair.
    Query setting(*this, "SessionContext",
                  "select rdb$set_context('USER_SESSION', :NAME, :VALUE) from rdb$database");
    for (const auto& [name, value] : sessionValues_) {
        setting.setParam("NAME", name);
        setting.setParam("VALUE", value);
        setting.open();
        setting.close();
    }
}

void Connection::disconnect()
{
    // Clients let go of their statements before any transaction or the attachment ends, so no
    // statement outlives what it runs in.
    for (ConnectionClient* client : clients_)
        client->releaseStatements();
    // An open explicit transaction is rolled back, not committed; only a retained context is
    // committed, by endRetainedTransaction.
    rollbackQuietly(transaction_);
    rollbackQuietly(reading_);
    endRetainedTransaction();
    if (!attachment_)
        return;
    // The attachment is taken out of the member before detaching, so a failed detach does not
    // leave this object attached.
    Ref<Firebird::IAttachment> attachment = std::move(attachment_);
    callEngine({}, [&] {
        Status status;
        attachment->detach(&status);
        attachment.release();  // a successful detach gives up the reference
    });
}

void Connection::startTransaction()
{
    // Connects if needed, so a transaction may be the first use of the connection.
    connect();
    if (transaction_)
        throw DatabaseError("A transaction is already active");
    endRetainedTransaction();
    // Numbering, saving and deleting always run read committed: what they
    // check and write must be what others have committed, whatever the
    // definition asks of the connection's other transactions.
    transaction_ = beginTransaction(TransIsolation::ReadCommitted);
}

void Connection::startSnapshotTransaction()
{
    connect();
    if (transaction_)
        throw DatabaseError("A transaction is already active");
    endRetainedTransaction();
    // Repeatable read here is the concurrency isolation, read-only.
    transaction_ = beginTransaction(TransIsolation::RepeatableRead, true);
}

void Connection::commit()
{
    if (!transaction_)
        throw DatabaseError(kNoActiveTransaction);
    try {
        // On success transaction_ ends up empty either way, so inTransaction turns false; on
        // failure it is kept, which lets the caller roll back.
        callEngine({}, [&] {
            Status status;
            if (definition_->commitRetain) {
                transaction_->commitRetaining(&status);
                retained_ = std::move(transaction_);
            } else {
                transaction_->commit(&status);
                transaction_.release();  // a successful commit gives up the reference
            }
        });
    } catch (const DatabaseError& failure) {
        // A lost connection drops every reference before the error goes on, so a
        // TransactionGuard's destructor then finds no transaction to roll back.
        letGoIfLost(failure);
        throw;
    }
}

void Connection::rollback()
{
    if (!transaction_)
        throw DatabaseError(kNoActiveTransaction);
    // A transaction whose rollback fails is dead to us as well: the engine
    // rolls it back when the attachment ends.
    Ref<Firebird::ITransaction> transaction = std::move(transaction_);
    try {
        callEngine({}, [&] {
            Status status;
            transaction->rollback(&status);
            transaction.release();  // a successful rollback gives up the reference
        });
    } catch (const DatabaseError& failure) {
        letGoIfLost(failure);
        throw;
    }
}

Firebird::IAttachment* Connection::attachment()
{
    connect();
    return attachment_.get();
}

unsigned Connection::dialect()
{
    connect();
    return static_cast<unsigned>(definition_->sqlDialect);
}

// The caller gets its own reference, added with addRef, while the member keeps its own.
Ref<Firebird::ITransaction> Connection::explicitTransaction()
{
    if (!transaction_)
        return nullptr;
    transaction_->addRef();
    return Ref<Firebird::ITransaction>(transaction_.get());
}

Ref<Firebird::ITransaction> Connection::readingTransaction()
{
    // Inside an explicit transaction, reads share it and so see its uncommitted writes.
    if (transaction_)
        return explicitTransaction();
    connect();
    // A kept repeatable-read transaction would show every later read the database as it stood when
    // that transaction began.
    if (definition_->isolation == TransIsolation::RepeatableRead)
        return nullptr;
    // Begun on first use and kept until disconnect or a lost connection; it is read-only and uses
    // the definition's isolation.
    if (!reading_)
        reading_ = beginTransaction(definition_->isolation, true);
    reading_->addRef();
    return Ref<Firebird::ITransaction>(reading_.get());
}

Ref<Firebird::ITransaction> Connection::startShortTransaction()
{
    connect();
    return beginTransaction(definition_->isolation);
}

Ref<Firebird::ITransaction> Connection::beginTransaction(TransIsolation isolation, bool readOnly)
{
    const std::vector<unsigned char> tpb = transactionParameters(*definition_, isolation, readOnly);
    // start is a lambda so the same attempt can be made twice. attachment() inside it connects
    // when attachment_ is empty, so after letGoIfLost has dropped a dead attachment, the second
    // call begins on a new one.
    const auto start = [&] {
        return callEngine({}, [&] {
            Status status;
            return Ref<Firebird::ITransaction>(
                attachment()->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()));
        });
    };
    try {
        return start();
    } catch (const DatabaseError& failure) {
        // Starting a transaction changes nothing: one that found the
        // connection lost starts on a new attachment instead.
        if (!letGoIfLost(failure))
            throw;
        // A failure on the second attempt propagates.
        return start();
    }
}

bool Connection::letGoIfLost(const DatabaseError& failure) noexcept
{
    // Only a ConnectionLost failure while still attached counts; a later report of the same loss,
    // after attachment_ is gone, returns false.
    if (failure.kind() != DatabaseErrorKind::ConnectionLost || !attachment_)
        return false;
    for (ConnectionClient* client : clients_)
        client->releaseStatements();
    // The engine has ended them with the attachment; only our references go.
    transaction_.reset();
    reading_.reset();
    retained_.reset();
    attachment_.reset();
    return true;
}

void Connection::endRetainedTransaction() noexcept
{
    // Ends the retained context by committing it, and falls back to a quiet rollback when the
    // commit throws, so no error escapes this noexcept method.
    if (!retained_)
        return;
    try {
        Status status;
        retained_->commit(&status);
        retained_.release();
    } catch (const Firebird::FbException&) {
        rollbackQuietly(retained_);
    }
}

void Connection::addClient(ConnectionClient* client)
{
    // Clients are kept as raw pointers, so a client must be removed before it is destroyed. Adding
    // the same client twice makes it told twice, until removeClient erases both entries.
    clients_.push_back(client);
}

void Connection::removeClient(ConnectionClient* client) noexcept
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

TransactionGuard::TransactionGuard(Connection& connection) : connection_(connection)
{
    connection_.startTransaction();
}

TransactionGuard::TransactionGuard(Connection& connection, Snapshot) : connection_(connection)
{
    connection_.startSnapshotTransaction();
}

TransactionGuard::~TransactionGuard()
{
    // There is nothing to undo after a commit, or when the transaction is already gone, as after a
    // lost connection dropped it.
    if (committed_ || !connection_.inTransaction())
        return;
    try {
        connection_.rollback();
    } catch (...) {
        // Rolling back on the way out of a failure must not hide that failure.
    }
}

void TransactionGuard::commit()
{
    // committed_ is set only after commit returns, so a failed commit is still rolled back when
    // the guard is destroyed.
    connection_.commit();
    committed_ = true;
}

} // namespace nb::fb
