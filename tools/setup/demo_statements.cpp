/*
 * Builds the demo's sample bank statements from the rows makeDemoData produced: a camt.053 file,
 * and a CSV history of the first bank account converted to CP950. It takes that account's type-1
 * notes that clear by today and turns them into bank entries. The first few are bent into the
 * cases matching must handle: a note already on a saved document, a missing cheque number, two
 * notes credited as one sum, a wrong amount, and notes not yet collected. A returned cheque, a
 * credit for no note and a second account's statement are added, and entries are sorted by value
 * date.
 */
#include "setup/demo_statements.h"

#include "data/money.h"
#include "platform/legacy_encoding.h"
#include "setup/statement_writer.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

namespace nb::setup {

namespace {

// Finds a table by name and throws logic_error when it is absent.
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

// Reads characters 0-3, 5-6 and 8-9 as year, month and day; no other layout is understood.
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
    // The first account row is the one the main statement and the CSV describe.
    const std::vector<Value>& account = accounts.rows.front();
    DemoStatements result;
    result.accountId = text(account[column(accounts, "ACNT_ID")]);
    const std::string accountNo = text(account[column(accounts, "ACNT_NO")]);

    // Cheque numbers already on saved document lines.
    std::set<std::string> held;
    for (const auto& line : lines.rows)
        held.insert(text(line[column(lines, "CHK_ID")]));

    const std::size_t id = column(notes, "ID"), customer = column(notes, "CUST_NAME"), advance = column(notes, "ADVDATE"),
                      local = column(notes, "CURRAMT"), to = column(notes, "TRNACNT_ID"), type = column(notes, "CHK_TYPE");
    const auto dueBy = [&](const std::vector<Value>& note, const std::string& accountId) {
        // The dates are compared as text, which orders them correctly because the year comes first
        // and every field has a fixed width.
        return text(note[to]) == accountId && text(note[type]) == "1" && text(note[advance]) <= dateText(today);
    };
    const auto entryOf = [&](const std::vector<Value>& note) {
        statement::StatementEntry entry;
        entry.chequeNumber = text(note[id]);
        // Uses the local amount, so a foreign note shows its converted sum.
        entry.amount = toCents(valueToDouble(note[local]));
        entry.valueDate = dayOf(text(note[advance]));
        return entry;
    };
    std::vector<BankEntry> entries;
    bool heldShown = false;
    std::size_t free = 0;
    std::optional<statement::StatementEntry> firstOfLump;
    for (const auto& note : notes.rows) {
        if (!dueBy(note, result.accountId))
            continue;
        statement::StatementEntry entry = entryOf(note);
        // Only the first held note enters the statement; later held notes are left out.
        if (held.count(entry.chequeNumber)) {
            if (heldShown)
                continue;
            heldShown = true;
        } else {
            // The first few show each case; the rest are credited as they should be.
            const std::size_t index = free++;
            // Counting only notes not held: index 0 stays as it is, 1 loses its number, 2 is held
            // back and added into 3, 4 carries 10000 more, and from then on every index with
            // remainder 1 by 5 (6, 11, ...) is left out.
            if (index == 2) {
                firstOfLump = entry; // credited with the next one as one sum
                continue;
            }
            if (index == 1) {
                entry.chequeNumber.clear(); // no cheque number given
            } else if (index == 3) {
                entry.amount += firstOfLump->amount;
                entry.chequeNumber.clear();
                // The lump sum carries the later of the two value dates.
                entry.valueDate = std::max(Day(*entry.valueDate), Day(*firstOfLump->valueDate));
            } else if (index == 4) {
                entry.amount += 10000; // the bank credited another amount
            } else if (index % 5 == 1) {
                continue; // not collected yet
            }
        }
        entries.push_back({std::move(entry), text(note[customer])});
    }
    // The same file holds the statement of the next account, with a few of its cheques.
    const std::vector<Value>& other = accounts.rows.at(1);
    std::vector<BankEntry> otherEntries;
    for (const auto& note : notes.rows)
        if (otherEntries.size() < 3 && dueBy(note, text(other[column(accounts, "ACNT_ID")])))
            otherEntries.push_back({entryOf(note), text(note[customer])});
    // A cheque of the account that came back unpaid before it was due.
    for (const auto& note : notes.rows)
        if (text(note[to]) == result.accountId && text(note[type]) == "1" && text(note[advance]) > dateText(today)) {
            statement::StatementEntry entry = entryOf(note);
            entry.returned = true;
            entry.valueDate = std::chrono::year_month_day(today);
            entries.push_back({std::move(entry), text(note[customer])});
            break;
        }
    // A credit that pays no listed note.
    entries.push_back({{"", 1234500, "", std::chrono::year_month_day(today), false, {}}, "新興企業社"});
    // stable_sort keeps the note order among entries with the same value date, so the output is
    // the same on every run.
    std::stable_sort(entries.begin(), entries.end(), [](const BankEntry& a, const BankEntry& b) {
        return Day(*a.entry.valueDate) < Day(*b.entry.valueDate);
    });

    // The second account's statement comes first in the file; entries is copied here because the
    // CSV below still uses it.
    result.camt053 = camt053Text(std::vector<AccountStatement>{
        {text(other[column(accounts, "ACNT_NO")]), std::move(otherEntries)}, {accountNo, entries}});
    // The CSV text is built as UTF-8 and then converted to CP950.
    result.big5Csv = convertEncoding(historyCsvText(entries, today), "UTF-8", "CP950");
    return result;
}

} // namespace nb::setup
