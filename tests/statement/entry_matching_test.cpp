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
    {"US1", 10000, 315000, 2024y / 5 / 1, false},   // 5: a cheque of USD 100 booked at 31.5
    {"CK6", 30000, 30000, 2024y / 4 / 30, false},   // 6
    {"CK7", 30000, 30000, 2024y / 5 / 2, false},    // 7
    {"CK8", 45000, 45000, 2024y / 5 / 10, false},   // 8
    {"CK9", 45000, 45000, std::nullopt, false},     // 9: a due date that does not read
};

struct MatchCase {
    const char* name;
    StatementEntry entry;
    MatchKind kind;
    std::vector<std::size_t> notes;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

StatementEntry entry(const char* number, nb::Cents amount, std::optional<year_month_day> date = 2024y / 5 / 1,
                     const char* currency = "", bool returned = false)
{
    return {number, amount, currency, date, returned, {}};
}

class EntryMatchingTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(EntryMatchingTest, ClassesOneEntry)
{
    const std::vector<StatementEntry> entries{GetParam().entry};
    const std::vector<EntryMatch> matches = matchEntries(entries, kNotes, MatchRules{});
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].kind, GetParam().kind);
    EXPECT_EQ(matches[0].notes, GetParam().notes);
}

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
        MatchCase{"LocalCurrencyComparesTheLocalAmount", entry("US1", 315000, 2024y / 5 / 1, "TWD"),
                  MatchKind::Exact, {5}},
        MatchCase{"NoCurrencyIsLocal", entry("US1", 10000), MatchKind::NumberOnly, {5}},
        MatchCase{"ForeignAmountWithoutNumber", entry("", 10000, 2024y / 5 / 1, "USD"), MatchKind::Probable, {5}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(EntryMatchingFileTest, ACreditOfAChequeTheSameFileReturnsIsReturnedToo)
{
    const std::vector<StatementEntry> entries{entry("CK1", 100000), entry("CK1", 100000, 2024y / 5 / 2, "", true)};
    const auto matches = matchEntries(entries, kNotes, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Returned);
    EXPECT_EQ(matches[1].kind, MatchKind::Returned);
}

TEST(EntryMatchingFileTest, ANoteNamedByNumberIsNoCandidateForAnotherEntrysAmount)
{
    const std::vector<StatementEntry> entries{entry("", 30000, 2024y / 5 / 1), entry("CK7", 30000)};
    const auto matches = matchEntries(entries, kNotes, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Probable);
    EXPECT_EQ(matches[0].notes, std::vector<std::size_t>{6});
    EXPECT_EQ(matches[1].kind, MatchKind::Exact);
}

TEST(EntryMatchingFileTest, TheDateWindowAndTheLocalCurrencyAreSettings)
{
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
    EXPECT_EQ(matches[3].kind, MatchKind::Exact);
}

TEST(EntryMatchingFileTest, AnAmbiguousEntryNamesAtMostAHandfulOfNotes)
{
    std::vector<ListedNote> alike;
    for (int i = 0; i < 500; ++i)
        alike.push_back({"S" + std::to_string(i), 100, 100, sys_days(2024y / 5 / 1) + days(i % 5), false});
    const std::vector<StatementEntry> entries{entry("", 100, 2024y / 5 / 1)};
    const auto matches = matchEntries(entries, alike, MatchRules{});
    EXPECT_EQ(matches[0].kind, MatchKind::Ambiguous);
    ASSERT_EQ(matches[0].notes.size(), kMaxAmbiguousNotes);
    EXPECT_EQ(alike[matches[0].notes.back()].due, 2024y / 5 / 1) << "the nearest due dates first";
}

} // namespace
