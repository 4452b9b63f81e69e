// A workstation whose user id or department no document could store: the
// window says so when it opens, naming the setting, and keeps to browsing,
// so that no save can fail on it and spend a document number.
#include "common/scripted_ui.h"
#include "notebatch/note_batch_form.h"
#include "notebatch/workstation.h"
#include "notebatch/workstation_settings.h"
#include "platform/ini_file.h"
#include "ui/check_mark_images.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace nb;

namespace {

struct SettingCase {
    const char* label;
    std::string userId;
    std::string depNo;
    // What each line of the warning says; none when the settings are fine.
    std::vector<std::string> lines;
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.label;
}

class UnstorableSettingsTest : public testing::TestWithParam<SettingCase> {};

TEST_P(UnstorableSettingsTest, AreNamedByTheirSetting)
{
    const SettingCase& c = GetParam();
    const auto problems = unstorableSettings(UserContext{c.userId, c.depNo, "Y"});
    EXPECT_EQ(problems, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnstorableSettingsTest,
    testing::Values(
        SettingCase{"tenCharacters", "A123456789", "D123456789", {}},
        SettingCase{"tenChineseCharacters", "王小明王小明王小明王", "財務部財務部財務部財", {}},
        SettingCase{"empty", "", "", {}},
        SettingCase{"userIdTooLong", "A1234567890", "D01",
                    {"工作站設定 Vantrel.ini [privite] USERID「A1234567890」超過 10 個字元"}},
        SettingCase{"chineseUserIdTooLong", "王小明王小明王小明王小", "D01",
                    {"工作站設定 Vantrel.ini [privite] USERID「王小明王小明王小明王小」超過 10 個字元"}},
        SettingCase{"departmentTooLong", "A001", "D1234567890",
                    {"工作站設定 Vantrel.dat DEP_NO「D1234567890」超過 10 個字元"}},
        SettingCase{"bothTooLong", "A1234567890", "D1234567890",
                    {"工作站設定 Vantrel.ini [privite] USERID「A1234567890」超過 10 個字元",
                     "工作站設定 Vantrel.dat DEP_NO「D1234567890」超過 10 個字元"}},
        // A megabyte in a message box takes the window many seconds to draw.
        SettingCase{"departmentOfAMegabyte", "A001", "業務部" + std::string(1 << 20, 'D'),
                    {"工作站設定 Vantrel.dat DEP_NO「業務部" + std::string(57, 'D') + "…」超過 10 個字元"}},
        SettingCase{"latin1UserId", "J\xF6rg", "D01", {"工作站設定 Vantrel.ini [privite] USERID 不是有效的 UTF-8 文字"}},
        SettingCase{"overlongSlash", "A\xC0\xAF", "D01", {"工作站設定 Vantrel.ini [privite] USERID 不是有效的 UTF-8 文字"}},
        SettingCase{"surrogate", "\xED\xA0\x80", "D01", {"工作站設定 Vantrel.ini [privite] USERID 不是有效的 UTF-8 文字"}},
        SettingCase{"cutInTheMiddle", "A001", "\xE8\xB2", {"工作站設定 Vantrel.dat DEP_NO 不是有效的 UTF-8 文字"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The clerk's view: the window opens with the warning; F5 and F7 are then
// refused, the toolbar's navigation still works, and no counter row or
// number is spent.
TEST(UnstorableSettingsWindowTest, TheWindowWarnsAtOpeningAndRefusesNewAndEdit)
{
    test::Workstation ws;
    ws.addDocument("202405010001", "2024/05/01");
    ws.addDocument("202405020001", "2024/05/02");
    IniFile(ws.dir() + "Vantrel.ini").writeString("privite", "USERID", "CLERK-0000001");

    test::ScriptedWindowUi ui;
    SearchState search;
    ui::CheckMarkImages images;
    NoteBatchForm form(NoteBatchEnvironment{ui, ws.user, ws.dir(), ws.clock, DateSettings{},
                                            [](const std::string&) {},
                                            [](const std::string&, const std::vector<std::string>&) { return true; },
                                            &search});
    form.FormCreate();
    ui::NoteBatchWindow window(form, images);
    ui.attachWindow(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    form.FormShow();

    ASSERT_FALSE(ui.log.empty());
    EXPECT_NE(ui.log.front().find("Vantrel.ini [privite] USERID「CLERK-0000001」超過 10 個字元"), std::string::npos)
        << ui.log.front();
    ui.log.clear();

    QTest::keyClick(&window, Qt::Key_F5);
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 權限不足...!", "message: 權限不足...!"}));
    EXPECT_EQ(masterData(form).state(), DataSetState::Browse);
    form.clickButton("dbSBtnLast");
    EXPECT_EQ(masterData(form).fieldByName("MASTERBILLID").asString(), "202405020001");
    EXPECT_EQ(ws.counters(), "") << "no counter row, no number spent";
    ui.attachWindow(nullptr);
}

} // namespace
