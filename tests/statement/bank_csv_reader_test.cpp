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

std::vector<std::string> entryTexts(const Statement& statement)
{
    std::vector<std::string> texts;
    for (const auto& e : statement.entries) {
        std::string text = e.chequeNumber + " " + nb::centsText(e.amount) + " " + e.currency;
        if (e.valueDate)
            text += " " + std::to_string(unsigned(e.valueDate->month())) + "/" + std::to_string(unsigned(e.valueDate->day()));
        texts.push_back(text + (e.returned ? " returned" : "") + " @" + e.origin);
    }
    return texts;
}

struct ExportCase {
    const char* name;
    std::function<std::string(const std::string&)> write;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class BankCsvExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(BankCsvExportTest, ReadsCreditsAndReturnedChequesWhateverTheEncodingAndSeparator)
{
    const Statement statement = readBankCsv(GetParam().write(kExport), "export.csv");
    EXPECT_EQ(statement.accounts, std::vector<std::string>{"045-001-01234-5"});
    EXPECT_EQ(entryTexts(statement), (std::vector<std::string>{"CK1 1000.00  5/1 @第 5 行", "CK2 500.00  5/1 @第 6 行",
                                                               "CK4 700.00  5/2 returned @第 8 行",
                                                               " 250.00  5/3 @第 10 行"}));
}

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

INSTANTIATE_TEST_SUITE_P(
    Exports, BankCsvExportTest,
    ::testing::Values(ExportCase{"Utf8", [](const std::string& t) { return t; }},
                      ExportCase{"Utf8WithMark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
                      ExportCase{"Big5", [](const std::string& t) { return nb::convertEncoding(t, "UTF-8", "CP950"); }},
                      ExportCase{"Big5Tabs",
                                 [](const std::string& t) { return nb::convertEncoding(tabbed(t), "UTF-8", "BIG5"); }}),
    [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST(BankCsvReaderTest, EnglishHeadersAndAnAccountColumn)
{
    const Statement statement = readBankCsv("Account,Value Date,Cheque No.,Amount,Currency\n"
                                            "001-1,2024-05-01,A1,10.00,usd\n"
                                            "001-1,2024-05-02,A2,-3.00,usd\n",
                                            "en.csv");
    EXPECT_EQ(statement.accounts, std::vector<std::string>{"001-1"});
    EXPECT_EQ(entryTexts(statement), std::vector<std::string>{"A1 10.00 USD 5/1 @第 2 行"}) << "the debit is passed over";
}

TEST(BankCsvReaderTest, ColumnsNamedInTheSettingsWinOverTheKnownNames)
{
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
    const char* says;
};

void PrintTo(const CsvRefusedCase& c, std::ostream* os) { *os << c.name; }

class BankCsvRefusedTest : public ::testing::TestWithParam<CsvRefusedCase> {};

TEST_P(BankCsvRefusedTest, NamesTheFileAndTheLine)
{
    try {
        readBankCsv(GetParam().bytes, "/in/bank.csv", GetParam().layout);
        FAIL() << "read";
    } catch (const StatementError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("/in/bank.csv"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    }
}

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
                           CsvLayout layout;
                           layout.dateColumn = "Settled";
                           return layout;
                       }(), "找不到欄位名稱列"},
        CsvRefusedCase{"NotUtf8AsTold", "票據號碼,金額\nA,1\n\xA4\xA4,2\n", encoded("UTF-8"), "第 3 行"},
        CsvRefusedCase{"NotBig5", "\xA6\xAC,金額\n", encoded("BIG5"), "第 1 行"},
        CsvRefusedCase{"UnknownEncoding", "a,b\n", encoded("KLINGON-8"), "KLINGON-8"}),
    [](const ::testing::TestParamInfo<CsvRefusedCase>& info) { return std::string(info.param.name); });

} // namespace
