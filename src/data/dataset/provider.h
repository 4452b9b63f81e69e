#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// Receives the rows of one fetch. The provider announces the result's column
// names once, then streams the rows; the receiver maps columns to its fields
// by name (without regard to case) and keeps its own compact copy.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void columns(const std::vector<std::string>& names) = 0;
    virtual void beginRow() = 0;
    virtual void setNull(std::size_t column) = 0;
    virtual void setText(std::size_t column, std::string_view text) = 0;
    virtual void setInteger(std::size_t column, std::int64_t value) = 0;
    virtual void setFloat(std::size_t column, double value) = 0;
    virtual void endRow() = 0;
};

// Runs a command text and streams its rows into a sink. Implemented over the
// database connection; tests can supply rows from memory.
class Provider {
public:
    virtual ~Provider() = default;
    virtual void fetch(const std::string& commandText, RowSink& sink) = 0;
};

} // namespace nb
