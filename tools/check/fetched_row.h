#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nb::check {

// One fetched row by column position, as the fetch decoded it; its texts
// stay valid until the next row is fetched.
class FetchedRow {
public:
    bool isNull(std::size_t column) const { return nulls_[column]; }
    // Empty for null.
    std::string_view text(std::size_t column) const { return texts_[column]; }
    std::optional<std::string_view> optionalText(std::size_t column) const;
    // A key or code as the engine compares it: without trailing blanks.
    std::string_view key(std::size_t column) const;
    std::optional<std::string_view> optionalKey(std::size_t column) const;
    std::optional<double> number(std::size_t column) const;
    // A whole number other than 0.
    bool flag(std::size_t column) const { return !nulls_[column] && numbers_[column] != 0; }

    // Filled column by column, as a RowSink is handed them.
    void resize(std::size_t columns);
    void clear();
    void text(std::size_t column, std::string_view text);
    void whole(std::size_t column, std::int64_t value) { floating(column, static_cast<double>(value)); }
    void floating(std::size_t column, double value);

private:
    std::vector<bool> nulls_;
    std::vector<std::string_view> texts_;
    std::vector<double> numbers_;
};

} // namespace nb::check
