/*
 * Runs whole window sessions through the base fixture's run(), which builds the note batch window,
 * hands it to a callback that drives it, and returns the session result once the window is gone.
 * Each test first arranges the workstation, such as ini files, rights, database rows or a missing
 * file. It then checks the modal result, the scripted UI log in order, and what the session left
 * behind in Bill.ini, in the database or in a file written by a started program. The fixture adds
 * account B1 after the base SetUp, so the window normally has an account to show.
 */
#include "window_session_test.h"

#include "common/form_data.h"
#include "platform/ini_file.h"
#include "platform/window_start.h"
#include "support/child_process.h"
#include "support/scoped_environment.h"
#include "support/text_files.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using namespace nb;

namespace {

class SessionTest : public test::WindowSessionTest {
protected:
    void SetUp() override
    {
        WindowSessionTest::SetUp();
        ws.addBankAccount("B1", "001-1", "台灣銀行", "1102");
    }

    static void closeByButton(nb::ui::NoteBatchWindow& window) { window.toolButton("SpeedButtonN")->click(); }

    bool billIniRemembers(bool checked) const
    {
        // Returns false when Bill.ini is missing, so a session that never reached the close
        // handler cannot pass as remembering an unticked box.
        return std::filesystem::exists(ws.dir() + "Bill.ini")
            && IniFile(ws.dir() + "Bill.ini").readString("FormNoteBatch", "acc_check") == (checked ? "1" : "0");
    }
};

TEST_F(SessionTest, EachRunBuildsItsOwnWindowAndRemembersTheLinkBoxAtClose)
{
    const module::SessionResult first = run([](nb::ui::NoteBatchWindow& window) {
        window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
        closeByButton(window);
    });
    // Closing by the toolbar button ends the session with Cancel.
    EXPECT_EQ(first.modalResult, ModalResult::Cancel);
    EXPECT_TRUE(billIniRemembers(true)) << "the box, unticked at first, was ticked";
    // The session owns its window, so run() returns only after the window is destroyed.
    EXPECT_EQ(ui.window(), nullptr) << "the window is gone when the run returns";

    const module::SessionResult second = run(closeByButton);
    EXPECT_EQ(second.modalResult, ModalResult::Cancel);
    EXPECT_TRUE(billIniRemembers(true)) << "restored at start, remembered again at close";
    // After two sessions the table holds a single row for the form, not one row per run.
    EXPECT_EQ(ws.scalar("select count(*) from SYS_FORMDATA where Form_name = 'FormNoteBatch'"), "1");
    EXPECT_EQ(ws.user.CurrentUserId, "A001");
    // Each session logs exactly one close, which shows the second run built its own window.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"close", "close"}));
}

TEST_F(SessionTest, ADatabaseWithoutBankAccountsSaysWhereDataComesFrom)
{
    ws.sql("delete from BANK_ACCOUNT");
    const module::SessionResult result = run(closeByButton);
    EXPECT_EQ(result.modalResult, ModalResult::Cancel);
    ASSERT_EQ(ui.log.size(), 2u);
    // rfind with position 0 is a starts-with test: the warning must begin with this text.
    EXPECT_EQ(ui.log[0].rfind("warning: 資料庫中沒有任何銀行帳戶", 0), 0u) << ui.log[0];
    EXPECT_NE(ui.log[0].find("以示範資料開啟"), std::string::npos) << ui.log[0];
    EXPECT_EQ(ui.log[0].find("--"), std::string::npos) << "a command line for the clerk: " << ui.log[0];
    EXPECT_EQ(ui.log[1], "close");
}

TEST_F(SessionTest, WithoutTheBrowseRightTheWindowClosesItself)
{
    // Clears only the fifth of the seven right flags, then checks that the window gives its
    // message, minimizes and closes without any action from the callback.
    ws.writeRights({1, 1, 1, 1, 0, 1, 1});
    const module::SessionResult result = run([](nb::ui::NoteBatchWindow&) {});
    EXPECT_EQ(result.modalResult, ModalResult::Cancel);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 權限不足", "minimize", "close"}));
    EXPECT_TRUE(billIniRemembers(false)) << "the timer's close runs the close handler";
}

// Quitting the event loop from inside the callback ends the session without the window being
// closed normally.
TEST_F(SessionTest, AQuitEndsTheRunWithoutTheCloseHandler)
{
    const module::SessionResult result = run([](nb::ui::NoteBatchWindow&) { QCoreApplication::quit(); });
    EXPECT_EQ(result.modalResult, ModalResult::Cancel);
    EXPECT_TRUE(result.endedByQuit);
    // The close handler is what writes Bill.ini, so its absence shows the handler never ran.
    EXPECT_FALSE(std::filesystem::exists(ws.dir() + "Bill.ini"));
}

TEST_F(SessionTest, TheWindowWritesDatesAsTheWorkstationsSettingsSay)
{
    // A day-first order with a dash separator, written before the session, is what the window
    // reads for formatting dates.
    IniFile vantrel(ws.dir() + "Vantrel.ini");
    vantrel.writeString("DateTime", "ShortDateOrder", "DMY");
    vantrel.writeString("DateTime", "DateSeparator", "-");
    std::string newDocumentDate, shownDate, typedDate;
    run([&](nb::ui::NoteBatchWindow& window) {
        window.activateWindow();
        // If the window never gets focus, the keys below would go nowhere, so the test closes the
        // window and returns to let run() finish.
        if (!QTest::qWaitForWindowActive(&window)) {
            ADD_FAILURE() << "the window never became active";
            closeByButton(window);
            return;
        }
        QTest::keyClick(&window, Qt::Key_F5);
        auto& form = window.noteBatchForm();
        newDocumentDate = masterData(form).fieldByName("BILL_DATE").asString();
        auto* dateField = window.findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
        shownDate = dateField->displayText().toStdString();
        dateField->setFocus();
        dateField->selectAll();
        // Eight digits typed year first must still be read correctly on a day-first workstation.
        QTest::keyClicks(dateField, QStringLiteral("20240430"));
        QTest::keyClick(dateField, Qt::Key_Tab);
        typedDate = masterData(form).fieldByName("BILL_DATE").asString();
        QTest::keyClick(&window, Qt::Key_F9);
        closeByButton(window);
    });
    EXPECT_EQ(newDocumentDate, "2024-05-01");
    EXPECT_EQ(shownDate, "2024-05-01");
    EXPECT_EQ(typedDate, "2024-04-30") << "a year-first date reads on a day-first workstation";
    // The workstation's counters show one entry for each of the two dates that a document took
    // during the session.
    EXPECT_EQ(ws.counters(), "2024-04-30=1 2024-05-01=1");
    EXPECT_EQ(ui.log, std::vector<std::string>{"close"});
}

// Only a program the window started shows the clerk a message window; one
// run from a script has its error stream.
TEST_F(SessionTest, TheProgramsTheWindowStartsKnowItStartedThem)
{
    // Points XDG_RUNTIME_DIR at the workstation folder and removes the started-by-window variable
    // from the test's own environment, so any mark the script sees can only come from the window.
    test::ScopedEnvironment lockFolder("XDG_RUNTIME_DIR", ws.dir());
    test::ScopedEnvironment notMarkedItself(kStartedByWindowVariable, std::nullopt);
    const std::string marks = ws.dir() + "marks.txt";
    // The script appends the value of NOTEBATCH_STARTED_BY_WINDOW, or the word unmarked, to
    // marks.txt in its own folder.
    test::writeTextFile(ws.dir() + "PrintPick",
                        "#!/bin/sh\necho \"${NOTEBATCH_STARTED_BY_WINDOW:-unmarked}\" >> \"$(dirname \"$0\")/marks.txt\"\n");
    // Without execute permission, clicking SpeedButton2 could not start the script.
    std::filesystem::permissions(ws.dir() + "PrintPick", std::filesystem::perms::owner_all);
    run([](nb::ui::NoteBatchWindow& window) {
        QTest::mouseClick(window.toolButton("SpeedButton2"), Qt::LeftButton);
        closeByButton(window);
    });
    // The program runs apart from the window, so the test polls for up to ten seconds until a full
    // line, ending in a newline, has been written.
    ASSERT_TRUE(test::waitUntil(
        [&] { return std::filesystem::exists(marks) && test::readTextFile(marks).ends_with('\n'); },
        std::chrono::seconds(10)));
    // Exactly one line, "1", shows that one program ran and saw the variable set.
    EXPECT_EQ(test::readTextFile(marks), "1\n");
}

TEST_F(SessionTest, AWindowThatCannotBeBuiltIsReportedAndGivesZero)
{
    // Points the database definition at a file that does not exist, so the window cannot be built.
    ws.db.writeDefinition(ws.db.definitionFiles().set("Database", ws.dir() + "missing/none.fdb"));
    bool shown = false;
    const module::SessionResult result = run([&](nb::ui::NoteBatchWindow&) { shown = true; });
    // A window that was never built yields ModalResult::None instead of Cancel, the callback never
    // runs, and a single error is logged.
    EXPECT_EQ(result.modalResult, ModalResult::None);
    EXPECT_FALSE(shown);
    ASSERT_EQ(ui.log.size(), 1u);
    EXPECT_EQ(ui.log[0].rfind("error: ", 0), 0u) << ui.log[0];
}

TEST_F(SessionTest, AFailingCreateHandlerStillOpensTheWindow)
{
    // Without Power.dat the create handler fails. The log shows its message and a closed-dataset
    // error, yet the window still opens and closes normally.
    std::filesystem::remove(ws.dir() + "Power.dat");
    const module::SessionResult result = run(closeByButton);
    EXPECT_EQ(result.modalResult, ModalResult::Cancel);
    ASSERT_EQ(ui.log.size(), 3u) << ui.last();
    EXPECT_NE(ui.log[0].find("Power.dat"), std::string::npos) << ui.log[0];
    EXPECT_EQ(ui.log[1], "error: CDS_Power: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(ui.log[2], "close");
}

} // namespace
