/*
 * Checks the numbering helpers and the settings reader. voucherDatePrefix turns a date text into V
 * plus its eight digits. voucherSequence reads a number's sequence only under a given prefix, and
 * voucherNumber joins prefix and sequence. readVoucherSettings reads the notes receivable account
 * from NoteBatchToAcc.ini in a folder, falling back to 1141.
 */
#include "notebatchtoacc/voucher_number.h"
#include "notebatchtoacc/voucher_settings.h"
#include "platform/temp_dir.h"

#include <gtest/gtest.h>

using namespace nb::voucher;

namespace {

struct PrefixCase {
    const char* dateText;
    std::optional<std::string> prefix;
};

class VoucherDatePrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(VoucherDatePrefixTest, TakesTheEightDigitsOfTheDate)
{
    EXPECT_EQ(voucherDatePrefix(GetParam().dateText), GetParam().prefix);
}

// Separators are dropped, but exactly eight digits are needed. 2024/5/7 has six and 2024/05/07/1
// has nine, so neither gives a prefix.
INSTANTIATE_TEST_SUITE_P(Dates, VoucherDatePrefixTest,
                         testing::Values(PrefixCase{"2024/05/07", "V20240507"}, PrefixCase{"2024-05-07", "V20240507"},
                                         PrefixCase{"20240507", "V20240507"}, PrefixCase{"2024/5/7", std::nullopt},
                                         PrefixCase{"", std::nullopt}, PrefixCase{"2024/05/07/1", std::nullopt}));

struct SequenceCase {
    const char* number;
    std::optional<std::int64_t> sequence;
};

class VoucherSequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(VoucherSequenceTest, ReadsOnlyOurNumbersOfTheDate)
{
    EXPECT_EQ(voucherSequence(GetParam().number, "V20240507"), GetParam().sequence);
}

// The tail after the prefix must be all digits and at least four long. 001 is too short, 000A is
// not numeric, and another date or letter does not match.
INSTANTIATE_TEST_SUITE_P(Numbers, VoucherSequenceTest,
                         testing::Values(SequenceCase{"V202405070001", 1}, SequenceCase{"V202405079999", 9999},
                                         SequenceCase{"V2024050710000", 10000},
                                         SequenceCase{"V20240507001", std::nullopt},
                                         SequenceCase{"V20240507000A", std::nullopt},
                                         SequenceCase{"V202405080001", std::nullopt},
                                         SequenceCase{"X202405070001", std::nullopt}));

TEST(VoucherNumberTest, PadsTheSequenceToFourDigitsAndGrowsBeyond)
{
    EXPECT_EQ(voucherNumber("V20240507", 7), "V202405070007");
    // Four digits are a minimum width, not a limit: 7 becomes 0007 and 12345 stays whole.
    EXPECT_EQ(voucherNumber("V20240507", 12345), "V2024050712345");
}

TEST(VoucherSettingsTest, TheNotesReceivableAccountComesFromTheIniOrTheDefault)
{
    const nb::test::TempDir folder;
    const std::string dir = folder.path().string() + "/";
    EXPECT_EQ(readVoucherSettings(dir).notesReceivableAccount, "1141");

    // A lower-case section name and spaces around the equals sign are accepted.
    nb::test::writeFile(dir + "NoteBatchToAcc.ini", "[voucher]\nNotesReceivableAccount = 1142\n");
    EXPECT_EQ(readVoucherSettings(dir).notesReceivableAccount, "1142");

    nb::test::writeFile(dir + "NoteBatchToAcc.ini", "[Voucher]\nNotesReceivableAccount=\n");
    // An empty value falls back to the default 1141.
    EXPECT_EQ(readVoucherSettings(dir).notesReceivableAccount, "1141");

    // Twenty digits are still accepted, while the next test refuses twenty-one.
    nb::test::writeFile(dir + "NoteBatchToAcc.ini", "[Voucher]\nNotesReceivableAccount=11223344556677889900\n");
    EXPECT_EQ(readVoucherSettings(dir).notesReceivableAccount, "11223344556677889900");
}

// Every credit goes to that account: what is not a ledger code would be
// booked without a word to an account the books do not have.
TEST(VoucherSettingsTest, AnAccountThatIsNotALedgerCodeIsRefusedNamingFileAndKey)
{
    const nb::test::TempDir folder;
    const std::string dir = folder.path().string() + "/";
    // Each value is refused: one with a quote, one with text after a space, one with a hyphen,
    // twenty-one digits and full-width digits.
    for (const std::string account : {"1141' or '1'='1", "1141 應收票據", "11-41", "112233445566778899001", "１１４１"}) {
        nb::test::writeFile(dir + "NoteBatchToAcc.ini", "[Voucher]\nNotesReceivableAccount=" + account + "\n");
        try {
            const VoucherSettings settings = readVoucherSettings(dir);
            ADD_FAILURE() << "took '" << settings.notesReceivableAccount << "'";
        } catch (const VoucherSettingsError& e) {
            // The message must quote the file's full path and name the section and key.
            EXPECT_NE(std::string(e.what()).find("\"" + dir + "NoteBatchToAcc.ini\" [Voucher] NotesReceivableAccount"),
                      std::string::npos)
                << e.what();
        }
    }
}

} // namespace
