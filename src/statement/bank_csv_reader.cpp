/*
 * Reads a bank's delimited export into a Statement. The raw bytes are decoded to UTF-8 once. Each
 * candidate separator is then tried on that text: the reader searches the leading records for a
 * header row and notes any account a title line names along the way. Once a header fixes the
 * columns, every later row becomes a StatementEntry or is passed over. Each try fills a fresh
 * Statement, so nothing from a failed try survives, and every fault ends the read with a
 * StatementError naming the file.
 */
#include "statement/bank_csv_reader.h"

#include "platform/legacy_encoding.h"
#include "platform/text_encoding.h"
#include "statement/csv_records.h"
#include "statement/statement_values.h"

#include <algorithm>
#include <array>
#include <optional>

namespace nb::statement {

namespace {

// The UTF-8 byte-order mark, stripped before the encoding is detected or checked.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Title lines come before the header; a header further down is no header.
constexpr std::size_t kHeaderSearchRecords = 30;

// Each role indexes kKnownNames, Columns and the configured list in headerColumns, so all three
// keep this order, with RoleCount last as their size.
enum Role { Number, Amount, Date, Currency, Account, Memo, Withdrawal, RoleCount };

// The names each column goes by, most telling first, as normalised below.
const std::array<std::vector<std::string_view>, RoleCount> kKnownNames = {{
    {"票據號碼", "支票號碼", "票號", "支票號", "票據號", "chequeno", "chequenumber", "checkno", "checknumber",
     "cheque", "check", "chqnb"},
    {"入帳金額", "存入金額", "金額", "存入", "creditamount", "depositamount", "amount", "credit", "deposit"},
    {"入帳日", "入帳日期", "記帳日", "記帳日期", "交易日期", "日期", "valuedate", "bookingdate", "postingdate",
     "transactiondate", "date"},
    {"幣別", "幣值", "currency", "ccy"},
    {"帳號", "帳戶", "存款帳號", "帳戶帳號", "account", "accountno", "accountnumber"},
    {"摘要", "說明", "備註", "附言", "description", "memo", "remark", "remarks", "narrative"},
    {"支出金額", "提款金額", "支出", "提出", "withdrawal", "withdrawalamount", "debit", "debitamount"},
}};

// Title-line labels for the account, compared with normalised text, so each must already be
// written in normalised form.
constexpr std::string_view kAccountLabels[] = {"帳號", "帳戶", "存款帳號", "帳戶帳號", "account", "accountno",
                                               "accountnumber"};
// Normalised prefixes of a row's first non-empty cell that mark a total: "Subtotal (TWD)"
// normalises to "subtotal(twd)" and matches "subtotal".
constexpr std::string_view kTotalLabels[] = {"合計", "總計", "小計", "total", "subtotal"};

// A cell's text: trimmed, and without the ="..." that makes a spreadsheet
// keep digits as text (postal and some banks' exports write every value so).
std::string_view cellText(std::string_view field)
{
    field = trimmed(field);
    // Example: ="00123" has size 8, and substr(2, 5) keeps "00123" with the leading zeros a number
    // would lose.
    if (field.size() >= 3 && field.starts_with("=\"") && field.ends_with('"'))
        field = trimmed(field.substr(2, field.size() - 3));
    return field;
}

// An amount cell: a dash alone, as some exports write an empty amount, is
// empty; U+2212 is a minus sign.
std::string amountText(std::string_view cell)
{
    constexpr std::string_view kMinusSign = "\xE2\x88\x92";
    if (cell == "-" || cell == kMinusSign)
        return {};
    std::string text(cell);
    // The search resumes at the replaced position, where the single "-" cannot match again, so
    // "−1,200" becomes "-1,200" in one pass.
    for (std::size_t at = text.find(kMinusSign); at != std::string::npos; at = text.find(kMinusSign, at))
        text.replace(at, kMinusSign.size(), "-");
    return text;
}

// A date cell: the time may follow on the same or the next line, and a
// star before it marks an entry booked after hours.
std::string_view dateCell(std::string_view cell)
{
    // Only leading stars go; the date and anything after it pass on unchanged.
    while (cell.starts_with('*'))
        cell = trimmed(cell.substr(1));
    return cell;
}

// Header texts compare without blanks, dots, hyphens or underscores and
// without regard to the case of Latin letters: "Cheque No." is "chequeno".
std::string normalised(std::string_view text)
{
    text = cellText(text);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The UTF-8 form of U+3000, the ideographic space: adding 2 here and 1 in the loop skips
        // all three bytes.
        if (text.substr(i).starts_with("\xE3\x80\x80")) {
            i += 2;
            continue;
        }
        // Hash and tab are dropped too, so "Cheque #" normalises to "cheque", a known number name.
        if (c == ' ' || c == '.' || c == '-' || c == '_' || c == '#' || c == '\t')
            continue;
        result += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}

bool containsCaseless(std::string_view text, std::string_view word)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })
        != text.end();
}

// Holds references to the caller's bytes, file name and layout, so it must not outlive them;
// readBankCsv uses it as a temporary for one read.
class CsvReader {
public:
    CsvReader(std::string_view bytes, const std::string& fileName, const CsvLayout& layout)
        : bytes_(bytes), fileName_(fileName), layout_(layout)
    {
    }

    Statement read()
    {
        decode();
        const std::vector<char> separators =
            layout_.separator ? std::vector<char>{layout_.separator} : std::vector<char>{'\t', ','};
        for (const char separator : separators) {
            Statement statement;
            statement.fileName = fileName_;
            // A configured separator is the only one tried; otherwise tab goes first and comma
            // last. Only the last separator may turn a fault found before the header into an
            // error.
            if (readWith(separator, separator == separators.back(), statement))
                return statement;
        }
        fail(0, "找不到欄位名稱列：需有金額欄（" + columnNames(Amount) + "）及票據號碼欄（" + columnNames(Number)
                    + "）或日期欄（" + columnNames(Date) + "），或在 Bill.ini 的 [Statement] 指定欄位名稱");
    }

private:
    [[noreturn]] void fail(std::size_t line, const std::string& why) const
    {
        const std::string where = line ? " 第 " + std::to_string(line) + " 行" : std::string();
        throw StatementError("銀行入帳檔 \"" + fileName_ + "\"" + where + "：" + why);
    }

    std::size_t lineAt(std::size_t offset) const
    {
        // Counts newlines in the stored bytes before the offset, clamped to their size, so the
        // number counts the file as stored.
        return 1 + std::count(bytes_.begin(), bytes_.begin() + std::min(offset, bytes_.size()), '\n');
    }

    std::string columnNames(Role role) const
    {
        std::string names;
        for (std::size_t i = 0; i < 3 && i < kKnownNames[role].size(); ++i)
            names += (i ? "、" : "") + std::string(kKnownNames[role][i]);
        return names;
    }

    void decode()
    {
        std::string_view bytes = bytes_;
        // Normalising lets "UTF-8", "utf_8" and "Utf 8" all read as "utf8", and "CP-950" as
        // "cp950".
        std::string encoding = normalised(layout_.encoding);
        const bool marked = bytes.starts_with(kUtf8Mark);
        const std::size_t start = marked ? kUtf8Mark.size() : 0;
        bytes.remove_prefix(start);
        // With no setting, a byte-order mark or bytes that are all valid UTF-8 choose UTF-8;
        // anything else is read as code page 950.
        if (encoding.empty())
            encoding = marked || utf8Length(bytes) ? "utf8" : "cp950";
        if (encoding == "utf8") {
            // The offset counts from after the mark, so start is added back before it becomes a
            // line.
            if (!utf8Length(bytes))
                fail(lineAt(start + firstInvalidUtf8(bytes)), "不是正確的 UTF-8 文字");
            text_.assign(bytes);
            return;
        }
        const std::string iconvName = encoding == "cp950" ? "CP950" : layout_.encoding;
        try {
            text_ = convertEncoding(bytes, iconvName, "UTF-8");
        } catch (const TextConversionError& e) {
            fail(lineAt(start + e.offset()), "不是正確的 " + iconvName + " 文字");
        } catch (const std::invalid_argument&) {
            fail(0, "Bill.ini [Statement] Encoding 的編碼「" + layout_.encoding + "」本系統不支援");
        }
    }

    // Where the first character that is not UTF-8 begins.
    static std::size_t firstInvalidUtf8(std::string_view bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            // The length comes from the lead byte alone, and each slice is checked on its own; a
            // character cut short at the end gives a short slice that fails there. With no
            // failure, the size is returned.
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (!utf8Length(bytes.substr(at, length)))
                return at;
            at += length;
        }
        return at;
    }

    // The header's column of each role, -1 where it has none.
    using Columns = std::array<int, RoleCount>;

    // Each role takes the first of its names, in list order, found among the normalised cells, at
    // that name's leftmost column; a configured name replaces the known list. Example:
    // "日期,摘要,支出,存入,餘額" gives Date 0, Memo 1, Withdrawal 2, Amount 3 and no Number. That header is
    // accepted because the date column stands in for the missing number column.
    std::optional<Columns> headerColumns(const std::vector<std::string>& fields) const
    {
        std::vector<std::string> names;
        for (const auto& field : fields)
            names.push_back(normalised(field));
        Columns columns;
        const std::string* configured[RoleCount] = {&layout_.numberColumn,   &layout_.amountColumn,
                                                    &layout_.dateColumn,     &layout_.currencyColumn,
                                                    &layout_.accountColumn,  &layout_.memoColumn,
                                                    &layout_.withdrawalColumn};
        for (int role = 0; role < RoleCount; ++role) {
            columns[role] = -1;
            std::vector<std::string_view> wanted(kKnownNames[role].begin(), kKnownNames[role].end());
            const std::string own = normalised(*configured[role]);
            if (!own.empty())
                wanted = {own};
            for (std::string_view name : wanted) {
                const auto found = std::find(names.begin(), names.end(), name);
                if (found != names.end()) {
                    columns[role] = static_cast<int>(found - names.begin());
                    break;
                }
            }
        }
        // A header needs an amount column and either a cheque-number or a date column.
        if (columns[Amount] < 0 || (columns[Number] < 0 && columns[Date] < 0))
            return std::nullopt;
        // A column a setting names must be there.
        for (int role = 0; role < RoleCount; ++role)
            if (!normalised(*configured[role]).empty() && columns[role] < 0)
                return std::nullopt;
        return columns;
    }

    // An account named in a title line: "帳號：045-001-01234-5", or the label
    // in one field and the number in the next.
    static void titleAccount(const std::vector<std::string>& fields, Statement& statement)
    {
        // Only the first field whose text before a colon, ASCII or full-width, normalises to an
        // account label is used, and the search stops there. With no text after the colon, the
        // next non-empty field gives the value: "帳號：045-001-01234-5" gives label "帳號" and value
        // "045-001-01234-5".
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string_view field = cellText(fields[i]);
            std::string_view label = field;
            std::string_view value;
            for (std::string_view colon : {":", "："}) {
                const std::size_t at = field.find(colon);
                if (at != std::string_view::npos) {
                    label = field.substr(0, at);
                    value = trimmed(field.substr(at + colon.size()));
                    break;
                }
            }
            if (std::find(std::begin(kAccountLabels), std::end(kAccountLabels), normalised(label))
                == std::end(kAccountLabels))
                continue;
            for (std::size_t next = i + 1; value.empty() && next < fields.size(); ++next)
                value = cellText(fields[next]);
            if (!digitsOf(value).empty())
                noteAccount(statement.accounts, value);
            return;
        }
    }

    static std::string_view fieldAt(const std::vector<std::string>& fields, int column)
    {
        // A role without a column (-1) or a short row reads as an empty cell.
        return column >= 0 && static_cast<std::size_t>(column) < fields.size() ? cellText(fields[column])
                                                                                : std::string_view();
    }

    static bool isTotalRow(const std::vector<std::string>& fields)
    {
        for (const auto& field : fields) {
            const std::string name = normalised(field);
            if (name.empty())
                continue;
            return std::any_of(std::begin(kTotalLabels), std::end(kTotalLabels),
                               [&](std::string_view label) { return name.starts_with(label); });
        }
        return false;
    }

    // False when no header row shows with this separator; a fault before
    // the header counts only when no other separator is left to try.
    bool readWith(char separator, bool lastSeparator, Statement& statement) const
    {
        CsvRecords records(text_, separator);
        std::vector<std::string> fields;
        std::optional<Columns> columns;
        std::size_t seen = 0;
        try {
            while (!columns && seen < kHeaderSearchRecords && records.next(fields)) {
                ++seen;
                columns = headerColumns(fields);
                if (!columns)
                    titleAccount(fields, statement);
            }
            if (!columns)
                return false;
            // Rows without an account of their own are the title's account's.
            const std::string titled = statement.accounts.empty() ? std::string() : statement.accounts.front();
            while (records.next(fields))
                readRow(fields, *columns, records.line(), titled, statement);
            statement.statementAccounts = statement.accounts;
        } catch (const StatementError&) {
            throw;
        } catch (const std::runtime_error& e) {
            // The reader's own StatementErrors pass unchanged above. Other runtime errors come
            // from reading the records, and before the header, with a separator still to try, they
            // only mean this separator is wrong.
            if (!columns && !lastSeparator)
                return false;
            // A quoted field that does not end: its record's first line.
            fail(records.line(), e.what());
        }
        return true;
    }

    void readRow(const std::vector<std::string>& fields, const Columns& columns, std::size_t line,
                 const std::string& titled, Statement& statement) const
    {
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return cellText(f).empty(); }))
            return;
        const std::string_view memo = fieldAt(fields, columns[Memo]);
        // A memo with "退票", or with "returned" or "unpaid" in any ASCII case, marks a returned
        // cheque.
        const bool returned = memo.find("退票") != std::string_view::npos || containsCaseless(memo, "returned")
            || containsCaseless(memo, "unpaid");
        std::string credit = amountText(fieldAt(fields, columns[Amount]));
        // A returned cheque is taken back from the account: its amount may
        // stand among the withdrawals.
        if (credit.empty() && returned)
            credit = amountText(fieldAt(fields, columns[Withdrawal]));
        // Withdrawals and notes: no credit amount and no returned cheque.
        if (credit.empty() && !returned)
            return;
        // A returned cheque with no amount in either column is kept at 0; text that does not parse
        // is a fault unless the row is a total.
        std::optional<Cents> amount = credit.empty() ? Cents{0} : parseAmount(credit);
        if (!amount) {
            if (isTotalRow(fields))
                return;
            fail(line, "金額「" + credit + "」不是正確的數字");
        }
        // A withdrawal in a one-amount export is no credit, unless it returns a cheque.
        if (*amount <= 0 && !returned)
            return;
        // A total row whose amount parses is passed over unless its cheque-number cell holds text.
        if (isTotalRow(fields) && fieldAt(fields, columns[Number]).empty())
            return;

        StatementEntry entry;
        // Amounts are kept positive: a returned cheque written negative in the withdrawal column
        // keeps its magnitude, with returned set.
        entry.amount = *amount < 0 ? -*amount : *amount;
        entry.returned = returned;
        entry.chequeNumber = std::string(fieldAt(fields, columns[Number]));
        // An empty date leaves valueDate unset; a date that does not parse is a fault.
        const std::string_view dateText = dateCell(fieldAt(fields, columns[Date]));
        if (!dateText.empty()) {
            entry.valueDate = parseStatementDate(dateText);
            if (!entry.valueDate)
                fail(line, "日期「" + std::string(dateText) + "」不是正確的日期");
        }
        entry.currency = upperAscii(fieldAt(fields, columns[Currency]));
        const std::string_view account = fieldAt(fields, columns[Account]);
        // Each row's own account joins the statement's accounts; a row without one takes the
        // title's account.
        noteAccount(statement.accounts, account);
        entry.account = account.empty() ? titled : std::string(account);
        entry.origin = "第 " + std::to_string(line) + " 行";
        // Checked before the push, so a statement never holds more than kMaxStatementEntries
        // entries.
        if (statement.entries.size() == kMaxStatementEntries)
            fail(line, "超過 " + std::to_string(kMaxStatementEntries) + " 筆入帳");
        statement.entries.push_back(std::move(entry));
    }

    std::string_view bytes_;
    const std::string& fileName_;
    const CsvLayout& layout_;
    // The decoded UTF-8 text, which every separator's try reads from its start.
    std::string text_;
};

} // namespace

Statement readBankCsv(std::string_view bytes, const std::string& fileName, const CsvLayout& layout)
{
    return CsvReader(bytes, fileName, layout).read();
}

} // namespace nb::statement
