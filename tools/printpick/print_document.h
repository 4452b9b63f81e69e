#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::printpick {

// One cashed note as the document lists it.
struct PrintLine {
    std::string noteId;        // CHK_ID
    std::string customerName;  // CUST_NAME
    std::string dueDate;       // EXPDATE
    std::string advanceDate;   // ADVDATE
    double amount = 0;         // face amount
    double localAmount = 0;    // in local currency
};

// A saved cashing document with what its printed form shows.
struct PrintDocument {
    std::string number;
    std::string billDate;
    std::string accountId;
    std::string accountNo;
    std::string bankName;
    std::string employeeId;
    std::string depNo;
    std::string depName;
    std::string note;
    std::int64_t totalCount = 0;
    double totalAmount = 0;
    double totalLocal = 0;
    std::vector<PrintLine> lines;
};

// The saved document `documentNo` with its ticked lines, or nothing when
// there is no such document.
std::optional<PrintDocument> loadPrintDocument(fb::Connection& connection, const std::string& documentNo);

// Two decimals with thousands separators, e.g. "1,234,567.50" and "-12.00".
std::string amountText(double amount);

} // namespace nb::printpick
