#include "notebatch/due_notes.h"

#include "data/firebird/query.h"
#include "notebatch/held_notes.h"

namespace nb {

namespace {

constexpr std::string_view kHolderColumn = "NB_HELD_BY";
// Where the columns of the query below are.
constexpr std::size_t kIdColumn = 0;
constexpr std::size_t kAmountColumn = 6;
constexpr std::size_t kLocalAmountColumn = 7;

// Which of the account's due notes are on stored documents other than
// `documentNo`, each with the first such document by number, in one pass
// over the lines.
std::map<std::string, std::string> readHolders(fb::Query& query, const std::string& accountId,
                                               const std::string& cashingDate, const std::string& documentNo)
{
    query.close();
    query.clearSql();
    query.addLine("select s.CHK_ID, s.MASTERBILLID from NOTEBATCH_SUB s");
    query.addLine(" join CHKRCV c on c.ID = s.CHK_ID");
    query.addLine(" where c.ADVDATE <= :ADVDATE and c.TRNACNT_ID = :ACNT_ID and c.CHK_TYPE = '1'");
    query.addLine("   and s.MASTERBILLID <> :MASTERBILLID");
    query.setParam("ADVDATE", cashingDate);
    query.setParam("ACNT_ID", accountId);
    query.setParam("MASTERBILLID", documentNo);
    std::map<std::string, std::string> held;
    for (query.open(); !query.eof(); query.next()) {
        const std::string holder = query.field(std::size_t{1}).asString();
        const auto [at, added] = held.emplace(query.field(std::size_t{0}).asString(), holder);
        if (!added && holder < at->second)
            at->second = holder;
    }
    return held;
}

} // namespace

DueNotes::DueNotes(fb::Query& query, const std::string& accountId, const std::string& cashingDate,
                   const std::string& documentNo)
    : query_(query)
{
    const bool indexed = notesIndexed(query);
    if (!indexed)
        held_ = readHolders(query, accountId, cashingDate, documentNo);
    query.close();
    query.clearSql();
    // The columns a line copies; the account and the note type are known.
    query.addLine("select c.ID, c.CUST_ID, c.CUST_NAME, c.EXPDATE, c.ADVDATE, c.TRNDATE, c.AMOUNT, c.CURRAMT, c.RATE");
    if (indexed) {
        query.addLine(" , (select first 1 s.MASTERBILLID from NOTEBATCH_SUB s");
        query.addLine("   where s.CHK_ID = c.ID and s.MASTERBILLID <> :MASTERBILLID) as " + std::string(kHolderColumn));
        query.setParam("MASTERBILLID", documentNo);
    }
    query.addLine(" from CHKRCV c where c.ADVDATE <= :ADVDATE");
    query.addLine(" and c.TRNACNT_ID = :ACNT_ID and c.CHK_TYPE = '1' ");
    query.setParam("ADVDATE", cashingDate);
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (indexed)
        holderColumn_ = query.fieldCount() - 1;
}

bool DueNotes::atEnd() const
{
    return query_.eof();
}

void DueNotes::next()
{
    query_.next();
}

std::string DueNotes::id() const
{
    return query_.field(kIdColumn).asString();
}

double DueNotes::amount() const
{
    return query_.field(kAmountColumn).asFloat();
}

double DueNotes::localAmount() const
{
    return query_.field(kLocalAmountColumn).asFloat();
}

std::optional<std::string> DueNotes::holder() const
{
    if (holderColumn_) {
        const auto holder = query_.field(*holderColumn_);
        return holder.isNull() ? std::nullopt : std::optional<std::string>(holder.asString());
    }
    const auto held = held_.find(id());
    return held == held_.end() ? std::nullopt : std::optional<std::string>(held->second);
}

} // namespace nb
