#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb {

// A stored cashing document as the programs that read it back (the voucher
// builder, the print program) see it: the header and the lines it cashes.
struct StoredDocument {
    struct Line {
        std::string noteId;        // CHK_ID
        std::string customerName;  // CUST_NAME
        std::string dueDate;       // EXPDATE
        std::string advanceDate;   // ADVDATE
        double amount = 0;         // AMOUNT, the face amount
        double localAmount = 0;    // CURRAMT, in local currency
    };

    std::string number;
    std::string billDate;
    std::string accountId;
    std::string accountNo;
    std::string bankName;
    std::string ledgerAccount;  // MAIN_ACCNO
    std::string employeeId;
    std::string depNo;
    std::string note;
    std::int64_t totalCount = 0;
    double totalAmount = 0;
    double totalLocal = 0;
    // The marked lines, in the order the server gives them, which is the
    // order the cashing window lists them in.
    std::vector<Line> lines;
};

// The stored document `documentNo`, read in the connection's open
// transaction (else outside one); nothing when it has no header. With
// `lockHeader` the header row stays locked until that transaction ends, so
// that no rewrite or deletion of the document can come between the reading
// and what is written from it.
std::optional<StoredDocument> readStoredDocument(fb::Connection& connection, const std::string& documentNo,
                                                 bool lockHeader = false);

} // namespace nb
