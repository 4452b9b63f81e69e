/*
 * Builds the text of bank statement files from lists of BankEntry: a camt.053 XML document, which
 * may hold several account statements, and two CSV layouts. The CSV writers share forEachRow,
 * which puts each entry in the withdrawal or the credit column and carries a running balance. The
 * XML writer numbers entries with one counter that runs across every statement of a document.
 * Dates are written either as ISO dates or with a shifted year, and CSV amounts as grouped, quoted
 * figures.
 */
#include "setup/statement_writer.h"

#include <cstdio>

namespace nb::setup {

namespace {

// Zero-padded year, month and day, for example 2024-03-05.
std::string isoDate(const std::chrono::year_month_day& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The same fields with 1911 taken from the year: 2024-03-05 becomes "113/03/05".
std::string republicDate(const std::chrono::year_month_day& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d/%02u/%02u", static_cast<int>(date.year()) - 1911,
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Replaces &, <, > and " with entities, which covers element text and double-quoted attribute
// values.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "1,234,567.00", in quotes, as banks' exports write amounts.
std::string groupedAmount(Cents cents)
{
    const bool negative = cents < 0;
    if (negative)
        cents = -cents;
    // Works on the absolute value and groups from the right: -123456789 cents gives whole
    // "1234567", commas go in at 4 and then at 1, and the result is "-1,234,567.89" in quotes.
    std::string whole = std::to_string(cents / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(static_cast<std::size_t>(at), ",");
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, "%02d", static_cast<int>(cents % 100));
    return std::string("\"") + (negative ? "-" : "") + whole + "." + fraction + "\"";
}

// Declared here because camt053Text, defined before it, calls it.
void appendEntries(std::string& xml, const std::vector<BankEntry>& entries, const std::string& day,
                   std::size_t& reference);

// The cells every export writes of an entry: a returned cheque is taken
// back among the withdrawals, and the balance runs on.
struct ExportRow {
    std::string date, withdrawal, credit, balance;
};

template <typename Write>
void forEachRow(const std::vector<BankEntry>& entries, Write&& write)
{
    // Every export starts from 100'000'000 cents, shown as "1,000,000.00"; a returned cheque
    // lowers the balance and goes under withdrawals, any other entry raises it and goes under
    // credits.
    Cents balance = 100'000'000;
    for (const BankEntry& written : entries) {
        const statement::StatementEntry& entry = written.entry;
        balance += entry.returned ? -entry.amount : entry.amount;
        const std::string amount = groupedAmount(entry.amount);
        // An entry without a value date gets an empty date cell.
        write(written, ExportRow{entry.valueDate ? republicDate(*entry.valueDate) : std::string(),
                                 entry.returned ? amount : std::string(), entry.returned ? std::string() : amount,
                                 groupedAmount(balance)});
    }
}

} // namespace

std::string camt053Text(const std::string& account, const std::vector<BankEntry>& entries)
{
    // A single account becomes a document with one statement.
    return camt053Text(std::vector<AccountStatement>{{account, entries}});
}

std::string camt053Text(const std::vector<AccountStatement>& statements)
{
    // The document's day comes from the last entry of the last statement; no statements, an empty
    // last statement or a last entry without a value date all fall back to a fixed date.
    const std::vector<BankEntry>* last = statements.empty() ? nullptr : &statements.back().entries;
    const std::string day = !last || last->empty() || !last->back().entry.valueDate
        ? "2024-01-01"
        : isoDate(*last->back().entry.valueDate);
    std::string xml;
    // Only a capacity estimate; the string grows past it as needed.
    xml.reserve((last ? last->size() : 0) * statements.size() * 1500 + 1024);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n"
           "  <BkToCstmrStmt>\n"
           "    <GrpHdr>\n"
           "      <MsgId>STMT-"
        + day + "</MsgId>\n      <CreDtTm>" + day
        + "T06:00:00+08:00</CreDtTm>\n"
          "    </GrpHdr>\n";
    // Shared with appendEntries, so entry references keep rising across statements instead of
    // starting again in each.
    std::size_t reference = 0;
    for (std::size_t number = 1; number <= statements.size(); ++number) {
        const AccountStatement& statement = statements[number - 1];
        // Statements are numbered from 1 under the document's day, as "day-1", "day-2".
        xml += "    <Stmt>\n      <Id>" + day + "-" + std::to_string(number) + "</Id>\n      <CreDtTm>" + day
            + "T06:00:00+08:00</CreDtTm>\n      <Acct><Id><Othr><Id>" + escaped(statement.account)
            + "</Id></Othr></Id><Ccy>TWD</Ccy></Acct>\n";
        appendEntries(xml, statement.entries, day, reference);
        xml += "    </Stmt>\n";
    }
    xml += "  </BkToCstmrStmt>\n</Document>\n";
    return xml;
}

namespace {

void appendEntries(std::string& xml, const std::vector<BankEntry>& entries, const std::string& day,
                   std::size_t& reference)
{
    for (const BankEntry& written : entries) {
        const statement::StatementEntry& entry = written.entry;
        const std::string amount = centsText(entry.amount);
        // An entry without a value date is booked on the document's day, and one without a
        // currency is in TWD.
        const std::string date = entry.valueDate ? isoDate(*entry.valueDate) : day;
        const std::string currency = entry.currency.empty() ? "TWD" : entry.currency;
        const std::string direction = entry.returned ? "DBIT" : "CRDT";
        char serviceRef[32];
        // The counter is raised here, before NtryRef reads it, so the first entry gets 1 in both
        // places; with a 2024 date its service reference is TWB202400000001.
        std::snprintf(serviceRef, sizeof serviceRef, "TWB%s%08zu", date.substr(0, 4).c_str(), ++reference);
        xml += "      <Ntry>\n        <NtryRef>" + std::to_string(reference) + "</NtryRef>\n        <Amt Ccy=\""
            + currency + "\">" + amount + "</Amt>\n        <CdtDbtInd>" + direction
            + "</CdtDbtInd>\n        <Sts><Cd>BOOK</Cd></Sts>\n        <BookgDt><Dt>" + date
            + "</Dt></BookgDt>\n        <ValDt><Dt>" + date + "</Dt></ValDt>\n        <AcctSvcrRef>" + serviceRef
            + "</AcctSvcrRef>\n        <BkTxCd>\n          <Domn><Cd>PMNT</Cd><Fmly><Cd>RCHQ</Cd><SubFmlyCd>"
            + (entry.returned ? "UPCQ" : "BCHQ")
            + "</SubFmlyCd></Fmly></Domn>\n          <Prtry><Cd>" + (entry.returned ? "CHQ-RTN" : "CHQ-COLL")
            + "</Cd><Issr>TWB</Issr></Prtry>\n        </BkTxCd>\n        <NtryDtls>\n          <TxDtls>\n"
            + "            <Refs><AcctSvcrRef>" + serviceRef + "</AcctSvcrRef>";
        if (!entry.chequeNumber.empty())
            xml += "<ChqNb>" + escaped(entry.chequeNumber) + "</ChqNb>";
        xml += "</Refs>\n            <Amt Ccy=\"" + currency + "\">" + amount + "</Amt>\n            <CdtDbtInd>"
            + direction + "</CdtDbtInd>\n";
        // The debtor block appears only when the entry names a drawer; its account number stays at
        // eight digits, so reference 1 gives 10000001.
        if (!written.drawer.empty())
            xml += "            <RltdPties>\n              <Dbtr><Pty><Nm>" + escaped(written.drawer)
                + "</Nm></Pty></Dbtr>\n              <DbtrAcct><Id><Othr><Id>"
                + std::to_string(10000000 + reference % 89999999)
                + "</Id></Othr></Id></DbtrAcct>\n            </RltdPties>\n            <RltdAgts><DbtrAgt>"
                  "<FinInstnId><BICFI>BKTWTWTP</BICFI><Nm>臺灣銀行</Nm></FinInstnId></DbtrAgt></RltdAgts>\n";
        xml += std::string("            <RmtInf><Ustrd>") + (entry.returned ? "退票 " : "票據託收 ")
            + escaped(entry.chequeNumber) + "</Ustrd></RmtInf>\n            <AddtlTxInf>"
            + (entry.returned ? "存款不足退票" : "交換票據託收入帳") + "</AddtlTxInf>\n          </TxDtls>\n"
            + "        </NtryDtls>\n        <AddtlNtryInf>" + (entry.returned ? "退票" : "託收票據入帳")
            + "</AddtlNtryInf>\n      </Ntry>\n";
    }
}

} // namespace

// Header lines, then one row per entry from forEachRow, with the cheque number in its own column.
std::string bankCsvText(const std::string& bankName, const std::string& account,
                        const std::vector<BankEntry>& entries)
{
    std::string csv;
    csv.reserve(entries.size() * 70 + 256);
    csv += bankName + " 存款交易明細\n帳號：" + account + "\n";
    // The query period line is written only when both the first and the last entry have value
    // dates.
    if (!entries.empty() && entries.front().entry.valueDate && entries.back().entry.valueDate)
        csv += "查詢期間：" + republicDate(*entries.front().entry.valueDate) + "~"
            + republicDate(*entries.back().entry.valueDate) + "\n";
    csv += "交易日期,摘要,支票號碼,支出金額,存入金額,餘額\n";
    forEachRow(entries, [&csv](const BankEntry& written, const ExportRow& row) {
        csv += row.date + "," + (written.entry.returned ? "退票" : "票據託收") + "," + written.entry.chequeNumber + ","
            + row.withdrawal + "," + row.credit + "," + row.balance + "\n";
    });
    return csv;
}

std::string historyCsvText(const std::vector<BankEntry>& entries, const std::chrono::year_month_day& queried)
{
    // The clock part of the query time is fixed; only the date comes from the argument.
    std::string csv = "活存明細查詢\n查詢時間：" + republicDate(queried) + " 09:12:40\n"
        + "日期,摘要,支出,存入,結餘,備註,轉出入帳號,註記\n";
    forEachRow(entries, [&csv](const BankEntry& written, const ExportRow& row) {
        // The drawer goes in the sixth column, and the two columns after it are left empty.
        csv += row.date + "," + (written.entry.returned ? "退票" : "票據交換") + "," + row.withdrawal + ","
            + row.credit + "," + row.balance + "," + written.drawer + ",,\n";
    });
    return csv;
}

} // namespace nb::setup
