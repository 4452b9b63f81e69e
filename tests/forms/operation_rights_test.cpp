#include "forms/operation_rights.h"

#include "forms/rights_file.h"

#include "data/datapacket.h"

#include <gtest/gtest.h>

using namespace nb;
using nb::test::RightsFolder;

namespace {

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

TEST(OperationRights, MissingColumnOfAnExistingRowNamesTheColumn)
{
    RightsFolder folder;
    folder.write({{"FormNoteBatch", {1, 1}}}, {"S_INSERT", "S_DELETE"});
    OperationRights rights;
    rights.load(folder.path() + "Power.dat");
    EXPECT_EQ(rights.CheckRight("FormOther", "S_PRINT"), 0) << "without a row the column is never looked at";
    try {
        rights.CheckRight("FormNoteBatch", "S_PRINT");
        FAIL() << "expected an error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_Power: Field 'S_PRINT' not found");
    }
}

TEST(OperationRights, MissingFileNamesItAndLeavesTheRightsClosed)
{
    RightsFolder folder;
    OperationRights rights;
    try {
        rights.load(folder.path() + "Power.dat");
        FAIL() << "expected an error";
    } catch (const DataPacketError& e) {
        EXPECT_NE(std::string(e.what()).find("Power.dat"), std::string::npos);
    }
    try {
        rights.CheckRight("FormNoteBatch", "S_BROWSE");
        FAIL() << "expected an error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_Power: Cannot perform this operation on a closed dataset");
    }
}

} // namespace
