#include "notebatch/candidates.h"

#include "data/dataset/dataset.h"
#include "data/firebird/query.h"
#include "notebatch/due_notes.h"
#include "notebatch/held_notes.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace nb {

namespace {

// Where each copied value comes from and goes to, looked up once per load.
class CandidateCopier {
public:
    CandidateCopier(const DueNotes& notes, const DataSet& lines, const NewLineStamp& stamp)
        : notes_(notes), query_(notes.note()), stamp_(stamp), width_(lines.fieldCount())
    {
        for (const auto& [field, column] : kTextColumns)
            texts_.push_back({lines.fieldByName(field).index(), columnIndex(column)});
        for (const char* field : {"AMOUNT", "CURRAMT", "RATE"})
            amounts_.push_back({lines.fieldByName(field).index(), columnIndex(field)});
        documentNo_ = lines.fieldByName("MASTERBILLID").index();
        entryTime_ = lines.fieldByName("KEYINTIME").index();
        checked_ = lines.fieldByName("CHECKED").index();
        memo_ = lines.fieldByName("REMARK").index();
        id_ = columnIndex("ID");
        // Taken once: the lines of one list are entered together.
        entryTimeText_ = stamp.entryTime();
    }

    // The line a note becomes, in the line set's field order.
    std::vector<Value> line() const
    {
        std::vector<Value> line(width_);
        // Amounts first: a note that cannot be taken adds nothing.
        for (const auto& [field, column] : amounts_) {
            const auto value = query_.field(column);
            if (value.isNull())
                throw ConversionError("Note '" + query_.field(id_).asString() + "' has no "
                                      + query_.fieldName(column));
            line[field] = value.asFloat();
        }
        for (const auto& [field, column] : texts_)
            line[field] = query_.field(column).asString();
        line[documentNo_] = stamp_.documentNo;
        line[entryTime_] = entryTimeText_;
        line[checked_] = std::string("F");
        if (const auto holder = notes_.holder())
            line[memo_] = heldMemo(*holder);
        return line;
    }

private:
    static constexpr std::pair<const char*, const char*> kTextColumns[] = {
        {"CHK_ID", "ID"},         {"CUST_ID", "CUST_ID"}, {"CUST_NAME", "CUST_NAME"},
        {"EXPDATE", "EXPDATE"},   {"ADVDATE", "ADVDATE"}, {"CHKRAGT_DATE", "TRNDATE"},
    };

    std::size_t columnIndex(std::string_view name) const
    {
        for (std::size_t i = 0; i < query_.fieldCount(); ++i)
            if (query_.fieldName(i).size() == name.size()
                && std::equal(name.begin(), name.end(), query_.fieldName(i).begin(),
                              [](char a, char b) { return std::toupper(a) == std::toupper(b); }))
                return i;
        throw std::runtime_error(query_.name() + ": Field '" + std::string(name) + "' not found");
    }

    const DueNotes& notes_;
    const fb::Query& query_;
    const NewLineStamp& stamp_;
    std::size_t width_;
    std::vector<std::pair<std::size_t, std::size_t>> texts_;
    std::vector<std::pair<std::size_t, std::size_t>> amounts_;
    std::size_t documentNo_ = 0;
    std::size_t entryTime_ = 0;
    std::string entryTimeText_;
    std::size_t checked_ = 0;
    std::size_t memo_ = 0;
    std::size_t id_ = 0;
};

} // namespace

std::optional<BankAccountNames> findBankAccount(fb::Query& query, const std::string& accountId)
{
    query.close();
    query.clearSql();
    query.addLine("select * from BANK_ACCOUNT ");
    query.addLine(" where ACNT_ID = :ACNT_ID");
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (query.field("ACNT_ID").isNull())
        return std::nullopt;
    return BankAccountNames{query.field("ACNT_NO").asString(), query.field("BANK_NAME").asString()};
}

Candidates readCandidates(fb::Query& query, const DataSet& lines, const std::string& accountId,
                          const std::string& cashingDate, const std::string& documentNo, const NewLineStamp& stamp)
{
    DueNotes notes(query, accountId, cashingDate, documentNo);
    Candidates candidates;
    if (notes.atEnd())
        return candidates;
    const CandidateCopier copier(notes, lines, stamp);
    for (; !notes.atEnd(); notes.next())
        candidates.lines.push_back(copier.line());
    return candidates;
}

void showCandidates(DataSet& lines, const Candidates& candidates)
{
    lines.emptyDataSet();
    if (candidates.lines.empty())
        return;
    {
        ControlsDisabledScope quiet(lines);
        for (const auto& line : candidates.lines)
            lines.appendRecord(line);
    }
    lines.first();
}

} // namespace nb
