/*
 * Reads the [Statement] section of the ini file into a CSV layout and matching rules, and reads or
 * writes the folder last used. Each call opens the ini file afresh. Values come back as written,
 * apart from the encoding, the separator, the date window and the currency list, which are
 * normalised here.
 */
#include "statement/statement_settings.h"

#include "platform/ini_file.h"
#include "statement/statement_values.h"

#include <algorithm>

namespace nb::statement {

namespace {

constexpr const char* kSection = "Statement";
// A window of more than a quarter makes an amount alone the match.
constexpr int kLongestDateWindow = 92;

// Case and blanks don't matter: "comma", "Tab" or a typed \t all count; anything else, an empty
// setting included, gives 0.
char separatorOf(std::string_view setting)
{
    const std::string name = upperAscii(trimmed(setting));
    if (name == "," || name == "COMMA")
        return ',';
    if (name == "\t" || name == "TAB" || name == "\\T")
        return '\t';
    return 0;
}

} // namespace

StatementSettings readStatementSettings(const std::string& billIniPath)
{
    const IniFile ini(billIniPath);
    StatementSettings settings;
    CsvLayout& csv = settings.csv;
    csv.encoding = ini.readString(kSection, "Encoding");
    // "auto" in any case means the same as no setting: an empty encoding.
    if (upperAscii(trimmed(csv.encoding)) == "AUTO")
        csv.encoding.clear();
    csv.separator = separatorOf(ini.readString(kSection, "Separator"));
    csv.numberColumn = ini.readString(kSection, "NumberColumn");
    csv.amountColumn = ini.readString(kSection, "AmountColumn");
    csv.dateColumn = ini.readString(kSection, "DateColumn");
    csv.currencyColumn = ini.readString(kSection, "CurrencyColumn");
    csv.accountColumn = ini.readString(kSection, "AccountColumn");
    csv.memoColumn = ini.readString(kSection, "MemoColumn");
    csv.withdrawalColumn = ini.readString(kSection, "WithdrawalColumn");

    MatchRules& rules = settings.rules;
    // Held to 0 through 92 days: 200 becomes 92, and -3 becomes 0.
    rules.dateWindowDays = std::clamp(ini.readInteger(kSection, "DateWindowDays", rules.dateWindowDays), 0,
                                      kLongestDateWindow);
    const std::string local = ini.readString(kSection, "LocalCurrency");
    // A setting such as "twd, ntd,,usd" replaces the defaults with TWD, NTD and USD, with empty
    // pieces skipped. A blank setting keeps the defaults, but one of only commas leaves the list
    // empty.
    if (!trimmed(local).empty()) {
        rules.localCurrencies.clear();
        std::string_view rest = local;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string code = upperAscii(trimmed(rest.substr(0, comma)));
            if (!code.empty())
                rules.localCurrencies.push_back(code);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return settings;
}

std::string readLastStatementFolder(const std::string& billIniPath)
{
    return IniFile(billIniPath).readString(kSection, "LastFolder");
}

void rememberStatementFolder(const std::string& billIniPath, const std::string& folder)
{
    IniFile(billIniPath).writeString(kSection, "LastFolder", folder);
}

} // namespace nb::statement
