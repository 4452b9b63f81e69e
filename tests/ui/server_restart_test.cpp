// The window open on a Firebird server that is restarted, or stopped for a
// while: the clerk's next action goes on, or says the connection is lost and
// goes on once it is back; nothing is half stored, nothing unsaved shows as
// saved. Run by scripts/test-server, which hands over how to stop and start
// the server it runs (NOTEBATCH_TEST_SERVER_CONTROL stop|start).
#include "cashing_window_test.h"

#include "data/firebird/database_error.h"
#include "support/child_process.h"
#include "support/text_files.h"

#include <QToolButton>

#include <cstdlib>

using namespace nb;

namespace {

class ServerRestartTest : public test::CashingWindowTest {
protected:
    void SetUp() override
    {
        const char* control = std::getenv("NOTEBATCH_TEST_SERVER_CONTROL");
        if (!test::testServer() || !control || !*control)
            GTEST_SKIP() << "needs a test server that may be stopped and started: NOTEBATCH_TEST_SERVER "
                            "and NOTEBATCH_TEST_SERVER_CONTROL, as scripts/test-server sets them";
        control_ = control;
        CashingWindowTest::SetUp();
        for (const char* note : {"N1", "N2", "N3"})
            ws.addNote(note, "B1", "2024/04/20", 1000);
        ws.addDocument("202404300001", "2024/04/30", {{"N0", "T", 500}});
        open();
        focusOffTheDate();
    }

    void server(const char* action)
    {
        ASSERT_EQ(std::system((control_ + " " + action).c_str()), 0) << control_ << " " << action;
    }

    // A new document of B1 with `note` ticked, not yet saved.
    void prepare(const char* note)
    {
        QTest::keyClick(window.get(), Qt::Key_F5);
        pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
        const auto ids = lineIds();
        const auto at = std::find(ids.begin(), ids.end(), note);
        ASSERT_NE(at, ids.end()) << note;
        clickCell(static_cast<int>(at - ids.begin()), "CHECKED");
    }

    std::string documents() { return ws.scalar("select list(MASTERBILLID, ' ') from "
                                                "(select MASTERBILLID from NOTEBATCH_MASTER order by 1)"); }
    std::string linesOf(const std::string& number)
    {
        return ws.scalar("select list(CHK_ID, ' ') from NOTEBATCH_SUB where MASTERBILLID = '" + number + "'");
    }

    // A sibling program as the window starts it, run from a script here:
    // no display, so that it says what failed on its error stream.
    static std::pair<bool, std::string> runSibling(const std::vector<std::string>& argv, int expectedStatus)
    {
        test::TempDir scratch;
        const std::string err = scratch.file("err");
        std::vector<std::string> shell{"/bin/sh", "-c", "exec \"$@\" 2>'" + err + "'", "sibling"};
        shell.insert(shell.end(), argv.begin(), argv.end());
        test::ChildProcess program(shell, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        const bool ended = program.waitFor(std::chrono::seconds(60));
        return {ended && program.exitedWith(expectedStatus), test::readTextFile(err)};
    }

private:
    std::string control_;
};

TEST_F(ServerRestartTest, TheClerksNextActionGoesOnAfterARestart)
{
    server("stop");
    server("start");
    // Browsing reads on a new connection.
    window->toolButton("dbSBtnLast")->click();
    EXPECT_EQ(lineIds(), std::vector<std::string>{"N0"});
    EXPECT_TRUE(ui.log.empty()) << ui.last();

    // A document begun before the restart is saved after it, whole.
    prepare("N1");
    server("stop");
    server("start");
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_TRUE(ui.log.empty()) << ui.last();
    const std::string number = header("MASTERBILLID");
    EXPECT_EQ(documents(), "202404300001 " + number);
    EXPECT_EQ(linesOf(number), "N1");
}

TEST_F(ServerRestartTest, DuringAnOutageTheWindowAndTheSiblingsSaySoAndNothingIsStored)
{
    prepare("N2");
    server("stop");
    QTest::keyClick(window.get(), Qt::Key_F8);
    ASSERT_FALSE(ui.log.empty());
    EXPECT_NE(ui.last().find(fb::kConnectionLostText), std::string::npos) << ui.last();

    const auto [voucherSaid, voucherText] = runSibling({NB_VOUCHER_PROGRAM, "202404300001", "T"}, 3);
    EXPECT_TRUE(voucherSaid) << voucherText;
    EXPECT_NE(voucherText.find(fb::kConnectionLostText), std::string::npos) << voucherText;
    test::TempDir scratch;
    const auto [printSaid, printText] =
        runSibling({NB_PRINT_PROGRAM, "FormNoteBatch", "202404300001", "--pdf", scratch.file("d.pdf")}, 3);
    EXPECT_TRUE(printSaid) << printText;
    EXPECT_NE(printText.find(fb::kConnectionLostText), std::string::npos) << printText;

    server("start");
    EXPECT_EQ(documents(), "202404300001") << "nothing of the save that failed";
    // Saved again once the server is back: whole, under its number.
    ui.log.clear();
    if (masterData(*form).state() == DataSetState::Browse)
        window->toolButton("dbSBtnEdit")->click();
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_TRUE(ui.log.empty()) << ui.last();
    const std::string number = header("MASTERBILLID");
    EXPECT_EQ(documents(), "202404300001 " + number);
    EXPECT_EQ(linesOf(number), "N2");
}

} // namespace
