// The voucher fields of the cashing window once the clerk has changed a
// document's notes: a voucher left as it was shows stale, a missing one
// owed, and so they show again in a window opened later.
#include "cashing_window_test.h"

#include "notebatch/voucher_due.h"
#include "ui/dataset_grid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace nb;

namespace {

constexpr const char* kDocument = "202404300001";

struct ShownCase {
    const char* label;
    bool voucher;
    const char* number;
    const char* memo;
};

class VoucherWindowTest : public test::CashingWindowTest, public ::testing::WithParamInterface<ShownCase> {
protected:
    void reopen()
    {
        ui.attachWindow(nullptr);
        window.reset();
        form.reset();
        ui.log.clear();
        open();
    }
    void expectShown(const QPalette& calm)
    {
        EXPECT_EQ(c().ED_SourceID->text().toStdString(), GetParam().number);
        EXPECT_EQ(c().ED_SourceMark->text().toStdString(), GetParam().memo);
        EXPECT_NE(c().ED_SourceMark->palette().color(QPalette::Text), calm.color(QPalette::Text));
        EXPECT_NE(c().ED_SourceMark->palette().color(QPalette::Base), calm.color(QPalette::Base));
    }
};

TEST_P(VoucherWindowTest, AfterTheClerkUnticksANoteTheVoucherShowsStaleOrOwedAlsoInAWindowOpenedLater)
{
    ws.addNote("N1", "B1", "2024/04/20", 1000);
    ws.addNote("N2", "B1", "2024/04/25", 2500);
    ws.addDocument(kDocument, "2024/04/30", {{"N1", "T", 1000}, {"N2", "T", 2500}});
    ws.sql("update NOTEBATCH_MASTER set MAIN_ACCNO = '1102'");
    if (GetParam().voucher) {
        ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG, REMARK) values "
               "('V1', 1, :S, 'T', '應收票據兌現')",
               {{"S", std::string(kDocument)}});
        ws.sql("insert into ACC_MAST (MASTERBILLID, SOURCE_ID) values ('V1', :S)", {{"S", std::string(kDocument)}});
    }
    open();
    focusOffTheDate();
    c().CheckBox1->setChecked(true);
    EXPECT_EQ(c().ED_SourceMark->text().toStdString(), GetParam().voucher ? "應收票據兌現" : "");
    const QPalette calm = c().ED_SourceMark->palette();

    const std::vector<std::string> ids = lineIds();
    const auto n2 = std::find(ids.begin(), ids.end(), "N2");
    ASSERT_NE(n2, ids.end());
    clickCell(static_cast<int>(n2 - ids.begin()), "CHECKED");
    QTest::keyClick(window.get(), Qt::Key_F8);

    // The clerk keeps the voucher as it is, and hears at once that it no
    // longer matches; a voucher never made is owed, started for the clerk.
    std::vector<std::string> told;
    if (GetParam().voucher)
        told = {"question: 傳票已拋轉是否確定重拋. now?", "warning: " + staleVoucherMessage(kDocument)};
    EXPECT_EQ(ui.log, told);
    expectShown(calm);

    reopen();
    expectShown(calm);
    EXPECT_TRUE(ui.log.empty()) << ui.log.size();
}

INSTANTIATE_TEST_SUITE_P(Vouchers, VoucherWindowTest,
                         ::testing::Values(ShownCase{"stale", true, "V1", "傳票與單據不符，需重新拋轉"},
                                           ShownCase{"owed", false, "", "傳票尚未產生，需重新拋轉"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
