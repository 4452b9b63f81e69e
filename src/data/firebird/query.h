#pragma once

#include "data/firebird/connection.h"
#include "data/firebird/prepared_statement.h"
#include "data/firebird/statement_transaction.h"
#include "data/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {

class Query;

// One column of a query's current row, read in the type the caller asks for.
class QueryField {
public:
    const std::string& name() const;
    bool isNull() const;
    const Value& value() const;
    // Null reads as empty text, numbers in their shortest decimal form.
    std::string asString() const;
    // Null reads as 0; text must hold a number.
    std::int64_t asInteger() const;
    double asFloat() const;

private:
    friend class Query;
    QueryField(const Query& query, std::size_t index) : query_(&query), index_(index) {}

    const Query* query_;
    std::size_t index_;
};

// The reusable statement component: closed, cleared, filled with lines, given
// its parameters, then opened or executed. Its errors put its name and ": "
// before their text. The result stays readable until its next use.
class Query : private ConnectionClient {
public:
    Query(Connection& connection, std::string name);
    // A statement with one text for its life: prepared at its first run and
    // kept while the component lives.
    Query(Connection& connection, std::string name, std::string sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& name() const { return name_; }

    void close();
    void clearSql();
    void addLine(std::string line);
    // The statement replaced by `sql`: closed, cleared and refilled at once.
    void setSql(std::string sql);
    // The statement: the lines joined by line breaks.
    std::string sql() const;
    // Sets the parameter written ":NAME" in the statement (case does not
    // matter); the value's type is the parameter's type.
    void setParam(std::string_view name, Value value);

    // For a statement that returns rows; positions on the first of them.
    void open();
    // For any other statement.
    void execSql();

    bool active() const { return active_; }
    bool eof() const { return !active_ || eof_; }
    void next();

    std::size_t fieldCount() const;
    const std::string& fieldName(std::size_t index) const;
    QueryField field(std::string_view name) const;
    QueryField field(std::size_t index) const;

private:
    friend class QueryField;

    void releaseStatements() noexcept override;
    void forgetConnection() noexcept override;

    Connection& requireConnection();
    // `wrote` turns true once a statement that may write has run.
    void openOnce(Connection& connection, bool& wrote);
    void execOnce(Connection& connection);
    bool fetchInto(std::vector<Value>& row);
    void finishCursor();
    [[noreturn]] void fail(const std::string& text) const;
    const std::vector<Value>& currentRow() const;

    Connection* connection_;
    std::string name_;
    std::vector<std::string> lines_;
    struct Param {
        std::string name;
        Value value;
    };
    std::vector<Param> params_;
    std::optional<std::vector<std::string>> parameterNames_;
    PreparedStatement prepared_;

    std::optional<StatementTransaction> transaction_;
    Ref<Firebird::IResultSet> cursor_;
    std::vector<unsigned char> fetchBuffer_;
    std::vector<std::string> fieldNames_;
    std::vector<Value> current_;
    // The row after the current one is fetched ahead, so that the end of the
    // result is known, and its short transaction committed, at the last row.
    std::vector<Value> ahead_;
    bool hasAhead_ = false;
    bool active_ = false;
    bool eof_ = true;
};

} // namespace nb::fb
