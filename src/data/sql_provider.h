#pragma once

#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/firebird/prepared_statement.h"

#include <string>
#include <vector>

namespace nb {

// Fills datasets from the database: runs a command text on a connection and
// streams its rows into the sink straight from the fetch buffer. It reads
// inside the connection's explicit transaction when one is open, else in a
// short transaction of its own that ends with the fetch.
class SqlProvider : public Provider, private fb::ConnectionClient {
public:
    explicit SqlProvider(fb::Connection& connection);
    ~SqlProvider() override;
    SqlProvider(const SqlProvider&) = delete;
    SqlProvider& operator=(const SqlProvider&) = delete;

    void fetch(const std::string& commandText, RowSink& sink) override;
    void fetchWithParams(const std::string& commandText, const std::vector<ProviderParam>& params,
                         RowSink& sink) override;
    // select * from the table, bounded and ordered by the key, the bounds
    // and the limit bound as parameters; the table and key must be plain
    // names.
    void fetchWindow(const KeysetWindow& window, RowSink& sink) override;

private:
    // `delivered` turns true once a row has gone to the sink.
    void fetchOnce(fb::Connection& connection, const std::string& commandText, const std::vector<ProviderParam>& params,
                   RowSink& sink, bool& delivered);
    void releaseStatements() noexcept override;
    void forgetConnection() noexcept override;

    fb::Connection* connection_;
    fb::PreparedStatement prepared_;
    std::vector<unsigned char> row_;
};

} // namespace nb
