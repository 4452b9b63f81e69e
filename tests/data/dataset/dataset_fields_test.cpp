/*
 * Tests how Field converts, validates, stores and reports values, and how calculated fields are
 * computed. The FieldWrites fixture opens a set with one appended record, so tests can write
 * without calling edit first. Conversion cases map each written value to what the field stores.
 * Further tests cover failure without side effects, validation and refusal, long texts, lookup and
 * labels. CalculatedField numbers rows through onCalcFields and checks that the calculation runs
 * in its own state.
 */
#include "fake_provider.h"

#include "data/dataset/data_source.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

namespace nb::test {
namespace {

class FieldWrites : public ::testing::Test {
protected:
    // append leaves the set in a state that accepts field writes.
    FieldWrites() : ds("T", fields())
    {
        ds.createDataSet();
        ds.append();
    }

    static std::vector<FieldDef> fields()
    {
        std::vector<FieldDef> defs = simpleFields();
        defs.push_back({.name = "COUNT", .type = FieldType::Integer});
        // With size 3, CODE truncates longer text.
        defs.push_back({.name = "CODE", .type = FieldType::Text, .size = 3});
        return defs;
    }

    DataSet ds;
};

struct WriteCase {
    const char* field;
    Value written;
    Value stored;
};

class FieldConversion : public FieldWrites, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FieldConversion, StoresTheValueInTheFieldsType)
{
    const WriteCase& c = GetParam();
    ds.fieldByName(c.field).setValue(c.written);
    EXPECT_EQ(ds.fieldByName(c.field).value(), c.stored);
}

// Cases: text is trimmed and parsed, integers widen to float, empty text becomes null, 2.6 rounds
// to 3, and 12345 is cut to "123". "票據型態" keeps its first three characters, so truncation counts
// characters rather than bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldConversion,
    ::testing::Values(
        WriteCase{"AMOUNT", std::string(" 12.5 "), 12.5}, WriteCase{"AMOUNT", std::int64_t{3}, 3.0},
        WriteCase{"AMOUNT", std::string(""), Value{}}, WriteCase{"COUNT", std::string("7"), std::int64_t{7}},
        WriteCase{"COUNT", 2.6, std::int64_t{3}}, WriteCase{"CODE", std::int64_t{12345}, std::string("123")},
        WriteCase{"CODE", std::string("票據型態"), std::string("票據型")},
        WriteCase{"CODE", std::string(""), Value{}}, WriteCase{"NAME", 0.1, std::string("0.1")}));

TEST_F(FieldWrites, ConversionFailureChangesNothing)
{
    Field& amount = ds.fieldByName("AMOUNT");
    amount.setAsFloat(5);
    int notifications = 0;
    DataSource source(&ds);
    auto sub = source.onDataChange([&](Field*) { ++notifications; });
    bool validated = false;
    amount.onValidate = [&](Field&) { validated = true; };

    try {
        amount.setAsString("abc");
        FAIL();
    } catch (const ConversionError& e) {
        // The failed parse stops the write before validation, so the old value stays and no
        // notification is sent.
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(amount.asFloat(), 5);
    EXPECT_FALSE(validated);
    EXPECT_EQ(notifications, 0);

    // 2^40 = 1099511627776 fits in int64, yet the Integer field rejects it.
    EXPECT_THROW(ds.fieldByName("COUNT").setAsInteger(std::int64_t{1} << 40), ConversionError);
}

TEST_F(FieldWrites, ReadsConvertOnDemand)
{
    ds.fieldByName("NAME").setAsString("2.25");
    // Text fields parse on read; unparsable text throws only when read as a number.
    EXPECT_EQ(ds.fieldByName("NAME").asFloat(), 2.25);
    ds.fieldByName("NAME").setAsString("x");
    EXPECT_THROW(ds.fieldByName("NAME").asFloat(), ConversionError);
    EXPECT_EQ(ds.fieldByName("AMOUNT").asFloat(), 0) << "null reads as 0";
    EXPECT_EQ(ds.fieldByName("AMOUNT").asString(), "");
    ds.fieldByName("AMOUNT").setAsFloat(1234.5);
    EXPECT_EQ(ds.fieldByName("AMOUNT").asString(), "1234.5");
}

TEST_F(FieldWrites, ValidateSeesTheNewValueAndCanRefuseIt)
{
    Field& name = ds.fieldByName("NAME");
    name.setAsString("old");
    std::string seen;
    name.onValidate = [&](Field& f) {
        // The handler runs after the new value is assigned, so it reads "good" or "bad" from the
        // field itself.
        seen = f.asString();
        if (seen == "bad")
            throw SilentAbort();
    };

    name.setAsString("good");
    EXPECT_EQ(seen, "good");
    EXPECT_EQ(name.asString(), "good");

    EXPECT_THROW(name.setAsString("bad"), SilentAbort);
    EXPECT_EQ(seen, "bad");
    // Throwing from onValidate restores the previous value and lets the exception out.
    EXPECT_EQ(name.asString(), "good");
}

TEST_F(FieldWrites, RefusalRestoresOnlyTheValidatedField)
{
    // A validate handler may fill other fields before it refuses; those
    // writes stand.
    ds.fieldByName("ID").onValidate = [this](Field&) {
        ds.fieldByName("NAME").setAsString("filled");
        throw std::runtime_error("bad date");
    };
    EXPECT_THROW(ds.fieldByName("ID").setAsString("A1"), std::runtime_error);
    EXPECT_TRUE(ds.fieldByName("ID").isNull());
    EXPECT_EQ(ds.fieldByName("NAME").asString(), "filled");
}

TEST(FieldStorage, LongTextsSurviveStoringAndEditing)
{
    // Long enough for multi-byte length prefixes and for a row bigger than
    // a storage chunk.
    DataSet ds("T", {{.name = "MEMO", .size = 0}, {.name = "AFTER", .size = 5}});
    std::string memo;
    // Two characters repeated 10000 times.
    for (int i = 0; i < 10000; ++i)
        memo += "備註";
    ds.createDataSet();
    ds.appendRecord({memo, std::string("tail")});
    ds.append();
    ds.fieldByName("MEMO").setAsString(memo + "x");
    ds.fieldByName("AFTER").setAsString("end");
    ds.post();

    // textAt takes a row index and a column index, both starting at 0.
    EXPECT_EQ(ds.textAt(0, 0), memo);
    EXPECT_EQ(ds.textAt(0, 1), "tail");
    EXPECT_EQ(ds.textAt(1, 0), memo + "x");
    EXPECT_EQ(ds.textAt(1, 1), "end");
}

TEST_F(FieldWrites, FieldLookupIgnoresCaseAndLabelFallsBackToName)
{
    // field(2) is AMOUNT, the third of ID, NAME, AMOUNT.
    EXPECT_EQ(&ds.fieldByName("amount"), &ds.field(2));
    EXPECT_EQ(ds.findField("nope"), nullptr);
    EXPECT_EQ(ds.fieldByName("ID").displayLabel(), "編號");
    EXPECT_EQ(ds.fieldByName("NAME").displayLabel(), "NAME");
    EXPECT_EQ(ds.fieldByName("CODE").displayWidth(), 3);
    // CODE reports its declared size as its width; AMOUNT reports 10.
    EXPECT_EQ(ds.fieldByName("AMOUNT").displayWidth(), 10);
}

// A line list whose RECID is the record number, as the cashing window
// computes it.
class CalculatedField : public ::testing::Test {
protected:
    CalculatedField() : ds("CDS_NoteBatchSub", fields())
    {
        // Runs in the CalcFields state and stores the current record number in RECID.
        ds.onCalcFields = [this](DataSet& d) {
            ++calculations;
            EXPECT_EQ(d.state(), DataSetState::CalcFields);
            d.fieldByName("RECID").setAsInteger(d.recNo());
        };
        ds.createDataSet();
    }

    static std::vector<FieldDef> fields()
    {
        std::vector<FieldDef> defs = simpleFields();
        defs.push_back({.name = "RECID", .type = FieldType::Integer, .calculated = true});
        return defs;
    }

    std::vector<std::int64_t> recIds()
    {
        std::vector<std::int64_t> out;
        for (std::size_t row = 0; row < ds.recordCount(); ++row)
            out.push_back(valueToInteger(ds.valueAt(row, 3)));
        return out;
    }

    void add(bool insert, const std::string& id)
    {
        insert ? ds.insert() : ds.append();
        ds.fieldByName("ID").setAsString(id);
        ds.post();
    }

    DataSet ds;
    int calculations = 0;
};

TEST_F(CalculatedField, NumbersTheRowsAfterAppendsAndInserts)
{
    add(false, "a");
    add(false, "b");
    add(true, "c"); // before b
    ds.first();
    add(true, "d");

    // a and b appended; c inserted before b; first; d inserted before a.
    EXPECT_EQ(ids(ds), (std::vector<std::string>{"d", "a", "c", "b"}));
    EXPECT_EQ(recIds(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    ds.last();
    EXPECT_EQ(ds.fieldByName("RECID").asInteger(), 4);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 4);

    ds.insert();
    // Inserting while on b (record 4) puts the new record at position 4; b moves to row index 4,
    // whose RECID is 5.
    EXPECT_EQ(ds.fieldByName("RECID").asInteger(), 4) << "a new record is numbered where it stands";
    EXPECT_EQ(ds.textAt(4, 3), "5");
}

TEST_F(CalculatedField, ComputesOncePerReadAndSendsNoNotification)
{
    add(false, "a");
    DataSource source(&ds);
    int notifications = 0;
    auto sub = source.onChange([&] { ++notifications; });
    calculations = 0;

    (void)ds.fieldByName("RECID").asInteger();
    (void)ds.fieldByName("RECID").asString();
    // Two reads of the same record compute once.
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(notifications, 0);
}

TEST_F(CalculatedField, OnlyCalculatedFieldsAreWritableWhileCalculating)
{
    add(false, "a");
    ds.onCalcFields = [](DataSet& d) { d.fieldByName("NAME").setAsString("x"); };
    // The handler writes a non-calculated field, so the read throws and the state falls back to
    // Browse.
    EXPECT_THROW(ds.fieldByName("RECID").value(), DataError);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    ds.edit();
    // A calculated field accepts writes only inside the calculation, even when the set is in Edit.
    EXPECT_THROW(ds.fieldByName("RECID").setAsInteger(1), DataError) << "outside the calculation";
}

} // namespace
} // namespace nb::test
