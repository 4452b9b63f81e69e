// Qt's own texts while the cashing window runs: the file dialog's labels and
// buttons, and the buttons of a box, in Traditional Chinese; English again
// once the window is gone.
#include "modal_driver.h"
#include "ui/dataset_grid.h"
#include "ui/qt_translation.h"
#include "window_session_test.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace nb;

namespace {

// The fixture gives a workstation with one bank account and one stored document. The scripted UI
// is set to open Qt's real dialogs, so Qt's own widgets, and not scripted answers, are what the
// test reads.
class QtChineseTextsTest : public test::WindowSessionTest {
protected:
    void SetUp() override
    {
        WindowSessionTest::SetUp();
        ws.addBankAccount("B1", "001-1", "台灣銀行", "1102");
        ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 700}});
        ui.realDialogs = true;
    }
};

TEST_F(QtChineseTextsTest, TheFileDialogAndTheBoxesReadChineseWhileTheWindowRuns)
{
    // The Traditional Chinese catalogue of qtbase must be present in Qt's translations folder.
    // Without it every label below stays English, so the test skips instead of failing.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_TW.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed: Qt's texts stay English";
    QStringList fileDialog;
    QString boxTitle;
    QStringList boxButtons;
    // The handlers are armed before the key presses that open the modals. Those key presses run
    // the dialogs modally, so whatever a test wants to read has to be read from inside a handler.
    run([&](ui::NoteBatchWindow& window) {
        // The labels are found by Qt's own object names. The dialog is then rejected, so the
        // import stops at the file dialog.
        test::whenModal<QFileDialog>(nullptr, [&](QFileDialog& dialog) {
            for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                fileDialog << dialog.findChild<QLabel*>(QString::fromLatin1(label))->text();
            auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            fileDialog << buttons->button(QDialogButtonBox::Open)->text()
                       << buttons->button(QDialogButtonBox::Cancel)->text();
            dialog.reject();
        });
        // The shortcut reaches an active window only, so the test waits for activation before
        // pressing F7 and Ctrl+I.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F7);
        window.controls().bsSkinDBGrid1->setFocus();
        QTest::keyClick(window.controls().bsSkinDBGrid1, Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_F9);

        // A box as the window shows its questions.
        test::whenModal<QMessageBox>(nullptr, [&](QMessageBox& box) {
            boxTitle = box.windowTitle();
            boxButtons << box.button(QMessageBox::Yes)->text() << box.button(QMessageBox::No)->text();
            box.button(QMessageBox::No)->click();
        });
        // A second QtUserInterface, attached to the same window, raises a real confirmation box.
        // Its title and its Yes and No texts are recorded, and then No is clicked.
        ui::QtUserInterface boxes;
        boxes.attachWindow(&window);
        boxes.messageDlg("確定？", DialogType::Confirmation, DialogButton::Yes | DialogButton::No, 0);
        window.toolButton("SpeedButtonN")->click();
    });

    // The "(&N)" and "(&O)" parts are Qt's mnemonic markers, carried over as the catalogue gives
    // them.
    EXPECT_EQ(fileDialog, (QStringList{QStringLiteral("尋找於："), QStringLiteral("檔名(&N)："), QStringLiteral("檔案型態："),
                                        QStringLiteral("開啟(&O)"), QStringLiteral("取消")}));
    EXPECT_EQ(boxTitle, QStringLiteral("應收票據批次兌現"));
    EXPECT_EQ(boxButtons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
    // This is checked after run returns, once the window has been destroyed.
    EXPECT_FALSE(ui::QtChineseTexts::active()) << "the window's translation left with it";
}

} // namespace
