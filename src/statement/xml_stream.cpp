#include "statement/xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

namespace nb::statement {

namespace {

// Between a namespace and a local name in the names expat gives. A line
// feed stands in no local name, nor in a namespace once attribute values
// are normalised (only a character reference could put it there, and then
// the local name after the last one is still right).
constexpr char kSeparator = '\n';

// The clerk reads these; expat's own texts are English.
std::string faultText(XML_Error code)
{
    switch (code) {
    case XML_ERROR_NO_MEMORY: return "記憶體不足";
    case XML_ERROR_SYNTAX: return "語法錯誤";
    case XML_ERROR_NO_ELEMENTS: return "沒有根元素";
    case XML_ERROR_INVALID_TOKEN: return "不正確的字元或標記";
    case XML_ERROR_UNCLOSED_TOKEN: return "標記沒有結束";
    case XML_ERROR_PARTIAL_CHAR: return "不完整的字元";
    case XML_ERROR_TAG_MISMATCH: return "結束標記與開始標記不符";
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return "屬性出現兩次";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "根元素之後不可再有內容";
    case XML_ERROR_UNDEFINED_ENTITY: return "未定義的實體";
    case XML_ERROR_RECURSIVE_ENTITY_REF:
    case XML_ERROR_ASYNC_ENTITY:
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return "實體參照不允許";
    case XML_ERROR_BAD_CHAR_REF: return "字元參照不正確";
    case XML_ERROR_UNKNOWN_ENCODING: return "不支援宣告的編碼";
    case XML_ERROR_INCORRECT_ENCODING: return "內容與宣告的編碼不符";
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return "CDATA 沒有結束";
    case XML_ERROR_MISPLACED_XML_PI: return "XML 宣告只能在檔案開頭";
    case XML_ERROR_XML_DECL: return "XML 宣告不正確";
    case XML_ERROR_UNBOUND_PREFIX: return "命名空間前綴未宣告";
    case XML_ERROR_UNDECLARING_PREFIX: return "命名空間前綴不可取消";
    default: return std::string("格式錯誤（") + XML_ErrorString(code) + "）";
    }
}

// Calls the handler from expat's callbacks. Nothing may unwind through the
// C library, so a handler's exception is kept, the parser stopped, and the
// exception raised again once the parser has returned.
class Stream {
public:
    Stream(XmlHandler& handler, std::size_t lineOffset) : handler_(handler), lineOffset_(lineOffset)
    {
        if (!parser_)
            throw std::bad_alloc();
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &Stream::onStart, &Stream::onEnd);
        XML_SetCharacterDataHandler(parser_.get(), &Stream::onText);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &Stream::onDoctype);
    }

    std::size_t line() const { return lineOffset_ + XML_GetCurrentLineNumber(parser_.get()); }

    void read(std::string_view bytes)
    {
        // Fed in pieces an int can count; a file is never near so large,
        // but the parser's interface asks it.
        constexpr std::size_t kPiece = 1u << 30;
        do {
            const std::size_t size = std::min(bytes.size(), kPiece);
            const bool last = size == bytes.size();
            const XML_Status status = XML_Parse(parser_.get(), bytes.data(), static_cast<int>(size), last);
            if (status != XML_STATUS_OK)
                fail();
            bytes.remove_prefix(size);
        } while (!bytes.empty());
    }

private:
    [[noreturn]] void fail()
    {
        if (failure_)
            std::rethrow_exception(failure_);
        const std::size_t line = this->line();
        if (doctype_)
            throw XmlError(line, true, "文件類型宣告（DOCTYPE）");
        if (tooDeep_)
            throw XmlError(line, false, "元素巢狀超過 " + std::to_string(kMaxXmlDepth) + " 層");
        throw XmlError(line, false, faultText(XML_GetErrorCode(parser_.get())));
    }

    template <typename Work>
    static void guarded(void* data, Work&& work)
    {
        Stream& stream = *static_cast<Stream*>(data);
        // Once stopped, the parser may still report the end of the element
        // it stopped in: nothing more reaches the handler.
        if (stream.stopped_)
            return;
        try {
            work(stream);
        } catch (...) {
            stream.failure_ = std::current_exception();
            stream.stop();
        }
    }

    void stop()
    {
        stopped_ = true;
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        guarded(data, [&](Stream& stream) {
            if (++stream.depth_ > kMaxXmlDepth) {
                stream.tooDeep_ = true;
                stream.stop();
                return;
            }
            const std::string_view qualified(name);
            const std::size_t at = qualified.rfind(kSeparator);
            const XmlName parts = at == std::string_view::npos
                ? XmlName{{}, qualified}
                : XmlName{qualified.substr(0, at), qualified.substr(at + 1)};
            stream.handler_.start(parts, attributes);
        });
    }

    static void onEnd(void* data, const XML_Char*)
    {
        guarded(data, [](Stream& stream) {
            --stream.depth_;
            stream.handler_.end();
        });
    }

    static void onText(void* data, const XML_Char* text, int size)
    {
        guarded(data, [&](Stream& stream) {
            stream.handler_.text(std::string_view(text, static_cast<std::size_t>(size)));
        });
    }

    static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        Stream& stream = *static_cast<Stream*>(data);
        stream.doctype_ = true;
        stream.stop();
    }

    struct FreeParser {
        void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
    };

    std::unique_ptr<XML_ParserStruct, FreeParser> parser_{XML_ParserCreateNS(nullptr, kSeparator)};
    XmlHandler& handler_;
    std::size_t lineOffset_;
    std::size_t depth_ = 0;
    bool doctype_ = false;
    bool tooDeep_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

} // namespace

std::string_view attributeOf(const char** attributes, std::string_view name)
{
    for (; attributes && *attributes; attributes += 2)
        if (name == attributes[0])
            return attributes[1];
    return {};
}

void readXml(std::string_view bytes, XmlHandler& handler)
{
    // A UTF-8 byte order mark, then whitespace: what is left starts the
    // document as the parser wants it, and the lines skipped still count.
    std::size_t lineOffset = 0;
    std::string_view rest = bytes;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    const std::size_t start = rest.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && start > 0) {
        const std::string_view blanks = rest.substr(0, start);
        lineOffset = static_cast<std::size_t>(std::count(blanks.begin(), blanks.end(), '\n'));
        bytes = rest.substr(start);
    }
    Stream stream(handler, lineOffset);
    handler.currentLine = [&stream] { return stream.line(); };
    try {
        stream.read(bytes);
    } catch (...) {
        handler.currentLine = nullptr;
        throw;
    }
    handler.currentLine = nullptr;
}

} // namespace nb::statement
