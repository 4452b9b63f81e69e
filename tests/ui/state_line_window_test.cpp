// What the state line says after the clerk's actions, in a window whose
// database lies in a folder named in Chinese.
#include "cashing_window_test.h"
#include "platform/temp_dir.h"

#include <QLabel>
#include <QTimer>

#include <filesystem>

using namespace nb;

namespace {

// Made before the workstation, which puts its database there.
struct ChineseFolder {
    ChineseFolder() { std::filesystem::create_directories(path); }
    test::TempDir scratch;
    std::string path = (scratch.path() / "兌現 示範資料").string();
};

class StateLineTest : private ChineseFolder, public test::CashingWindowTest {
protected:
    StateLineTest() : CashingWindowTest(ChineseFolder::path) {}

    std::string stateLine() const
    {
        return window->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text().toStdString();
    }
    // The few seconds an announcement stays, cut short.
    void letTheAnnouncementEnd() const
    {
        auto* shown = window->findChild<QTimer*>(QStringLiteral("AnnouncementTimer"));
        ASSERT_TRUE(shown->isActive());
        shown->setInterval(1);
    }
    bool holdsDatabase() const { return !std::filesystem::is_empty(ChineseFolder::path); }
};

TEST_F(StateLineTest, SaysForAFewSecondsWhatF8AndF6Did)
{
    ws.addNote("N1", "B1", "2024/04/20", 700);
    ASSERT_TRUE(holdsDatabase());
    open();
    focusOffTheDate();
    QTest::keyClick(window.get(), Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(0, "CHECKED");
    QTest::keyClick(window.get(), Qt::Key_F8);
    const std::string number = header("MASTERBILLID");
    ASSERT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB where MASTERBILLID = :ID", {{"ID", number}}), "1");
    EXPECT_EQ(stateLine(), "已儲存兌現單 " + number);
    letTheAnnouncementEnd();
    QTRY_COMPARE(stateLine(), std::string("資料檢視狀態..."));

    ui.answers = {ModalResult::Yes};
    QTest::keyClick(window.get(), Qt::Key_F6);
    ASSERT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "0");
    EXPECT_EQ(stateLine(), "已刪除兌現單 " + number);
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(stateLine(), "資料新增狀態...") << "the next action's state replaces it";
}

} // namespace
