#include "setup/demo_statements.h"

#include "data/money.h"
#include "platform/legacy_encoding.h"
#include "setup/statement_writer.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace nb::setup {

namespace {

const TableRows& table(const std::vector<TableRows>& data, const std::string& name)
{
    for (const TableRows& rows : data)
        if (rows.table == name)
            return rows;
    throw std::logic_error("the demo data has no " + name);
}

std::size_t column(const TableRows& rows, const std::string& name)
{
    const auto found = std::find(rows.columns.begin(), rows.columns.end(), name);
    if (found == rows.columns.end())
        throw std::logic_error(rows.table + " has no column " + name);
    return static_cast<std::size_t>(found - rows.columns.begin());
}

std::string text(const Value& value) { return valueToText(value); }

std::chrono::year_month_day dayOf(const std::string& date)
{
    // "YYYY/MM/DD", as the demo data writes dates.
    return std::chrono::year{std::stoi(date.substr(0, 4))} / std::stoi(date.substr(5, 2)) / std::stoi(date.substr(8, 2));
}

} // namespace

DemoStatements makeDemoStatements(const std::vector<TableRows>& demoData, Day today)
{
    const TableRows& accounts = table(demoData, "BANK_ACCOUNT");
    const TableRows& notes = table(demoData, "CHKRCV");
    const TableRows& lines = table(demoData, "NOTEBATCH_SUB");
    const std::vector<Value>& account = accounts.rows.front();
    DemoStatements result;
    result.accountId = text(account[column(accounts, "ACNT_ID")]);
    const std::string accountNo = text(account[column(accounts, "ACNT_NO")]);
    const std::string bankName = text(account[column(accounts, "BANK_NAME")]);

    std::set<std::string> held;
    for (const auto& line : lines.rows)
        held.insert(text(line[column(lines, "CHK_ID")]));

    const std::size_t id = column(notes, "ID"), customer = column(notes, "CUST_NAME"), advance = column(notes, "ADVDATE"),
                      local = column(notes, "CURRAMT"), to = column(notes, "TRNACNT_ID"), type = column(notes, "CHK_TYPE");
    std::vector<BankEntry> entries;
    bool heldShown = false;
    std::size_t free = 0;
    for (const auto& note : notes.rows) {
        if (text(note[to]) != result.accountId || text(note[type]) != "1" || text(note[advance]) > dateText(today))
            continue;
        statement::StatementEntry entry;
        entry.chequeNumber = text(note[id]);
        entry.amount = toCents(valueToDouble(note[local]));
        entry.valueDate = dayOf(text(note[advance]));
        if (held.count(entry.chequeNumber)) {
            if (heldShown)
                continue;
            heldShown = true;
        } else {
            // The first few show each case; the rest are credited as they should be.
            const std::size_t index = free++;
            if (index == 1)
                entry.amount += 10000; // the bank credited another amount
            else if (index == 2)
                entry.chequeNumber.clear(); // no cheque number given
            else if (index == 3)
                entry.returned = true; // came back unpaid
            else if (index % 5 == 4)
                continue; // not collected yet
        }
        entries.push_back({std::move(entry), text(note[customer])});
    }
    // A credit that pays no listed note.
    entries.push_back({{"", 1234500, "", std::chrono::year_month_day(today), false, {}}, "新興企業社"});
    std::stable_sort(entries.begin(), entries.end(), [](const BankEntry& a, const BankEntry& b) {
        return Day(*a.entry.valueDate) < Day(*b.entry.valueDate);
    });

    result.camt053 = camt053Text(accountNo, entries);
    result.big5Csv = convertEncoding(bankCsvText(bankName, accountNo, entries), "UTF-8", "CP950");
    return result;
}

} // namespace nb::setup
