/*
 * Tests the pull tokenizer XmlTokens. Each next() yields a StartTag, EndTag, Text or End token,
 * whose name, attributes or text are read right after it. One table compares a flat trace of
 * tokens with the one expected, another gives documents that must throw XmlError with a given
 * message and line, and the last tests cover lookup of an attribute by qualified name, depth and
 * skipElement.
 */
#include "statement/xml_tokens.h"

#include <gtest/gtest.h>

#include <string>

using namespace nb::statement;

namespace {

// The tokens as "<name a=v>", "[text]" and "</name>", one after another.
std::string tokensOf(const std::string& document)
{
    XmlTokens tokens(document);
    std::string trace;
    for (;;) {
        // End is the only way out of the loop. An XmlError thrown by next() reaches the caller,
        // which the refusal tests rely on.
        switch (tokens.next()) {
        case XmlToken::StartTag:
            trace.append("<").append(tokens.name());
            // Attributes are traced in document order with their names as written, so prefixes
            // such as xmlns:n stay in the expected traces.
            for (const XmlAttribute& attribute : tokens.attributes())
                trace.append(" ").append(attribute.name).append("=").append(attribute.value);
            trace.append(">");
            break;
        case XmlToken::EndTag: trace.append("</").append(tokens.name()).append(">"); break;
        case XmlToken::Text: trace.append("[").append(tokens.text()).append("]"); break;
        case XmlToken::End: return trace;
        }
    }
}

// One document and the trace tokensOf must give for it; name labels the test instance.
struct ReadCase {
    const char* name;
    std::string document;
    std::string tokens;
};

// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class XmlTokensReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlTokensReadTest, GivesTheTokens) { EXPECT_EQ(tokensOf(GetParam().document), GetParam().tokens); }

// An empty element <c/> gives both a start and an end tag. In attribute values a tab, newline or
// CRLF becomes a space, while &#9; stays a tab. CDATA, comments and instructions join with the
// text around them into one token. Whitespace-only text between elements gives no token, while " x
// " keeps its spaces. A byte order mark, the declaration and comments outside the root give
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlTokensReadTest,
    ::testing::Values(
        ReadCase{"NestedElementsAndText", "<a><b>x</b><c/></a>", "<a><b>[x]</b><c></c></a>"},
        ReadCase{"AttributesBothQuotesAndPrefixes",
                 R"(<n:D xmlns:n="urn:x" xmlns='urn:y' n:k = "a'b" l='a"b'><n:E/></n:D>)",
                 R"(<n:D xmlns:n=urn:x xmlns=urn:y n:k=a'b l=a"b><n:E></n:E></n:D>)"},
        ReadCase{"AttributeValuesResolvedAndWhitespaceMadeSpaces", "<a x=\"&lt;1\t2\n3\r\n4&#9;\"/>",
                 "<a x=<1 2 3 4\t></a>"},
        ReadCase{"PredefinedAndCharacterReferences", "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x4E2D;&#x1F600;</a>",
                 "<a>[<>&'\"A\xE4\xB8\xAD\xF0\x9F\x98\x80]</a>"},
        ReadCase{"CdataCommentsAndInstructionsInsideOneText",
                 "<a>x<![CDATA[<y>&amp;]]>z<!-- c -->1<?pi data?>2</a>", "<a>[x<y>&amp;z12]</a>"},
        ReadCase{"LineEndsMadeLineFeeds", "<a>1\r\n2\r3<![CDATA[\r\n]]></a>", "<a>[1\n2\n3\n]</a>"},
        ReadCase{"IndentationIsNoText", "<a>\n  <b> </b>\n  <c> x </c>\t<!-- c -->\r\n</a>",
                 "<a><b></b><c>[ x ]</c></a>"},
        ReadCase{"PrologAndEpilog",
                 "\xEF\xBB\xBF\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<?pi?>\n<a/>\n<!-- end -->\n",
                 "<a></a>"},
        ReadCase{"SpacesBeforeTheCloseOfTags", "<a  ><b x=\"1\" /></a\n>", "<a><b x=1></b></a>"},
        ReadCase{"NamesBeyondAscii", "<名稱 屬性=\"值\">文字</名稱>", "<名稱 屬性=值>[文字]</名稱>"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A document that must be refused, a piece of the message it must carry and the line the error
// must report.
struct RefusedCase {
    const char* name;
    std::string document;
    const char* says;
    std::size_t line;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class XmlTokensRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(XmlTokensRefusedTest, SaysWhatAndOnWhichLine)
{
    // Reading the whole document is itself a failure, and the trace read so far is shown.
    try {
        const std::string read = tokensOf(GetParam().document);
        FAIL() << "read as " << read;
    } catch (const XmlError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
        EXPECT_EQ(e.line(), GetParam().line) << e.what();
        // doctype() must be true exactly for the DOCTYPE cases, so a caller can tell that refusal
        // from the others.
        EXPECT_EQ(e.doctype(), std::string(GetParam().says) == "DOCTYPE");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlTokensRefusedTest,
    ::testing::Values(
        RefusedCase{"Doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", "DOCTYPE", 2},
        RefusedCase{"DoctypeInsideTheRoot", "<a>\n<!DOCTYPE a></a>", "DOCTYPE", 2},
        RefusedCase{"EndTagOfAnotherElement", "<a>\n<b>\n</a>", "</a> 與開始標記 <b> 不符", 3},
        RefusedCase{"EndTagThatOnlyBeginsTheSame", "<ab></a>", "</a> 與開始標記 <ab> 不符", 1},
        RefusedCase{"EndsInsideAnElement", "<a>\n<b>x", "<b> 結束之前就結束了", 2},
        RefusedCase{"EndsInsideATag", "<a><b x=\"1\" ", "標記 <b 之中結束", 1},
        RefusedCase{"EndsInsideAnAttribute", "<a><b x=\"1", "屬性值之中結束", 1},
        RefusedCase{"Empty", "", "沒有根元素", 1},
        RefusedCase{"OnlyAComment", "<!-- nothing -->\n", "沒有根元素", 2},
        RefusedCase{"TwoRoots", "<a/>\n<b/>", "根元素之後", 2},
        RefusedCase{"TextBeforeTheRoot", "x<a/>", "根元素之外不可有文字", 1},
        RefusedCase{"TextAfterTheRoot", "<a/>\nx", "根元素之外不可有文字", 2},
        RefusedCase{"UndefinedEntity", "<a>\n&nbsp;</a>", "未定義的實體 &nbsp;", 2},
        RefusedCase{"AmpersandAlone", "<a>R&D</a>", "& 之後不是實體參照", 1},
        RefusedCase{"CharacterReferenceToNul", "<a>&#0;</a>", "不是 XML 字元", 1},
        RefusedCase{"CharacterReferenceTooLarge", "<a>&#x110000;</a>", "超出範圍", 1},
        RefusedCase{"CharacterReferenceWithoutDigits", "<a x=\"&#x;\"/>", "字元參照不正確", 1},
        RefusedCase{"LessThanInAnAttribute", "<a x=\"<\"/>", "屬性值之中不可有 <", 1},
        RefusedCase{"UnquotedAttribute", "<a x=1/>", "屬性值沒有引號", 1},
        RefusedCase{"AttributeTwice", "<a\n x=\"1\" y=\"2\" x=\"3\"/>", "屬性 x 出現兩次", 1},
        RefusedCase{"AttributesWithoutSpace", "<a x=\"1\"y=\"2\"/>", "屬性之前要有空白", 1},
        RefusedCase{"CdataEndInText", "<a>]]></a>", "]]>", 1},
        RefusedCase{"ControlCharacter", "<a>\x01</a>", "控制字元", 1},
        RefusedCase{"NulInside", std::string("<a>\0</a>", 8), "控制字元", 1},
        RefusedCase{"DeclarationNotAtTheStart", "<a/>\n<?xml version=\"1.0\"?>", "XML 宣告只能在檔案開頭", 2},
        RefusedCase{"DeclarationInsideTheRoot", "<a><?XML version=\"1.0\"?></a>", "XML 宣告只能在檔案開頭", 1},
        RefusedCase{"CommentNotClosed", "<a><!-- x </a>", "註解沒有結束", 1},
        RefusedCase{"DoubleDashInAComment", "<a><!-- x -- y --></a>", "註解之中不可有 --", 1},
        RefusedCase{"CdataNotClosed", "<a><![CDATA[x</a>", "CDATA 沒有結束", 1},
        RefusedCase{"CdataOutsideTheRoot", "<![CDATA[x]]><a/>", "根元素之外", 1},
        RefusedCase{"NameStartingWithADigit", "<a>\n<1b/></a>", "< 之後不是元素名稱", 2},
        RefusedCase{"EndTagWithoutName", "<a></>", "</ 之後不是元素名稱", 1},
        RefusedCase{"NestedTooDeep",
                    [] {
                        std::string deep;
                        for (std::size_t i = 0; i <= XmlTokens::kMaxDepth; ++i)
                            deep += "<a>";
                        return deep;
                    }(),
                    "巢狀超過", 1}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(XmlTokensTest, FindsAnAttributeByItsQualifiedName)
{
    // attribute() matches the full qualified name: "xmlns:n" finds the declaration, while the bare
    // "n" finds nothing.
    const std::string document = R"(<n:a xmlns:n="urn:x" Ccy="TWD"/>)";
    XmlTokens tokens(document);
    ASSERT_EQ(tokens.next(), XmlToken::StartTag);
    EXPECT_EQ(tokens.attribute("xmlns:n"), "urn:x");
    EXPECT_EQ(tokens.attribute("Ccy"), "TWD");
    EXPECT_EQ(tokens.attribute("n"), std::nullopt);
    // depth() counts open elements: 1 after the start of the self-closing <n:a/>, 0 after its end
    // tag.
    EXPECT_EQ(tokens.depth(), 1u);
    ASSERT_EQ(tokens.next(), XmlToken::EndTag);
    EXPECT_EQ(tokens.depth(), 0u);
    EXPECT_EQ(tokens.next(), XmlToken::End);
}

// The tokens after skipping every element named "skip" as it opens.
std::string tokensSkipping(const std::string& document)
{
    // skipElement, called right after a StartTag, consumes everything through the matching end
    // tag, so neither the content nor that end tag reach the trace.
    XmlTokens tokens(document);
    std::string trace;
    for (XmlToken token; (token = tokens.next()) != XmlToken::End;) {
        if (token == XmlToken::StartTag && tokens.name() == "skip")
            tokens.skipElement();
        else if (token == XmlToken::StartTag)
            trace.append("<").append(tokens.name()).append(">");
        else if (token == XmlToken::EndTag)
            trace.append("</").append(tokens.name()).append(">");
        else
            trace.append("[").append(tokens.text()).append("]");
    }
    return trace;
}

TEST(XmlTokensTest, SkipsAnElementWithAllItHoldsButNotItsFaults)
{
    // Nested skip elements, an entity and a comment inside a skipped element all vanish, and the
    // later <skip/> is skipped as well.
    EXPECT_EQ(tokensSkipping("<a><skip><b>x<skip/></b>&amp;<!-- c --></skip><c/><skip/>y</a>"), "<a><c></c>[y]</a>");
    try {
        tokensSkipping("<a><skip>\n<b></c></skip></a>");
        FAIL() << "skipped a fault";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.line(), 2u);
    }
}

} // namespace
