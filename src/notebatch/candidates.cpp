#include "notebatch/candidates.h"

#include "data/dataset/dataset.h"
#include "data/firebird/query.h"
#include "notebatch/due_notes.h"
#include "notebatch/held_notes.h"

#include <future>
#include <optional>

namespace nb {

namespace {

// Where each copied value goes, looked up once per list.
class CandidateCopier {
public:
    CandidateCopier(const DataSet& lines, const NewLineStamp& stamp)
        : width_(lines.fieldCount()), documentNo_(stamp.documentNo), entryTime_(stamp.entryTime())
    {
        const auto at = [&](const char* field) { return lines.fieldByName(field).index(); };
        noteField_ = at("CHK_ID");
        customerIdField_ = at("CUST_ID");
        customerNameField_ = at("CUST_NAME");
        dueDateField_ = at("EXPDATE");
        advanceDateField_ = at("ADVDATE");
        depositDateField_ = at("CHKRAGT_DATE");
        amountField_ = at("AMOUNT");
        localAmountField_ = at("CURRAMT");
        rateField_ = at("RATE");
        documentNoField_ = at("MASTERBILLID");
        entryTimeField_ = at("KEYINTIME");
        checkedField_ = at("CHECKED");
        memoField_ = at("REMARK");
    }

    // The line a note becomes, in the line set's field order.
    std::vector<Value> line(const DueNote& note) const
    {
        std::vector<Value> line(width_);
        // Amounts first: a note that cannot be taken adds nothing.
        const std::pair<const std::optional<double>&, const char*> amounts[] = {
            {note.amount, "AMOUNT"}, {note.localAmount, "CURRAMT"}, {note.rate, "RATE"}};
        for (const auto& [amount, column] : amounts)
            if (!amount)
                throw ConversionError("Note '" + std::string(note.id) + "' has no " + column);
        line[amountField_] = *note.amount;
        line[localAmountField_] = *note.localAmount;
        line[rateField_] = *note.rate;
        line[noteField_] = std::string(note.id);
        line[customerIdField_] = std::string(note.customerId);
        line[customerNameField_] = std::string(note.customerName);
        line[dueDateField_] = std::string(note.dueDate);
        line[advanceDateField_] = std::string(note.advanceDate);
        line[depositDateField_] = std::string(note.depositDate);
        line[documentNoField_] = documentNo_;
        // Taken once: the lines of one list are entered together.
        line[entryTimeField_] = entryTime_;
        line[checkedField_] = std::string("F");
        return line;
    }

    // Says on each line whose note another document holds which one it is.
    void markHeld(std::vector<std::vector<Value>>& lines, const HolderMap& holders) const
    {
        if (holders.empty())
            return;
        for (std::vector<Value>& line : lines)
            if (const auto held = holders.find(valueToText(line[noteField_])); held != holders.end())
                line[memoField_] = heldMemo(held->second);
    }

private:
    std::size_t width_;
    std::string documentNo_;
    std::string entryTime_;
    std::size_t noteField_ = 0;
    std::size_t customerIdField_ = 0;
    std::size_t customerNameField_ = 0;
    std::size_t dueDateField_ = 0;
    std::size_t advanceDateField_ = 0;
    std::size_t depositDateField_ = 0;
    std::size_t amountField_ = 0;
    std::size_t localAmountField_ = 0;
    std::size_t rateField_ = 0;
    std::size_t documentNoField_ = 0;
    std::size_t entryTimeField_ = 0;
    std::size_t checkedField_ = 0;
    std::size_t memoField_ = 0;
};

} // namespace

std::optional<BankAccount> findBankAccount(fb::Query& query, const std::string& accountId)
{
    query.setSql("select ACNT_ID, ACNT_NO, BANK_NAME, BANKSUB from BANK_ACCOUNT where ACNT_ID = :ACNT_ID");
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (query.field("ACNT_ID").isNull())
        return std::nullopt;
    return BankAccount{query.field("ACNT_NO").asString(), query.field("BANK_NAME").asString(),
                       query.field("BANKSUB").asString()};
}

Candidates readCandidates(const CandidateReaders& readers, const DataSet& lines, const std::string& accountId,
                          const std::string& cashingDate, const std::string& documentNo, const NewLineStamp& stamp)
{
    // Which notes other documents hold is a pass of its own over the
    // account's notes: asked on the other connection while the notes are
    // read on the first. Should the reading fail, the asking is waited for
    // and its answer dropped.
    std::future<HolderMap> holders = std::async(std::launch::async, [&] {
        return notesHeldElsewhere(readers.holders, accountId, cashingDate, documentNo);
    });
    const CandidateCopier copier(lines, stamp);
    Candidates candidates;
    forEachDueNote(readers.notes, accountId, cashingDate,
                   [&](const DueNote& note) { candidates.lines.push_back(copier.line(note)); });
    copier.markHeld(candidates.lines, holders.get());
    return candidates;
}

void showCandidates(DataSet& lines, const Candidates& candidates)
{
    lines.emptyDataSet();
    if (candidates.lines.empty())
        return;
    {
        ControlsDisabledScope quiet(lines);
        lines.appendRecords(candidates.lines);
    }
    lines.first();
}

} // namespace nb
