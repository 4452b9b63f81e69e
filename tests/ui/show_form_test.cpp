// ShowForm through the loader, as a host calls it: the host's application,
// real message boxes, and the workstation files in the host's own folder
// (this test program's folder, which holds nothing else).
#include "data/datapacket.h"
#include "data/firebird/connection.h"
#include "data/firebird/script.h"
#include "platform/host_dir.h"
#include "platform/ini_file.h"
#include "platform/plugin_library.h"
#include "platform/temp_dir.h"
#include "support/temp_database.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

using namespace nb;

namespace {

// These are the workstation files the fixture writes into the host folder. Bill.ini is added by
// the window's close handler, and TearDown removes all four, so each test starts without them.
const char* const kWorkstationFiles[] = {"Power.dat", "Vantrel.ini", "Vantrel.dat", "Bill.ini"};

class ShowFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Builds the rights packet: a Form_name column and seven integer flags.
        DataPacket rights;
        rights.fields.push_back({"Form_name", "string", 40});
        for (const char* column : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"})
            rights.fields.push_back({column, "i4", 0});
        // The name plus seven flags makes 8 values, so resize(8) sets every flag to 1 for
        // FormNoteBatch.
        std::vector<Value> row{std::string("FormNoteBatch")};
        row.resize(8, Value{std::int64_t{1}});
        rights.rows.push_back(row);
        writeDataPacket(hostDir + "Power.dat", rights);
        IniFile(hostDir + "Vantrel.ini").writeString("privite", "USERID", "A001");
        DataPacket workstation;
        workstation.fields = {{"DEP_NO", "string", 10}, {"ACC_LINK", "string", 5}};
        workstation.rows.push_back({std::string("D01"), std::string("Y")});
        writeDataPacket(hostDir + "Vantrel.dat", workstation);
        // A bank account, so that the window opens without a word.
        fb::Connection connection("Lodmar", db.definition());
        fb::runScript(connection, "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME) values ('B1', '台灣銀行')");

        // The check-mark pictures come from the current folder.
        for (const char* name : {"Bitmap1.bmp", "Bitmap2.bmp", "Bitmap3.bmp"}) {
            // 13-by-13 white images. The window only needs the three files to exist in the current
            // folder.
            QImage picture(13, 13, QImage::Format_RGB32);
            picture.fill(Qt::white);
            picture.save(QString::fromStdString(pictures.file(name)));
        }
        // The previous folder is saved before switching, and TearDown switches back to it.
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(pictures.path());

        // Whatever is on top is dealt with: a box is answered, the window closed.
        driver.setInterval(50);
        // Every 50 ms the timer looks at the active modal widget. A message box has its text
        // recorded and is accepted. The window is added to windows only when it differs from the
        // last one recorded, so later ticks while it is still closing do not add it twice; then it
        // is closed.
        QObject::connect(&driver, &QTimer::timeout, [this] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(top)) {
                boxes.push_back(box->text().toStdString());
                box->accept();
            } else if (top && top->objectName() == QStringLiteral("FormNoteBatch")) {
                if (windows.empty() || windows.back() != top)
                    windows.emplace_back(top);
                top->close();
            }
        });
        driver.start();
    }

    void TearDown() override
    {
        std::filesystem::current_path(previousFolder);
        for (const char* name : kWorkstationFiles)
            std::filesystem::remove(hostDir + name);
    }

    // Resolves ShowForm in the loaded module and calls it as a host would. When the symbol is
    // missing it gives 42, a value no test expects, so the test fails.
    std::int32_t showForm()
    {
        using ShowFormFunction = std::int32_t (*)();
        auto* entry = reinterpret_cast<ShowFormFunction>(module.resolve("ShowForm"));
        return entry ? entry() : 42;
    }

    test::TempDatabase db;
    std::string hostDir = HostDir();
    test::TempDir pictures;
    std::filesystem::path previousFolder;
    PluginLibrary module{NB_MODULE_PATH};
    QTimer driver;
    // QPointer turns null once its widget is destroyed, which is how the tests see that a window
    // is gone.
    std::vector<QPointer<QWidget>> windows;
    std::vector<std::string> boxes;
};

// Two calls give two distinct windows, and both must be destroyed by the time their call returns.
TEST_F(ShowFormTest, EachCallShowsAndDestroysItsOwnWindowAndReturnsZero)
{
    EXPECT_EQ(showForm(), 0);
    EXPECT_EQ(showForm(), 0);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[0].isNull());
    EXPECT_TRUE(windows[1].isNull());
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(std::filesystem::exists(hostDir + "Bill.ini")) << "the close handler ran";
}

// The closing driver is stopped. A second timer calls quit once the window is the modal widget on
// top. ShowForm is started from inside the host's loop, so that quit has a loop to reach. The
// 20-second exit(1) makes exec return 1 if the quit is lost.
TEST_F(ShowFormTest, AQuitEndsTheWindowWithoutItsCloseHandlerAndReachesTheHost)
{
    driver.stop();
    QTimer quitter;
    quitter.setInterval(50);
    QObject::connect(&quitter, &QTimer::timeout, [&] {
        if (QWidget* top = QApplication::activeModalWidget(); top && top->objectName() == "FormNoteBatch") {
            quitter.stop();
            QCoreApplication::quit();
        }
    });
    quitter.start();
    std::int32_t result = 42;
    QTimer::singleShot(0, [&] { result = showForm(); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); }); // a quit lost on the way
    // A return of 0 means the quit ended the host's own loop.
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the host's own loop ends too";
    EXPECT_EQ(result, 0);
    // No Bill.ini shows that the window's close handler did not run.
    EXPECT_FALSE(std::filesystem::exists(hostDir + "Bill.ini"));
}

TEST_F(ShowFormTest, AnUnreachableDatabaseIsReportedAndGivesZero)
{
    // Points the definition's Database at a file that does not exist. The call must report this in
    // exactly one box, show no window and still return 0.
    db.writeDefinition(db.definitionFiles().set("Database", db.folder() + "missing/none.fdb"));
    EXPECT_EQ(showForm(), 0);
    EXPECT_TRUE(windows.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].empty());
}

} // namespace
