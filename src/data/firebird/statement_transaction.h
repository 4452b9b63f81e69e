#pragma once

#include "data/firebird/connection.h"

namespace nb::fb {

// The transaction one statement runs in: the connection's explicit
// transaction when one is open, else a short one of its own that complete()
// commits, so that the statement takes effect when it completes. A short
// transaction not completed is rolled back.
class StatementTransaction {
public:
    enum class Purpose { Write, Read };
    explicit StatementTransaction(Connection& connection, Purpose purpose = Purpose::Write);
    ~StatementTransaction();
    StatementTransaction(const StatementTransaction&) = delete;
    StatementTransaction& operator=(const StatementTransaction&) = delete;

    Firebird::ITransaction* get() const { return transaction_.get(); }
    // Commits a short transaction; raises `context`-prefixed DatabaseError.
    void complete(std::string_view context);

private:
    Ref<Firebird::ITransaction> transaction_;
    bool shortLived_ = false;
};

} // namespace nb::fb
