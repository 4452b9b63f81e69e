#pragma once

#include <map>
#include <optional>
#include <string>

namespace nb {

namespace fb {
class Query;
}

// The notes of CHKRCV deposited for collection to an account and due by a
// cashing date, in the database's order, each with the stored document that
// holds it, other than the document being edited. The list of candidates
// and the save's check read them alike.
class DueNotes {
public:
    // Runs on `query`, which holds the current note; `cashingDate` is
    // "YYYY/MM/DD".
    DueNotes(fb::Query& query, const std::string& accountId, const std::string& cashingDate,
             const std::string& documentNo);

    bool atEnd() const;
    void next();
    // The current note's columns: ID, CUST_ID, CUST_NAME, EXPDATE, ADVDATE,
    // TRNDATE, AMOUNT, CURRAMT and RATE of CHKRCV.
    const fb::Query& note() const { return query_; }
    std::string id() const;
    double amount() const;
    double localAmount() const;
    std::optional<std::string> holder() const;

private:
    fb::Query& query_;
    // Where the database has no index of notes: the holders, read in one pass.
    std::map<std::string, std::string> held_;
    std::optional<std::size_t> holderColumn_;
};

} // namespace nb
