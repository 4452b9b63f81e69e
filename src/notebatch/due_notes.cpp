/*
 * Reads an account's notes from CHKRCV through a Provider that pushes each result row into a
 * RowSink. DueNoteSink turns each row into a DueNote and passes it to a callback. PairSink folds
 * rows of note and document number into a HolderMap. Both sinks reset their fields at each row
 * start and act at row end.
 */
#include "notebatch/due_notes.h"

#include "data/dataset/provider.h"

#include <array>
#include <map>

namespace nb {

namespace {

// The columns of the query below, in order.
enum Column : std::size_t {
    kId, kCustomerId, kCustomerName, kDueDate, kAdvanceDate, kDepositDate, kAmount, kLocalAmount, kRate,
};
// The six columns before kAmount are read as text; kAmount, kLocalAmount and kRate are read as
// numbers.
constexpr std::size_t kTextColumns = kAmount;

class DueNoteSink : public RowSink {
public:
    explicit DueNoteSink(const std::function<void(const DueNote&)>& each) : each_(each) {}

    void columns(const std::vector<std::string>&) override {}
    // Cleared so that a null column, which setNull ignores, reads as empty text or no number
    // rather than the previous row's value.
    void beginRow() override
    {
        texts_.fill({});
        numbers_.fill(std::nullopt);
    }
    void setNull(std::size_t) override {}
    void setText(std::size_t column, std::string_view text) override
    {
        if (column < kTextColumns)
            texts_[column] = text;
    }
    // An integer column is widened to double, so an amount sent as an integer still reaches
    // numbers_.
    void setInteger(std::size_t column, std::int64_t value) override { setFloat(column, static_cast<double>(value)); }
    void setFloat(std::size_t column, double value) override
    {
        // numbers_ is indexed from kAmount: amount is 0, local amount is 1, rate is 2.
        if (column >= kAmount && column <= kRate)
            numbers_[column - kAmount] = value;
    }
    void endRow() override
    {
        each_(DueNote{texts_[kId], texts_[kCustomerId], texts_[kCustomerName], texts_[kDueDate],
                      texts_[kAdvanceDate], texts_[kDepositDate], numbers_[0], numbers_[1], numbers_[2]});
    }

private:
    const std::function<void(const DueNote&)>& each_;
    std::array<std::string_view, kTextColumns> texts_{};
    std::array<std::optional<double>, 3> numbers_{};
};

// The notes of CHK_ID and MASTERBILLID, in the order given.
class PairSink : public RowSink {
public:
    explicit PairSink(HolderMap& holders) : holders_(holders) {}
    void columns(const std::vector<std::string>&) override {}
    void beginRow() override { key_ = value_ = {}; }
    void setNull(std::size_t) override {}
    // Column 0 is CHK_ID; any other column is taken as the document number.
    void setText(std::size_t column, std::string_view text) override { (column == 0 ? key_ : value_) = text; }
    void setInteger(std::size_t, std::int64_t) override {}
    void setFloat(std::size_t, double) override {}
    // A note found on several other documents keeps the smallest number by string order: rows
    // (N1,"B7") then (N1,"B12") keep "B12", since "B12" < "B7".
    void endRow() override
    {
        const auto at = holders_.find(key_);
        if (at == holders_.end())
            holders_.emplace(std::string(key_), std::string(value_));
        else if (value_ < at->second)
            at->second = value_;
    }

private:
    HolderMap& holders_;
    std::string_view key_;
    std::string_view value_;
};

} // namespace

// Maps each of the account's notes with ADVDATE up to the cashing date to a document other than
// documentNo that holds it.
HolderMap notesHeldElsewhere(Provider& provider, const std::string& accountId, const std::string& cashingDate,
                              const std::string& documentNo)
{
    // Driven from the account's due notes: with an index of the lines'
    // notes each note is looked up there, without one the lines are read
    // once for all notes.
    HolderMap holders;
    PairSink pairs(holders);
    provider.fetchWithParams("select s.CHK_ID, s.MASTERBILLID from NOTEBATCH_SUB s\n"
                             " join CHKRCV c on c.ID = s.CHK_ID\n"
                             " where c.ADVDATE <= :ADVDATE and c.TRNACNT_ID = :ACNT_ID and c.CHK_TYPE = '1'\n"
                             "   and s.MASTERBILLID <> :MASTERBILLID",
                             {{"ADVDATE", cashingDate}, {"ACNT_ID", accountId}, {"MASTERBILLID", documentNo}}, pairs);
    return holders;
}

// Calls `each` once per row: notes of type '1' on the account whose ADVDATE is not after
// cashingDate.
void forEachDueNote(Provider& provider, const std::string& accountId, const std::string& cashingDate,
                    const std::function<void(const DueNote&)>& each)
{
    DueNoteSink sink(each);
    provider.fetchWithParams(
        "select c.ID, c.CUST_ID, c.CUST_NAME, c.EXPDATE, c.ADVDATE, c.TRNDATE, c.AMOUNT, c.CURRAMT, c.RATE\n"
        " from CHKRCV c where c.ADVDATE <= :ADVDATE\n and c.TRNACNT_ID = :ACNT_ID and c.CHK_TYPE = '1' ",
        {{"ADVDATE", cashingDate}, {"ACNT_ID", accountId}}, sink);
}

} // namespace nb
