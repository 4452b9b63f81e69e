#include "notebatch/candidates.h"

#include "data/dataset/dataset.h"
#include "data/firebird/query.h"
#include "notebatch/document_store.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace nb {

namespace {

// Where each copied value comes from and goes to, looked up once per load.
class CandidateCopier {
public:
    CandidateCopier(const fb::Query& query, const DataSet& lines, const NewLineStamp& stamp)
        : query_(query), stamp_(stamp), width_(lines.fieldCount())
    {
        for (const auto& [field, column] : kTextColumns)
            texts_.push_back({lines.fieldByName(field).index(), columnIndex(column)});
        for (const char* field : {"AMOUNT", "CURRAMT", "RATE"})
            amounts_.push_back({lines.fieldByName(field).index(), columnIndex(field)});
        documentNo_ = lines.fieldByName("MASTERBILLID").index();
        entryTime_ = lines.fieldByName("KEYINTIME").index();
        checked_ = lines.fieldByName("CHECKED").index();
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
    std::size_t width_;
    std::vector<std::pair<std::size_t, std::size_t>> texts_;
    std::vector<std::pair<std::size_t, std::size_t>> amounts_;
    std::size_t documentNo_ = 0;
    std::size_t entryTime_ = 0;
    std::size_t checked_ = 0;
    std::size_t id_ = 0;
};

} // namespace

void fillBankAccount(fb::Query& query, DataSet& header, const std::string& accountId)
{
    query.close();
    query.clearSql();
    query.addLine("select * from BANK_ACCOUNT ");
    query.addLine(" where ACNT_ID = :ACNT_ID");
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (query.field("ACNT_ID").isNull())
        return;
    header.fieldByName("ACNT_NO").setAsString(query.field("ACNT_NO").asString());
    header.fieldByName("BANK_NAME").setAsString(query.field("BANK_NAME").asString());
}

void appendCandidates(fb::Query& query, DataSet& header, DataSet& lines, const std::string& accountId,
                      const DateSettings& settings, const NewLineStamp& stamp)
{
    const std::string cashingDate = normalisedDate(header.fieldByName("BILL_DATE").asString(), settings);
    query.close();
    query.clearSql();
    query.addLine("select * from CHKRCV ");
    query.addLine(" where ADVDATE <= :ADVDATE");
    query.addLine(" and TRNACNT_ID = :ACNT_ID and CHK_TYPE = '1' ");
    query.setParam("ADVDATE", cashingDate);
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (query.field("ID").isNull())
        return;

    {
        ControlsDisabledScope quiet(lines);
        const CandidateCopier copier(query, lines, stamp);
        for (; !query.eof(); query.next())
            lines.appendRecord(copier.line());
    }
    lines.first();
}

} // namespace nb
