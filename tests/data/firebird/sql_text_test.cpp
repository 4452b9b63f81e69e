/*
 * Table tests for two SQL text helpers. toPositional turns each :name marker into ? and lists the
 * names in order of appearance. splitScript cuts a script into statements at its terminator. Both
 * must leave quoted strings, quoted identifiers and comments untouched.
 */
#include "data/firebird/named_parameters.h"
#include "data/firebird/script.h"

#include <gtest/gtest.h>

namespace nb::fb {
namespace {

struct PositionalCase {
    const char* statement;
    const char* text;
    // A name used several times is listed once for each place it appears, and each place gets its
    // own ?.
    std::vector<std::string> names;
};

class NamedParameters : public testing::TestWithParam<PositionalCase> {};

TEST_P(NamedParameters, BecomeMarkersOutsideLiteralsAndComments)
{
    const PositionalStatement result = toPositional(GetParam().statement);
    EXPECT_EQ(result.text, GetParam().text);
    EXPECT_EQ(result.names, GetParam().names);
}

// A doubled quote stays inside its literal, and a name may contain digits, _ and $. A colon
// followed by a space is not a marker and is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Statements, NamedParameters,
    testing::Values(
        PositionalCase{"select * from T where A = :ACNT_ID", "select * from T where A = ?", {"ACNT_ID"}},
        PositionalCase{"update T set A=:a, B=:b where A=:a", "update T set A=?, B=? where A=?", {"a", "b", "a"}},
        PositionalCase{"select 'a:b', \"X:Y\" from T where C=:c", "select 'a:b', \"X:Y\" from T where C=?", {"c"}},
        PositionalCase{"select 'it''s :not' from T where C=:c", "select 'it''s :not' from T where C=?", {"c"}},
        PositionalCase{"select 1 -- :nope\nfrom T /* :nor */ where C=:c",
                       "select 1 -- :nope\nfrom T /* :nor */ where C=?", {"c"}},
        PositionalCase{"select cast('12:30' as time) from T", "select cast('12:30' as time) from T", {}},
        PositionalCase{"where A=:P_1$", "where A=?", {"P_1$"}},
        PositionalCase{"where A = : B", "where A = : B", {}}));

struct ScriptCase {
    const char* script;
    // Each statement comes back without its terminator but keeps the whitespace that led up to it,
    // such as a newline.
    std::vector<std::string> statements;
};

class ScriptSplitting : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptSplitting, CutsAtSemicolonsOfCodeOnly)
{
    EXPECT_EQ(splitScript(GetParam().script), GetParam().statements);
}

// Pieces that hold only whitespace or a comment are dropped, so ;;  \n; gives no statements. SET
// TERM changes the terminator until it is set back, which keeps a trigger body's inner semicolons.
// The SET TERM lines themselves are not returned, and the terminator may be more than one
// character, as !! shows.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptSplitting,
    testing::Values(
        ScriptCase{"create table A (X integer);\ncreate table B (Y integer);",
                   {"create table A (X integer)", "\ncreate table B (Y integer)"}},
        ScriptCase{"insert into A values ('x;y');", {"insert into A values ('x;y')"}},
        ScriptCase{"-- a comment; still a comment\ncreate table A (X integer)",
                   {"-- a comment; still a comment\ncreate table A (X integer)"}},
        ScriptCase{"/* one; */ select 1 from RDB$DATABASE; -- trailing\n", {"/* one; */ select 1 from RDB$DATABASE"}},
        ScriptCase{";;  \n;", {}},
        // Around a trigger's body, as isql reads it.
        ScriptCase{"create table A (X integer);\nSET TERM ^ ;\ncreate trigger T for A as begin x = 1; end^\n"
                   "set term ;^\ndrop table A;",
                   {"create table A (X integer)", "\ncreate trigger T for A as begin x = 1; end",
                    "\ndrop table A"}},
        ScriptCase{"set term !! ;\nselect ';' from R!!", {"\nselect ';' from R"}}));

} // namespace
} // namespace nb::fb
