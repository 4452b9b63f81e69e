/*
 * Serves in-memory rows to a DataSet's RowSink, either all at once through fetch and
 * fetchWithParams or in keyset windows through fetchWindow. Each call is recorded so tests can
 * check what the set asked for. simpleFields, fill and ids build and read the small three-field
 * set that most dataset tests use.
 */
#pragma once

#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"

#include "platform/ascii_names.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb::test {

// Serves fixed rows from memory and remembers what it was asked for.
class FakeProvider : public Provider {
public:
    // Sent to the sink before any row. Row values are streamed by position, so value i goes to
    // column i.
    std::vector<std::string> columnNames;
    std::vector<std::vector<Value>> rows;
    // Counted only by fetch and fetchWithParams, never by fetchWindow.
    int fetchCount = 0;
    std::string lastCommand;
    std::vector<ProviderParam> lastParams;

    // A plain fetch passes no parameters, so lastParams is left empty.
    void fetch(const std::string& commandText, RowSink& sink) override
    {
        fetchWithParams(commandText, {}, sink);
    }

    void fetchWithParams(const std::string& commandText, const std::vector<ProviderParam>& params,
                         RowSink& sink) override
    {
        ++fetchCount;
        lastCommand = commandText;
        lastParams = params;
        stream(rows, sink);
    }

    // Keyset windows over the text column named by the window, compared as
    // bytes; each window asked is remembered, and failWindows refuses them.
    std::vector<KeysetWindow> windows;
    bool failWindows = false;

    void fetchWindow(const KeysetWindow& window, RowSink& sink) override
    {
        // The window is recorded before failWindows is checked, so a refused window still shows in
        // windows.
        windows.push_back(window);
        if (failWindows)
            throw std::runtime_error("the database is not reachable");
        // The key column is found with sameName. If no name matches, key equals the column count
        // and row.at throws out_of_range.
        std::size_t key = 0;
        while (key < columnNames.size() && !sameName(columnNames[key], window.keyField))
            ++key;
        const auto keyOf = [key](const std::vector<Value>& row) { return std::get<std::string>(row.at(key)); };
        // after is exclusive and through is inclusive, and a null bound is open. For example,
        // after "03" through "05" selects "04" and "05".
        std::vector<std::vector<Value>> chosen;
        for (const auto& row : rows)
            if ((isNull(window.after) || keyOf(row) > std::get<std::string>(window.after))
                && (isNull(window.through) || keyOf(row) <= std::get<std::string>(window.through)))
                chosen.push_back(row);
        // Sorted by byte comparison of the key text, whatever order rows has.
        std::sort(chosen.begin(), chosen.end(), [&](const auto& a, const auto& b) { return keyOf(a) < keyOf(b); });
        // A limit of 0 means no limit, which is how a request for the rest of the rows arrives.
        if (window.limit > 0 && chosen.size() > window.limit)
            chosen.resize(window.limit);
        stream(chosen, sink);
    }

private:
    // Each value is sent by the type it holds. Anything other than text, integer or float,
    // including an empty Value, is sent as null.
    void stream(const std::vector<std::vector<Value>>& streamed, RowSink& sink)
    {
        sink.columns(columnNames);
        for (const auto& row : streamed) {
            sink.beginRow();
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (const auto* s = std::get_if<std::string>(&row[c]))
                    sink.setText(c, *s);
                else if (const auto* n = std::get_if<std::int64_t>(&row[c]))
                    sink.setInteger(c, *n);
                else if (const auto* d = std::get_if<double>(&row[c]))
                    sink.setFloat(c, *d);
                else
                    sink.setNull(c);
            }
            sink.endRow();
        }
    }
};

// A small set: ID text 10 (required), NAME text 10, AMOUNT float.
inline std::vector<FieldDef> simpleFields()
{
    FieldDef id{.name = "ID", .type = FieldType::Text, .size = 10, .displayLabel = "編號", .required = true};
    FieldDef name{.name = "NAME", .type = FieldType::Text, .size = 10};
    FieldDef amount{.name = "AMOUNT", .type = FieldType::Float};
    return {id, name, amount};
}

// An open set of `count` rows with ID "1".."count", NAME "n1".., AMOUNT 10*i.
inline void fill(DataSet& ds, int count)
{
    ds.createDataSet();
    for (int i = 1; i <= count; ++i)
        ds.appendRecord({std::to_string(i), "n" + std::to_string(i), 10.0 * i});
    // Appending leaves the cursor wherever appendRecord put it, so first makes record 1 current.
    ds.first();
}

inline std::vector<std::string> ids(DataSet& ds)
{
    std::vector<std::string> out;
    // Reads the text in column 0, ID, of every record, for order checks.
    for (std::size_t row = 0; row < ds.recordCount(); ++row)
        out.push_back(ds.textAt(row, 0));
    return out;
}

} // namespace nb::test
