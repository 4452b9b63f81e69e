#include "platform/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nb {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class IniFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("Bill.ini");
    IniFile ini{path};
};

struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;
};

class IniReadStringTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadStringTest, ReadsTheValueOrTheDefault)
{
    writeFile(path, GetParam().content);
    EXPECT_EQ(ini.readString(GetParam().section, GetParam().key, "<default>"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadStringTest,
    ::testing::Values(
        ReadCase{"Plain", "[privite]\nUSERID=A001\n", "privite", "USERID", "A001"},
        ReadCase{"NamesIgnoreCase", "[Privite]\nUserId=A001\n", "PRIVITE", "userid", "A001"},
        ReadCase{"BlanksTrimmed", "  [ privite ]  \n  USERID  =  A 001  \n", "privite", "USERID", "A 001"},
        ReadCase{"EqualsInValue", "[s]\nk=a=b\n", "s", "k", "a=b"},
        ReadCase{"EmptyValueIsNotDefault", "[s]\nk=\n", "s", "k", ""},
        ReadCase{"CrLf", "[s]\r\nk=v\r\nother=w\r\n", "s", "k", "v"},
        ReadCase{"Utf8BomAndChinese", "\xEF\xBB\xBF[s]\nk=應收票據\n", "s", "k", "應收票據"},
        ReadCase{"FirstKeyWins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
        ReadCase{"FirstSectionWins", "[s]\na=1\n[t]\n[S]\nk=2\n", "s", "k", "<default>"},
        ReadCase{"MissingSection", "[s]\nk=v\n", "t", "k", "<default>"},
        ReadCase{"MissingKey", "[s]\nk=v\n", "s", "x", "<default>"},
        ReadCase{"KeyOfTheNextSection", "[s]\na=1\n[t]\nk=v\n", "s", "k", "<default>"},
        ReadCase{"KeyBeforeAnySection", "k=v\n[s]\n", "s", "k", "<default>"},
        ReadCase{"CommentedOut", "[s]\n;k=v\n", "s", "k", "<default>"},
        ReadCase{"LastLineWithoutBreak", "[s]\nk=v", "s", "k", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, MissingFileGivesEveryDefault)
{
    EXPECT_EQ(ini.readString("privite", "USERID", "none"), "none");
    EXPECT_EQ(ini.readInteger("s", "k", 42), 42);
    EXPECT_TRUE(ini.readBool("s", "k", true));
    EXPECT_FALSE(ini.sectionExists("s"));
}

TEST_F(IniFileTest, SectionExistsIgnoresCase)
{
    writeFile(path, "[FormNoteBatch]\n");
    EXPECT_TRUE(ini.sectionExists("formnotebatch"));
    EXPECT_FALSE(ini.sectionExists("FormOther"));
}

TEST_F(IniFileTest, LongValuesAreCutTo2047Characters)
{
    writeFile(path, "[s]\nascii=" + std::string(3000, 'a') + "\n");
    EXPECT_EQ(ini.readString("s", "ascii"), std::string(2047, 'a'));

    // Characters, not bytes: a multi-byte character is never split.
    std::string chinese;
    for (int i = 0; i < 2100; ++i)
        chinese += "票";
    writeFile(path, "[s]\nwide=" + chinese + "\n");
    EXPECT_EQ(ini.readString("s", "wide"), chinese.substr(0, 2047 * std::string("票").size()));
}

struct IntegerCase {
    const char* name;
    const char* value;
    int expected;
};

class IniReadIntegerTest : public IniFileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IniReadIntegerTest, ReadsWholeNumbersOrTheDefault)
{
    writeFile(path, std::string("[s]\nk=") + GetParam().value + "\n");
    EXPECT_EQ(ini.readInteger("s", "k", 42), GetParam().expected);
    EXPECT_EQ(ini.readBool("s", "k", false), GetParam().expected != 0 && GetParam().expected != 42);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadIntegerTest,
    ::testing::Values(IntegerCase{"Two", "2", 2}, IntegerCase{"MinusOne", "-1", -1},
                      IntegerCase{"Zero", "0", 0}, IntegerCase{"PlusSign", "+5", 5},
                      IntegerCase{"HexLower", "0x1", 1}, IntegerCase{"HexUpper", "0X1F", 31},
                      IntegerCase{"NegativeHex", "-0x10", -16}, IntegerCase{"Blanks", " 7 ", 7},
                      IntegerCase{"MaxInt", "2147483647", 2147483647},
                      IntegerCase{"Word", "yes", 42}, IntegerCase{"Empty", "", 42},
                      IntegerCase{"Fraction", "1.5", 42}, IntegerCase{"TrailingText", "12abc", 42},
                      IntegerCase{"BarePrefix", "0x", 42}, IntegerCase{"DoubleSign", "--1", 42},
                      IntegerCase{"TooLarge", "2147483648", 42}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyTheKeysLine)
{
    writeFile(path, GetParam().before);
    ini.writeString(GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(readFile(path), GetParam().after);
    EXPECT_EQ(ini.readString(GetParam().section, GetParam().key, "<default>"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"ReplacesValueKeepingEverythingElse",
                  "; workstation\n[ACCBILL]\nOther=x\nMasterBillId = 2024\n\n[Next]\nMASTERBILLID=keep\n",
                  "accbill", "MASTERBILLID", "202405070001",
                  "; workstation\n[ACCBILL]\nOther=x\nMasterBillId = 202405070001\n\n[Next]\nMASTERBILLID=keep\n"},
        WriteCase{"ReplacesWithEmptyValue", "[ACCBILL]\nMASTERBILLID=123 \n", "ACCBILL", "MASTERBILLID", "",
                  "[ACCBILL]\nMASTERBILLID=\n"},
        WriteCase{"ReplacesFirstOccurrenceOnly", "[s]\nk=1\nk=2\n", "s", "k", "9", "[s]\nk=9\nk=2\n"},
        WriteCase{"AppendsKeyAtEndOfItsSection", "[a]\nx=1\n\n; b follows\n[b]\ny=2\n", "A", "z", "3",
                  "[a]\nx=1\nz=3\n\n; b follows\n[b]\ny=2\n"},
        WriteCase{"AppendsKeyBeforeBlankLines", "[a]\nx=1\n\n\n[b]\n", "a", "z", "3",
                  "[a]\nx=1\nz=3\n\n\n[b]\n"},
        WriteCase{"AppendsKeyToLastLineWithoutBreak", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
        WriteCase{"AppendsSection", "[a]\nx=1\n", "FormNoteBatch", "acc_check", "1",
                  "[a]\nx=1\n\n[FormNoteBatch]\nacc_check=1\n"},
        WriteCase{"AppendsSectionAfterTrailingBlankLine", "[a]\n\n", "b", "k", "v", "[a]\n\n[b]\nk=v\n"},
        WriteCase{"AppendsSectionToFileWithoutBreak", "[a]", "b", "k", "v", "[a]\n\n[b]\nk=v\n"},
        WriteCase{"KeepsCrLfOnReplace", "[s]\r\nk=1\r\n", "s", "k", "0", "[s]\r\nk=0\r\n"},
        WriteCase{"KeepsCrLfOnNewKeyAndSection", "[s]\r\nk=1\r\n", "t", "k", "0",
                  "[s]\r\nk=1\r\n\r\n[t]\r\nk=0\r\n"},
        WriteCase{"CreatesFromEmptyFile", "", "s", "k", "v", "[s]\nk=v\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, WriteCreatesTheFileAndLeavesNoTemporaryBehind)
{
    ini.writeBool("FormNoteBatch", "acc_check", true);
    EXPECT_EQ(readFile(path), "[FormNoteBatch]\nacc_check=1\n");
    EXPECT_TRUE(ini.readBool("formnotebatch", "ACC_CHECK", false));

    ini.writeBool("FormNoteBatch", "acc_check", false);
    ini.writeInteger("FormNoteBatch", "count", -12);
    EXPECT_EQ(readFile(path), "[FormNoteBatch]\nacc_check=0\ncount=-12\n");
    EXPECT_EQ(ini.readInteger("FormNoteBatch", "count", 0), -12);

    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(IniFileTest, WriteThroughSymlinkKeepsTheLink)
{
    writeFile(dir.file("real.ini"), "[s]\nk=1\n");
    std::filesystem::create_symlink(dir.file("real.ini"), path);
    ini.writeString("s", "k", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(dir.file("real.ini")), "[s]\nk=2\n");
}

TEST_F(IniFileTest, FailedWriteNamesTheFile)
{
    const std::string unreachable = dir.file("no-such-folder/public.ini");
    IniFile broken(unreachable);
    try {
        broken.writeString("ACCBILL", "MASTERBILLID", "1");
        FAIL() << "write into a missing folder succeeded";
    } catch (const IniFileError& e) {
        EXPECT_NE(std::string(e.what()).find(unreachable), std::string::npos) << e.what();
    }

    // A folder standing where the file should be cannot be read before the
    // update, so nothing may be written in its place.
    std::filesystem::create_directory(path);
    EXPECT_THROW(ini.writeString("s", "k", "v"), IniFileError);
}

TEST_F(IniFileTest, RefusesTextThatWouldBreakTheLayout)
{
    EXPECT_THROW(ini.writeString("s", "k", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s]", "k", "v"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace nb
