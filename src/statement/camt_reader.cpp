#include "statement/camt_reader.h"

#include "statement/camt_entries.h"
#include "statement/statement_values.h"
#include "statement/xml_stream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace nb::statement {

namespace {

using namespace camt;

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

// Whether a name is the one given, compared as a few words at once rather
// than by a call to the library for each element.
template <std::size_t N>
bool is(std::string_view name, const char (&wanted)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), wanted, N - 1) == 0;
}

// Reads one file in a single pass. Elements count only in the message's
// namespace, the root's, whatever prefix stands for it. Where the message
// defines one element of a name, the first counts and later ones are passed
// over, as are elements the reader has no use for, with all they hold.
class CamtReader final : public XmlHandler {
    enum class Kind : std::uint8_t {
        Root, Body, Report, Acct, AcctId, AcctOthr, Entry, Date, Code, Domain, Family, Group, Detail,
        AmountDetails, TransactionAmount, References, Remittance, Structured, CreditorReference, Value
    };

    // An open element the reader follows, with what its text or children fill.
    struct Frame {
        Kind kind;
        std::string* value = nullptr;
        DateText* date = nullptr;
        CodeText* code = nullptr;
        // The children of a name seen so far, where only the first counts.
        std::uint32_t seen = 0;
    };

public:
    CamtReader(const std::string& bytes, const std::string& fileName) : bytes_(bytes), fileName_(fileName) {}

    Statement read()
    {
        statement_.fileName = fileName_;
        // Entries of banks' statements take a few hundred bytes or more.
        statement_.entries.reserve(std::min(bytes_.size() / 400, kMaxStatementEntries));
        try {
            readXml(bytes_, *this);
            return std::move(statement_);
        } catch (const XmlError& e) {
            if (e.doctype())
                throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 含有文件類型宣告（DOCTYPE），不予讀取");
            throw StatementError("銀行入帳檔 \"" + fileName_ + "\" 第 " + std::to_string(e.line())
                                 + " 行：不是正確的 XML（" + e.what() + "）");
        }
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& why) const
    {
        camt::fail(fileName_, currentLine(), where, why);
    }

    void start(XmlName name, const char** attributes) override
    {
        if (skipped_) {
            ++skipped_;
        } else if (depth_ == 0) {
            openRoot(name, attributes);
        } else if (name.uri != uri_ || !enter(frames_[depth_ - 1], name.local, attributes)) {
            skipped_ = 1;
        }
    }

    void text(std::string_view text) override
    {
        // Only a value's own text counts: it comes in pieces, and what an
        // element passed over holds is not part of it.
        if (!skipped_ && depth_ > 0 && frames_[depth_ - 1].kind == Kind::Value)
            text_.append(text);
    }

    void end() override
    {
        if (skipped_) {
            --skipped_;
            return;
        }
        const Frame& frame = frames_[--depth_];
        switch (frame.kind) {
        case Kind::Value:
            if (frame.value)
                frame.value->assign(trimmed(text_));
            break;
        case Kind::Root:
            if (!bodySeen_)
                fail(rootName_, std::string("沒有 ") + message_->message + " 元素");
            break;
        case Kind::Body:
            if (where_.reportNo == 0)
                fail(message_->message, std::string("沒有 ") + message_->report + " 元素");
            break;
        case Kind::Acct: takeAccount(); break;
        case Kind::Report: {
            if (!accountTaken_)
                takeAccount();
            const std::string& account = statement_.statementAccounts.back();
            for (std::size_t i = firstEntryOfReport_; i < statement_.entries.size(); ++i)
                statement_.entries[i].account = account;
            break;
        }
        case Kind::Entry:
            camt::addEntries(entry_, where_, fileName_, statement_);
            where_.entryNo = 0;
            break;
        default: break;
        }
    }

    // The root names the message by its namespace.
    void openRoot(XmlName name, const char**)
    {
        rootName_ = std::string(name.local);
        if (name.local != "Document")
            fail(rootName_, "根元素不是 Document");
        uri_ = std::string(name.uri);
        message_ = messageOf(uri_);
        if (!message_)
            fail(rootName_, "命名空間「" + uri_ + "」不是 camt.053 或 camt.054");
        where_.report = message_->report;
        where_.line = currentLine;
        push({Kind::Root});
    }

    static const Message* messageOf(std::string_view uri)
    {
        if (!uri.starts_with(kNamespacePrefix))
            return nullptr;
        // "053.001.08": the message, then its version.
        const std::string_view rest = uri.substr(kNamespacePrefix.size());
        for (const Message& message : kMessages) {
            const std::string_view version = rest.substr(std::min(rest.size(), message.number.size() + 5));
            const bool numbered = !version.empty()
                && std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (rest.starts_with(message.number) && rest.substr(message.number.size()).starts_with(".001.")
                && numbered)
                return &message;
        }
        return nullptr;
    }

    // Pushed as it is made: a frame returned through memory and read back
    // whole waits on its own parts just stored.
    bool push(const Frame& frame)
    {
        if (depth_ == frames_.size())
            return false;
        frames_[depth_++] = frame;
        return true;
    }

    // Whether this is the first child of a name the parent has one of.
    static bool first(Frame& parent, unsigned bit)
    {
        const bool seen = parent.seen & (1u << bit);
        parent.seen |= 1u << bit;
        return !seen;
    }

    Frame valueOf(std::string* value)
    {
        text_.clear();
        return {Kind::Value, value};
    }
    Frame valueOf(std::string& value) { return valueOf(&value); }

    Frame amountOf(AmountText& amount, const char** attributes)
    {
        amount.present = true;
        amount.currency.assign(trimmed(attributeOf(attributes, "Ccy")));
        return valueOf(amount.text);
    }

    static Frame codeOf(CodeText& code)
    {
        code.family.clear();
        code.subFamily.clear();
        return {Kind::Code, nullptr, nullptr, &code};
    }

    // Follows a child of `parent` of that local name, or tells to pass it over.
    bool enter(Frame& parent, std::string_view local, const char** attributes)
    {
        EntryText& entry = entry_;
        switch (parent.kind) {
        case Kind::Root:
            if (local == message_->message && first(parent, 0)) {
                bodySeen_ = true;
                return push(Frame{Kind::Body});
            }
            break;
        case Kind::Body:
            if (local == message_->report)
                return push(openReport());
            break;
        case Kind::Report:
            if (is(local, "Ntry"))
                return push(openEntry());
            if (is(local, "Acct") && first(parent, 0))
                return push(Frame{Kind::Acct});
            break;
        case Kind::Acct:
            if (is(local, "Id") && first(parent, 0))
                return push(Frame{Kind::AcctId});
            break;
        case Kind::AcctId:
            if (is(local, "IBAN") && first(parent, 0))
                return push(valueOf(iban_));
            if (is(local, "Othr") && first(parent, 1))
                return push(Frame{Kind::AcctOthr});
            break;
        case Kind::AcctOthr:
            if (is(local, "Id") && first(parent, 0))
                return push(valueOf(otherId_));
            break;
        case Kind::Entry:
            if (is(local, "Amt") && first(parent, 0))
                return push(amountOf(entry.amount, attributes));
            if (is(local, "CdtDbtInd") && first(parent, 1))
                return push(valueOf(entry.direction));
            if (is(local, "RvslInd") && first(parent, 2))
                return push(valueOf(entry.reversal));
            if (is(local, "ValDt") && first(parent, 3))
                return push(openDate(entry.valueDate));
            if (is(local, "BookgDt") && first(parent, 4))
                return push(openDate(entry.bookingDate));
            if (is(local, "BkTxCd") && first(parent, 5))
                return push(codeOf(entry.code));
            if (is(local, "NtryDtls")) {
                ++entry.groups;
                entry.detailsInGroup = 0;
                return push(Frame{Kind::Group});
            }
            break;
        case Kind::Date:
            if (is(local, "Dt") && first(parent, 0))
                return push(valueOf(parent.date->date));
            if (is(local, "DtTm") && first(parent, 1))
                return push(valueOf(parent.date->dateTime));
            break;
        case Kind::Code:
            if (is(local, "Domn") && first(parent, 0))
                return push(Frame{Kind::Domain, nullptr, nullptr, parent.code});
            break;
        case Kind::Domain:
            if (is(local, "Fmly") && first(parent, 0))
                return push(Frame{Kind::Family, nullptr, nullptr, parent.code});
            break;
        case Kind::Family:
            if (is(local, "Cd") && first(parent, 0))
                return push(valueOf(parent.code->family));
            if (is(local, "SubFmlyCd") && first(parent, 1))
                return push(valueOf(parent.code->subFamily));
            break;
        case Kind::Group:
            if (is(local, "TxDtls"))
                return push(openDetail());
            break;
        case Kind::Detail: {
            DetailText& detail = entry.detailSlots[entry.details - 1];
            if (is(local, "Amt") && first(parent, 0))
                return push(amountOf(detail.amount, attributes));
            if (is(local, "Refs") && first(parent, 1))
                return push(Frame{Kind::References});
            if (is(local, "RmtInf") && first(parent, 2))
                return push(Frame{Kind::Remittance});
            if (is(local, "AmtDtls") && first(parent, 3))
                return push(Frame{Kind::AmountDetails});
            if (is(local, "BkTxCd") && first(parent, 4))
                return push(codeOf(detail.code));
            break;
        }
        case Kind::AmountDetails:
            if (is(local, "TxAmt") && first(parent, 0))
                return push(Frame{Kind::TransactionAmount});
            break;
        case Kind::TransactionAmount:
            if (is(local, "Amt") && first(parent, 0))
                return push(amountOf(entry.detailSlots[entry.details - 1].inDetails, attributes));
            break;
        case Kind::References:
            if (is(local, "ChqNb") && first(parent, 0))
                return push(valueOf(entry.detailSlots[entry.details - 1].chequeNumber));
            break;
        case Kind::Remittance:
            if (is(local, "Strd"))
                return push(Frame{Kind::Structured});
            break;
        case Kind::Structured:
            if (is(local, "CdtrRefInf") && first(parent, 0))
                return push(Frame{Kind::CreditorReference});
            break;
        case Kind::CreditorReference:
            // The first structured part with a reference gives it.
            if (is(local, "Ref") && first(parent, 0)) {
                std::string& reference = entry.detailSlots[entry.details - 1].creditorReference;
                return push(valueOf(reference.empty() ? &reference : nullptr));
            }
            break;
        case Kind::Value: break;
        }
        return false;
    }

    Frame openReport()
    {
        ++where_.reportNo;
        entriesInReport_ = 0;
        firstEntryOfReport_ = statement_.entries.size();
        accountTaken_ = false;
        iban_.clear();
        otherId_.clear();
        return {Kind::Report};
    }

    Frame openEntry()
    {
        where_.entryNo = ++entriesInReport_;
        EntryText& entry = entry_;
        entry.amount.present = false;
        entry.amount.text.clear();
        entry.direction.clear();
        entry.reversal.clear();
        entry.valueDate.present = false;
        entry.bookingDate.present = false;
        entry.code.family.clear();
        entry.code.subFamily.clear();
        entry.groups = entry.detailsInGroup = entry.detailsInFirstGroup = entry.details = 0;
        return {Kind::Entry};
    }

    static Frame openDate(DateText& date)
    {
        date.present = true;
        date.date.clear();
        date.dateTime.clear();
        return {Kind::Date, nullptr, &date};
    }

    Frame openDetail()
    {
        EntryText& entry = entry_;
        if (entry.details == entry.detailSlots.size())
            entry.detailSlots.emplace_back();
        DetailText& detail = entry.detailSlots[entry.details++];
        detail.groupNo = entry.groups;
        detail.detailNo = ++entry.detailsInGroup;
        if (entry.groups == 1)
            ++entry.detailsInFirstGroup;
        detail.amount.present = detail.inDetails.present = false;
        detail.amount.text.clear();
        detail.inDetails.text.clear();
        detail.code.family.clear();
        detail.code.subFamily.clear();
        detail.chequeNumber.clear();
        detail.creditorReference.clear();
        return {Kind::Detail};
    }

    // The account of the report's first Acct, or of none.
    void takeAccount()
    {
        accountTaken_ = true;
        const std::string& account = iban_.empty() ? otherId_ : iban_;
        if (account.empty())
            fail(where_.text("Acct"), "沒有帳號（Id/IBAN 或 Id/Othr/Id）");
        noteAccount(statement_.accounts, account);
        statement_.statementAccounts.push_back(account);
    }

    const std::string& bytes_;
    const std::string& fileName_;
    Statement statement_;

    std::string rootName_;
    // The message's namespace.
    std::string uri_;
    const Message* message_ = nullptr;
    bool bodySeen_ = false;

    // The elements followed, the root first: no deeper than Document,
    // message, report, Ntry, NtryDtls, TxDtls, RmtInf, Strd, CdtrRefInf, Ref.
    std::array<Frame, 12> frames_;
    std::size_t depth_ = 0;
    // Elements open inside one passed over, that one included.
    std::size_t skipped_ = 0;
    // The text of the value being read.
    std::string text_;

    Where where_;
    std::size_t entriesInReport_ = 0;
    std::size_t firstEntryOfReport_ = 0;
    bool accountTaken_ = false;
    std::string iban_, otherId_;
    EntryText entry_;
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
