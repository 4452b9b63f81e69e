// The cashing window with the real voucher builder: the voucher number shows
// once the builder has made it, without the clerk moving away and back.
#include "data/firebird/connection.h"
#include "notebatch/voucher_due.h"
#include "notebatchtoacc/voucher_builder.h"
#include "support/scoped_environment.h"
#include "ui/dataset_grid.h"
#include "ui/note_batch_layout.h"
#include "ui/window_session_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

using namespace nb;

namespace {

constexpr const char* kDocument = "202404300001";

class VoucherRefreshTest : public test::WindowSessionTest {
protected:
    void SetUp() override
    {
        WindowSessionTest::SetUp();
        // The real builder, where the window starts it.
        std::filesystem::create_symlink(NB_NOTEBATCHTOACC, ws.dir() + "NoteBatchToAcc");
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addDocument(kDocument, "2024/04/30", {{"N1", "T", 1000}});
        ws.sql("update NOTEBATCH_MASTER set MAIN_ACCNO = '1102'");
        ws.writeFile("Bill.ini", "[FormNoteBatch]\nacc_check=1\n");
    }
    // A builder that fails must not wait for a clerk to close its window.
    test::ScopedEnvironment noPlatform{"QT_QPA_PLATFORM", std::nullopt};
    test::ScopedEnvironment noX11{"DISPLAY", std::nullopt};
    test::ScopedEnvironment noWayland{"WAYLAND_DISPLAY", std::nullopt};
};

TEST_F(VoucherRefreshTest, TheVoucherNumberShowsOnceTheBuilderHasMadeIt)
{
    std::string shownAtOnce, shownLater, memoLater;
    run([&](ui::NoteBatchWindow& window) {
        const ui::NoteBatchControls& c = window.controls();
        EXPECT_TRUE(c.CheckBox1->isChecked());
        QTest::mouseClick(c.SpeedButton8, Qt::LeftButton);
        shownAtOnce = c.ED_SourceID->text().toStdString();
        // The builder runs on its own; the window only listens for its end.
        for (int waited = 0; c.ED_SourceID->text().isEmpty() && waited < 30000; waited += 50)
            QTest::qWait(50);
        shownLater = c.ED_SourceID->text().toStdString();
        memoLater = c.ED_SourceMark->text().toStdString();
        window.toolButton("SpeedButtonN")->click();
    });
    EXPECT_EQ(shownAtOnce, "") << "the builder had not made it yet";
    EXPECT_EQ(shownLater, "V202404300001");
    EXPECT_EQ(memoLater, "應收票據兌現 202404300001");
    EXPECT_EQ(ws.scalar("select count(*) from ACC_MAST where SOURCE_ID = :S", {{"S", std::string(kDocument)}}), "1");
}

// The clerk unticks the only note of a document whose voucher was made and
// asks for it again: the builder refuses an empty document, the old voucher
// stays, and the window says at once, and goes on showing, that it is stale.
TEST_F(VoucherRefreshTest, ABuilderThatRefusesLeavesTheVoucherStaleAndTheClerkIsTold)
{
    {
        fb::Connection connection("Lodmar");
        voucher::buildVoucher(connection, kDocument, {});
    }
    // The bank account loses its ledger account: the document saved again
    // no longer matches its voucher, and the builder cannot make a new one.
    ws.sql("update BANK_ACCOUNT set BANKSUB = ''");
    const std::string stale = "warning: " + staleVoucherMessage(kDocument);
    ui.answers = {ModalResult::Yes};
    std::string number, memo;
    run([&](ui::NoteBatchWindow& window) {
        const ui::NoteBatchControls& c = window.controls();
        QTest::mouseClick(window.toolButton("dbSBtnEdit"), Qt::LeftButton);
        QTest::mouseClick(window.toolButton("dbSBtnSave"), Qt::LeftButton);
        for (int waited = 0; std::find(ui.log.begin(), ui.log.end(), stale) == ui.log.end() && waited < 30000;
             waited += 50)
            QTest::qWait(50);
        number = c.ED_SourceID->text().toStdString();
        memo = c.ED_SourceMark->text().toStdString();
        window.toolButton("SpeedButtonN")->click();
    });
    EXPECT_EQ(ui.log, (std::vector<std::string>{"question: 傳票已拋轉是否確定重拋. now?", stale, "close"}));
    EXPECT_EQ(number, "V202404300001");
    EXPECT_EQ(memo, "傳票與單據不符，需重新拋轉");
    EXPECT_EQ(ws.scalar("select count(*) from ACC_MAIN where SOURCE_ID = :S", {{"S", std::string(kDocument)}}),
              "2");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_VOUCHER_DUE"), "1");
}

} // namespace
