// The window as a clerk whom the engine grants only their rights, on an
// embedded database, where the engine takes the user name a program gives:
// what the engine refuses the window refuses too and says why, and every
// change the clerk makes lands in the change log under the clerk's names.
#include "cashing_window_test.h"
#include "modal_driver.h"
#include "notebatch/engine_rights.h"
#include "notebatchtoacc/transfer_command.h"
#include "ui/change_history_window.h"

#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

#include <sstream>

namespace nb::test {
namespace {

class ClerkWindowTest : public CashingWindowTest {
protected:
    void SetUp() override
    {
        if (testServer())
            GTEST_SKIP() << "a clerk signs in without a password on an embedded database only";
        CashingWindowTest::SetUp();
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/21", 2500);
    }

    // The engine grants `clerk` exactly the privileges of `rights`, and the
    // workstation signs in as the clerk. The window is registered among the
    // suite's forms by the administrator, as notebatch-setup --clerk does.
    void signInAs(const std::string& clerk, std::initializer_list<const char*> rights)
    {
        ws.sql("insert into SYS_FORMDATA (Form_name, Form_caption, master_table)"
               " values ('FormNoteBatch', '應收票據批次兌現', 'PROVIDER')");
        for (const char* name : rights)
            for (const EnginePrivilege& privilege : findClerkRight(name)->privileges)
                ws.sql("grant " + privilegeClause(privilege) + " to user " + clerk);
        ws.db.writeDefinition(ws.db.definitionFiles().set("User_Name", clerk));
    }

    // "EVENT note by engine-user/suite-user" of each entry, oldest first.
    std::string logOf(const std::string& documentNo)
    {
        return ws.scalar("select list(EVENT || coalesce(' ' || CHK_ID, '') || coalesce(' ' || VOUCHER_ID, '') || ' by '"
                         " || ENGINE_USER || '/' || coalesce(SUITE_USER, ''), '; ') from (select * from NOTEBATCH_LOG"
                         " where MASTERBILLID = :M order by LOG_ID)",
                         {{"M", documentNo}});
    }
    std::string documents() { return ws.scalar("select count(*) from NOTEBATCH_MASTER"); }
};

TEST_F(ClerkWindowTest, F6IsRefusedWhereTheEngineRefusesTheDeletionAndSaysWhy)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    ws.sql("delete from NOTEBATCH_LOG");
    signInAs("KEEPER", {"browse", "insert", "edit", "post"});
    open();
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_EQ(ui.log, std::vector<std::string>{"message: 權限不足（資料庫未授權）"});
    EXPECT_EQ(documents(), "1");
    EXPECT_EQ(logOf("202404300001"), "");
}

TEST_F(ClerkWindowTest, F6DeletesWhereTheEngineGrantsTheDeletion)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    ws.sql("delete from NOTEBATCH_LOG");
    signInAs("REMOVER", {"browse", "delete"});
    open();
    ui.answers = {ModalResult::Yes};
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_EQ(documents(), "0") << ui.last();
    EXPECT_EQ(logOf("202404300001"), "DOCUMENT_DELETED by REMOVER/A001; NOTE_REMOVED N1 by REMOVER/A001");
}

// Create, untick one note and save, build the voucher, delete: each as the
// clerk, each in the log under the engine's user and the suite's.
TEST_F(ClerkWindowTest, EveryChangeTheClerkMakesIsLoggedUnderTheClerksNames)
{
    signInAs("CLERK1", {"browse", "insert", "edit", "post", "delete"});
    open();
    QTest::keyClick(window.get(), Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    ASSERT_EQ(lineIds(), (std::vector<std::string>{"N1", "N2"}));
    clickCell(0, "CHECKED");
    clickCell(1, "CHECKED");
    QTest::keyClick(window.get(), Qt::Key_F8);
    const std::string documentNo = header("MASTERBILLID");
    ASSERT_EQ(documentNo, "202405010001") << ui.last();
    EXPECT_EQ(logOf(documentNo),
              "DOCUMENT_CREATED by CLERK1/A001; NOTE_ADDED N1 by CLERK1/A001; NOTE_ADDED N2 by CLERK1/A001");

    ws.sql("delete from NOTEBATCH_LOG");
    QTest::keyClick(window.get(), Qt::Key_F7);
    clickCell(0, "CHECKED");
    QTest::keyClick(window.get(), Qt::Key_F8);
    ASSERT_EQ(ws.scalar("select list(CHK_ID) from NOTEBATCH_SUB"), "N2") << ui.last();
    EXPECT_EQ(ws.scalar("select EVENT || ' ' || COUNT_BEFORE || '>' || COUNT_AFTER || ' ' || cast(AMOUNT_BEFORE as"
                        " numeric(18, 2)) || '>' || cast(AMOUNT_AFTER as numeric(18, 2)) from NOTEBATCH_LOG"
                        " where EVENT = 'DOCUMENT_CHANGED'"),
              "DOCUMENT_CHANGED 2>1 3500.00>2500.00");
    // One changed line, no other written.
    EXPECT_EQ(logOf(documentNo), "DOCUMENT_CHANGED by CLERK1/A001; NOTE_REMOVED N1 by CLERK1/A001");

    // The window starts the builder; it runs as the clerk of the workstation.
    ws.sql("delete from NOTEBATCH_LOG");
    if (!c().CheckBox1->isChecked())
        QTest::mouseClick(c().CheckBox1, Qt::LeftButton, {}, QPoint(8, c().CheckBox1->height() / 2));
    ASSERT_TRUE(c().CheckBox1->isChecked());
    QTest::mouseClick(c().SpeedButton8, Qt::LeftButton);
    ASSERT_EQ(programsStarted, (std::vector<std::string>{ws.dir() + "NoteBatchToAcc", documentNo, "T"}));
    std::ostringstream out, err;
    ASSERT_EQ(voucher::runTransferCommand({documentNo, "T"}, ws.dir(), out, err, {}), 0) << err.str();
    const std::string voucherNo = ws.scalar("select MASTERBILLID from ACC_MAST");
    EXPECT_EQ(logOf(documentNo), "VOUCHER_BUILT " + voucherNo + " by CLERK1/A001");

    ws.sql("delete from NOTEBATCH_LOG");
    ui.answers = {ModalResult::Yes};
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_EQ(documents(), "0") << ui.last();
    EXPECT_EQ(logOf(documentNo), "DOCUMENT_DELETED by CLERK1/A001; NOTE_REMOVED N2 by CLERK1/A001; VOUCHER_REMOVED "
                                     + voucherNo + " by CLERK1/A001");
}

TEST_F(ClerkWindowTest, TheHistoryOpensFromTheHeadersMenuAndListsTheDocumentsLogNewestFirst)
{
    signInAs("CLERK1", {"browse", "insert", "edit", "post"});
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    ws.sql("update NOTEBATCH_MASTER set NOTE = 'x'");
    ui.realDialogs = true;
    open();

    std::vector<std::string> shown;
    whenModal<nb::ui::ChangeHistoryWindow>(
        [](nb::ui::ChangeHistoryWindow& dialog) { return dialog.grid() != nullptr; },
        [&](nb::ui::ChangeHistoryWindow& dialog) {
            const auto& model = dialog.grid()->gridModel();
            for (int row = 0; row < model.rowCount(); ++row)
                shown.push_back(model.index(row, model.columnOf("WHAT")).data().toString().toStdString());
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
    // The header area's context menu holds the action.
    ASSERT_EQ(c().bsSkinPanel6->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(c().bsSkinPanel6->actions().contains(c().actChangeHistory));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "修改兌現單：張數 1 → 1，票面合計 1000.00 → 1000.00，金額合計 1500.00 → 1500.00",
                         "新增兌現單：張數 1，票面合計 1000.00，金額合計 1500.00",
                         "加入票據 N1：票面金額 1000.00，本幣金額 1500.00",
                     }));

    // The toolbar's menu holds the same action.
    EXPECT_TRUE(c().bsSkinPopupMenu3->actions().contains(c().actChangeHistory));
    EXPECT_EQ(ui.log, std::vector<std::string>{"history: 202404300001"});
}

} // namespace
} // namespace nb::test
