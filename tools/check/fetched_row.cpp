/*
 * Holds one fetched row by column position, filled and read by the same object. resize sizes every
 * column and marks it null. clear marks every column null again before the next row. text, whole
 * and floating each set a value and unmark its column. Readers get an empty view or nothing for a
 * null column, and key and optionalKey drop trailing blanks.
 */
#include "check/fetched_row.h"

#include <algorithm>

namespace nb::check {

std::optional<std::string_view> FetchedRow::optionalText(std::size_t column) const
{
    return nulls_[column] ? std::nullopt : std::optional<std::string_view>(texts_[column]);
}

std::string_view FetchedRow::key(std::size_t column) const
{
    const std::string_view text = texts_[column];
    // Only trailing spaces go: "AB  " gives "AB" and "  AB" stays as it is. An all-blank or empty
    // text gives an empty view.
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::optional<std::string_view> FetchedRow::optionalKey(std::size_t column) const
{
    return nulls_[column] ? std::nullopt : std::optional<std::string_view>(key(column));
}

std::optional<double> FetchedRow::number(std::size_t column) const
{
    return nulls_[column] ? std::nullopt : std::optional<double>(numbers_[column]);
}

void FetchedRow::resize(std::size_t columns)
{
    // Every column starts null until a setter reaches it.
    nulls_.assign(columns, true);
    texts_.assign(columns, {});
    numbers_.assign(columns, 0);
}

void FetchedRow::clear()
{
    // numbers_ keeps its old values, but number and flag check nulls_ first, so a null column
    // never shows them.
    std::fill(nulls_.begin(), nulls_.end(), true);
    std::fill(texts_.begin(), texts_.end(), std::string_view());
}

void FetchedRow::text(std::size_t column, std::string_view text)
{
    // Setting a value is what makes a column non-null; a column no setter touched reads as null.
    nulls_[column] = false;
    texts_[column] = text;
}

void FetchedRow::floating(std::size_t column, double value)
{
    nulls_[column] = false;
    numbers_[column] = value;
}

} // namespace nb::check
