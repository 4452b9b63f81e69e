#include "statement/camt_reader.h"

#include "statement/statement_values.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace nb::statement {

namespace {

constexpr std::string_view kNamespacePrefix = "urn:iso:std:iso:20022:tech:xsd:camt.";

// The element names of the message, qualified with the prefix its
// namespace has in this document, made once per file.
struct Names {
    explicit Names(const std::string& prefix)
    {
        const auto q = [&](const char* local) { return prefix.empty() ? std::string(local) : prefix + ":" + local; };
        Acct = q("Acct"), Id = q("Id"), IBAN = q("IBAN"), Othr = q("Othr"), Ntry = q("Ntry"), Amt = q("Amt");
        CdtDbtInd = q("CdtDbtInd"), RvslInd = q("RvslInd"), ValDt = q("ValDt"), BookgDt = q("BookgDt");
        Dt = q("Dt"), DtTm = q("DtTm"), BkTxCd = q("BkTxCd"), Domn = q("Domn"), Fmly = q("Fmly"), Cd = q("Cd");
        SubFmlyCd = q("SubFmlyCd"), NtryDtls = q("NtryDtls"), TxDtls = q("TxDtls"), Refs = q("Refs");
        ChqNb = q("ChqNb"), AmtDtls = q("AmtDtls"), TxAmt = q("TxAmt"), RmtInf = q("RmtInf"), Strd = q("Strd");
        CdtrRefInf = q("CdtrRefInf"), Ref = q("Ref"), Ustrd = q("Ustrd");
    }
    std::string Acct, Id, IBAN, Othr, Ntry, Amt, CdtDbtInd, RvslInd, ValDt, BookgDt, Dt, DtTm, BkTxCd, Domn, Fmly,
        Cd, SubFmlyCd, NtryDtls, TxDtls, Refs, ChqNb, AmtDtls, TxAmt, RmtInf, Strd, CdtrRefInf, Ref, Ustrd;
};

// One kind of message: its namespace's message number and the elements of
// the message and of each report in it.
struct Message {
    std::string_view number;
    const char* message;
    const char* report;
};

constexpr Message kMessages[] = {
    {"053", "BkToCstmrStmt", "Stmt"},
    {"054", "BkToCstmrDbtCdtNtfctn", "Ntfctn"},
};

// Reads one file; `where` is the path of the element being read, for
// the message of a fault.
class CamtReader {
public:
    CamtReader(std::string_view bytes, const std::string& fileName) : bytes_(bytes), fileName_(fileName) {}

    Statement read()
    {
        Statement statement;
        statement.fileName = fileName_;
        parse();
        const pugi::xml_node root = doc_.document_element();
        std::string prefix;
        const Message& message = messageOf(root, prefix);
        names_.emplace(prefix);
        const std::string qualifiedMessage = qualified(prefix, message.message);
        const std::string qualifiedReport = qualified(prefix, message.report);
        const pugi::xml_node body = root.child(qualifiedMessage.c_str());
        if (!body)
            fail(std::string(root.name()), std::string("沒有 ") + message.message + " 元素");
        std::size_t reportIndex = 0;
        for (pugi::xml_node report : body.children(qualifiedReport.c_str())) {
            const std::string where = std::string(message.report) + "[" + std::to_string(++reportIndex) + "]";
            readReport(report, where, statement);
        }
        if (reportIndex == 0)
            fail(std::string(message.message), std::string("沒有 ") + message.report + " 元素");
        return statement;
    }

private:
    static std::string qualified(const std::string& prefix, const char* local)
    {
        return prefix.empty() ? std::string(local) : prefix + ":" + local;
    }

    [[noreturn]] void fail(const std::string& where, const std::string& why) const
    {
        throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 元素 " + where + "：" + why);
    }

    void parse()
    {
        // The declaration is kept so that a DOCTYPE shows and can be refused.
        const unsigned options = pugi::parse_default | pugi::parse_doctype;
        const pugi::xml_parse_result result = doc_.load_buffer(bytes_.data(), bytes_.size(), options);
        if (!result) {
            const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
            const std::size_t line =
                1 + std::count(bytes_.begin(), bytes_.begin() + std::min(offset, bytes_.size()), '\n');
            throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 第 " + std::to_string(line)
                                 + " 行：不是正確的 XML（" + result.description() + "）");
        }
        for (pugi::xml_node node : doc_.children())
            if (node.type() == pugi::node_doctype)
                throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 含有文件類型宣告（DOCTYPE），不予讀取");
    }

    // The message the root element's namespace names; `prefix` is the
    // prefix that namespace has on the root ("" for the default namespace).
    const Message& messageOf(pugi::xml_node root, std::string& prefix) const
    {
        if (!root)
            fail("Document", "檔案沒有任何元素");
        const std::string_view name = root.name();
        const std::size_t colon = name.find(':');
        prefix = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon));
        if (name.substr(colon == std::string_view::npos ? 0 : colon + 1) != "Document")
            fail(std::string(name), "根元素不是 Document");
        const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
        const std::string_view uri = root.attribute(attribute.c_str()).value();
        if (uri.starts_with(kNamespacePrefix)) {
            // "053.001.08": the message, then its version.
            const std::string_view rest = uri.substr(kNamespacePrefix.size());
            for (const Message& message : kMessages) {
                const std::string_view version = rest.substr(std::min(rest.size(), message.number.size() + 5));
                const bool numbered = !version.empty()
                    && std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (rest.starts_with(message.number) && rest.substr(message.number.size()).starts_with(".001.")
                    && numbered)
                    return message;
            }
        }
        fail(std::string(name), "命名空間「" + std::string(uri) + "」不是 camt.053 或 camt.054");
    }

    const Names& n() const { return *names_; }

    void readReport(pugi::xml_node report, const std::string& where, Statement& statement) const
    {
        const pugi::xml_node id = report.child(n().Acct.c_str()).child(n().Id.c_str());
        std::string_view account = trimmed(id.child(n().IBAN.c_str()).text().get());
        if (account.empty())
            account = trimmed(id.child(n().Othr.c_str()).child(n().Id.c_str()).text().get());
        if (account.empty())
            fail(where + "/Acct", "沒有帳號（Id/IBAN 或 Id/Othr/Id）");
        noteAccount(statement.accounts, account);

        std::size_t entryIndex = 0;
        for (pugi::xml_node entry : report.children(n().Ntry.c_str()))
            readEntry(entry, where + "/Ntry[" + std::to_string(++entryIndex) + "]", statement);
    }

    void readEntry(pugi::xml_node entry, const std::string& where, Statement& statement) const
    {
        const std::string_view direction = trimmed(entry.child(n().CdtDbtInd.c_str()).text().get());
        if (direction != "CRDT" && direction != "DBIT")
            fail(where + "/CdtDbtInd", "借貸別「" + std::string(direction) + "」不是 CRDT 或 DBIT");
        const std::string_view reversal = trimmed(entry.child(n().RvslInd.c_str()).text().get());
        const bool entryReturned = reversal == "true" || reversal == "1" || returnsCheque(entry);
        if (direction == "DBIT" && !entryReturned)
            return;

        StatementEntry base;
        base.returned = entryReturned;
        const Amount total = amountOf(entry.child(n().Amt.c_str()), where + "/Amt");
        base.valueDate = valueDateOf(entry, where);

        std::vector<std::pair<pugi::xml_node, std::string>> details;
        std::size_t groupIndex = 0;
        for (pugi::xml_node group : entry.children(n().NtryDtls.c_str())) {
            ++groupIndex;
            std::size_t detailIndex = 0;
            for (pugi::xml_node detail : group.children(n().TxDtls.c_str()))
                details.emplace_back(detail, where + "/NtryDtls[" + std::to_string(groupIndex) + "]/TxDtls["
                                                 + std::to_string(++detailIndex) + "]");
        }
        if (details.empty()) {
            base.amount = total.cents;
            base.currency = total.currency;
            base.origin = where;
            add(statement, std::move(base));
            return;
        }
        for (const auto& [detail, detailWhere] : details) {
            StatementEntry item = base;
            item.origin = detailWhere;
            item.returned = base.returned || returnsCheque(detail);
            const Amount amount = detailAmount(detail, detailWhere, details.size() == 1 ? &total : nullptr);
            item.amount = amount.cents;
            item.currency = amount.currency;
            item.chequeNumber = chequeNumberOf(detail);
            add(statement, std::move(item));
        }
    }

    void add(Statement& statement, StatementEntry entry) const
    {
        if (statement.entries.size() == kMaxStatementEntries)
            fail(entry.origin, "超過 " + std::to_string(kMaxStatementEntries) + " 筆入帳");
        statement.entries.push_back(std::move(entry));
    }

    struct Amount {
        Cents cents = 0;
        std::string currency;
    };

    Amount amountOf(pugi::xml_node amount, const std::string& where) const
    {
        if (!amount)
            fail(where, "沒有金額");
        const std::optional<Cents> cents = parseAmount(amount.text().get());
        // The schema's amounts are plain decimals: no sign, no separators.
        const std::string_view text = trimmed(amount.text().get());
        if (!cents || *cents < 0 || text.find_first_of(",$()+-") != std::string_view::npos)
            fail(where, "金額「" + std::string(text) + "」不是正確的數字");
        return {*cents, upperAscii(trimmed(amount.attribute("Ccy").value()))};
    }

    // The detail's own amount, else its amount in the transaction's
    // details, else (for the only detail of an entry) the entry's.
    Amount detailAmount(pugi::xml_node detail, const std::string& where, const Amount* entryAmount) const
    {
        if (pugi::xml_node own = detail.child(n().Amt.c_str()))
            return amountOf(own, where + "/Amt");
        if (pugi::xml_node inDetails = detail.child(n().AmtDtls.c_str()).child(n().TxAmt.c_str()).child(n().Amt.c_str()))
            return amountOf(inDetails, where + "/AmtDtls/TxAmt/Amt");
        if (entryAmount)
            return *entryAmount;
        fail(where, "沒有金額（Amt）");
    }

    std::optional<std::chrono::year_month_day> valueDateOf(pugi::xml_node entry, const std::string& where) const
    {
        for (const std::string* dateElement : {&n().ValDt, &n().BookgDt}) {
            const pugi::xml_node holder = entry.child(dateElement->c_str());
            if (!holder)
                continue;
            pugi::xml_node date = holder.child(n().Dt.c_str());
            if (!date)
                date = holder.child(n().DtTm.c_str());
            const std::string_view text = trimmed(date.text().get());
            const auto parsed = parseStatementDate(text);
            // ISO dates only: year, month and day with hyphens.
            if (!parsed || text.size() < 10 || text[4] != '-')
                fail(where + "/" + (dateElement == &n().ValDt ? "ValDt" : "BookgDt"),
                     "日期「" + std::string(text) + "」不是正確的日期");
            return parsed;
        }
        return std::nullopt;
    }

    bool returnsCheque(pugi::xml_node holder) const
    {
        const pugi::xml_node family = holder.child(n().BkTxCd.c_str()).child(n().Domn.c_str()).child(n().Fmly.c_str());
        return trimmed(family.child(n().Cd.c_str()).text().get()) == "RCHQ"
            && trimmed(family.child(n().SubFmlyCd.c_str()).text().get()) == "UPCQ";
    }

    std::string chequeNumberOf(pugi::xml_node detail) const
    {
        std::string_view number = trimmed(detail.child(n().Refs.c_str()).child(n().ChqNb.c_str()).text().get());
        if (!number.empty())
            return std::string(number);
        const pugi::xml_node remittance = detail.child(n().RmtInf.c_str());
        for (pugi::xml_node structured : remittance.children(n().Strd.c_str())) {
            number = trimmed(structured.child(n().CdtrRefInf.c_str()).child(n().Ref.c_str()).text().get());
            if (!number.empty())
                return std::string(number);
        }
        return std::string(trimmed(remittance.child(n().Ustrd.c_str()).text().get()));
    }

    std::string_view bytes_;
    const std::string& fileName_;
    pugi::xml_document doc_;
    std::optional<Names> names_;
};

} // namespace

bool looksLikeXml(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes[start] == '<';
}

Statement readCamt(std::string_view bytes, const std::string& fileName)
{
    return CamtReader(bytes, fileName).read();
}

} // namespace nb::statement
