/*
 * Builds the read-only, labelled columns of one document's change log and fills them from
 * NOTEBATCH_LOG, newest first, through an SqlProvider on the given connection. The calculated WHAT
 * column is filled per entry by describeChange. describeChange takes the clerk's word for EVENT
 * and adds figures. Document events add the count and totals, note events the note's id and
 * amounts, and any other event the voucher's id and amount.
 */
#include "notebatch/change_history.h"

#include "data/firebird/script.h"
#include "data/money.h"

#include <map>

namespace nb {

namespace {

// Every column is read-only, and only text columns get a size, 255.
FieldDef column(const char* name, FieldType type, const char* label = "", int width = 0)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = type == FieldType::Text ? 255 : 0;
    def.displayLabel = label;
    def.displayWidth = width;
    def.readOnly = true;
    return def;
}

std::vector<FieldDef> historyFields()
{
    // WHAT is calculated rather than read, so the 255 that column() gave it is cleared.
    FieldDef what = column("WHAT", FieldType::Text, "變更內容", 60);
    what.size = 0;
    what.calculated = true;
    return {
        column("LOGGED_AT", FieldType::Text, "時間", 19),
        column("ENGINE_USER", FieldType::Text, "資料庫使用者", 12),
        column("SUITE_USER", FieldType::Text, "系統使用者", 10),
        column("CLIENT_ADDRESS", FieldType::Text, "來源位址", 15),
        what,
        column("EVENT", FieldType::Text),
        column("CHK_ID", FieldType::Text),
        column("VOUCHER_ID", FieldType::Text),
        column("COUNT_BEFORE", FieldType::Integer),
        column("COUNT_AFTER", FieldType::Integer),
        column("AMOUNT_BEFORE", FieldType::Float),
        column("AMOUNT_AFTER", FieldType::Float),
        column("CURRAMT_BEFORE", FieldType::Float),
        column("CURRAMT_AFTER", FieldType::Float),
    };
}

// Integer columns print as whole numbers; every other type goes through toCents and centsText.
std::string shown(const Field& field)
{
    if (field.isNull())
        return "（無）";
    if (field.type() == FieldType::Integer)
        return std::to_string(field.asInteger());
    return centsText(toCents(field.asFloat()));
}

// "名稱 前 → 後", or the one side there is.
std::string figure(const DataSet& entry, const std::string& label, const std::string& column)
{
    // With COUNT_BEFORE 3 and COUNT_AFTER 4, label 張數 gives "張數 3 → 4". With only COUNT_AFTER 4 it
    // gives "張數 4". With both null it gives empty text, which figures skips.
    const Field& before = entry.fieldByName(column + "_BEFORE");
    const Field& after = entry.fieldByName(column + "_AFTER");
    if (before.isNull() && after.isNull())
        return {};
    if (before.isNull())
        return label + " " + shown(after);
    if (after.isNull())
        return label + " " + shown(before);
    return label + " " + shown(before) + " → " + shown(after);
}

// The first non-empty part follows a full-width colon and later parts a full-width comma. When
// every part is empty, the text stays empty and the event word stands alone.
std::string figures(const DataSet& entry, std::initializer_list<std::pair<const char*, const char*>> wanted)
{
    std::string text;
    for (const auto& [label, column] : wanted)
        if (std::string part = figure(entry, label, column); !part.empty())
            text += (text.empty() ? "：" : "，") + part;
    return text;
}

} // namespace

std::string describeChange(const DataSet& entry)
{
    static const std::map<std::string, std::string> words = {
        {"DOCUMENT_CREATED", "新增兌現單"}, {"DOCUMENT_CHANGED", "修改兌現單"}, {"DOCUMENT_DELETED", "刪除兌現單"},
        {"NOTE_ADDED", "加入票據"},         {"NOTE_CHANGED", "修改票據"},       {"NOTE_REMOVED", "移除票據"},
        {"VOUCHER_BUILT", "拋轉傳票"},      {"VOUCHER_REMOVED", "刪除傳票"},
    };
    const std::string event = entry.fieldByName("EVENT").asString();
    const auto word = words.find(event);
    std::string text = word != words.end() ? word->second : event;
    // rfind at position 0 tests the prefix. An EVENT missing from the map keeps its own text and
    // goes to the voucher branch unless it starts with DOCUMENT_ or NOTE_.
    if (event.rfind("DOCUMENT_", 0) == 0)
        return text + figures(entry, {{"張數", "COUNT"}, {"票面合計", "AMOUNT"}, {"金額合計", "CURRAMT"}});
    if (event.rfind("NOTE_", 0) == 0)
        return text + " " + entry.fieldByName("CHK_ID").asString()
               + figures(entry, {{"票面金額", "AMOUNT"}, {"本幣金額", "CURRAMT"}});
    return text + " " + entry.fieldByName("VOUCHER_ID").asString() + figures(entry, {{"金額", "AMOUNT"}});
}

ChangeHistory::ChangeHistory(fb::Connection& connection)
    : CDS_History("CDS_History", historyFields()), connection_(connection), provider_(connection)
{
    CDS_History.setProvider(&provider_);
    // Runs per entry on that entry's own EVENT and figure columns, which the load's select must
    // therefore return.
    CDS_History.onCalcFields = [](DataSet& entry) { entry.fieldByName("WHAT").setAsString(describeChange(entry)); };
    DS_History.setDataSet(&CDS_History);
}

bool ChangeHistory::logKept()
{
    return fb::hasTable(connection_, "NOTEBATCH_LOG");
}

void ChangeHistory::load(const std::string& documentNo)
{
    documentNo_ = documentNo;
    // Closed before the command and parameter change, so the next open runs the new query.
    // Clearing the params drops any left from an earlier load.
    CDS_History.close();
    CDS_History.setCommandText(
        "select substring(cast(LOGGED_AT as varchar(24)) from 1 for 19) as LOGGED_AT, ENGINE_USER, SUITE_USER,"
        " CLIENT_ADDRESS, EVENT, CHK_ID, VOUCHER_ID, COUNT_BEFORE, COUNT_AFTER, AMOUNT_BEFORE, AMOUNT_AFTER,"
        " CURRAMT_BEFORE, CURRAMT_AFTER from NOTEBATCH_LOG where MASTERBILLID = :MASTERBILLID"
        " order by LOG_ID desc");
    CDS_History.clearParams();
    CDS_History.setParam("MASTERBILLID", documentNo);
    CDS_History.open();
}

} // namespace nb
