/*
 * Reads and writes data packets as XML files and checks the results. readDataPacket turns a file
 * into named, typed fields and rows of Values, and writeDataPacket writes them back.
 * parseDataPacket reads text already in memory under a given file name. Every failure is a
 * DataPacketError whose message quotes the file and gives a reason, and the parameterised cases
 * check this one malformed or unusual file at a time. Width limits are checked on both reading and
 * writing, while the limits on value count and file size, and files that are not regular, are
 * checked on reading.
 */
#include "data/datapacket.h"
#include "platform/hostile_file.h"
#include "platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nb {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// The second row lists its attributes out of field order, carries a RowState that is no field,
// writes its boolean in another case and uses entities. The third row sets only Form_name, so its
// other fields read as null.
const char* const PowerDat =
    R"(<?xml version="1.0" standalone="yes"?>)"
    R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="Form_name" fieldtype="string" WIDTH="40"/>)"
    R"(<FIELD attrname="S_INSERT" fieldtype="i4"/>)"
    R"(<FIELD attrname="RATE" fieldtype="r8"/>)"
    R"(<FIELD attrname="ACTIVE" fieldtype="boolean"/>)"
    R"(<FIELD attrname="PHOTO" fieldtype="bin.hex" SUBTYPE="Binary"/>)"
    R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)"
    R"(<ROW Form_name="FormNoteBatch" S_INSERT="1" RATE="1.5" ACTIVE="TRUE" PHOTO="0A"/>)"
    R"(<ROW RowState="4" S_INSERT="-2" Form_name="應收票據 &quot;&amp;&lt;" ACTIVE="false"/>)"
    R"(<ROW Form_name="FormNoteBatch"/>)"
    R"(</ROWDATA></DATAPACKET>)";

TEST(DataPacketReadTest, TypesValuesByFieldAndKeepsFileOrder)
{
    TempDir dir;
    writeFile(dir.file("Power.dat"), PowerDat);
    const DataPacket packet = readDataPacket(dir.file("Power.dat"));

    ASSERT_EQ(packet.fields.size(), 5u);
    EXPECT_EQ(packet.fields[0].name, "Form_name");
    EXPECT_EQ(packet.fields[0].width, 40);
    EXPECT_EQ(packet.fields[1].fieldType, "i4");
    // PHOTO's bin.hex type with a Binary subtype still reads as text.
    EXPECT_EQ(packet.fields[4].kind(), DataPacketValueKind::Text);

    // Values come in field order whatever the attribute order: TRUE and false become 1 and 0, the
    // entities decode to a quote, an ampersand and a less-than sign, bin.hex stays the text 0A,
    // and a missing attribute is an empty Value.
    const std::vector<std::vector<Value>> expected{
        {std::string("FormNoteBatch"), std::int64_t{1}, 1.5, std::int64_t{1}, std::string("0A")},
        {std::string("應收票據 \"&<"), std::int64_t{-2}, Value{}, std::int64_t{0}, Value{}},
        {std::string("FormNoteBatch"), Value{}, Value{}, Value{}, Value{}},
    };
    // Whole row vectors are compared, so a row of the wrong length fails as well.
    EXPECT_EQ(packet.rows, expected);

    // Field lookup ignores case, and an unknown name gives nullopt rather than an index.
    EXPECT_EQ(packet.fieldIndex("s_insert"), 1u);
    EXPECT_EQ(packet.fieldIndex("S_DELETE"), std::nullopt);
}

TEST(DataPacketReadTest, MapsEveryKnownFieldType)
{
    // Date and an empty type name both read as text, and boolean is held as an integer.
    const std::pair<const char*, DataPacketValueKind> cases[] = {
        {"string", DataPacketValueKind::Text},      {"string.uni", DataPacketValueKind::Text},
        {"wstring", DataPacketValueKind::Text},     {"i1", DataPacketValueKind::Integer},
        {"i2", DataPacketValueKind::Integer},       {"i4", DataPacketValueKind::Integer},
        {"i8", DataPacketValueKind::Integer},       {"ui1", DataPacketValueKind::Integer},
        {"ui8", DataPacketValueKind::Integer},      {"boolean", DataPacketValueKind::Integer},
        {"r8", DataPacketValueKind::Float},         {"fixed", DataPacketValueKind::Float},
        {"fixedFMT", DataPacketValueKind::Float},   {"date", DataPacketValueKind::Text},
        {"", DataPacketValueKind::Text},
    };
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(valueKindOf(type), kind) << type;
}

TEST(DataPacketWriteTest, WhatIsWrittenReadsBackTheSame)
{
    TempDir dir;
    DataPacket packet;
    // Widths of 0 on the non-text fields must also read back as 0.
    packet.fields = {{"DEP_NO", "string", 40}, {"ACC_LINK", "string", 1}, {"COUNT", "i4", 0},
                     {"RATE", "r8", 0},        {"FLAG", "boolean", 0}};
    // The second row holds every character XML must escape, a tab, a line break, a whole number
    // beyond 32 bits and a tiny double; all must survive the round trip unchanged.
    packet.rows = {
        {std::string("D01"), std::string("Y"), std::int64_t{7}, 0.1, std::int64_t{1}},
        {std::string("業務部 \"<&>'\ttab\r\nline"), Value{}, std::int64_t{-9000000000}, 1e-300, std::int64_t{0}},
        {std::string(""), std::string("N"), Value{}, Value{}, Value{}},
    };
    writeDataPacket(dir.file("Vantrel.dat"), packet);

    const std::string text = readFile(dir.file("Vantrel.dat"));
    // The header must be the XML declaration followed directly by DATAPACKET Version 2.0 and
    // METADATA, with no whitespace in between.
    EXPECT_TRUE(text.starts_with(R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA>)"))
        << text;
    EXPECT_NE(text.find(R"(<FIELD attrname="DEP_NO" fieldtype="string" WIDTH="40"/>)"), std::string::npos) << text;

    const DataPacket back = readDataPacket(dir.file("Vantrel.dat"));
    ASSERT_EQ(back.fields.size(), packet.fields.size());
    for (std::size_t i = 0; i < back.fields.size(); ++i) {
        EXPECT_EQ(back.fields[i].name, packet.fields[i].name);
        EXPECT_EQ(back.fields[i].fieldType, packet.fields[i].fieldType);
        EXPECT_EQ(back.fields[i].width, packet.fields[i].width);
    }
    // An empty text stays an empty text rather than becoming null.
    EXPECT_EQ(back.rows, packet.rows);
}

TEST(DataPacketWriteTest, RefusesRowsThatDoNotFitAndUnwritablePaths)
{
    TempDir dir;
    DataPacket packet;
    packet.fields = {{"S_INSERT", "i4", 0}};

    // A row with two values for one field is refused, and so is a text in an i4 field.
    packet.rows = {{std::int64_t{1}, std::int64_t{2}}};
    EXPECT_THROW(writeDataPacket(dir.file("Power.dat"), packet), DataPacketError);
    packet.rows = {{std::string("yes")}};
    EXPECT_THROW(writeDataPacket(dir.file("Power.dat"), packet), DataPacketError);

    packet.rows = {{std::int64_t{1}}};
    // Writing into a folder that does not exist must fail with that path in the message.
    const std::string unreachable = dir.file("missing/Power.dat");
    try {
        writeDataPacket(unreachable, packet);
        FAIL() << "write into a missing folder succeeded";
    } catch (const DataPacketError& e) {
        EXPECT_NE(std::string(e.what()).find(unreachable), std::string::npos) << e.what();
    }
}

// One unreadable file: name labels the test instance, content is what gets put at the path, and
// reason is a piece of text the error message must contain.
struct BadFileCase {
    const char* name;
    // nullptr: no file at all; "<dir>": a folder in its place.
    const char* content;
    const char* reason;
};

// Lets gtest print a case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const BadFileCase& c)
{
    return os << c.name;
}

class DataPacketErrorTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(DataPacketErrorTest, NamesTheFileAndTheReason)
{
    TempDir dir;
    const std::string path = dir.file("Power.dat");
    const char* content = GetParam().content;
    // A folder or a file is created according to content; with nullptr nothing is created, so the
    // read meets a missing file.
    if (content && std::string(content) == "<dir>")
        std::filesystem::create_directory(path);
    else if (content)
        writeFile(path, content);

    try {
        readDataPacket(path);
        FAIL() << "read succeeded";
    } catch (const DataPacketError& e) {
        const std::string message = e.what();
        // The path must appear in double quotes, not merely somewhere in the text.
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

// A METADATA block holding the single i4 field S_INSERT, written as a macro so that adjacent
// string literals can join it into one literal.
#define FIELDS_I4 R"(<METADATA><FIELDS><FIELD attrname="S_INSERT" fieldtype="i4"/></FIELDS></METADATA>)"

// The reasons run from the file itself through the XML and the packet's structure down to single
// values. Rows count from 1, so BadWholeNumber's second row is row 2, and in
// AccountingLinkOverItsWidth Yes, at 3 characters, overruns WIDTH 1 while the three-character
// department fits WIDTH 10. The last lambda names each instance after BadFileCase::name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataPacketErrorTest,
    ::testing::Values(
        BadFileCase{"MissingFile", nullptr, "No such file"},
        BadFileCase{"FolderInItsPlace", "<dir>", "不是一般檔案"},
        BadFileCase{"Empty", "", "No document element"},
        BadFileCase{"MalformedXml", "<DATAPACKET><METADATA>", "at offset"},
        BadFileCase{"OtherRoot", "<PACKET/>", "no DATAPACKET"},
        BadFileCase{"NoMetadata", "<DATAPACKET><ROWDATA/></DATAPACKET>", "no METADATA"},
        BadFileCase{"NoFields", "<DATAPACKET><METADATA/><ROWDATA/></DATAPACKET>", "no FIELDS"},
        BadFileCase{"NoRowData", "<DATAPACKET>" FIELDS_I4 "</DATAPACKET>", "no ROWDATA"},
        BadFileCase{"FieldWithoutName", R"(<DATAPACKET><METADATA><FIELDS><FIELD fieldtype="i4"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>)",
                    "no attrname"},
        BadFileCase{"BadWholeNumber", "<DATAPACKET>" FIELDS_I4 R"(<ROWDATA><ROW S_INSERT="1"/><ROW S_INSERT="x1"/></ROWDATA></DATAPACKET>)",
                    "row 2, field S_INSERT: 'x1' is not a valid integer value"},
        BadFileCase{"BadFloat", R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="RATE" fieldtype="r8"/></FIELDS></METADATA><ROWDATA><ROW RATE="1,5"/></ROWDATA></DATAPACKET>)",
                    "'1,5' is not a valid floating point value"},
        BadFileCase{"BadBoolean", R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="B" fieldtype="boolean"/></FIELDS></METADATA><ROWDATA><ROW B="maybe"/></ROWDATA></DATAPACKET>)",
                    "'maybe' is not a valid boolean value"},
        // Cut to its width, the second row would grant FormNoteBatch every right.
        BadFileCase{"FormNameOverItsWidth",
                    R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Form_name" fieldtype="string" WIDTH="13"/>)"
                    R"(<FIELD attrname="S_INSERT" fieldtype="i4"/></FIELDS></METADATA><ROWDATA>)"
                    R"(<ROW Form_name="FormNoteBatch" S_INSERT="0"/><ROW Form_name="FormNoteBatchOther" S_INSERT="1"/>)"
                    R"(</ROWDATA></DATAPACKET>)",
                    "row 2, field Form_name: the value has 18 characters, more than the field's WIDTH 13"},
        BadFileCase{"AccountingLinkOverItsWidth",
                    R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="DEP_NO" fieldtype="string" WIDTH="10"/>)"
                    R"(<FIELD attrname="ACC_LINK" fieldtype="string" WIDTH="1"/></FIELDS></METADATA><ROWDATA>)"
                    R"(<ROW DEP_NO="業務部" ACC_LINK="Yes"/></ROWDATA></DATAPACKET>)",
                    "row 1, field ACC_LINK: the value has 3 characters, more than the field's WIDTH 1"},
        // The entity would not be expanded: the department would read "&a9;".
        BadFileCase{"DocumentTypeDeclaration",
                    R"(<?xml version="1.0"?><!DOCTYPE DATAPACKET [<!ENTITY a9 "A200">]><DATAPACKET>)"
                    R"(<METADATA><FIELDS><FIELD attrname="DEP_NO" fieldtype="string" WIDTH="10"/></FIELDS></METADATA>)"
                    R"(<ROWDATA><ROW DEP_NO="&a9;"/></ROWDATA></DATAPACKET>)",
                    "document type declaration"},
        BadFileCase{"NegativeWidth",
                    R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="ACC_LINK" fieldtype="string" WIDTH="-1"/>)"
                    R"(</FIELDS></METADATA><ROWDATA/></DATAPACKET>)",
                    "field ACC_LINK: WIDTH -1 is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// 1 << 20 nines, that is 1048576, followed by an x is no integer. The message quotes only its
// first 60 characters and an ellipsis and stays under 400 bytes.
TEST(DataPacketReadTest, AHugeValueIsQuotedOnlyInPart)
{
    TempDir dir;
    const std::string path = dir.file("Power.dat");
    writeFile(path, "<DATAPACKET>" FIELDS_I4 "<ROWDATA><ROW S_INSERT=\"" + std::string(1 << 20, '9') + "x\"/></ROWDATA></DATAPACKET>");
    try {
        readDataPacket(path);
        FAIL() << "read succeeded";
    } catch (const DataPacketError& e) {
        const std::string message = e.what();
        EXPECT_LT(message.size(), 400u) << "a message box of a megabyte takes many seconds to draw";
        EXPECT_NE(message.find("'" + std::string(60, '9') + "…' is not a valid integer value"), std::string::npos)
            << message;
    }
}

// The three characters take more than three bytes in UTF-8, so WIDTH 3 must count characters to
// accept them.
TEST(DataPacketReadTest, WidthCountsCharactersNotBytes)
{
    TempDir dir;
    writeFile(dir.file("Vantrel.dat"),
              R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="DEP_NO" fieldtype="string" WIDTH="3"/>)"
              R"(</FIELDS></METADATA><ROWDATA><ROW DEP_NO="業務部"/></ROWDATA></DATAPACKET>)");
    EXPECT_EQ(readDataPacket(dir.file("Vantrel.dat")).rows[0][0], Value(std::string("業務部")));
}

// The writer applies the same character count as the reader: Yes, at 3 characters, does not fit
// WIDTH 1.
TEST(DataPacketWriteTest, RefusesATextOverItsWidth)
{
    TempDir dir;
    DataPacket packet;
    packet.fields = {{"ACC_LINK", "string", 1}};
    packet.rows = {{std::string("Yes")}};
    EXPECT_THROW(writeDataPacket(dir.file("Vantrel.dat"), packet), DataPacketError);
}

TEST(DataPacketReadTest, RefusesMoreValuesThanItMayHold)
{
    // A few bytes per empty row, a million values in memory.
    std::string content = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < 100; ++i)
        content += R"(<FIELD attrname="F)" + std::to_string(i) + R"(" fieldtype="i4"/>)";
    content += "</FIELDS></METADATA><ROWDATA>";
    // Each empty row counts 100 values, and MaxDataPacketValues / 100 + 1 rows go one row past the
    // limit. With the 1000000 the expected message names, 10001 rows come to 1000100 values, and
    // row 10001 is the first to pass the limit.
    for (std::size_t i = 0; i <= MaxDataPacketValues / 100; ++i)
        content += "<ROW/>";
    content += "</ROWDATA></DATAPACKET>";
    try {
        // parseDataPacket takes the text plus a name for its messages, so no file is written.
        parseDataPacket(content, "Power.dat");
        FAIL() << "read succeeded";
    } catch (const DataPacketError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Power.dat\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("row 10001: more than 1000000 values"), std::string::npos) << e.what();
    }
}

class HostileDataPacketTest : public ::testing::TestWithParam<test::Hostile> {};

TEST_P(HostileDataPacketTest, IsRefusedNamingTheFile)
{
    TempDir dir;
    const std::string path = dir.file("Power.dat");
    test::makeHostile(path, GetParam(), MaxDataPacketBytes);
    const test::FifoWatchdog watchdog(path);
    try {
        readDataPacket(path);
        FAIL() << "read succeeded";
    } catch (const DataPacketError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        // Oversized expects one reason text, while Fifo, DevZeroLink and Directory all expect the
        // text that the FolderInItsPlace case expects.
        const char* reason = GetParam() == test::Hostile::Oversized ? "的上限" : "不是一般檔案";
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

// Each instance is named by test::nameOf of its kind.
INSTANTIATE_TEST_SUITE_P(Cases, HostileDataPacketTest,
                         ::testing::Values(test::Hostile::Fifo, test::Hostile::DevZeroLink,
                                           test::Hostile::Oversized, test::Hostile::Directory),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

} // namespace
} // namespace nb
