#include "statement/camt_reader.h"

#include "statement/statement_values.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace nb::statement {

namespace {

constexpr std::string_view kNamespacePrefix = "urn:iso:std:iso:20022:tech:xsd:camt.";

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

// Where in the message an element stands, kept as numbers while all goes
// well and written out only for an entry's origin or a fault.
struct Where {
    const char* report = "";
    std::size_t reportNo = 0;
    std::size_t entryNo = 0;
    std::size_t groupNo = 0;
    std::size_t detailNo = 0;

    std::string text(const char* element = nullptr) const
    {
        std::string path;
        path.reserve(64);
        path.append(report).append("[").append(std::to_string(reportNo)).append("]");
        if (entryNo)
            path.append("/Ntry[").append(std::to_string(entryNo)).append("]");
        if (detailNo)
            path.append("/NtryDtls[")
                .append(std::to_string(groupNo))
                .append("]/TxDtls[")
                .append(std::to_string(detailNo))
                .append("]");
        if (element)
            path.append("/").append(element);
        return path;
    }
};

// Reads one file. Elements count only in the message's namespace: with
// the prefix it has on the root, or none where it is the default one.
class CamtReader {
    struct Amount {
        Cents cents = 0;
        std::string currency;
    };

public:
    CamtReader(std::string& bytes, const std::string& fileName) : bytes_(bytes), fileName_(fileName) {}

    Statement read()
    {
        Statement statement;
        statement.fileName = fileName_;
        // Entries of banks' statements take a few hundred bytes or more.
        statement.entries.reserve(std::min(bytes_.size() / 400, kMaxStatementEntries));
        parse();
        const pugi::xml_node root = doc_.document_element();
        const Message& message = messageOf(root);
        nameElements();
        const pugi::xml_node body = child(root, qualified(message.message));
        if (!body)
            fail(root.name(), std::string("沒有 ") + message.message + " 元素");
        Where where;
        where.report = message.report;
        const std::string report = qualified(message.report);
        for (pugi::xml_node node = child(body, report); node; node = node.next_sibling(report.c_str())) {
            ++where.reportNo;
            readReport(node, where, statement);
        }
        if (where.reportNo == 0)
            fail(message.message, std::string("沒有 ") + message.report + " 元素");
        return statement;
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& why) const
    {
        throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 元素 " + where + "：" + why);
    }

    void parse()
    {
        // In place, as pugixml reads a file; the declaration is kept so that
        // a DOCTYPE shows and can be refused. An element's text is kept as
        // its value rather than a node of its own: half the nodes to make
        // and to walk past.
        const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_embed_pcdata;
        const pugi::xml_parse_result result = doc_.load_buffer_inplace(bytes_.data(), bytes_.size(), options);
        if (!result) {
            // Parsing in place drops carriage returns but keeps the line feeds.
            const auto offset = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)),
                                         bytes_.size());
            const std::size_t line = 1 + std::count(bytes_.begin(), bytes_.begin() + offset, '\n');
            throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 第 " + std::to_string(line)
                                 + " 行：不是正確的 XML（" + result.description() + "）");
        }
        for (pugi::xml_node node : doc_.children())
            if (node.type() == pugi::node_doctype)
                throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 含有文件類型宣告（DOCTYPE），不予讀取");
    }

    // The message the root element's namespace names; sets the prefix.
    const Message& messageOf(pugi::xml_node root)
    {
        if (!root)
            fail("Document", "檔案沒有任何元素");
        const std::string_view name = root.name();
        const std::size_t colon = name.find(':');
        prefix_ = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
        if (name.substr(prefix_.size()) != "Document")
            fail(std::string(name), "根元素不是 Document");
        const std::string attribute = prefix_.empty() ? "xmlns" : "xmlns:" + prefix_.substr(0, prefix_.size() - 1);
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

    // The message's element names, qualified with the prefix its namespace
    // has here, so that pugixml finds them itself.
    struct Names {
        std::string Acct, Id, IBAN, Othr, Ntry, Amt, CdtDbtInd, RvslInd, ValDt, BookgDt, Dt, DtTm, BkTxCd, Domn,
            Fmly, Cd, SubFmlyCd, NtryDtls, TxDtls, Refs, ChqNb, AmtDtls, TxAmt, RmtInf, Strd, CdtrRefInf, Ref;
    };

    std::string qualified(const char* local) const { return prefix_ + local; }

    void nameElements()
    {
        Names& n = names_;
        for (auto [name, local] : std::initializer_list<std::pair<std::string*, const char*>>{
                 {&n.Acct, "Acct"},       {&n.Id, "Id"},           {&n.IBAN, "IBAN"},
                 {&n.Othr, "Othr"},       {&n.Ntry, "Ntry"},       {&n.Amt, "Amt"},
                 {&n.CdtDbtInd, "CdtDbtInd"}, {&n.RvslInd, "RvslInd"}, {&n.ValDt, "ValDt"},
                 {&n.BookgDt, "BookgDt"}, {&n.Dt, "Dt"},           {&n.DtTm, "DtTm"},
                 {&n.BkTxCd, "BkTxCd"},   {&n.Domn, "Domn"},       {&n.Fmly, "Fmly"},
                 {&n.Cd, "Cd"},           {&n.SubFmlyCd, "SubFmlyCd"}, {&n.NtryDtls, "NtryDtls"},
                 {&n.TxDtls, "TxDtls"},   {&n.Refs, "Refs"},       {&n.ChqNb, "ChqNb"},
                 {&n.AmtDtls, "AmtDtls"}, {&n.TxAmt, "TxAmt"},     {&n.RmtInf, "RmtInf"},
                 {&n.Strd, "Strd"},       {&n.CdtrRefInf, "CdtrRefInf"}, {&n.Ref, "Ref"}})
            *name = qualified(local);
    }

    static pugi::xml_node child(pugi::xml_node parent, const std::string& name) { return parent.child(name.c_str()); }

    // Asks the processor for the next entry while this one is read: pugixml
    // keeps an entry's elements side by side in document order, and its
    // names in the text, so the next few kilobytes of both are what the walk
    // reads next. A hint only; on a large statement the walk otherwise waits
    // on memory at nearly every element.
    static void prefetch(pugi::xml_node entry)
    {
        if (!entry)
            return;
        // Addresses only: a hint past the end of an allocation is harmless.
        const auto node = reinterpret_cast<std::uintptr_t>(entry.internal_object());
        const auto text = reinterpret_cast<std::uintptr_t>(entry.name());
        for (std::uintptr_t line = 0; line < 48; ++line) {
            __builtin_prefetch(reinterpret_cast<const void*>(node + line * 64));
            __builtin_prefetch(reinterpret_cast<const void*>(text + line * 64));
        }
    }
    static std::string_view valueOf(pugi::xml_node parent, const std::string& name)
    {
        return trimmed(parent.child_value(name.c_str()));
    }

    void readReport(pugi::xml_node report, Where& where, Statement& statement) const
    {
        const Names& n = names_;
        const pugi::xml_node id = child(child(report, n.Acct), n.Id);
        std::string_view account = valueOf(id, n.IBAN);
        if (account.empty())
            account = valueOf(child(id, n.Othr), n.Id);
        if (account.empty())
            fail(where.text("Acct"), "沒有帳號（Id/IBAN 或 Id/Othr/Id）");
        noteAccount(statement.accounts, account);

        where.entryNo = 0;
        pugi::xml_node entry = child(report, n.Ntry);
        while (entry) {
            const pugi::xml_node next = entry.next_sibling(n.Ntry.c_str());
            prefetch(next);
            ++where.entryNo;
            readEntry(entry, where, statement);
            entry = next;
        }
        where.entryNo = 0;
    }

    // The local name of an element of the message's namespace; nothing for
    // an element of another namespace. Without a prefix, another namespace's
    // elements carry one and so never equal a local name.
    const char* localName(pugi::xml_node node) const
    {
        const char* name = node.name();
        if (prefix_.empty())
            return name;
        return std::strncmp(name, prefix_.c_str(), prefix_.size()) == 0 ? name + prefix_.size() : nullptr;
    }

    // Calls `visit(localName, node)` for each child of the message's
    // namespace: one pass finds all the parts of an entry or a detail, and
    // a statement of ten thousand entries is mostly this walk.
    template <typename Visit>
    void forEachChild(pugi::xml_node parent, Visit&& visit) const
    {
        for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
            if (const char* name = localName(node))
                visit(name, node);
    }

    // The first element of that local name becomes the part.
    static void take(pugi::xml_node& part, const char* name, const char* local, pugi::xml_node node)
    {
        if (!part && std::strcmp(name, local) == 0)
            part = node;
    }

    struct EntryParts {
        pugi::xml_node amount, direction, reversal, valueDate, bookingDate, code, firstGroup;
        bool severalGroups = false;
    };

    EntryParts partsOfEntry(pugi::xml_node entry) const
    {
        EntryParts p;
        forEachChild(entry, [&p](const char* name, pugi::xml_node node) {
            switch (name[0]) {
            case 'A': take(p.amount, name, "Amt", node); break;
            case 'B':
                take(p.bookingDate, name, "BookgDt", node);
                take(p.code, name, "BkTxCd", node);
                break;
            case 'C': take(p.direction, name, "CdtDbtInd", node); break;
            case 'N':
                if (std::strcmp(name, "NtryDtls") == 0) {
                    p.severalGroups = p.severalGroups || p.firstGroup;
                    take(p.firstGroup, name, "NtryDtls", node);
                }
                break;
            case 'R': take(p.reversal, name, "RvslInd", node); break;
            case 'V': take(p.valueDate, name, "ValDt", node); break;
            default: break;
            }
        });
        return p;
    }

    struct DetailParts {
        pugi::xml_node amount, amountDetails, references, remittance, code;
    };

    DetailParts partsOfDetail(pugi::xml_node detail) const
    {
        DetailParts p;
        forEachChild(detail, [&p](const char* name, pugi::xml_node node) {
            switch (name[0]) {
            case 'A':
                take(p.amount, name, "Amt", node);
                take(p.amountDetails, name, "AmtDtls", node);
                break;
            case 'B': take(p.code, name, "BkTxCd", node); break;
            case 'R':
                take(p.references, name, "Refs", node);
                take(p.remittance, name, "RmtInf", node);
                break;
            default: break;
            }
        });
        return p;
    }

    void readEntry(pugi::xml_node entry, Where& where, Statement& statement) const
    {
        const Names& n = names_;
        const EntryParts parts = partsOfEntry(entry);
        const std::string_view direction = trimmed(parts.direction.child_value());
        if (direction != "CRDT" && direction != "DBIT")
            fail(where.text("CdtDbtInd"), "借貸別「" + std::string(direction) + "」不是 CRDT 或 DBIT");
        const std::string_view reversal = trimmed(parts.reversal.child_value());
        const bool entryReturned = reversal == "true" || reversal == "1" || returnsCheque(parts.code);
        if (direction == "DBIT" && !entryReturned)
            return;

        StatementEntry base;
        base.returned = entryReturned;
        if (parts.valueDate)
            base.valueDate = valueDateOf(parts.valueDate, "ValDt", where);
        else if (parts.bookingDate)
            base.valueDate = valueDateOf(parts.bookingDate, "BookgDt", where);
        const Amount total = amountOf(parts.amount, where, "Amt");

        const pugi::xml_node firstDetail = child(parts.firstGroup, n.TxDtls);
        if (!firstDetail && !parts.severalGroups) {
            base.amount = total.cents;
            base.currency = total.currency;
            base.origin = where.text();
            add(statement, std::move(base));
            return;
        }
        // The entry's own amount stands for its only detail's.
        const bool onlyDetail = firstDetail && !parts.severalGroups && !firstDetail.next_sibling(n.TxDtls.c_str());
        where.groupNo = 0;
        for (pugi::xml_node group = parts.firstGroup; group; group = group.next_sibling(n.NtryDtls.c_str())) {
            ++where.groupNo;
            where.detailNo = 0;
            for (pugi::xml_node detail = child(group, n.TxDtls); detail;
                 detail = detail.next_sibling(n.TxDtls.c_str())) {
                ++where.detailNo;
                readDetail(detail, base, onlyDetail ? &total : nullptr, where, statement);
            }
        }
        where.groupNo = where.detailNo = 0;
    }

    void readDetail(pugi::xml_node detail, const StatementEntry& base, const Amount* entryAmount,
                    const Where& where, Statement& statement) const
    {
        const Names& n = names_;
        const DetailParts parts = partsOfDetail(detail);
        StatementEntry item;
        item.valueDate = base.valueDate;
        item.returned = base.returned || returnsCheque(parts.code);
        Amount amount;
        if (parts.amount)
            amount = amountOf(parts.amount, where, "Amt");
        else if (const pugi::xml_node inDetails = child(child(parts.amountDetails, n.TxAmt), n.Amt))
            amount = amountOf(inDetails, where, "AmtDtls/TxAmt/Amt");
        else if (entryAmount)
            amount = *entryAmount;
        else
            fail(where.text(), "沒有金額（Amt）");
        item.amount = amount.cents;
        item.currency = std::move(amount.currency);
        item.chequeNumber = chequeNumberOf(parts.references, parts.remittance);
        item.origin = where.text();
        add(statement, std::move(item));
    }

    void add(Statement& statement, StatementEntry entry) const
    {
        if (statement.entries.size() == kMaxStatementEntries)
            fail(entry.origin, "超過 " + std::to_string(kMaxStatementEntries) + " 筆入帳");
        statement.entries.push_back(std::move(entry));
    }

    Amount amountOf(pugi::xml_node amount, const Where& where, const char* element) const
    {
        if (!amount)
            fail(where.text(element), "沒有金額");
        const std::string_view text = trimmed(amount.child_value());
        const std::optional<Cents> cents = parseAmount(text);
        // The schema's amounts are plain decimals: no sign, no separators.
        if (!cents || *cents < 0 || text.find_first_of(",$()+-") != std::string_view::npos)
            fail(where.text(element), "金額「" + std::string(text) + "」不是正確的數字");
        return {*cents, upperAscii(trimmed(amount.attribute("Ccy").value()))};
    }

    std::optional<std::chrono::year_month_day> valueDateOf(pugi::xml_node holder, const char* element,
                                                           const Where& where) const
    {
        std::string_view text = valueOf(holder, names_.Dt);
        if (text.empty())
            text = valueOf(holder, names_.DtTm);
        const auto parsed = parseStatementDate(text);
        // ISO dates only: year, month and day with hyphens.
        if (!parsed || text.size() < 10 || text[4] != '-')
            fail(where.text(element), "日期「" + std::string(text) + "」不是正確的日期");
        return parsed;
    }

    // Whether a bank transaction code says an unpaid cheque.
    bool returnsCheque(pugi::xml_node code) const
    {
        if (!code)
            return false;
        const Names& n = names_;
        const pugi::xml_node family = child(child(code, n.Domn), n.Fmly);
        return valueOf(family, n.SubFmlyCd) == "UPCQ" && valueOf(family, n.Cd) == "RCHQ";
    }

    std::string chequeNumberOf(pugi::xml_node references, pugi::xml_node remittance) const
    {
        const Names& n = names_;
        std::string_view number = valueOf(references, n.ChqNb);
        if (!number.empty())
            return std::string(number);
        // Free remittance text (Ustrd) is no reference: it is not read.
        for (pugi::xml_node part = child(remittance, n.Strd); part; part = part.next_sibling(n.Strd.c_str())) {
            number = valueOf(child(part, n.CdtrRefInf), n.Ref);
            if (!number.empty())
                return std::string(number);
        }
        return {};
    }

    std::string& bytes_;
    const std::string& fileName_;
    pugi::xml_document doc_;
    Names names_;
    // "n:" for <n:Document xmlns:n="...">; empty for the default namespace.
    std::string prefix_;
};

} // namespace

bool looksLikeXml(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes[start] == '<';
}

Statement readCamt(std::string bytes, const std::string& fileName)
{
    return CamtReader(bytes, fileName).read();
}

} // namespace nb::statement
