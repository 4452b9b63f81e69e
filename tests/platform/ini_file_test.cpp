/*
 * Tests IniFile, the reader and writer of workstation profile files. Reads find the first matching
 * section and key, ignoring case, and give the default on any miss; integers are parsed strictly
 * and refused when out of range. Writes change only the affected line or append in the file's own
 * line-ending style. They replace the file as a whole, so a planted link is replaced and no
 * temporary file is left behind, but they fall back to an in-place write when the folder refuses
 * new files. FIFOs, device links, directories and oversized files are refused, repeated reads cost
 * one file read, and UTF-16 files with a byte-order mark are read and written back in UTF-16.
 */
#include "platform/ini_file.h"
#include "hostile_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nb {
namespace {

using test::Hostile;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Each test gets a fresh folder and an IniFile bound to Bill.ini there, which does not exist yet;
// the missing-file test shows that construction needs no file.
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

// Fixture plus a parameter, so each ReadCase gets its own folder and file.
class IniReadStringTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadStringTest, ReadsTheValueOrTheDefault)
{
    writeFile(path, GetParam().content);
    EXPECT_EQ(ini.readString(GetParam().section, GetParam().key, "<default>"), GetParam().expected);
}

// A later "[S]" is ignored even though names ignore case, because only the first matching section
// is searched. An empty value is returned as "" and not as the default. A UTF-8 byte-order mark is
// skipped, lines starting with ';' are skipped, and a key before any section belongs to none.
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

// A missing file raises no error: every read gives the default it was passed, and no section
// exists.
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

// The cap counts characters: 2100 three-byte characters are cut to 2047 of them, 6141 bytes, never
// mid-character.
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

// readBool with a false default must be true exactly when the value parses to a nonzero number.
// Cases that give 42 are the unparsable ones, so their readBool falls back to false.
TEST_P(IniReadIntegerTest, ReadsWholeNumbersOrTheDefault)
{
    writeFile(path, std::string("[s]\nk=") + GetParam().value + "\n");
    EXPECT_EQ(ini.readInteger("s", "k", 42), GetParam().expected);
    EXPECT_EQ(ini.readBool("s", "k", false), GetParam().expected != 0 && GetParam().expected != 42);
}

// A sign, surrounding blanks and a 0x or 0X prefix are accepted, even together as in "-0x10". A
// fraction, trailing text, a bare prefix or a double sign gives the default. INT_MAX and INT_MIN
// are accepted exactly.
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
                      IntegerCase{"MinInt", "-2147483648", INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole number beyond an int's range would read as the default, turning a
// setting off without a word: it is refused, naming the file and the key.
TEST_F(IniFileTest, AWholeNumberBeyondItsRangeIsRefusedNamingFileAndKey)
{
    // Values one past either end of the int range, a hex value of 2^32 and a very long number must
    // each throw IniValueError. The message must quote the file path and the whole "key=value".
    for (const char* value : {"4294967297", "2147483648", "-2147483649", "0x100000000", "99999999999999999999999"}) {
        writeFile(path, std::string("[FormNoteBatch]\nacc_check=") + value + "\n");
        try {
            ini.readBool("FormNoteBatch", "acc_check", false);
            ADD_FAILURE() << value << " was read";
        } catch (const IniValueError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("acc_check=" + std::string(value)), std::string::npos) << e.what();
        }
    }
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// Compares the whole file after the write, then reads the value back through the same IniFile.
TEST_P(IniWriteTest, ChangesOnlyTheKeysLine)
{
    writeFile(path, GetParam().before);
    ini.writeString(GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(readFile(path), GetParam().after);
    EXPECT_EQ(ini.readString(GetParam().section, GetParam().key, "<default>"), GetParam().value);
}

// A replaced line keeps its key's spelling and the blanks around "=". A new key goes after its
// section's last line with content, so before any blank or comment lines. A new section comes
// after one blank line, and CRLF is used when the file uses it.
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
        WriteCase{"CreatesFromEmptyFile", "", "s", "k", "v", "[s]\nk=v\n"},
        // Found by the fuzzer: the new key joined the last line.
        WriteCase{"AppendsKeyAfterALoneCarriageReturnAtTheEnd", "[a]\r\nx=1\r", "a", "y", "2",
                  "[a]\r\nx=1\r\ny=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// writeBool stores "1" or "0". Afterwards the folder holds only Bill.ini, so the temporary used to
// replace it is gone.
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

// A link planted at the name cannot make a write change another file: the
// link is replaced, its target left as it was.
TEST_F(IniFileTest, APlantedLinkIsReplacedItsTargetUntouched)
{
    writeFile(dir.file("other.ini"), "[s]\nk=1\n");
    ::chmod(dir.file("other.ini").c_str(), 0600);
    std::filesystem::create_symlink(dir.file("other.ini"), path);
    ini.writeString("s", "k", "2");
    // The link itself is gone, replaced by a regular file that holds the new content.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(path), "[s]\nk=2\n");
    EXPECT_EQ(readFile(dir.file("other.ini")), "[s]\nk=1\n");
    // What the target kept from others, the new file keeps too.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IniFileTest, FailedWriteNamesTheFile)
{
    // The parent folder does not exist, so no file can be made there; the error must name that
    // full path.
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
    // A line break in a value, '=' in a key and ']' in a section name are each refused before
    // anything is written; the check after them confirms no file was created.
    EXPECT_THROW(ini.writeString("s", "k", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s]", "k", "v"), std::invalid_argument);
    // "[k]=v" would read as a section line; the fuzzer found it.
    EXPECT_THROW(ini.writeString("s", "[k]", "v"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Runs once for each kind of thing makeHostile can put at the file's path.
class HostileIniFileTest : public IniFileTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileIniFileTest, ReadAndWriteRefuseItNamingTheFile)
{
    // The oversized case gets IniFile::MaxFileBytes + 1 bytes.
    test::makeHostile(path, GetParam(), IniFile::MaxFileBytes);
    const test::FifoWatchdog watchdog(path);
    // lstat describes the FIFO, link or directory itself, not what a link points to.
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);

    const auto expectRefusal = [&](auto action) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const IniFileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    };
    expectRefusal([&] { ini.readString("privite", "USERID", "none"); });
    expectRefusal([&] { ini.sectionExists("privite"); });
    expectRefusal([&] { ini.writeString("privite", "USERID", "A001"); });

    // The write left the thing in the file's place as it was.
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // Same inode and size: the write neither replaced nor resized what stood at the path.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileIniFileTest,
                         ::testing::Values(Hostile::Fifo, Hostile::DevZeroLink, Hostile::Oversized,
                                           Hostile::Directory),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

// A file of exactly MaxFileBytes bytes still reads, so the limit is inclusive; the padding is one
// long comment line.
TEST_F(IniFileTest, AFileOfTheLargestSizeStillReads)
{
    std::string content = "[s]\nk=v\n";
    content += std::string(IniFile::MaxFileBytes - content.size(), ';');
    writeFile(path, content);
    EXPECT_EQ(ini.readString("s", "k"), "v");
}

// Bytes this process has read from files so far.
std::uint64_t bytesReadSoFar()
{
    // Scans the name/value pairs of /proc/self/io for "rchar:". Where that file is missing it
    // returns 0, so the difference taken by the caller is 0.
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:")
            return value;
    }
    return 0;
}

// Twenty keys read one by one; a fresh read per key would cost over 20 MiB, while the bound allows
// one read of the file plus slack.
TEST_F(IniFileTest, ManyKeysReadTheFileOnce)
{
    // A definition file padded with comments, read key by key as a start-up does.
    std::string content = "[Lodmar]\n";
    for (int i = 0; i < 20; ++i)
        content += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    content += std::string(1024 * 1024, ';') + "\n";
    writeFile(path, content);

    const std::uint64_t before = bytesReadSoFar();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ini.readInteger("Lodmar", "Key" + std::to_string(i), -1), i);
    EXPECT_TRUE(ini.sectionExists("lodmar"));
    EXPECT_LT(bytesReadSoFar() - before, 2 * content.size());

    // A change on disk is still seen by the next read.
    writeFile(path, "[Lodmar]\nKey0=7\n");
    EXPECT_EQ(ini.readInteger("Lodmar", "Key0", -1), 7);
}

// The text in UTF-16 with its byte-order mark, as the platform's profile
// functions write a Unicode profile file.
std::string utf16(std::u16string_view text, bool littleEndian)
{
    // Starts with the byte-order mark, then splits each 16-bit unit into low and high bytes in the
    // chosen order. Characters outside the BMP arrive as two surrogate units and pass through
    // unchanged.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

class Utf16IniFileTest : public IniFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Utf16IniFileTest, ReadsAndWritesBackInUtf16)
{
    const bool littleEndian = GetParam();
    // Includes a character outside the BMP, stored as a surrogate pair, and CRLF line ends.
    writeFile(path, utf16(u"[privite]\r\nUSERID=應收\r\nDEPT=業務\U0001F600\r\n", littleEndian));
    EXPECT_EQ(ini.readString("privite", "userid"), "應收");
    EXPECT_EQ(ini.readString("PRIVITE", "DEPT"), "業務\U0001F600");

    ini.writeString("privite", "USERID", "票據");
    ini.writeBool("FormNoteBatch", "acc_check", true);
    // The rewritten file keeps the byte order, the mark and CRLF, and the appended section follows
    // one blank line.
    EXPECT_EQ(readFile(path),
              utf16(u"[privite]\r\nUSERID=票據\r\nDEPT=業務\U0001F600\r\n\r\n[FormNoteBatch]\r\nacc_check=1\r\n",
                    littleEndian));
    EXPECT_EQ(ini.readString("privite", "USERID"), "票據");

    // Text that UTF-16 cannot hold is refused, and the file stays as it was.
    const std::string written = readFile(path);
    // A lone 0xFF byte is not valid UTF-8, so it has no UTF-16 form.
    EXPECT_THROW(ini.writeString("privite", "USERID", "\xFF"), std::invalid_argument);
    EXPECT_EQ(readFile(path), written);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, Utf16IniFileTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "LittleEndian" : "BigEndian"); });

TEST_F(IniFileTest, BrokenUtf16IsRefusedAndKept)
{
    // A lone high surrogate, then an odd number of bytes.
    for (const std::string& broken : {utf16(u"[s]\r\nk=", true) + std::string("\x00\xD8", 2) + utf16(u"x", true).substr(2),
                                      utf16(u"[s]\r\nk=v", true) + "\x41"}) {
        writeFile(path, broken);
        EXPECT_THROW(ini.readString("s", "k"), IniFileError);
        EXPECT_THROW(ini.writeString("s", "k", "w"), IniFileError);
        EXPECT_EQ(readFile(path), broken);
    }
}

// Read byte for byte it would give every key's default, and a write would
// add UTF-8 lines to UTF-16 ones.
TEST_F(IniFileTest, Utf16WithoutItsByteOrderMarkIsRefusedNamingTheFileAndKept)
{
    for (const bool littleEndian : {true, false}) {
        // The file is left with no byte-order mark; the error must quote the path and mention NUL.
        const std::string withoutMark = utf16(u"[privite]\r\nUSERID=A001\r\n", littleEndian).substr(2);
        writeFile(path, withoutMark);
        try {
            ini.readString("privite", "USERID");
            FAIL() << "read it";
        } catch (const IniFileError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
        }
        EXPECT_THROW(ini.writeString("privite", "USERID", "A002"), IniFileError);
        EXPECT_EQ(readFile(path), withoutMark);
    }
}

// Runs `write` in a child process that may change the files in `folder`
// as their permissions say but may not create or rename anything in it:
// as root the child drops to an unprivileged user (root would pass every
// permission check), otherwise the folder loses its write permission.
// Returns the child's exit code.
int runWithoutFolderWrites(const std::filesystem::path& folder, const std::function<int()>& write)
{
    // An effective user id of 0 means the test runs as root.
    const bool root = ::geteuid() == 0;
    // As root the folder stays 0755, since the child then runs as another user without write
    // access to it; otherwise the folder is made 0555.
    std::filesystem::permissions(folder, root ? std::filesystem::perms(0755) : std::filesystem::perms(0555));
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 90 reports that the child could not drop privileges, a value distinct from the
        // 0, 1 and 2 of the write lambdas.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(write());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Permissions are restored to 0700 so later steps can create files and the temporary folder
    // can be cleaned up.
    std::filesystem::permissions(folder, std::filesystem::perms(0700));
    // A child killed by a signal reports 100 plus the signal number, so it never looks like a
    // write result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Writable or not for the child of runWithoutFolderWrites.
void makeWritableByChild(const std::string& file, bool writable)
{
    // 0666 lets the child write even after it has switched to another user.
    std::filesystem::permissions(file, std::filesystem::perms(writable ? 0666 : 0444));
}

// A writable file in a folder that refuses new files is written in place. A read-only file is
// refused with its name and left as it was. A missing file cannot be created and is refused too.
// The final count of two entries shows that no temporary file was left behind.
TEST_F(IniFileTest, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace)
{
    writeFile(path, "; shared program folder\n[FormNoteBatch]\nacc_check=not yet\n");
    makeWritableByChild(path, true);
    const std::string unwritable = dir.file("Search.ini");
    writeFile(unwritable, "[s]\nk=1\n");
    makeWritableByChild(unwritable, false);
    const std::string missing = dir.file("public.ini");

    // 0: written; 1: refused with an error naming the file; 2: anything else.
    const auto writeIn = [](const std::string& file) {
        return [file] {
            try {
                IniFile(file).writeString("FormNoteBatch", "acc_check", "1");
                return 0;
            } catch (const IniFileError& e) {
                return std::string(e.what()).find(file) != std::string::npos ? 1 : 2;
            } catch (...) {
                return 2;
            }
        };
    };
    EXPECT_EQ(runWithoutFolderWrites(dir.path(), writeIn(path)), 0);
    EXPECT_EQ(readFile(path), "; shared program folder\n[FormNoteBatch]\nacc_check=1\n");
    EXPECT_EQ(runWithoutFolderWrites(dir.path(), writeIn(unwritable)), 1);
    EXPECT_EQ(readFile(unwritable), "[s]\nk=1\n");
    EXPECT_EQ(runWithoutFolderWrites(dir.path(), writeIn(missing)), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

} // namespace
} // namespace nb
