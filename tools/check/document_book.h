#pragma once

#include "check/books_snapshot.h"
#include "check/findings.h"
#include "check/stored_money.h"
#include "check/text_hash.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::check {

// A stored cashing document: its header, and what its lines added up to.
struct Document {
    std::string billDate;
    std::string accountId;
    // The ledger account its voucher debits: the one the header kept, or,
    // where it kept none, the bank account's, as the voucher builder takes it.
    std::string ledgerAccount;
    std::optional<double> totalCount;
    std::optional<double> totalAmount;
    std::optional<double> totalLocal;

    std::int64_t lines = 0;
    std::int64_t marked = 0;
    CentsSum amount;
    CentsSum local;
    // Numbers of its vouchers in ACC_MAIN.
    std::vector<std::string> vouchers;
};

// The documents of the books, checked as their lines stream past: each
// marked line against its note by the save's own rules, and each header's
// totals against its marked lines, to the cent.
class DocumentBook {
public:
    explicit DocumentBook(CheckReport& report) : report_(report) {}

    void addBankAccount(const BankAccountRow& row);
    // Every bank account first: a header without a ledger account takes its
    // account's.
    void addHeader(const HeaderRow& row);

    // A stored line, counted into its document and checked against its note.
    // Returns its document and, for a line the document cashes, its local
    // amount; nothing for a line without a header.
    struct CountedLine {
        Document* document = nullptr;
        const std::string* number = nullptr;
        bool marked = false;
        std::optional<Cents> local;
    };
    CountedLine addLine(const LineRow& row);

    // Reports what the whole set of lines shows: headers whose totals or
    // count disagree, headers without lines, lines without a header.
    void finish();

    Document* find(std::string_view number);
    // Every document number the books hold, in headers and in lines without one.
    void forEachNumber(const std::function<void(const std::string&)>& each) const;
    // Every document, in no particular order.
    void forEachDocument(const std::function<void(const std::string&, Document&)>& each);

private:
    void checkAgainstNote(const std::string& number, const Document& document, const LineRow& row);

    CheckReport& report_;
    TextMap<std::string> bankLedgerAccounts_;
    TextMap<Document> documents_;
    std::map<std::string, std::int64_t, std::less<>> linesWithoutHeader_;
};

} // namespace nb::check
