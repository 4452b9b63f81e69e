// The cashing window with the real voucher builder: the voucher number shows
// once the builder has made it, without the clerk moving away and back.
#include "support/scoped_environment.h"
#include "ui/note_batch_layout.h"
#include "ui/window_session_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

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

} // namespace
