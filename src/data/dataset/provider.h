#pragma once

#include "data/value.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// Receives the rows of one fetch. The provider announces the result's column
// names once, then streams the rows; the receiver maps columns to its fields
// by name (without regard to case) and keeps its own compact copy. Text given
// to setText must stay readable until endRow(), where the row is copied once.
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

// A named parameter of a command text, written `:NAME` in the text.
struct ProviderParam {
    std::string name;
    Value value;
};

// One keyset window of a table's rows in the order of a unique, indexed key:
// the rows whose key is above `after` and at most `through` (a null bound
// does not bound), at most `limit` of them (0: no limit). Each window is a
// statement of its own, so no cursor stays open between windows.
struct KeysetWindow {
    std::string table;
    std::string keyField;
    Value after;
    Value through;
    std::size_t limit = 0;
};

// Runs a command text and streams its rows into a sink. Implemented over the
// database connection; tests can supply rows from memory.
class Provider {
public:
    virtual ~Provider() = default;
    virtual void fetch(const std::string& commandText, RowSink& sink) = 0;

    // A command text with bound values (a detail set's master key, a search
    // text). Providers that bind parameters override this; the default only
    // serves texts without parameters.
    virtual void fetchWithParams(const std::string& commandText,
                                 const std::vector<ProviderParam>& params, RowSink& sink)
    {
        if (!params.empty())
            throw std::logic_error("This provider does not bind parameters");
        fetch(commandText, sink);
    }

    // The rows of one keyset window, for sets that fetch in packets.
    virtual void fetchWindow(const KeysetWindow& window, RowSink& sink)
    {
        (void)window;
        (void)sink;
        throw std::logic_error("This provider does not fetch rows in packets");
    }
};

} // namespace nb
