/*
 * Pins the field definitions of the note batch lines, header and lookup sets as a DataSet built
 * from each list reports them: column order, type, size, labels, display width and visibility.
 */
#include "data/notebatch_fields.h"

#include "data/dataset/dataset.h"

#include <gtest/gtest.h>

namespace nb::test {
namespace {

std::vector<std::string> names(const std::vector<FieldDef>& defs)
{
    std::vector<std::string> out;
    for (const FieldDef& def : defs)
        out.push_back(def.name);
    return out;
}

// RECID is a calculated integer field placed among the stored ones. BILL_DATE has no label of its
// own, so its name is shown instead, while CHKRAGT_DATE has one.
TEST(NoteBatchFields, LinesKeepTheirColumnOrderWithTheCalculatedNumber)
{
    DataSet lines("CDS_NoteBatchSub", lineFields());
    EXPECT_EQ(names(lineFields()),
              (std::vector<std::string>{"MASTERBILLID", "CHK_ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE",
                                        "AMOUNT", "MONEY_ID", "RATE", "CURRAMT", "REMARK", "KEYINTIME", "RECID",
                                        "CHECKED", "BILL_DATE", "CHG_USER", "CHG_DATE", "CHKRAGT_DATE"}));
    const Field& recId = lines.fieldByName("RECID");
    EXPECT_TRUE(recId.calculated());
    EXPECT_EQ(recId.type(), FieldType::Integer);
    EXPECT_EQ(recId.displayLabel(), "序");
    EXPECT_EQ(lines.fieldByName("BILL_DATE").displayLabel(), "BILL_DATE");
    EXPECT_EQ(lines.fieldByName("CHKRAGT_DATE").displayLabel(), "託收日期");
    EXPECT_EQ(lines.fieldByName("CHECKED").size(), 5);
    EXPECT_TRUE(lines.fieldByName("MASTERBILLID").required());
}

// The header runs from MASTERBILLID to MAIN_ACCNO in 16 fields. The bank and department sets check
// display width, labels and a hidden field.
TEST(NoteBatchFields, HeaderAndLookupSets)
{
    DataSet header("CDS_NoteBatchMaster", headerFields());
    EXPECT_EQ(header.fieldCount(), 16u);
    EXPECT_EQ(header.field(0).name(), "MASTERBILLID");
    EXPECT_EQ(header.field(15).name(), "MAIN_ACCNO");
    EXPECT_EQ(header.fieldByName("NOTE").size(), 200);
    EXPECT_EQ(header.fieldByName("TOTAL_COUNT").type(), FieldType::Float);

    DataSet banks("CDS_BankAccount", bankAccountFields());
    EXPECT_EQ(banks.fieldCount(), 17u);
    EXPECT_EQ(banks.fieldByName("BILL_RPT").displayWidth(), 100);
    EXPECT_EQ(banks.fieldByName("NOW_AMT").displayWidth(), 10);

    DataSet departments("CDS_AccDep", departmentFields());
    EXPECT_FALSE(departments.fieldByName("DEP_ENAME").visible());
    EXPECT_EQ(departments.fieldByName("DEP_NAME").displayLabel(), "部門名稱");
}

} // namespace
} // namespace nb::test
