#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb::statement {

// What XmlTokens::next found.
enum class XmlToken { StartTag, EndTag, Text, End };

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

// Bytes that are not well-formed XML, or a document type declaration: no
// DTD is read, so no entity but the five predefined ones can be expanded.
class XmlError : public std::runtime_error {
public:
    XmlError(std::size_t line, bool doctype, const std::string& what)
        : std::runtime_error(what), line_(line), doctype_(doctype)
    {
    }
    // 1 + the line feeds before the fault.
    std::size_t line() const { return line_; }
    bool doctype() const { return doctype_; }

private:
    std::size_t line_;
    bool doctype_;
};

// The elements and text of one XML document, read in a single pass and
// checked as they come: one root element, tags that nest and close in
// order, well-formed names and attributes, no attribute twice, character
// and the predefined entity references, CDATA sections, comments and
// processing instructions, the XML declaration only at the start. Bytes
// are taken as UTF-8 (any ASCII-compatible encoding reads the same) and
// not otherwise validated; a UTF-8 byte order mark is skipped. Namespace
// prefixes are left in names for the reader to judge. Raises XmlError at
// the first fault, before any token past it.
class XmlTokens {
public:
    // The document must outlive the tokenizer; its terminating NUL ends
    // every scan.
    explicit XmlTokens(const std::string& document);

    // The next token. A start tag is followed, in time, by its end tag,
    // also for an empty-element tag. Text is all the character data
    // between two tags, comments and processing instructions left out,
    // CDATA and references resolved, line ends made "\n". Text that is
    // only whitespace, as the indentation between elements, is not given,
    // nor any outside the root element. End comes once the root element
    // has closed and only comments, processing instructions and whitespace
    // follow.
    XmlToken next();

    // After a start tag: reads past the rest of its element, checked as
    // next() checks it, and leaves its tokens unsaid.
    void skipElement();

    // Of a start or end tag: the qualified name.
    std::string_view name() const { return name_; }
    // Of a start tag: its attributes in document order, values resolved
    // and their whitespace made spaces.
    const std::vector<XmlAttribute>& attributes() const { return attributes_; }
    std::optional<std::string_view> attribute(std::string_view name) const;
    // Of text.
    std::string_view text() const { return text_; }
    // Elements open after the current token: 1 inside the root element.
    std::size_t depth() const { return open_.size(); }

    // Every view above holds until the next call of next().

    // A hostile nesting would otherwise take memory in proportion to the file.
    static constexpr std::size_t kMaxDepth = 1000;

private:
    XmlToken outsideRoot();
    XmlToken rewrittenText(const char* stop);
    XmlToken startTag();
    const char* attributesOf(const char* p);
    const char* attributeValue(const char* p);
    XmlToken endTag();
    [[noreturn]] void refuseEndTag() const;
    const char* reference(const char* p, std::string& out);
    const char* comment(const char* p);
    const char* processingInstruction(const char* p);
    const char* cdata(const char* p, std::string& out);
    void checkUniqueAttributes(const char* tag) const;
    // The parts of the message are joined only when it is raised.
    [[noreturn, gnu::cold]] void fail(const char* at, std::initializer_list<std::string_view> why) const;
    [[noreturn, gnu::cold]] void refuseDoctype(const char* at) const;

    const char* const begin_;
    const char* const end_;
    const char* at_;
    // Where an XML declaration may stand: the start, after a byte order mark
    // and, as lenient readers have let banks' files have it, whitespace.
    const char* const declarationAt_;
    std::vector<std::string_view> open_;
    bool rootSeen_ = false;
    bool closePending_ = false;

    std::string_view name_;
    std::string_view text_;
    std::vector<XmlAttribute> attributes_;
    // Text or attribute values that had to be rewritten; plain ones are
    // views of the document itself.
    std::string decoded_;
    struct DecodedValue {
        std::size_t attribute, offset, size;
    };
    std::vector<DecodedValue> decodedValues_;
};

} // namespace nb::statement
