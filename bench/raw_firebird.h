#pragma once

#include <firebird/Interface.h>

#include <cstddef>
#include <string>

namespace nb::bench {

// Raw libfbclient, as a program would use it without any of our layers: the
// yardstick every benchmark divides by.
class RawFirebird {
public:
    RawFirebird(const std::string& database, const std::string& user, const std::string& password);
    ~RawFirebird();
    RawFirebird(const RawFirebird&) = delete;
    RawFirebird& operator=(const RawFirebird&) = delete;

    // Runs the select and fetches every row into the message buffer, touching
    // each column once. Returns the number of rows.
    std::size_t fetchAll(const std::string& select);
    // Runs one statement per row with prepared parameters (all text, as
    // `rows` x `columns` values) inside one transaction.
    void insertRows(const std::string& insert, std::size_t rows, std::size_t columns,
                    const std::string& (*valueAt)(std::size_t row, std::size_t column));
    void execute(const std::string& statement);

private:
    Firebird::IMaster* master_;
    Firebird::IStatus* statusBase_;
    Firebird::ThrowStatusWrapper status_;
    Firebird::IAttachment* attachment_ = nullptr;
};

} // namespace nb::bench
