/*
 * Checks how OperationRights reads a rights file written to a temporary folder, and how CheckRight
 * answers for a form name and a right column. The parameterised cases write rows through
 * RightsFolder and load Power.dat. They expect the value from the first row whose form name
 * matches exactly, including case, and 0 when no row matches. TypedRightTest writes its own packet
 * so that S_POST can hold a float, text, a wide integer or nothing, and it expects values that are
 * not whole or do not fit an int to raise a runtime_error naming the file. The last two tests
 * cover a missing column and a missing file; after a missing file every right reads as 0.
 */
#include "forms/operation_rights.h"

#include "forms/rights_file.h"

#include "data/datapacket.h"

#include <gtest/gtest.h>

using namespace nb;
using nb::test::RightsFolder;

namespace {

// One parameter: the rows to write, the column to check for FormNoteBatch, and the value
// CheckRight should give; label names the generated test.
struct RightCase {
    const char* label;
    std::vector<RightsFolder::Row> rows;
    const char* column;
    int expected;
};

class CheckRightTest : public ::testing::TestWithParam<RightCase> {};

TEST_P(CheckRightTest, ReadsTheFirstRowOfTheFormExactly)
{
    RightsFolder folder;
    folder.write(GetParam().rows);
    OperationRights rights;
    rights.load(folder.path() + "Power.dat");
    EXPECT_EQ(rights.CheckRight("FormNoteBatch", GetParam().column), GetParam().expected);
}

// value2 and minus1 show that the stored integer is passed through, not reduced to 0 or 1.
// caseDiffers and noRow give 0. firstOfTwo gives 0 because the first matching row, all zeros, wins
// over the later all-ones row.
INSTANTIATE_TEST_SUITE_P(
    Rows, CheckRightTest,
    ::testing::Values(
        RightCase{"granted", {{"FormNoteBatch", {1, 1, 1, 1, 1, 1, 1}}}, "S_POST", 1},
        RightCase{"value2", {{"FormNoteBatch", {1, 1, 1, 2, 1, 1, 1}}}, "S_POST", 2},
        RightCase{"minus1", {{"FormNoteBatch", {1, 1, 1, 1, 1, -1, 1}}}, "S_PRINT", -1},
        RightCase{"caseDiffers", {{"formnotebatch", {1, 1, 1, 1, 1, 1, 1}}}, "S_BROWSE", 0},
        RightCase{"noRow", {{"FormOther", {1, 1, 1, 1, 1, 1, 1}}}, "S_BROWSE", 0},
        RightCase{"firstOfTwo", {{"FormNoteBatch", {0, 0, 0, 0, 0, 0, 0}}, {"FormNoteBatch", {1, 1, 1, 1, 1, 1, 1}}},
                  "S_INSERT", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A rights file written by hand may type its rights as it likes: only a
// whole number is a right, and only exactly 1 grants it.
struct TypedRightCase {
    const char* label;
    const char* fieldType;
    // Built from a double, a string, an int64 or nothing, so one field can carry each type written
    // under fieldType.
    Value value;
    int expected;  // -99: refused, naming the file
};

class TypedRightTest : public ::testing::TestWithParam<TypedRightCase> {};

TEST_P(TypedRightTest, OnlyAWholeNumberIsARight)
{
    RightsFolder folder;
    DataPacket packet;
    packet.fields = {{"Form_name", "string", 40}, {"S_POST", GetParam().fieldType, 0}};
    packet.rows.push_back({std::string("FormNoteBatch"), GetParam().value});
    writeDataPacket(folder.path() + "Power.dat", packet);
    OperationRights rights;
    // Loading and checking are wrapped together because a refused value may throw from either
    // step, and one try block must catch both.
    const auto right = [&] {
        rights.load(folder.path() + "Power.dat");
        return rights.CheckRight("FormNoteBatch", "S_POST");
    };
    if (GetParam().expected != -99) {
        EXPECT_EQ(right(), GetParam().expected);
        return;
    }
    // Refused when the file is loaded, or when the right is looked at.
    try {
        // right() is streamed only if it returns, so the failure shows the value that was wrongly
        // accepted.
        FAIL() << "read as " << right();
    } catch (const std::runtime_error& e) {
        // The message must hold the full path, folder included, inside double quotes.
        EXPECT_NE(std::string(e.what()).find("\"" + folder.path() + "Power.dat\""), std::string::npos) << e.what();
    }
}

// Lets gtest name a case by its label alone when it prints the parameter.
void PrintTo(const TypedRightCase& c, std::ostream* os) { *os << c.label; }

INSTANTIATE_TEST_SUITE_P(
    Values, TypedRightTest,
    ::testing::Values(TypedRightCase{"float1", "r8", 1.0, 1},
                      TypedRightCase{"float1point4", "r8", 1.4, -99},
                      TypedRightCase{"float0point6", "r8", 0.6, -99},
                      TypedRightCase{"text1", "string", std::string("1"), 1},
                      TypedRightCase{"text1point4", "string", std::string("1.4"), -99},
                      TypedRightCase{"wholeBeyondInt", "i8", std::int64_t{4294967297}, -99},
                      TypedRightCase{"empty", "i4", Value{}, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OperationRights, MissingColumnOfAnExistingRowNamesTheColumn)
{
    RightsFolder folder;
    // Only two right columns are written, so the file has no S_PRINT field at all.
    folder.write({{"FormNoteBatch", {1, 1}}}, {"S_INSERT", "S_DELETE"});
    OperationRights rights;
    rights.load(folder.path() + "Power.dat");
    EXPECT_EQ(rights.CheckRight("FormOther", "S_PRINT"), 0) << "without a row the column is never looked at";
    try {
        rights.CheckRight("FormNoteBatch", "S_PRINT");
        FAIL() << "expected an error";
    } catch (const DataError& e) {
        // The error names the dataset CDS_Power and the missing field, word for word.
        EXPECT_STREQ(e.what(), "CDS_Power: Field 'S_PRINT' not found");
    }
}

// The load says why once; after it every right is refused without a word.
TEST(OperationRights, MissingFileNamesItAndRefusesEveryRight)
{
    RightsFolder folder;
    OperationRights rights;
    try {
        rights.load(folder.path() + "Power.dat");
        FAIL() << "expected an error";
    } catch (const DataPacketError& e) {
        // Here only the file name must appear, not the quoted full path that the typed cases
        // require.
        EXPECT_NE(std::string(e.what()).find("Power.dat"), std::string::npos);
    }
    EXPECT_FALSE(rights.loaded());
    EXPECT_EQ(rights.CheckRight("FormNoteBatch", "S_BROWSE"), 0);
    EXPECT_EQ(rights.CheckRight("FormNoteBatch", "S_POST"), 0);
}

} // namespace
