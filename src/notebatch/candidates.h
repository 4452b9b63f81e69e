#pragma once

#include "data/value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nb {

class DataSet;
class Provider;

namespace fb {
class Query;
}

struct BankAccount {
    std::string accountNo;
    std::string bankName;
    std::string ledgerAccount;  // BANKSUB
};

// The bank account `accountId` as BANK_ACCOUNT holds it, read on `query`,
// or nothing when it holds no such account.
std::optional<BankAccount> findBankAccount(fb::Query& query, const std::string& accountId);

// What every new line of a document carries: the header's number and the
// time it was entered.
struct NewLineStamp {
    std::string documentNo;
    std::function<std::string()> entryTime;
};

// An account's notes as lines of the line set, read but not yet shown.
struct Candidates {
    std::vector<std::vector<Value>> lines;
};

// Where the candidates are read: the notes through one provider, which
// other documents hold them through another, on a connection of its own.
struct CandidateReaders {
    Provider& notes;
    Provider& holders;
};

// Every note of CHKRCV deposited for collection to `accountId` and due on or
// before `cashingDate` ("YYYY/MM/DD"), in the database's order, as unticked
// lines in the field order of `lines`, read through `readers`. A note that
// a stored document other than `documentNo` holds says so in its memo
// (REMARK). Raises when a note's amounts do not convert or the database
// fails; nothing is changed then.
Candidates readCandidates(const CandidateReaders& readers, const DataSet& lines, const std::string& accountId,
                          const std::string& cashingDate, const std::string& documentNo, const NewLineStamp& stamp);

// Puts the candidates in place of every line, the first one current; the
// grid hears of the new lines once.
void showCandidates(DataSet& lines, const Candidates& candidates);

} // namespace nb
