/*
 * Builds the column layouts of four datasets as FieldDef lists in column order. Small helpers fill
 * a text or floating-point definition and can set its display width. Each call returns a fresh
 * vector.
 */
#include "data/notebatch_fields.h"

namespace nb {

namespace {

// Members not set here keep FieldDef's defaults, display width included. The label defaults to
// empty.
FieldDef text(const char* name, int size, const char* label = "", bool required = false)
{
    FieldDef def;
    def.name = name;
    def.type = FieldType::Text;
    def.size = size;
    def.displayLabel = label;
    def.required = required;
    return def;
}

// A floating-point field with no size; the counts, amounts and rates below all use it.
FieldDef number(const char* name, const char* label = "")
{
    FieldDef def;
    def.name = name;
    def.type = FieldType::Float;
    def.displayLabel = label;
    return def;
}

// Takes the definition by value and returns the changed copy, so it can wrap a helper call inline.
FieldDef withWidth(FieldDef def, int width)
{
    def.displayWidth = width;
    return def;
}

} // namespace

// Only MASTERBILLID is required. The header's count and totals are floating point, not integer.
std::vector<FieldDef> headerFields()
{
    return {
        text("MASTERBILLID", 20, "兌現單號", true),
        text("BILL_DATE", 10, "兌現日期"),
        text("CHK_TYPE", 10, "票據型態"),
        text("ACNT_ID", 20, "兌現帳戶"),
        text("ACNT_NO", 20, "兌現帳號"),
        text("BANK_NAME", 50, "銀行名稱"),
        text("EMPLOYEE_ID", 10, "製單"),
        text("AGREE", 10, "覆核"),
        number("TOTAL_COUNT", "兌現張數"),
        number("TOTAL_AMOUNT", "票面金額"),
        number("TOTAL_CURRAMT", "本幣金額"),
        text("NOTE", 200, "備註"),
        text("CHG_DATE", 10, "異動日期"),
        text("CHG_USER", 10, "異動人員"),
        text("DEP_NO", 10, "會計部門"),
        text("MAIN_ACCNO", 20, "科目"),
    };
}

std::vector<FieldDef> lineFields()
{
    // Built by hand because neither helper makes an Integer field or marks one calculated.
    FieldDef recId;
    recId.name = "RECID";
    recId.type = FieldType::Integer;
    recId.displayLabel = "序";
    recId.calculated = true;

    // BILL_DATE, CHG_USER and CHG_DATE carry no label. Only MASTERBILLID is required.
    return {
        text("MASTERBILLID", 20, "單號", true),
        text("CHK_ID", 20, "票據編號"),
        text("CUST_ID", 10, "客戶代號"),
        text("CUST_NAME", 50, "客戶名稱"),
        text("EXPDATE", 10, "到期日期"),
        text("ADVDATE", 10, "預兌日期"),
        number("AMOUNT", "票面金額"),
        text("MONEY_ID", 10, "幣別"),
        number("RATE", "匯率"),
        number("CURRAMT", "本幣金額"),
        // Wider than its column: the list shows here which other document
        // holds a note, and that is never stored.
        withWidth(text("REMARK", 40, "備忘錄"), 26),
        text("KEYINTIME", 20, "登錄時間"),
        recId,
        text("CHECKED", 5, "兌現"),
        text("BILL_DATE", 10),
        text("CHG_USER", 10),
        text("CHG_DATE", 10),
        text("CHKRAGT_DATE", 10, "託收日期"),
    };
}

std::vector<FieldDef> bankAccountFields()
{
    // Each text column gets a display width equal to its size, and each number, which has no size,
    // gets 10. No labels are given here, and only ACNT_ID is required.
    return {
        withWidth(text("ACNT_ID", 20, "", true), 20),
        withWidth(text("BANK_ID", 10), 10),
        withWidth(text("BANK_NAME", 50), 50),
        withWidth(text("ACNT_NO", 20), 20),
        withWidth(text("ACCU_CLASS", 20), 20),
        withWidth(text("CON_PHONE", 20), 20),
        withWidth(text("CON_PEOPLE", 20), 20),
        withWidth(text("BILL_RPT", 100), 100),
        withWidth(text("INI_DATE", 10), 10),
        withWidth(text("TRNDATE", 10), 10),
        withWidth(text("MONEY_CLASS", 5), 5),
        withWidth(number("BEFORE_AMT"), 10),
        withWidth(number("SAFE_AMT"), 10),
        withWidth(number("NOW_AMT"), 10),
        withWidth(text("BANKSUB", 20), 20),
        withWidth(text("BROWSUB", 20), 20),
        withWidth(text("NOTE", 200), 200),
    };
}

std::vector<FieldDef> departmentFields()
{
    // The column stays in the layout with visible turned off, so the dataset still has it while
    // the list does not show it.
    FieldDef englishName = withWidth(text("DEP_ENAME", 50, "英文名稱"), 50);
    englishName.visible = false;
    return {
        withWidth(text("DEP_NO", 10, "部門代號", true), 10),
        withWidth(text("DEP_NAME", 20, "部門名稱"), 20),
        englishName,
    };
}

} // namespace nb
