/*
 * Table-driven checks of shownValue. Valid UTF-8 passes unchanged, and each byte that is not part
 * of valid UTF-8 (a legacy encoding, a truncated sequence, an overlong form) becomes a \xHH
 * escape. The result is cut after 60 units with an ellipsis appended.
 */
#include "platform/shown_value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace nb {
namespace {

struct ShownCase {
    const char* name;
    std::string value;
    std::string shown;
};

// Lets gtest print a case by its name instead of a byte dump of the struct.
void PrintTo(const ShownCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShownValueTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownValueTest, QuotesReadablyAndCut)
{
    EXPECT_EQ(shownValue(GetParam().value), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShownValueTest,
    testing::Values(ShownCase{"Plain", "1141", "1141"}, ShownCase{"Chinese", "應收票據", "應收票據"},
                    // 應收 in Big5, as an older editor saves it.
                    ShownCase{"Big5", "\xC0\xB3\xA6\xAC", "\\xC0\\xB3\\xA6\\xAC"},
                    ShownCase{"CutCharacter", "a\xE6\x87", "a\\xE6\\x87"},
                    ShownCase{"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
                    ShownCase{"LongIsCut", std::string(61, 'x'), std::string(60, 'x') + "…"},
                    ShownCase{"LongBytesAreCutToo", std::string(100, '\xFF'),
                              [] {
                                  // The cut counts each escaped byte as one unit: 100 invalid
                                  // bytes show as 60 four-character escapes and then the ellipsis.
                                  std::string sixty;
                                  for (int i = 0; i < 60; ++i)
                                      sixty += "\\xFF";
                                  return sixty + "…";
                              }()}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace nb
