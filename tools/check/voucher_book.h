#pragma once

#include "check/books_snapshot.h"
#include "check/document_book.h"
#include "check/findings.h"
#include "check/stored_money.h"
#include "check/text_hash.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nb::check {

// The vouchers of cashing documents (ACC_MAIN rows of source kind "T") and
// the ACC_MAST rows, checked against each other and against the documents
// they were built from: the voucher builder dates a voucher as its document
// and debits the ledger account the document keeps with the sum of one
// credit per note, each the note's local amount to the cent. The table of
// vouchers due says which documents still expect one.
class VoucherBook {
public:
    VoucherBook(CheckReport& report, DocumentBook& documents) : report_(report), documents_(documents) {}

    void addLine(const VoucherLineRow& row);
    // Gives each document the numbers of its vouchers, once every line is in.
    void linkDocuments();
    // A document the database says must have its voucher built again;
    // every one before the ACC_MAST rows.
    void addDue(const VoucherDueRow& row);
    void addHeader(const VoucherHeaderRow& row);
    // A note `document` cashes with `local`, looked for among the credits of
    // each of its vouchers.
    void matchNote(const std::string& documentNo, const Document& document, std::string_view note, Cents local);
    // Reports what is left: unbalanced vouchers, credits no note matched,
    // debits of another ledger account, vouchers dated otherwise than their
    // document or whose document is gone, documents owing a voucher.
    void finish();

private:
    struct Credit {
        std::string memo;
        std::optional<Cents> amount;
        bool matched = false;
    };
    struct Voucher {
        std::string document;
        CentsSum debits;
        CentsSum credits;
        std::vector<std::string> debitAccounts;
        // Of its lines and its ACC_MAST row.
        std::vector<std::string> dates;
        // Sorted by the note their memo names, once linked.
        std::vector<Credit> creditLines;
        bool hasHeader = false;
    };

    struct Due {
        std::string since;
        // The ACC_MAST row of its voucher, left without lines.
        std::string removedVoucher;
    };

    struct ByNote;
    void checkVoucher(const std::string& number, const Voucher& voucher);
    void checkDue(const std::string& documentNo, const Due& due);

    CheckReport& report_;
    DocumentBook& documents_;
    TextMap<Voucher> vouchers_;
    std::map<std::string, Due, std::less<>> due_;
};

} // namespace nb::check
