/*
 * Runs matchEntries over statement credits against the fixed kNotes list and checks each entry's
 * MatchKind and the note indexes it names. The parameterized cases take one entry at a time
 * through number matching, the date window, currencies, returned cheques, notes on other documents
 * and sums of several notes. The file tests put several entries into one call, where a note
 * claimed by one entry drops out as a candidate for the others. They also change the window and
 * the local currencies through MatchRules.
 */
#include "statement/entry_matching.h"

#include <gtest/gtest.h>

using namespace nb::statement;
using namespace std::chrono;

namespace {

// The listed notes every case is matched against; cents as the books hold them.
const std::vector<ListedNote> kNotes = {
    {"CK1", 100000, 100000, 2024y / 5 / 1, false},  // 0
    {"CK2", 50000, 50000, 2024y / 5 / 1, false},    // 1
    {"CK3", 25000, 25000, 2024y / 5 / 3, false},    // 2
    {"CK4", 70000, 70000, 2024y / 5 / 3, false},    // 3
    {"CK5", 80000, 80000, 2024y / 5 / 1, true},     // 4: on another document
    {"US1", 10000, 315000, 2024y / 5 / 1, false, "USD"}, // 5: a cheque of USD 100 booked at 31.5
    {"CK6", 30000, 30000, 2024y / 4 / 30, false},   // 6
    {"CK7", 30000, 30000, 2024y / 5 / 2, false},    // 7
    {"CK8", 45000, 45000, 2024y / 5 / 10, false},   // 8
    {"CK9", 45000, 45000, std::nullopt, false},     // 9: a due date that does not read
    {"JP1", 10000, 2100, 2024y / 5 / 1, false, "JPY"}, // 10: JPY 100
    {"FX1", 20000, 630000, 2024y / 5 / 1, false, kSomeForeignCurrency}, // 11: a currency the line does not say
};

// The expected kind and the expected indexes into kNotes, in the order matchEntries must give
// them.
struct MatchCase {
    const char* name;
    StatementEntry entry;
    MatchKind kind;
    std::vector<std::size_t> notes;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// Builds a credit dated 2024-05-01, with no currency (which the cases treat as local), not
// returned, and with an empty origin.
StatementEntry entry(const char* number, nb::Cents amount, std::optional<year_month_day> date = 2024y / 5 / 1,
                     const char* currency = "", bool returned = false)
{
    return {number, amount, currency, date, returned, {}};
}

class EntryMatchingTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(EntryMatchingTest, ClassesOneEntry)
{
    const std::vector<StatementEntry> entries{GetParam().entry};
    // Under default MatchRules an amount is sought among notes due within seven days either side
    // of the value date. CK8, due 5/10, is found from 5/4 and from 5/17 but not from 5/18, and CK9
    // is never found, since its due date does not read.
    const std::vector<EntryMatch> matches = matchEntries(entries, kNotes, MatchRules{});
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].kind, GetParam().kind);
    EXPECT_EQ(matches[0].notes, GetParam().notes);
}

// A number decides whatever the date, and a cent off gives NumberOnly. The 30000 on 5/2 finds CK7
// due that day and CK6 two days before, nearest first. Foreign notes compare face amounts in their
// own currency, and a kSomeForeignCurrency note takes any foreign currency. Sums: 150000 is CK1
// plus CK2, 115000 on 5/5 is CK4 plus CK8, and 55000 is CK3 with either CK6 or CK7, so no set is
// named.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryMatchingTest,
    ::testing::Values(
        MatchCase{"ExactNumberAndAmount", entry("CK1", 100000), MatchKind::Exact, {0}},
        MatchCase{"ExactAfterTrimming", entry(" CK2\t", 50000), MatchKind::Exact, {1}},
        MatchCase{"NumberOnlyWhenTheAmountDiffersByACent", entry("CK3", 25001), MatchKind::NumberOnly, {2}},
        MatchCase{"NumberMatchesWhateverTheDate", entry("CK3", 25000, 2023y / 1 / 1), MatchKind::Exact, {2}},
        MatchCase{"ProbableWithoutNumber", entry("", 45000, 2024y / 5 / 4), MatchKind::Probable, {8}},
        MatchCase{"ProbableWithAnUnknownNumberAtTheWindowsEdge", entry("ZZ9", 45000, 2024y / 5 / 17),
                  MatchKind::Probable, {8}},
        MatchCase{"NoneJustOutsideTheWindow", entry("", 45000, 2024y / 5 / 18), MatchKind::None, {}},
        MatchCase{"NoneOnTheAmountAloneWithoutADate", entry("", 45000, std::nullopt), MatchKind::None, {}},
        MatchCase{"AmbiguousShowsEveryNoteNearestFirst", entry("", 30000, 2024y / 5 / 2), MatchKind::Ambiguous,
                  {7, 6}},
        MatchCase{"NoneForAnAmountNobodyOwes", entry("", 12345, 2024y / 5 / 1), MatchKind::None, {}},
        MatchCase{"ReturnedChequeOfAListedNote", entry("CK4", 70000, 2024y / 5 / 3, "", true), MatchKind::Returned,
                  {3}},
        MatchCase{"ReturnedChequeNobodyListed", entry("", 99, 2024y / 5 / 3, "", true), MatchKind::Returned, {}},
        MatchCase{"NoteOnAnotherDocumentByNumber", entry("CK5", 80000), MatchKind::OtherDocument, {4}},
        MatchCase{"NoteOnAnotherDocumentByAmount", entry("", 80000, 2024y / 5 / 2), MatchKind::OtherDocument, {4}},
        MatchCase{"ForeignCurrencyComparesTheFaceAmount", entry("US1", 10000, 2024y / 5 / 1, "USD"),
                  MatchKind::Exact, {5}},
        MatchCase{"LocalCreditOfAForeignNoteIsAnotherCurrency", entry("US1", 315000, 2024y / 5 / 1, "TWD"),
                  MatchKind::OtherCurrency, {5}},
        MatchCase{"NoCurrencyIsLocal", entry("US1", 10000), MatchKind::OtherCurrency, {5}},
        MatchCase{"ForeignCreditOfALocalNote", entry("CK1", 100000, 2024y / 5 / 1, "USD"), MatchKind::OtherCurrency,
                  {0}},
        MatchCase{"ForeignCreditOfAnotherForeignNote", entry("JP1", 10000, 2024y / 5 / 1, "USD"),
                  MatchKind::OtherCurrency, {10}},
        MatchCase{"ForeignCreditOfANoteOfAnUnsaidCurrency", entry("FX1", 20000, 2024y / 5 / 1, "EUR"),
                  MatchKind::Exact, {11}},
        MatchCase{"ForeignAmountWithoutNumber", entry("", 10000, 2024y / 5 / 1, "USD"), MatchKind::Probable, {5}},
        MatchCase{"AnAmountInAnotherCurrencyMatchesNothing", entry("", 100000, 2024y / 5 / 1, "USD"),
                  MatchKind::None, {}},
        MatchCase{"LumpOfTheNotesDueOnOneDayFirst", entry("", 150000, 2024y / 5 / 1), MatchKind::Lump, {0, 1}},
        MatchCase{"LumpOfNotesDueOnSeveralDays", entry("", 115000, 2024y / 5 / 5), MatchKind::Lump, {3, 8}},
        MatchCase{"SeveralSetsAddUp", entry("", 55000, 2024y / 5 / 2), MatchKind::LumpAmbiguous, {}},
        MatchCase{"NoLumpOutsideTheWindow", entry("", 115000, 2024y / 5 / 20), MatchKind::None, {}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The returned line for the same cheque also turns the earlier CK1 credit into Returned, though on
// its own that credit would be Exact.
TEST(EntryMatchingFileTest, ACreditOfAChequeTheSameFileReturnsIsReturnedToo)
{
    const std::vector<StatementEntry> entries{entry("CK1", 100000), entry("CK1", 100000, 2024y / 5 / 2, "", true)};
    const auto matches = matchEntries(entries, kNotes, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Returned);
    EXPECT_EQ(matches[1].kind, MatchKind::Returned);
}

TEST(EntryMatchingFileTest, ANoteNamedByNumberIsNoCandidateForAnotherEntrysAmount)
{
    // CK7 belongs to the second entry by number, so the first entry's 30000 on 5/1 is left with
    // CK6 only, even though it comes first.
    const std::vector<StatementEntry> entries{entry("", 30000, 2024y / 5 / 1), entry("CK7", 30000)};
    const auto matches = matchEntries(entries, kNotes, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Probable);
    EXPECT_EQ(matches[0].notes, std::vector<std::size_t>{6});
    EXPECT_EQ(matches[1].kind, MatchKind::Exact);
}

TEST(EntryMatchingFileTest, TheDateWindowAndTheLocalCurrencyAreSettings)
{
    // With a window of 0 only a credit on the due day itself finds CK8. With USD local, US1's
    // booked 315000 matches a USD credit exactly, and a TWD credit becomes the other currency.
    MatchRules rules;
    rules.dateWindowDays = 0;
    rules.localCurrencies = {"USD"};
    const std::vector<StatementEntry> entries{entry("", 45000, 2024y / 5 / 9), entry("", 45000, 2024y / 5 / 10),
                                              entry("US1", 315000, 2024y / 5 / 1, "USD"),
                                              entry("US1", 10000, 2024y / 5 / 1, "TWD")};
    const auto matches = matchEntries(entries, kNotes, rules);
    EXPECT_EQ(matches[0].kind, MatchKind::None);
    EXPECT_EQ(matches[1].kind, MatchKind::Probable);
    EXPECT_EQ(matches[2].kind, MatchKind::Exact);
    EXPECT_EQ(matches[3].kind, MatchKind::OtherCurrency);
}

TEST(EntryMatchingFileTest, OneNoteIsOfferedForOneCreditOnly)
{
    // CK8 is nearest to both 45000 credits, so neither gets it alone and both name it.
    const std::vector<StatementEntry> entries{entry("", 45000, 2024y / 5 / 4), entry("", 45000, 2024y / 5 / 5),
                                              entry("CK7", 30000), entry("", 55000, 2024y / 5 / 2)};
    const auto matches = matchEntries(entries, kNotes, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Ambiguous) << "two credits want the one note";
    EXPECT_EQ(matches[1].kind, MatchKind::Ambiguous);
    EXPECT_EQ(matches[0].notes, std::vector<std::size_t>{8});
    EXPECT_EQ(matches[1].notes, std::vector<std::size_t>{8});
    EXPECT_EQ(matches[2].kind, MatchKind::Exact);
    // CK7 is the third credit's: only CK3 and CK6 are left to add up.
    EXPECT_EQ(matches[3].kind, MatchKind::Lump);
    EXPECT_EQ(matches[3].notes, (std::vector<std::size_t>{2, 6}));
}

TEST(EntryMatchingFileTest, TheSearchForASumSaysWhenItLeftNotesUntried)
{
    // Forty notes of 500, due one day from the value date, come nearest, and no number of them
    // adds up to 888.
    std::vector<ListedNote> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({"N" + std::to_string(i), 500, 500, 2024y / 5 / 1, false});
    // The two notes due farthest from the value date would make it.
    many.push_back({"FAR1", 777, 777, 2024y / 5 / 6, false});
    many.push_back({"FAR2", 111, 111, 2024y / 5 / 7, false});
    // 888 is FAR1 plus FAR2, due 6 and 7 days after 4/30 and so inside the window. The search
    // stops before reaching them, which gives None with searchStopped set.
    const std::vector<StatementEntry> entries{entry("", 888, 2024y / 4 / 30)};
    const auto matches = matchEntries(entries, many, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::None);
    EXPECT_TRUE(matches[0].searchStopped);
}

TEST(EntryMatchingFileTest, AnAmbiguousEntryNamesAtMostAHandfulOfNotes)
{
    std::vector<ListedNote> alike;
    // Every note is 100, with a hundred falling due on each of five days.
    for (int i = 0; i < 500; ++i)
        alike.push_back({"S" + std::to_string(i), 100, 100, sys_days(2024y / 5 / 1) + days(i % 5), false});
    const std::vector<StatementEntry> entries{entry("", 100, 2024y / 5 / 1)};
    const auto matches = matchEntries(entries, alike, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Ambiguous);
    // Five hundred notes qualify, but only kMaxAmbiguousNotes are named.
    ASSERT_EQ(matches[0].notes.size(), kMaxAmbiguousNotes);
    EXPECT_EQ(alike[matches[0].notes.back()].due, 2024y / 5 / 1) << "the nearest due dates first";
}

} // namespace
