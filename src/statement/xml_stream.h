#pragma once
// One XML document read through libexpat, element by element as it streams
// past: names resolved to their namespace, text in UTF-8 whatever encoding
// the document declares, and no tree built.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nb::statement {

// Bytes that are not well-formed XML, nest too deep, or declare a document
// type: no DTD is read, so no entity but the predefined ones is expanded.
class XmlError : public std::runtime_error {
public:
    XmlError(std::size_t line, bool doctype, const std::string& what)
        : std::runtime_error(what), line_(line), doctype_(doctype)
    {
    }
    std::size_t line() const { return line_; }
    bool doctype() const { return doctype_; }

private:
    std::size_t line_;
    bool doctype_;
};

// An element's name: the namespace it is in (empty for none) and its local name.
struct XmlName {
    std::string_view uri;
    std::string_view local;
};

// What a reader does with the document as it streams past. Whatever a
// handler raises ends the reading and comes out of readXml unchanged.
class XmlHandler {
public:
    // `attributes` holds name and value by turns and ends in a null name;
    // an attribute without a prefix has no namespace.
    virtual void start(XmlName name, const char** attributes) = 0;
    virtual void end() = 0;
    // Character data, in as many pieces as the parser likes.
    virtual void text(std::string_view text) = 0;

    // Set while readXml runs: the line the parser has reached, for a
    // reader's own faults. Asked only then, as counting lines costs.
    std::function<std::size_t()> currentLine;

protected:
    ~XmlHandler() = default;
};

// The value of the attribute of that name, empty when the element has none.
std::string_view attributeOf(const char** attributes, std::string_view name);

// Deeper nesting is refused: a hostile file could otherwise make a reader
// keep memory in proportion to its size.
inline constexpr std::size_t kMaxXmlDepth = 1000;

// Reads the document in one pass. Whitespace before the XML declaration is
// let through, as banks' files do have it. Raises XmlError naming the line
// of the first fault.
void readXml(std::string_view bytes, XmlHandler& handler);

} // namespace nb::statement
