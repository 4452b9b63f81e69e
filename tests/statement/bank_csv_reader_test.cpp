/*
 * Feeds readBankCsv bank history exports and checks the accounts it finds and the credits it
 * keeps, each credit rendered by entryTexts as one string so a whole statement compares in one
 * assertion. The parameterized suites run one export through several encodings and separators,
 * then several bank and post office layouts, then files that must be refused, whose StatementError
 * message has to name the file path and the line or the missing header. Each PrintTo hands gtest a
 * case's name, so failures show that instead of raw bytes.
 */
#include "statement/bank_csv_reader.h"

#include "platform/legacy_encoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace nb::statement;

namespace {

// An account's transactions as a Taiwanese bank's internet banking exports
// them: title lines, dates of the Republic, withdrawals and credits in
// columns of their own, a returned cheque and a total at the end.
const std::string kExport = "臺灣銀行 存款交易明細\n"
                            "帳號：045-001-01234-5\n"
                            "查詢期間：113/05/01~113/05/03\n"
                            "交易日期,摘要,支票號碼,支出金額,存入金額,餘額\n"
                            "113/05/01,票據託收,CK1,,\"1,000\",5000\n"
                            "113/05/01,票據託收, CK2 ,,500.00,5500\r\n"
                            "113/05/02,轉帳支出,,200,,5300\n"
                            "113/05/02,退票,CK4,700,,4600\n"
                            "\n"
                            "113/05/03,\"託收 \"\"補\"\"\n第二行\",,,250,4850\n"
                            "合計,,,900,\"1,750\",\n";

// Renders number, amount, currency, month/day, an optional "returned" and "@" with the origin.
// Amounts are cents, so 100000 prints as 1000.00, and an empty currency leaves two spaces, as in
// "CK1 1000.00  5/1 @第 5 行".
std::vector<std::string> entryTexts(const Statement& statement)
{
    std::vector<std::string> texts;
    for (const auto& e : statement.entries) {
        std::string text = e.chequeNumber + " " + nb::centsText(e.amount) + " " + e.currency;
        // The year is left out, so the expected strings pin only month and day.
        if (e.valueDate)
            text += " " + std::to_string(unsigned(e.valueDate->month())) + "/" + std::to_string(unsigned(e.valueDate->day()));
        texts.push_back(text + (e.returned ? " returned" : "") + " @" + e.origin);
    }
    return texts;
}

struct ExportCase {
    const char* name;
    // Turns the UTF-8 text of kExport into the bytes the reader is handed.
    std::function<std::string(const std::string&)> write;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class BankCsvExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(BankCsvExportTest, ReadsCreditsAndReturnedChequesWhateverTheEncodingAndSeparator)
{
    const Statement statement = readBankCsv(GetParam().write(kExport), "export.csv");
    // The account comes from the preamble line, since no row has an account column.
    EXPECT_EQ(statement.accounts, std::vector<std::string>{"045-001-01234-5"});
    EXPECT_EQ(entryTexts(statement), (std::vector<std::string>{"CK1 1000.00  5/1 @第 5 行", "CK2 500.00  5/1 @第 6 行",
                                                               "CK4 700.00  5/2 returned @第 8 行",
                                                               " 250.00  5/3 @第 10 行"}));
}

// A doubled quote toggles the state twice, so the commas inside "1,000" and inside the escaped
// remark are kept.
std::string tabbed(const std::string& text)
{
    std::string result;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        result += c == ',' && !quoted ? '\t' : c;
    }
    return result;
}

// Four cases of the same export: plain UTF-8, UTF-8 behind a byte order mark, CP950, and BIG5 with
// tabs as separators.
INSTANTIATE_TEST_SUITE_P(
    Exports, BankCsvExportTest,
    ::testing::Values(ExportCase{"Utf8", [](const std::string& t) { return t; }},
                      ExportCase{"Utf8WithMark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
                      ExportCase{"Big5", [](const std::string& t) { return nb::convertEncoding(t, "UTF-8", "CP950"); }},
                      ExportCase{"Big5Tabs",
                                 [](const std::string& t) { return nb::convertEncoding(tabbed(t), "UTF-8", "BIG5"); }}),
    [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

// Exports laid out as Taiwanese banks' and the post office's history
// downloads are: written here from their layouts, not taken from any bank.
struct LayoutCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> accounts;
    // Expected entryTexts output, one string per credit kept.
    std::vector<std::string> entries;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BankCsvLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BankCsvLayoutTest, ReadsTheCredits)
{
    const Statement statement = readBankCsv(GetParam().bytes, "history.csv");
    EXPECT_EQ(statement.accounts, GetParam().accounts);
    EXPECT_EQ(entryTexts(statement), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BankCsvLayoutTest,
    ::testing::Values(
        // Big5, two preamble lines, dates of the Republic, separators of
        // thousands, a star for an entry booked after hours, the other
        // party's account in a column of its own.
        LayoutCase{"BankA",
                   nb::convertEncoding("活存明細查詢\n"
                                       "查詢時間：115/12/18 09:12:40\n"
                                       "日期,摘要,支出,存入,結餘,備註,轉出入帳號,註記\n"
                                       "115/12/16,票據交換,,\"3,500.50\",\"103,500.50\",託收,,\n"
                                       "115/12/17,跨行轉帳,\"1,200\",,\"102,300.50\",,0081234567890,\n"
                                       "*115/12/17,票據交換,,800,\"103,100.50\",,,夜間\n",
                                       "UTF-8", "CP950"),
                   {},
                   {" 3500.50  12/16 @第 4 行", " 800.00  12/17 @第 6 行"}},
        // UTF-8, every field quoted, account lines first, the time on a
        // second line of the date cell, U+2212 for an empty amount, totals
        // after the rows.
        LayoutCase{"BankB",
                   "\"帳號\",\"012-345-678\"\n\"戶名\",\"大正貿易股份有限公司\"\n\"幣別\",\"TWD\"\n"
                   "\"查詢期間\",\"2024/05/01~2024/05/03\"\n\"列印時間\",\"2024/05/04 08:00\"\n"
                   "\"交易日期\",\"帳務日期\",\"說明\",\"提出\",\"存入\",\"餘額\",\"交易資訊\",\"備註\"\n"
                   "\"2024/05/01\n10:22:33\",\"2024/05/01\",\"票據存入\",\"−\",\"1,000.00\",\"11,000.00\",\"\",\"\"\n"
                   "\"2024/05/02\n14:00:01\",\"2024/05/02\",\"ATM 提款\",\"2,000.00\",\"−\",\"9,000.00\",\"\",\"\"\n"
                   "\"2024/05/03\n09:30:00\",\"2024/05/03\",\"退票\",\"700.00\",\"−\",\"8,300.00\",\"\",\"CK4\"\n"
                   "\"總計\",\"\",\"\",\"2,700.00\",\"1,000.00\",\"\",\"\",\"\"\n"
                   "\"筆數\",\"3\",\"\",\"\",\"\",\"\",\"\",\"\"\n",
                   {"012-345-678"},
                   {" 1000.00  5/1 @第 7 行", " 700.00  5/3 returned @第 11 行"}},
        // The post office: every value written ="…", dates of the Republic
        // with the time, one header line and two footer lines.
        LayoutCase{"Postal",
                   "=\"交易日期\",=\"摘要\",=\"支出金額\",=\"存入金額\",=\"餘額\",=\"備註\"\n"
                   "=\"113/05/01 10:22:33\",=\"票據\",=\"\",=\"2500\",=\"12500\",=\"CK9\"\n"
                   "=\"113/05/02 11:00:00\",=\"提款\",=\"500\",=\"\",=\"12000\",=\"\"\n"
                   "=\"合計\",=\"\",=\"500\",=\"2500\",=\"\",=\"\"\n"
                   "=\"本資料僅供參考\",=\"\",=\"\",=\"\",=\"\",=\"\"\n",
                   {},
                   {" 2500.00  5/1 @第 2 行"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(BankCsvReaderTest, EnglishHeadersAndAnAccountColumn)
{
    // The Account column fills accounts, and the lower-case currency comes back upper case.
    const Statement statement = readBankCsv("Account,Value Date,Cheque No.,Amount,Currency\n"
                                            "001-1,2024-05-01,A1,10.00,usd\n"
                                            "001-1,2024-05-02,A2,-3.00,usd\n",
                                            "en.csv");
    EXPECT_EQ(statement.accounts, std::vector<std::string>{"001-1"});
    EXPECT_EQ(entryTexts(statement), std::vector<std::string>{"A1 10.00 USD 5/1 @第 2 行"}) << "the debit is passed over";
}

TEST(BankCsvReaderTest, ColumnsNamedInTheSettingsWinOverTheKnownNames)
{
    // The file also has 金額, but the amount comes from the column the layout names. That is why the
    // result is 2,500, read through its thousands separator, and not the 1 beside it; ';' splits
    // the fields, and 20240503 reads as a date without separators.
    CsvLayout layout;
    layout.amountColumn = "託收金額";
    layout.dateColumn = "Settled";
    layout.separator = ';';
    const Statement statement =
        readBankCsv("金額;票號;託收金額;Settled\n1;N1;2,500;20240503\n", "own.csv", layout);
    EXPECT_EQ(entryTexts(statement), std::vector<std::string>{"N1 2500.00  5/3 @第 2 行"});
}

struct CsvRefusedCase {
    const char* name;
    std::string bytes;
    CsvLayout layout;
    // Text the error message must hold besides the file path.
    const char* says;
};

void PrintTo(const CsvRefusedCase& c, std::ostream* os) { *os << c.name; }

class BankCsvRefusedTest : public ::testing::TestWithParam<CsvRefusedCase> {};

TEST_P(BankCsvRefusedTest, NamesTheFileAndTheLine)
{
    // Reaching FAIL means the file was read instead of refused.
    try {
        readBankCsv(GetParam().bytes, "/in/bank.csv", GetParam().layout);
        FAIL() << "read";
    } catch (const StatementError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("/in/bank.csv"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    }
}

// A layout that differs from the default only in its encoding.
CsvLayout encoded(const char* encoding)
{
    CsvLayout layout;
    layout.encoding = encoding;
    return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BankCsvRefusedTest,
    ::testing::Values(
        CsvRefusedCase{"AmountNotANumber", "票據號碼,金額\nA,1\nB,1O0\n", {}, "第 3 行"},
        CsvRefusedCase{"ImpossibleDate", "票據號碼,金額,入帳日\nA,1,2024/02/30\n", {}, "第 2 行"},
        CsvRefusedCase{"QuoteNeverClosed", "票據號碼,金額\nA,1\n\"B,2\nC,3\n", {}, "第 3 行"},
        CsvRefusedCase{"TextAfterAQuote", "票據號碼,金額\n\"A\"x,1\n", {}, "第 2 行"},
        CsvRefusedCase{"NoHeader", "a,b\n1,2\n", {}, "找不到欄位名稱列"},
        CsvRefusedCase{"ASettingsColumnMissing", "票據號碼,金額\nA,1\n", [] {
                           // Names a date column that the file does not have.
                           CsvLayout layout;
                           layout.dateColumn = "Settled";
                           return layout;
                       }(), "找不到欄位名稱列"},
        CsvRefusedCase{"NotUtf8AsTold", "票據號碼,金額\nA,1\n\xA4\xA4,2\n", encoded("UTF-8"), "第 3 行"},
        CsvRefusedCase{"NotBig5", "\xA6\xAC,金額\n", encoded("BIG5"), "第 1 行"},
        CsvRefusedCase{"UnknownEncoding", "a,b\n", encoded("KLINGON-8"), "KLINGON-8"}),
    [](const ::testing::TestParamInfo<CsvRefusedCase>& info) { return std::string(info.param.name); });

} // namespace
