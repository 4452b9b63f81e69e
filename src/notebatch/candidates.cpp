#include "notebatch/candidates.h"

#include "data/dataset/dataset.h"
#include "data/firebird/query.h"
#include "notebatch/document_store.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace nb {

namespace {

// Notes held by other stored documents: CHK_ID and the holding document.
using HeldNotes = std::map<std::string, std::string>;

// Where each copied value comes from and goes to, looked up once per load.
class CandidateCopier {
public:
    CandidateCopier(const fb::Query& query, const DataSet& lines, const NewLineStamp& stamp, const HeldNotes& held)
        : query_(query), stamp_(stamp), held_(held), width_(lines.fieldCount())
    {
        for (const auto& [field, column] : kTextColumns)
            texts_.push_back({lines.fieldByName(field).index(), columnIndex(column)});
        for (const char* field : {"AMOUNT", "CURRAMT", "RATE"})
            amounts_.push_back({lines.fieldByName(field).index(), columnIndex(field)});
        documentNo_ = lines.fieldByName("MASTERBILLID").index();
        entryTime_ = lines.fieldByName("KEYINTIME").index();
        checked_ = lines.fieldByName("CHECKED").index();
        memo_ = lines.fieldByName("REMARK").index();
        noteId_ = lines.fieldByName("CHK_ID").index();
        id_ = columnIndex("ID");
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
        line[entryTime_] = stamp_.entryTime();
        line[checked_] = std::string("F");
        if (const auto holder = held_.find(std::get<std::string>(line[noteId_])); holder != held_.end())
            line[memo_] = heldMemo(holder->second);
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

    const fb::Query& query_;
    const NewLineStamp& stamp_;
    const HeldNotes& held_;
    std::size_t width_;
    std::vector<std::pair<std::size_t, std::size_t>> texts_;
    std::vector<std::pair<std::size_t, std::size_t>> amounts_;
    std::size_t documentNo_ = 0;
    std::size_t entryTime_ = 0;
    std::size_t checked_ = 0;
    std::size_t memo_ = 0;
    std::size_t noteId_ = 0;
    std::size_t id_ = 0;
};

// Which of the account's due notes are on stored documents other than
// `documentNo`, each with the first such document by number.
HeldNotes readHeldNotes(fb::Query& query, const std::string& accountId, const std::string& cashingDate,
                        const std::string& documentNo)
{
    query.close();
    query.clearSql();
    query.addLine("select s.CHK_ID, min(s.MASTERBILLID) from NOTEBATCH_SUB s");
    query.addLine(" join CHKRCV c on c.ID = s.CHK_ID");
    query.addLine(" where c.ADVDATE <= :ADVDATE and c.TRNACNT_ID = :ACNT_ID and c.CHK_TYPE = '1'");
    query.addLine("   and s.MASTERBILLID <> :MASTERBILLID");
    query.addLine(" group by s.CHK_ID");
    query.setParam("ADVDATE", cashingDate);
    query.setParam("ACNT_ID", accountId);
    query.setParam("MASTERBILLID", documentNo);
    HeldNotes held;
    for (query.open(); !query.eof(); query.next())
        held.emplace(query.field(std::size_t{0}).asString(), query.field(std::size_t{1}).asString());
    return held;
}

constexpr std::string_view kHeldMemoPrefix = "已在兌現單 ";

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
    const HeldNotes held = readHeldNotes(query, accountId, cashingDate, documentNo);
    query.close();
    query.clearSql();
    query.addLine("select * from CHKRCV ");
    query.addLine(" where ADVDATE <= :ADVDATE");
    query.addLine(" and TRNACNT_ID = :ACNT_ID and CHK_TYPE = '1' ");
    query.setParam("ADVDATE", cashingDate);
    query.setParam("ACNT_ID", accountId);
    query.open();
    Candidates candidates;
    if (query.field("ID").isNull())
        return candidates;
    const CandidateCopier copier(query, lines, stamp, held);
    for (; !query.eof(); query.next())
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

std::string heldMemo(const std::string& holder)
{
    return std::string(kHeldMemoPrefix) + holder;
}

std::optional<std::string> holderInMemo(const std::string& memo)
{
    if (memo.size() <= kHeldMemoPrefix.size() || !memo.starts_with(kHeldMemoPrefix))
        return std::nullopt;
    return memo.substr(kHeldMemoPrefix.size());
}

std::string heldNoteMessage(const std::string& noteId, const std::string& holder)
{
    return "票據 " + noteId + " 已在兌現單 " + holder + "，不可重複兌現";
}

} // namespace nb
