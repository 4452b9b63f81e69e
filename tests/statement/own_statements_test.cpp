/*
 * Checks ownStatements, which narrows a statement file to the entries of one account and counts
 * the other statements the file names. The helpers build a file from account lists and read back
 * which entries survived, by their cheque numbers.
 */
#include "statement/own_statements.h"

#include <gtest/gtest.h>

using namespace nb::statement;

namespace {

// Entry i gets cheque number "CK" + i and the i-th account, so the numbers that survive show which
// positions were kept.
Statement fileOf(std::vector<std::string> statementAccounts, std::vector<std::string> entryAccounts)
{
    Statement file;
    file.statementAccounts = std::move(statementAccounts);
    for (std::size_t i = 0; i < entryAccounts.size(); ++i)
        file.entries.push_back({"CK" + std::to_string(i), 100, "", std::nullopt, false, "", entryAccounts[i]});
    return file;
}

std::vector<std::string> numbersOf(const Statement& file)
{
    std::vector<std::string> numbers;
    for (const auto& entry : file.entries)
        numbers.push_back(entry.chequeNumber);
    return numbers;
}

TEST(OwnStatementsTest, KeepsTheEntriesOfThisAccountAndCountsTheOtherStatements)
{
    // Accounts compare on digits, so "012-345-678" matches "012345678" and entries 1 and 2 stay.
    // The three unmatched statement accounts ("555000111" twice, "777") give otherStatements 3.
    const auto own = ownStatements(fileOf({"555000111", "012345678", "555000111", "777"},
                                          {"555000111", "012345678", "012345678", "777"}),
                                   "012-345-678");
    ASSERT_TRUE(own);
    EXPECT_EQ(numbersOf(*own), (std::vector<std::string>{"CK1", "CK2"}));
    EXPECT_EQ(own->otherStatements, 3u);
}

TEST(OwnStatementsTest, RefusesAFileOfOtherAccountsOnly)
{
    EXPECT_FALSE(ownStatements(fileOf({"555000111", "777"}, {"555000111"}), "012-345-678"));
}

TEST(OwnStatementsTest, KeepsAFileThatNamesNoAccountWhole)
{
    // With no statement accounts and empty entry accounts there is nothing to tell apart, so every
    // entry is kept and no other statement is counted.
    const auto own = ownStatements(fileOf({}, {"", ""}), "012-345-678");
    ASSERT_TRUE(own);
    EXPECT_EQ(numbersOf(*own), (std::vector<std::string>{"CK0", "CK1"}));
    EXPECT_EQ(own->otherStatements, 0u);
}

} // namespace
