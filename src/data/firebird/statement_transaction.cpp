/*
 * Picks the transaction a statement runs in and, when it had to start its own, commits it in
 * complete() or rolls it back on destruction.
 */
#include "data/firebird/statement_transaction.h"

namespace nb::fb {

StatementTransaction::StatementTransaction(Connection& connection, Purpose purpose)
    : transaction_(purpose == Purpose::Read ? connection.readingTransaction() : connection.explicitTransaction())
{
    // There is no open transaction for the asked purpose, so this object starts and owns a short
    // one.
    if (!transaction_) {
        transaction_ = connection.startShortTransaction();
        shortLived_ = true;
    }
}

StatementTransaction::~StatementTransaction()
{
    if (shortLived_)
        rollbackQuietly(transaction_);
}

void StatementTransaction::complete(std::string_view context)
{
    // A borrowed transaction is left to its owner. After a commit transaction_ is empty, so a
    // second call returns here.
    if (!shortLived_ || !transaction_)
        return;
    callEngine(context, [&] {
        Status status;
        transaction_->commit(&status);
        transaction_.release();  // a successful commit gives up the reference
    });
}

} // namespace nb::fb
