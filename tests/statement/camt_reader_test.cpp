/*
 * Feeds readCamt ISO 20022 bank-to-customer messages, camt.053 statements and a camt.054
 * notification. It checks the accounts listed and the entries kept: one per transaction detail
 * with an amount, each carrying a cheque number, cents, currency, value date, a returned flag and
 * an element path as origin. Further cases fix how the XML itself is read (line ends, namespaces,
 * declared encodings) and which documents are refused, with a StatementError message naming the
 * file and a line or element path.
 */
#include "statement/camt_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace nb::statement;
using namespace std::chrono;

namespace {

// An end-of-day statement of the account 045-001-01234-5, written from the
// message definition of camt.053.001.08.
const std::string kStatement = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">
  <BkToCstmrStmt>
    <GrpHdr><MsgId>STMT-20240502-1</MsgId><CreDtTm>2024-05-02T06:00:00+08:00</CreDtTm></GrpHdr>
    <Stmt>
      <Id>20240501-1</Id>
      <Acct><Id><Othr><Id>045-001-01234-5</Id></Othr></Id><Ccy>TWD</Ccy></Acct>
      <Ntry>
        <Amt Ccy="TWD">1500.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2024-05-02</Dt></BookgDt><ValDt><Dt>2024-05-01</Dt></ValDt>
        <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCHQ</Cd><SubFmlyCd>BCHQ</SubFmlyCd></Fmly></Domn></BkTxCd>
        <NtryDtls>
          <TxDtls><Refs><ChqNb>CK1</ChqNb></Refs><Amt Ccy="TWD">1000.00</Amt></TxDtls>
          <TxDtls><Refs><ChqNb> CK2 </ChqNb></Refs><Amt Ccy="twd">500</Amt></TxDtls>
        </NtryDtls>
      </Ntry>
      <Ntry>
        <Amt Ccy="TWD">250.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-05-03</Dt></BookgDt>
        <NtryDtls><TxDtls><RmtInf><Strd><CdtrRefInf><Ref>CK3</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls>
      </Ntry>
      <Ntry>
        <Amt Ccy="TWD">99.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2024-05-03</Dt></BookgDt>
      </Ntry>
      <Ntry>
        <Amt Ccy="TWD">700.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2024-05-03</Dt></BookgDt>
        <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCHQ</Cd><SubFmlyCd>UPCQ</SubFmlyCd></Fmly></Domn></BkTxCd>
        <NtryDtls><TxDtls><Refs><ChqNb>CK4</ChqNb></Refs></TxDtls></NtryDtls>
      </Ntry>
      <Ntry>
        <Amt Ccy="USD">12.5</Amt><CdtDbtInd>CRDT</CdtDbtInd><RvslInd>true</RvslInd>
        <ValDt><DtTm>2024-05-04T09:00:00</DtTm></ValDt>
      </Ntry>
    </Stmt>
  </BkToCstmrStmt>
</Document>
)";

// Opens a camt.053.001.08 statement; the caller appends Stmt blocks and closes both elements.
const std::string kRootOf053 =
    R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt>)";

// Month and day are unpadded, so 2024-05-01 renders as 2024-5-1; without a value date the text
// ends in the currency and a space.
std::string entryText(const StatementEntry& e)
{
    std::string text = e.chequeNumber + " " + nb::centsText(e.amount) + " " + e.currency + " ";
    if (e.valueDate)
        text += std::to_string(int(e.valueDate->year())) + "-" + std::to_string(unsigned(e.valueDate->month())) + "-"
            + std::to_string(unsigned(e.valueDate->day()));
    return text + (e.returned ? " returned" : "");
}

TEST(CamtReaderTest, ReadsEveryCreditDetailAndTheReturnedCheques)
{
    // The 1500.00 entry yields two credits, with amounts taken from its TxDtls (1000.00 and 500)
    // rather than from the entry. ValDt wins over BookgDt, hence 5-1, while CK3 has no ValDt and
    // takes its booking date 5-3. The plain 99.00 debit is dropped, but the debit coded RCHQ/UPCQ
    // and the reversed USD credit both come back returned. "twd" reads as TWD, and a DtTm gives
    // its day.
    const Statement statement = readCamt(kStatement, "stmt.xml");
    EXPECT_EQ(statement.fileName, "stmt.xml");
    EXPECT_EQ(statement.accounts, std::vector<std::string>{"045-001-01234-5"});
    std::vector<std::string> entries;
    for (const auto& entry : statement.entries)
        entries.push_back(entryText(entry));
    EXPECT_EQ(entries, (std::vector<std::string>{"CK1 1000.00 TWD 2024-5-1", "CK2 500.00 TWD 2024-5-1",
                                                 "CK3 250.00 TWD 2024-5-3", "CK4 700.00 TWD 2024-5-3 returned",
                                                 " 12.50 USD 2024-5-4 returned"}));
    // Origins are 1-based element paths, here the second TxDtls of the first entry.
    EXPECT_EQ(statement.entries[1].origin, "Stmt[1]/Ntry[1]/NtryDtls[1]/TxDtls[2]");
}

TEST(CamtReaderTest, ReadsANotificationInAPrefixedNamespaceAndNothingOfOtherNamespaces)
{
    // Both accounts are listed, the IBAN and the Othr/Id, though the second notification has no
    // entries. The x:Ntry lies in another namespace and gives nothing, and the amount comes from
    // AmtDtls/TxAmt/Amt.
    const Statement statement = readCamt(R"(<n:Document xmlns:n="urn:iso:std:iso:20022:tech:xsd:camt.054.001.02">
 <n:BkToCstmrDbtCdtNtfctn>
  <n:Ntfctn><n:Acct><n:Id><n:IBAN>DE89370400440532013000</n:IBAN></n:Id></n:Acct>
   <n:Ntry><n:Amt Ccy="EUR">10.00</n:Amt><n:CdtDbtInd>CRDT</n:CdtDbtInd><n:ValDt><n:Dt>2024-05-01</n:Dt></n:ValDt>
    <n:NtryDtls><n:TxDtls><n:AmtDtls><n:TxAmt><n:Amt Ccy="EUR">10.00</n:Amt></n:TxAmt></n:AmtDtls>
     <n:RmtInf><n:Ustrd>INV 7</n:Ustrd></n:RmtInf></n:TxDtls></n:NtryDtls></n:Ntry>
   <x:Ntry xmlns:x="urn:example"><x:Amt Ccy="EUR">1</x:Amt><x:CdtDbtInd>CRDT</x:CdtDbtInd></x:Ntry>
  </n:Ntfctn>
  <n:Ntfctn><n:Acct><n:Id><n:Othr><n:Id>12345</n:Id></n:Othr></n:Id></n:Acct></n:Ntfctn>
 </n:BkToCstmrDbtCdtNtfctn>
</n:Document>)",
                                         "ntf.xml");
    EXPECT_EQ(statement.accounts, (std::vector<std::string>{"DE89370400440532013000", "12345"}));
    ASSERT_EQ(statement.entries.size(), 1u);
    EXPECT_EQ(entryText(statement.entries[0]), " 10.00 EUR 2024-5-1") << "free remittance text is no number";
}

TEST(CamtReaderTest, ReadsTheFirstOfEachElementAndNothingInsideThoseItPassesOver)
{
    // Only the first Acct and the first Amt count. The CDATA section and the comment-split date
    // read as plain text, and the related party's amount and number are ignored. The first ChqNb
    // is blank and the second is never read, so the number falls to the remittance reference,
    // where the empty Ref of the first Strd gives way to R&2 in the next. Both &amp; and &#x26;
    // decode to "&".
    const Statement statement = readCamt(R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">
 <BkToCstmrStmt><Stmt>
  <Acct><Id><Othr><Id>A&amp;B-1</Id></Othr></Id></Acct>
  <Acct><Id><IBAN>SECOND-ACCOUNT</IBAN></Id></Acct>
  <Ntry>
   <Amt Ccy="TWD"><![CDATA[300.00]]></Amt><Amt Ccy="USD">1</Amt><CdtDbtInd>CRDT</CdtDbtInd>
   <ValDt><Dt>2024-05-0<!-- a comment splits no text -->1</Dt></ValDt>
   <NtryDtls><TxDtls>
    <RltdPties><Amt Ccy="TWD">999</Amt><Refs><ChqNb>OF-A-PARTY</ChqNb></Refs></RltdPties>
    <Refs><ChqNb> </ChqNb><ChqNb>SECOND-NUMBER</ChqNb></Refs>
    <RmtInf><Strd><CdtrRefInf><Ref/></CdtrRefInf></Strd><Strd><CdtrRefInf><Ref>R&#x26;2</Ref></CdtrRefInf></Strd></RmtInf>
   </TxDtls></NtryDtls>
  </Ntry>
 </Stmt></BkToCstmrStmt>
</Document>)",
                                         "first.xml");
    EXPECT_EQ(statement.accounts, std::vector<std::string>{"A&B-1"});
    ASSERT_EQ(statement.entries.size(), 1u);
    EXPECT_EQ(entryText(statement.entries[0]), "R&2 300.00 TWD 2024-5-1");
}

TEST(CamtReaderTest, ReadsEveryStatementEachEntryWithItsAccount)
{
    // One Stmt holding a single 1.00 credit with the given account and cheque number.
    const auto block = [](const char* account, const char* number) {
        return std::string("<Stmt><Acct><Id><Othr><Id>") + account + "</Id></Othr></Id></Acct>"
            + "<Ntry><Amt Ccy=\"TWD\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><NtryDtls><TxDtls><Refs><ChqNb>"
            + number + "</ChqNb></Refs></TxDtls></NtryDtls></Ntry></Stmt>";
    };
    // accounts lists each account once, in order of first appearance; statementAccounts has one
    // per Stmt; every entry carries its own Stmt's account.
    const Statement statement =
        readCamt(kRootOf053 + block("555000111", "X1") + block("012-345-678", "A1") + block("555000111", "X2")
                     + "</BkToCstmrStmt></Document>",
                 "two.xml");
    EXPECT_EQ(statement.accounts, (std::vector<std::string>{"555000111", "012-345-678"}));
    EXPECT_EQ(statement.statementAccounts, (std::vector<std::string>{"555000111", "012-345-678", "555000111"}));
    std::vector<std::string> entries;
    for (const auto& entry : statement.entries)
        entries.push_back(entry.chequeNumber + "@" + entry.account);
    EXPECT_EQ(entries, (std::vector<std::string>{"X1@555000111", "A1@012-345-678", "X2@555000111"}));
}

// What XML itself decides, as the reader must take it: line ends, a
// namespace declared again lower down, the encoding the document declares.
struct XmlCase {
    const char* name;
    std::string document;
};

void PrintTo(const XmlCase& c, std::ostream* os) { *os << c.name; }

// Writes a UTF-16LE byte order mark, then each character followed by a zero byte, which encodes
// only ASCII, as every piece passed here is.
std::string utf16le(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii)
        bytes.append({c, '\0'});
    return bytes;
}

// Stops inside ChqNb right after "CK", so each case supplies the rest of the number; the root
// element comes from kRoot.
const std::string kOneCredit = R"(<BkToCstmrStmt><Stmt><Acct><Id><Othr><Id>1</Id></Othr></Id></Acct>
<Ntry><Amt Ccy="TWD">5.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><ValDt><Dt>2024-05-01</Dt></ValDt>
<NtryDtls><TxDtls><Refs><ChqNb>CK)";
const std::string kOneCreditEnd = "</ChqNb></Refs></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>";
const std::string kRoot = R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">)";

class CamtXmlTest : public ::testing::TestWithParam<XmlCase> {};

TEST_P(CamtXmlTest, ReadsTheNumberAsXmlDefinesIt)
{
    const Statement statement = readCamt(GetParam().document, "x.xml");
    ASSERT_EQ(statement.entries.size(), 1u);
    // Every case must give "CK\n7", so a carriage return before a line feed is dropped, as XML
    // end-of-line handling requires.
    EXPECT_EQ(statement.entries[0].chequeNumber, "CK\n7");
}

// The second case strips the plain BkToCstmrStmt tag from kOneCredit and puts back one that
// declares the default namespace again, under a prefixed root of that same namespace. The last two
// cases cover a UTF-16 document and blank lines before the declaration.
INSTANTIATE_TEST_SUITE_P(
    Documents, CamtXmlTest,
    ::testing::Values(
        XmlCase{"CarriageReturnsAreLineEnds", kRoot + kOneCredit + "\r\n7" + kOneCreditEnd},
        XmlCase{"DefaultNamespaceDeclaredAgainOnAChild",
                R"(<c:Document xmlns:c="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">)"
                    + std::string(R"(<BkToCstmrStmt xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">)")
                    + kOneCredit.substr(std::string("<BkToCstmrStmt>").size()) + "\n7"
                    + "</ChqNb></Refs></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></c:Document>"},
        XmlCase{"Utf16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kRoot + kOneCredit + "\n7"
                                 + kOneCreditEnd)},
        XmlCase{"BlanksBeforeTheDeclaration",
                "\n  <?xml version=\"1.0\"?>" + kRoot + kOneCredit + "\n7" + kOneCreditEnd}),
    [](const ::testing::TestParamInfo<XmlCase>& info) { return std::string(info.param.name); });

TEST(CamtReaderTest, ReadsTheEncodingTheDocumentDeclares)
{
    // The byte 0xE9, read as ISO-8859-1, comes back in UTF-8 as C3 A9: text is converted from the
    // encoding the declaration names.
    const Statement statement = readCamt("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kRoot + kOneCredit
                                             + "\xE9" + kOneCreditEnd,
                                         "latin1.xml");
    ASSERT_EQ(statement.entries.size(), 1u);
    EXPECT_EQ(statement.entries[0].chequeNumber, "CK\xC3\xA9");
}

struct RefusedCase {
    const char* name;
    std::string document;
    // Text the error message must hold besides the file path.
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

std::string statementWith(const std::string& entries, const std::string& account = "<Id><Othr><Id>1</Id></Othr></Id>")
{
    return R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt><Acct>)"
        + account + "</Acct>\n" + entries + "</Stmt></BkToCstmrStmt></Document>";
}

class CamtRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CamtRefusedTest, NamesTheFileAndWhere)
{
    try {
        readCamt(GetParam().document, "/in/bank.xml");
        // Reaching FAIL means the document was read instead of refused.
        FAIL() << "read";
    } catch (const StatementError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("/in/bank.xml"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    }
}

const std::string kCredit = "<Amt Ccy=\"TWD\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>";

INSTANTIATE_TEST_SUITE_P(
    Files, CamtRefusedTest,
    ::testing::Values(
        RefusedCase{"DoctypeWithAnEntity",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                        + statementWith("<Ntry><Amt Ccy=\"TWD\">&x;</Amt></Ntry>"),
                    "DOCTYPE"},
        RefusedCase{"BrokenXml", statementWith("<Ntry>\n<Amt>1</Ntry>"), "第 3 行"},
        RefusedCase{"NestedTooDeep",
                    statementWith("\n" + [] {
                        // Opens 1000 elements and never closes them.
                        std::string nested;
                        for (int i = 0; i < 1000; ++i)
                            nested += "<x>";
                        return nested;
                    }()),
                    "第 3 行：不是正確的 XML（元素巢狀超過 1000 層）"},
        RefusedCase{"EncodingNobodyKnows",
                    "<?xml version=\"1.0\" encoding=\"x-unheard-of\"?>\n<Document/>", "第 1 行"},
        RefusedCase{"AnotherMessage",
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"/>", "camt.052.001.08"},
        RefusedCase{"NotADocument", "<Statement/>", "Document"},
        RefusedCase{"MessageOfAnotherNamespace",
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrDbtCdtNtfctn/>"
                    "</Document>",
                    "BkToCstmrStmt"},
        RefusedCase{"NoAccount", statementWith("", "<Id/>"), "Stmt[1]/Acct"},
        RefusedCase{"AmountWithSeparators",
                    statementWith("<Ntry>" + kCredit + "</Ntry><Ntry><Amt Ccy=\"TWD\">1,000.00</Amt>"
                                  "<CdtDbtInd>CRDT</CdtDbtInd></Ntry>"),
                    "Stmt[1]/Ntry[2]/Amt"},
        RefusedCase{"NoDirection", statementWith("<Ntry><Amt Ccy=\"TWD\">1</Amt></Ntry>"),
                    "第 2 行，元素 Stmt[1]/Ntry[1]/CdtDbtInd"},
        RefusedCase{"DateNotIso", statementWith("<Ntry>" + kCredit + "<ValDt><Dt>2024/05/01</Dt></ValDt></Ntry>"),
                    "Ntry[1]/ValDt"},
        RefusedCase{"DetailsWithoutAmounts",
                    statementWith("<Ntry>" + kCredit + "<NtryDtls><TxDtls/><TxDtls/></NtryDtls></Ntry>"),
                    "Ntry[1]/NtryDtls[1]/TxDtls[1]"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
