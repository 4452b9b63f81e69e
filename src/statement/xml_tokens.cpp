/*
 * Tokenizes one XML document in memory by moving a cursor, at_, over its bytes. next() sends the
 * parts before and after the root element to outsideRoot() and reads tags and plain text on a fast
 * path. Text holding references, CDATA, comments, processing instructions or carriage returns goes
 * to rewrittenText(). The stack open_ holds views of the open elements' names, checked against
 * each end tag and counted by depth(). Names, text and values are views into the document or into
 * decoded_, which is cleared and refilled as tokens are read, and every fault throws XmlError
 * through fail().
 */
#include "statement/xml_tokens.h"

#include "statement/xml_bytes.h"

#include "platform/text_encoding.h"

#include <algorithm>

namespace nb::statement {

using namespace xml_bytes;

namespace {

// The five entities XML predefines and the text each stands for, searched in turn by reference().
constexpr std::string_view kPredefined[][2] = {
    {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"apos", "'"}, {"quot", "\""},
};

} // namespace

// The cursor starts past a UTF-8 byte order mark, and declarationAt_ past any whitespace after it,
// so processingInstruction() can tell whether an XML declaration stands where it may.
XmlTokens::XmlTokens(const std::string& document)
    : begin_(document.c_str()),
      end_(document.c_str() + document.size()),
      at_(startsWith(begin_, "\xEF\xBB\xBF") ? begin_ + 3 : begin_),
      declarationAt_(spacesEnd(at_))
{
    // Room for 32 nesting levels up front, so a shallow document pushes onto open_ without
    // reallocating.
    open_.reserve(32);
}

std::optional<std::string_view> XmlTokens::attribute(std::string_view name) const
{
    // A linear search in document order; nullopt tells a missing attribute apart from one whose
    // value is empty.
    for (const XmlAttribute& attribute : attributes_)
        if (attribute.name == name)
            return attribute.value;
    return std::nullopt;
}

void XmlTokens::fail(const char* at, std::initializer_list<std::string_view> why) const
{
    std::string text;
    for (const std::string_view part : why)
        text += part;
    throw XmlError(1 + static_cast<std::size_t>(std::count(begin_, at, '\n')), false, text);
}

void XmlTokens::refuseDoctype(const char* at) const
{
    // Counts the line as fail() does, and is the only raise here with the doctype flag set.
    throw XmlError(1 + static_cast<std::size_t>(std::count(begin_, at, '\n')), true, "文件類型宣告（DOCTYPE）");
}

XmlToken XmlTokens::next()
{
    // An empty-element tag pushed its name and set closePending_; its EndTag comes on this
    // following call, with name_ taken from the stack as for any end tag.
    if (closePending_) {
        closePending_ = false;
        name_ = open_.back();
        open_.pop_back();
        return XmlToken::EndTag;
    }
    // The stack is empty both before the root opens and after it closes, and outsideRoot() handles
    // both.
    if (open_.empty())
        return outsideRoot();
    // Indentation between tags makes no token.
    const char* const text = spacesEnd(at_);
    // Whitespace followed by a start or end tag is dropped; '<!' and '<?' may begin CDATA or
    // markup inside text and go the slow way.
    if (*text == '<' && text[1] != '!' && text[1] != '?') {
        at_ = text;
        return text[1] == '/' ? endTag() : startTag();
    }
    // Most text is plain and ends at a tag: a view of the document.
    const char* const stop = firstOf<kTextStop>(text);
    // Only a plain tag ends the fast path; a reference, CDATA, comment, processing instruction,
    // carriage return, ']', control byte or the end of the document hands over to rewrittenText()
    // with what has been scanned so far.
    if (*stop != '<' || stop[1] == '!' || stop[1] == '?') [[unlikely]]
        return rewrittenText(stop);
    // The view starts at at_, not text, so whitespace before the first non-space byte stays part
    // of the text.
    text_ = std::string_view(at_, static_cast<std::size_t>(stop - at_));
    at_ = stop;
    return XmlToken::Text;
}

void XmlTokens::skipElement()
{
    // Stops at the EndTag that brings the stack back to its size before this element opened; for
    // an element at depth 3, outside is 2, and end tags of deeper elements are passed over.
    const std::size_t outside = open_.size() - 1;
    while (next() != XmlToken::EndTag || open_.size() != outside) {
    }
}

// Before and after the root element: whitespace, comments, processing
// instructions, and the declaration at the very start.
XmlToken XmlTokens::outsideRoot()
{
    for (;;) {
        const char* p = spacesEnd(at_);
        // spacesEnd stops at the terminating NUL, so reaching end_ here means only whitespace was
        // left.
        if (p == end_) {
            at_ = p;
            // An empty document, or one of only comments and processing instructions, fails here.
            if (!rootSeen_)
                fail(p, {"沒有根元素"});
            return XmlToken::End;
        }
        if (*p != '<')
            fail(p, {"根元素之外不可有文字"});
        if (p[1] == '?') {
            at_ = processingInstruction(p);
        } else if (startsWith(p, "<!--")) {
            at_ = comment(p);
        } else if (startsWith(p, "<!DOCTYPE")) {
            refuseDoctype(p);
        } else if (p[1] == '!' || p[1] == '/') {
            fail(p, {"根元素之外不可有這種標記"});
        } else {
            // rootSeen_ was set by the first startTag(), so any element after the root has closed
            // is refused.
            if (rootSeen_)
                fail(p, {"根元素之後不可再有元素"});
            at_ = p;
            return startTag();
        }
    }
}

// Character data with markup or references in it, from at_ up to the
// next tag or the end; `stop` is its first byte that is not plain text.
XmlToken XmlTokens::rewrittenText(const char* stop)
{
    decoded_.clear();
    const char* plain = at_; // start of the bytes not yet copied
    bool rewritten = false;
    const char* p = stop;
    // Each pass finds the next byte that is not plain text; each case that consumes markup first
    // copies the pending plain bytes, then resumes after what it consumed.
    for (;; p = firstOf<kTextStop>(p)) {
        const char* resumeAt;
        switch (*p) {
        case '<':
            if (p[1] == '?') {
                decoded_.append(plain, p);
                resumeAt = processingInstruction(p);
            } else if (p[1] != '!') {
                // Any other '<', including '</', ends the text before a tag.
                goto done; // a tag
            } else if (startsWith(p, "<!--")) {
                decoded_.append(plain, p);
                resumeAt = comment(p);
            } else if (startsWith(p, "<![CDATA[")) {
                decoded_.append(plain, p);
                resumeAt = cdata(p, decoded_);
            } else if (startsWith(p, "<!DOCTYPE")) {
                refuseDoctype(p);
            } else {
                fail(p, {"<! 之後不是註解或 CDATA"});
            }
            break;
        case '&':
            decoded_.append(plain, p);
            resumeAt = reference(p, decoded_);
            break;
        // CR LF and a lone CR each become one LF.
        case '\r':
            decoded_.append(plain, p);
            decoded_ += '\n';
            resumeAt = p + (p[1] == '\n' ? 2 : 1);
            break;
        case ']':
            // A ']' is plain unless it begins ']]>'; plain is not moved, so the byte is copied
            // later with the run around it.
            if (startsWith(p, "]]>"))
                fail(p, {"CDATA 之外不可有 ]]>"});
            ++p;
            continue;
        default:
            // The terminating NUL at end_ ends the text; a NUL or other control byte anywhere else
            // is refused.
            if (p == end_)
                goto done;
            fail(p, {"不允許的控制字元"});
        }
        rewritten = true;
        p = plain = resumeAt;
    }
done:
    // When nothing was rewritten the only stops were ']' bytes, and the text is still a view of
    // the document.
    if (rewritten) {
        decoded_.append(plain, p);
        text_ = decoded_;
    } else {
        text_ = std::string_view(plain, static_cast<std::size_t>(p - plain));
    }
    at_ = p;
    // Text that is all whitespace makes no token: the tag after it is read at once, so "  <!-- c
    // -->\n  </a>" yields only the EndTag of a.
    if (std::any_of(text_.begin(), text_.end(), [](char c) { return !(classOf(c) & kSpace); }))
        return XmlToken::Text;
    // Only whitespace up to the end of the document means an element is still open; open_ is not
    // empty here, since next() sends the empty case to outsideRoot().
    if (p == end_)
        fail(p, {"檔案在 <", open_.back(), "> 結束之前就結束了"});
    return p[1] == '/' ? endTag() : startTag();
}

XmlToken XmlTokens::startTag()
{
    const char* const tag = at_;
    const char* p = tag + 1;
    // Digits, '-' and '.' may follow in a name but not lead it.
    if (!(classOf(*p) & kNameStart))
        fail(p, {"< 之後不是元素名稱"});
    p = nameEnd(p + 1);
    // Pushed from a local: read back from the member, the name would wait
    // on its own two halves just stored.
    const std::string_view name(tag + 1, static_cast<std::size_t>(p - tag - 1));
    name_ = name;
    attributes_.clear();
    // A '>' right after the name needs no attribute parsing; anything else, spaces or '/>'
    // included, goes through attributesOf().
    p = *p == '>' ? p + 1 : attributesOf(p);
    // The depth limit is checked after the whole tag is read, and its fault is put on the tag's
    // line.
    if (open_.size() == kMaxDepth)
        fail(tag, {"元素巢狀超過 ", std::to_string(kMaxDepth), " 層"});
    open_.push_back(name);
    rootSeen_ = true;
    at_ = p;
    return XmlToken::StartTag;
}

// The attributes after an element's name up to the end of its tag; returns
// the position after the tag.
const char* XmlTokens::attributesOf(const char* p)
{
    // at_ still points at the tag's '<', kept for the line of a duplicate attribute fault.
    const char* const tag = at_;
    decoded_.clear();
    decodedValues_.clear();
    for (;;) {
        // gap marks where the spaces began, so an attribute written straight after the name or a
        // closing quote is refused.
        const char* gap = p;
        p = spacesEnd(p);
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p[1] != '>')
                fail(p, {"/ 之後不是 >"});
            p += 2;
            // The element is empty: next() gives its EndTag on the following call.
            closePending_ = true;
            break;
        }
        // The NUL at end_ is neither '>' nor '/', and is checked before the other faults so an
        // unfinished tag is reported as such.
        if (p == end_)
            fail(p, {"檔案在標記 <", name_, " 之中結束"});
        if (p == gap)
            fail(p, {"屬性之前要有空白"});
        if (!(classOf(*p) & kNameStart))
            fail(p, {"元素 <", name_, "> 之中不是屬性"});
        const char* attributeName = p;
        p = nameEnd(p);
        attributes_.push_back({std::string_view(attributeName, static_cast<std::size_t>(p - attributeName)), {}});
        p = spacesEnd(p);
        if (*p != '=')
            fail(p, {"屬性 ", attributes_.back().name, " 之後沒有 ="});
        p = attributeValue(spacesEnd(p + 1));
    }
    // Values written to decoded_ are placed once it no longer grows.
    for (const DecodedValue& value : decodedValues_)
        attributes_[value.attribute].value = std::string_view(decoded_).substr(value.offset, value.size);
    // A single attribute cannot repeat, so the sort is skipped.
    if (attributes_.size() > 1)
        checkUniqueAttributes(tag);
    return p;
}

// A quoted value; returns the position after its closing quote.
const char* XmlTokens::attributeValue(const char* p)
{
    const char quote = *p;
    if (quote != '"' && quote != '\'')
        fail(p, {"屬性值沒有引號"});
    const char* const start = ++p;
    // This value's rewritten bytes start at offset in decoded_, which the tag's other values
    // share.
    const std::size_t offset = decoded_.size();
    bool rewritten = false;
    const char* plain = start;
    for (;;) {
        p = firstOf<kValueStop>(p);
        if (*p == quote)
            break;
        switch (*p) {
        // Both quote characters stop the scan; the one that does not close this value is stepped
        // over and stays in the pending plain run.
        case '"':
        case '\'':
            ++p;
            continue;
        case '<':
            fail(p, {"屬性值之中不可有 <"});
        case '&':
            decoded_.append(plain, p);
            p = reference(p, decoded_);
            break;
        // Whitespace in a value becomes spaces: tab, LF, CR LF and a lone CR each give one space,
        // so "a\r\nb" reads "a b".
        case '\t':
        case '\n':
            decoded_.append(plain, p);
            decoded_ += ' ';
            ++p;
            break;
        case '\r':
            decoded_.append(plain, p);
            decoded_ += ' ';
            p += p[1] == '\n' ? 2 : 1;
            break;
        // As in text, the terminating NUL is the end of the document and any other control byte is
        // refused.
        default:
            if (p == end_)
                fail(p, {"檔案在屬性值之中結束"});
            fail(p, {"不允許的控制字元"});
        }
        rewritten = true;
        plain = p;
    }
    if (rewritten) {
        decoded_.append(plain, p);
        decodedValues_.push_back({attributes_.size() - 1, offset, decoded_.size() - offset});
    } else {
        // An untouched value is a view of the document between its quotes.
        attributes_.back().value = std::string_view(start, static_cast<std::size_t>(p - start));
    }
    return p + 1;
}

void XmlTokens::checkUniqueAttributes(const char* tag) const
{
    std::vector<std::string_view> names;
    names.reserve(attributes_.size());
    for (const XmlAttribute& attribute : attributes_)
        names.push_back(attribute.name);
    // Sorting copies of the names puts equal ones side by side, so adjacent_find finds a repeated
    // name.
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end())
        fail(tag, {"元素 <", name_, "> 的屬性 ", *twice, " 出現兩次"});
}

XmlToken XmlTokens::endTag()
{
    // Compared with the open element's name as it stands: a word at a time
    // where the document goes on far enough, else byte by byte up to the
    // first that differs, which the terminating NUL always does.
    const std::string_view open = open_.back();
    const char* p = at_ + 2;
    bool same;
    // For an open name of 5 bytes, more than 13 bytes must remain after '</' for the
    // word-at-a-time compare.
    if (static_cast<std::size_t>(end_ - p) > open.size() + 8) [[likely]] {
        same = sameBytes(p, open.data(), open.size());
    } else {
        std::size_t i = 0;
        while (i < open.size() && p[i] == open[i])
            ++i;
        same = i == open.size();
    }
    p += open.size();
    // The byte after the name must end it, so "</ab>" does not close an open "a"; spaces may stand
    // before '>'.
    if (same && !(classOf(*p) & kName)) [[likely]] {
        p = spacesEnd(p);
        if (*p == '>') [[likely]] {
            name_ = open;
            open_.pop_back();
            at_ = p + 1;
            return XmlToken::EndTag;
        }
    }
    // refuseEndTag() reads again from at_, which has not moved, to tell a different name from a
    // missing '>'.
    refuseEndTag();
}

void XmlTokens::refuseEndTag() const
{
    const char* const tag = at_;
    const char* p = tag + 2;
    if (!(classOf(*p) & kNameStart))
        fail(p, {"</ 之後不是元素名稱"});
    p = nameEnd(p);
    const std::string_view name(tag + 2, static_cast<std::size_t>(p - tag - 2));
    if (name != open_.back())
        fail(tag, {"結束標記 </", name, "> 與開始標記 <", open_.back(), "> 不符"});
    // Here the names match but something other than spaces stands before '>', as in "</a x>".
    fail(spacesEnd(p), {"結束標記 </", name, " 之後不是 >"});
}

// "&name;" or "&#digits;" at p, its character added to out; returns the
// position after the ';'.
const char* XmlTokens::reference(const char* p, std::string& out)
{
    const char* q = p + 1;
    if (*q == '#') {
        // Only a lowercase 'x' makes a hexadecimal reference, so "&#X41;" has no digits and fails
        // the ';' check.
        const bool hex = *++q == 'x';
        if (hex)
            ++q;
        const char* digits = q;
        unsigned long code = 0;
        for (int digit; (digit = digitValue(*q, hex)) >= 0; ++q) {
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            // Checking after every digit keeps code from overflowing however many digits follow;
            // "&#x41;" gives 0x41, appended as 'A'.
            if (code > 0x10FFFF)
                fail(p, {"字元參照超出範圍"});
        }
        if (q == digits || *q != ';')
            fail(p, {"字元參照不正確"});
        // Refuses code points outside XML's ranges, as "&#0;" or "&#xD800;".
        if (!isXmlChar(code))
            fail(p, {"字元參照不是 XML 字元"});
        nb::appendUtf8(out, static_cast<char32_t>(code));
        return q + 1;
    }
    const char* name = q;
    // Without a name-start byte no name is read: "&1;" fails the ';' check, and "&;" reaches the
    // lookup as an empty name and is refused there.
    if (classOf(*q) & kNameStart)
        q = nameEnd(q);
    const std::string_view entity(name, static_cast<std::size_t>(q - name));
    if (*q != ';')
        fail(p, {"& 之後不是實體參照"});
    for (const auto& [known, text] : kPredefined)
        if (entity == known) {
            out += text;
            return q + 1;
        }
    fail(p, {"未定義的實體 &", entity, ";"});
}

const char* XmlTokens::comment(const char* p)
{
    const char* body = p + 4;
    // The first "--" after "<!--" must end the comment, so "<!-- a -- b -->" fails at the first
    // pair.
    const std::size_t dashes = std::string_view(body, static_cast<std::size_t>(end_ - body)).find("--");
    if (dashes == std::string_view::npos)
        fail(p, {"註解沒有結束"});
    const char* close = body + dashes;
    if (close[2] != '>')
        fail(close, {"註解之中不可有 --"});
    // Control bytes are checked only once the end is found, between the opening and the "--".
    if (const char* bad = firstControlCharacter(body, close); bad != close)
        fail(bad, {"不允許的控制字元"});
    return close + 3;
}

const char* XmlTokens::processingInstruction(const char* p)
{
    const char* target = p + 2;
    if (!(classOf(*target) & kNameStart))
        fail(target, {"<? 之後不是處理指令名稱"});
    const char* targetEnd = nameEnd(target);
    const std::string_view name(target, static_cast<std::size_t>(targetEnd - target));
    // Any case of "xml" as a target is reserved: "<?XML" is refused everywhere and "<?xml"
    // anywhere but declarationAt_; longer targets such as "xml-stylesheet" pass.
    const bool xml = name.size() == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
    if (xml && (p != declarationAt_ || name != "xml"))
        fail(p, {"XML 宣告只能在檔案開頭"});
    // The target must be followed by whitespace or close at once with "?>".
    if (!startsWith(targetEnd, "?>") && !(classOf(*targetEnd) & kSpace))
        fail(targetEnd, {"處理指令名稱之後要有空白"});
    const std::size_t close = std::string_view(targetEnd, static_cast<std::size_t>(end_ - targetEnd)).find("?>");
    if (close == std::string_view::npos)
        fail(p, {"處理指令沒有結束"});
    if (const char* bad = firstControlCharacter(targetEnd, targetEnd + close); bad != targetEnd + close)
        fail(bad, {"不允許的控制字元"});
    return targetEnd + close + 2;
}

const char* XmlTokens::cdata(const char* p, std::string& out)
{
    // Content starts after the nine bytes of "<![CDATA[" and runs to the first "]]>", with no
    // references or markup read inside.
    const char* content = p + 9;
    const std::size_t close = std::string_view(content, static_cast<std::size_t>(end_ - content)).find("]]>");
    if (close == std::string_view::npos)
        fail(p, {"CDATA 沒有結束"});
    if (const char* bad = firstControlCharacter(content, content + close); bad != content + close)
        fail(bad, {"不允許的控制字元"});
    // Line ends become LF as in other text, and the content joins out with the text around it.
    appendWithLineFeeds(out, content, content + close);
    return content + close + 3;
}

} // namespace nb::statement
