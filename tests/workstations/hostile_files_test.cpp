// Every program that reads a workstation file, on that file in each odd
// state it can be found in: the program ends within seconds, and either
// works as it should or says what is wrong, naming the file. The programs
// run as a workstation folder made by the set-up tool holds them, from a
// script (no message window waits for a clerk); the window runs as the
// module runs it, its boxes answered by a script.
#include "common/scripted_ui.h"
#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "module/note_batch_session.h"
#include "platform/clock.h"
#include "platform/hostile_file.h"
#include "platform/temp_dir.h"
#include "platform/window_start.h"
#include "support/child_process.h"
#include "support/scoped_environment.h"
#include "data/firebird/engine_root.h"
#include "support/text_files.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"
#include "workstations/hostile_inputs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace nb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the hostile input may cost at most: the clerk's patience, and the
// point past which a program counts as hung.
constexpr auto kEndsWithin = 10s;

enum class Reader { Host, Window, VoucherBuilder, PrintProgram, SetupTool };

const char* nameOf(Reader reader)
{
    switch (reader) {
    case Reader::Host: return "Host";
    case Reader::Window: return "Window";
    case Reader::VoucherBuilder: return "VoucherBuilder";
    case Reader::PrintProgram: return "PrintProgram";
    case Reader::SetupTool: return "SetupTool";
    }
    return "?";
}

const WorkstationFile kConnections{"dbxconnections.ini", Syntax::Ini, "Lodmar", "Database", std::string(3000, 'd')};
const WorkstationFile kDrivers{"dbxdrivers.ini", Syntax::Ini, "Interbase", "LibraryName", std::string(3000, 'l')};
const WorkstationFile kVoucherSettings{"NoteBatchToAcc.ini", Syntax::Ini, "Voucher", "NotesReceivableAccount",
                                       std::string(21, '1')};
const WorkstationFile kRights{"Power.dat", Syntax::DataPacket, "", "Form_name", std::string(51, 'F')};
const WorkstationFile kWorkstationRecord{"Vantrel.dat", Syntax::DataPacket, "", "DEP_NO", std::string(11, 'D')};
const WorkstationFile kProfile{"Vantrel.ini", Syntax::Ini, "privite", "USERID", std::string(11, 'U')};
const WorkstationFile kBillProfile{"Bill.ini", Syntax::Ini, "FormNoteBatch", "acc_check", std::string(3000, '1')};
const WorkstationFile kCheckMark{"Bitmap1.bmp", Syntax::Binary};
const WorkstationFile kModule{"NoteBatch.so", Syntax::Binary};

// Works: the program did its job without a word of complaint. Refused: it
// ended with an error (a code other than 0, or a box) that says `says`,
// by default the file's name.
enum class Outcome { Works, Refused };

struct HostileCase {
    Reader reader;
    const WorkstationFile* file;
    Input input;
    Outcome outcome;
    const char* says = nullptr;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << nameOf(c.reader) << " " << c.file->name << " " << nameOf(c.input);
}

// How a run ended: its code (0 for a window that opened without a word),
// and what it said on its error stream or in its boxes.
struct Ending {
    bool inTime = false;
    int exitCode = -1;
    std::string said;
};

// One workstation folder, made by the set-up tool with the demo data, for
// every case: each puts its input in place and the real file back after.
class HostileFilesTest : public testing::TestWithParam<HostileCase> {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = std::make_unique<TempDir>();
        ChildProcess setup({NB_SETUP_PROGRAM, folder().string(), "--demo"}, {{"FIREBIRD", ""}});
        ASSERT_TRUE(setup.waitFor(300s));
        ASSERT_TRUE(setup.exitedWith(0)) << setup.describeEnd();
        // The window runs in this process on the engine root the programs
        // of the folder use, as a host in the folder would.
        ASSERT_TRUE(fb::useEngineRootIfPresent(folder().string() + "/"));
        writeTextFile((folder() / "NoteBatchToAcc.ini").string(), "[Voucher]\nNotesReceivableAccount=1141\n");
        writeTextFile((folder() / "Bill.ini").string(), "[FormNoteBatch]\nacc_check=1\n");
        fb::Connection connection("Lodmar", fb::ConnectionDefinition::loadFrom(folder().string(), "Lodmar"));
        fb::Query first(connection, "First");
        first.addLine("select min(MASTERBILLID) from NOTEBATCH_MASTER");
        first.open();
        document_ = first.field(0).asString();
        ASSERT_FALSE(document_.empty());
        files_ = std::make_unique<HostileFiles>(scratch_->path());
    }

    static void TearDownTestSuite()
    {
        files_.reset();
        scratch_.reset();
    }

    static fs::path folder() { return scratch_->path() / "ws"; }

    Ending run(Reader reader)
    {
        switch (reader) {
        case Reader::Host: return runProgram((folder() / "notebatch").string(), {});
        case Reader::Window: return runWindow();
        case Reader::VoucherBuilder: return runProgram((folder() / "NoteBatchToAcc").string(), {document_, "T"});
        case Reader::PrintProgram: return runProgram((folder() / "PrintPick").string(),
                                                     {"FormNoteBatch", document_, "--pdf", pdfPath()});
        case Reader::SetupTool: return runProgram(NB_SETUP_PROGRAM, {folder().string(), "--upgrade-database"});
        }
        return {};
    }

    static std::string pdfPath() { return (scratch_->path() / "document.pdf").string(); }

    // Started from the workstation folder as a script starts it: no
    // display, no mark of the cashing window, nothing of this test's own
    // engine or definition folder.
    static Ending runProgram(const std::string& program, const std::vector<std::string>& args)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "FIREBIRD",
                                     "NOTEBATCH_DBX_DIR", kStartedByWindowVariable})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(scratch_->path().string()));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(folder().string()));
        QStringList arguments;
        for (const std::string& arg : args)
            arguments << QString::fromStdString(arg);
        process.start(QString::fromStdString(program), arguments);
        Ending ending;
        ending.inTime = process.waitForFinished(static_cast<int>(std::chrono::milliseconds(kEndsWithin).count()));
        if (!ending.inTime) {
            process.kill();
            process.waitForFinished();
        } else if (process.exitStatus() == QProcess::NormalExit) {
            ending.exitCode = process.exitCode();
        }
        ending.said = process.readAllStandardError().toStdString();
        return ending;
    }

    // The cashing window as the module opens it on the folder, closed by
    // its close button once shown.
    Ending runWindow()
    {
        const ScopedEnvironment definitions("NOTEBATCH_DBX_DIR", folder().string() + "/");
        // The check-mark pictures come from the current folder.
        const fs::path previousFolder = fs::current_path();
        fs::current_path(folder());
        ScriptedWindowUi ui;
        SearchState search;
        const FixedClock clock{LocalDateTime{std::chrono::year{2024} / 5 / 1, std::chrono::hours{9}}};
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* window = qobject_cast<ui::NoteBatchWindow*>(ui.window());
            if (!window || !window->isVisible())
                return;
            // Without the browse right the window says so and closes itself.
            const auto* refusal = window->findChild<QTimer*>(QStringLiteral("Timer1"));
            if (refusal && refusal->isActive())
                return;
            closer.stop();
            window->toolButton("SpeedButtonN")->click();
        });
        const auto started = std::chrono::steady_clock::now();
        QTimer::singleShot(0, [&] {
            closer.start();
            module::runCashingWindow({ui, user_, search, folder().string() + "/", clock});
            closer.stop();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        fs::current_path(previousFolder);

        Ending ending;
        ending.inTime = std::chrono::steady_clock::now() - started < kEndsWithin;
        for (const std::string& entry : ui.log)
            if (entry != "close" && entry != "minimize")
                ending.said += entry + "\n";
        ending.exitCode = ending.said.empty() ? 0 : 1;
        return ending;
    }

    // What a run that works has done.
    void expectWorked(const HostileCase& c, const Ending& ending)
    {
        switch (c.reader) {
        case Reader::Host: EXPECT_NE(ending.said.find("no display"), std::string::npos) << ending.said; return;
        case Reader::Window:
            // Who works here, unless the case took it away (an empty profile has no user).
            if (c.file != &kProfile) {
                EXPECT_EQ(user_.CurrentUserId, "A001");
            }
            EXPECT_EQ(user_.CurrentDepNo, "A200");
            return;
        case Reader::PrintProgram: EXPECT_TRUE(readFile(pdfPath()).starts_with("%PDF-")); return;
        case Reader::VoucherBuilder:
        case Reader::SetupTool: return;
        }
    }

    UserContext user_;

    static inline std::unique_ptr<TempDir> scratch_;
    static inline std::unique_ptr<HostileFiles> files_;
    static inline std::string document_;
};

TEST_P(HostileFilesTest, EndsInTimeWorkingOrNamingTheFile)
{
    const HostileCase& c = GetParam();
    const fs::path path = folder() / c.file->name;
    const std::string original = readFile(path.string());
    files_->put(path, *c.file, original, c.input);
    fs::remove(pdfPath());
    Ending ending;
    {
        // A reader that blocks on the FIFO gets an empty file after a few
        // seconds, and the case fails instead of hanging.
        const FifoWatchdog watchdog(path.string());
        ending = run(c.reader);
    }
    HostileFiles::putBack(path, original);

    ASSERT_TRUE(ending.inTime) << "did not end within " << kEndsWithin.count() << " s; said: " << ending.said;
    if (c.outcome == Outcome::Works) {
        EXPECT_EQ(ending.exitCode, 0) << ending.said;
        expectWorked(c, ending);
    } else {
        EXPECT_GT(ending.exitCode, 0) << "not refused, or crashed: " << ending.said;
        const std::string says = c.says ? c.says : c.file->name;
        EXPECT_NE(ending.said.find(says), std::string::npos) << "does not say '" << says << "': " << ending.said;
    }
}

constexpr auto Works = Outcome::Works;
constexpr auto Refused = Outcome::Refused;

// Every input a text file can take, with what each reader makes of it.
std::vector<HostileCase> textCases(Reader reader, const WorkstationFile& file,
                                   std::initializer_list<std::pair<Input, Outcome>> outcomes,
                                   std::initializer_list<std::pair<Input, const char*>> says = {})
{
    std::vector<HostileCase> cases;
    for (const auto& [input, outcome] : outcomes) {
        HostileCase c{reader, &file, input, outcome};
        for (const auto& [saidInput, text] : says)
            if (saidInput == input)
                c.says = text;
        cases.push_back(c);
    }
    return cases;
}

std::vector<HostileCase> allCases()
{
    using enum Input;
    std::vector<HostileCase> cases;
    const auto add = [&](std::vector<HostileCase> more) { cases.insert(cases.end(), more.begin(), more.end()); };
    // The cases of one file follow each other: its 120 MB input is made once.
    const Reader definitionReaders[] = {Reader::Window, Reader::VoucherBuilder, Reader::PrintProgram,
                                        Reader::SetupTool};
    for (const Reader reader : definitionReaders)
        add(textCases(reader, kConnections,
                      {{Missing, Refused}, {Empty, Refused}, {Truncated, Works}, {RandomBytes, Refused},
                       {Directory, Refused}, {Fifo, Refused}, {DevZero, Refused}, {CommentsFirst, Refused},
                       {Utf16WithMark, Works}, {Utf16WithoutMark, Refused}, {Big5, Refused}, {OverWidth, Refused}}));
    for (const Reader reader : definitionReaders)
        add(textCases(reader, kDrivers,
                      {{Missing, Refused}, {Empty, Refused}, {Truncated, Works}, {RandomBytes, Refused},
                       {Directory, Refused}, {Fifo, Refused}, {DevZero, Refused}, {CommentsFirst, Refused},
                       {Utf16WithMark, Works}, {Utf16WithoutMark, Refused}, {Big5, Works}, {OverWidth, Works}}));
    add(textCases(Reader::VoucherBuilder, kVoucherSettings,
                  {{Missing, Works}, {Empty, Works}, {Truncated, Works}, {RandomBytes, Refused}, {Directory, Refused},
                   {Fifo, Refused}, {DevZero, Refused}, {CommentsFirst, Refused}, {Utf16WithMark, Works},
                   {Utf16WithoutMark, Refused}, {Big5, Refused}, {OverWidth, Refused}}));
    // Without a user id the window works as the profile rules say: the
    // missing key reads as empty.
    add(textCases(Reader::Window, kProfile,
                  {{Missing, Works}, {Empty, Works}, {Truncated, Works}, {RandomBytes, Refused},
                   {Directory, Refused}, {Fifo, Refused}, {DevZero, Refused}, {CommentsFirst, Refused},
                   {Utf16WithMark, Works}, {Utf16WithoutMark, Refused}, {Big5, Refused}, {OverWidth, Refused}}));
    // Its over-wide value is a whole number of 3,000 digits: refused as
    // beyond its range, naming the key.
    add(textCases(Reader::Window, kBillProfile,
                  {{Missing, Works}, {Empty, Works}, {Truncated, Works}, {RandomBytes, Refused}, {Directory, Refused},
                   {Fifo, Refused}, {DevZero, Refused}, {CommentsFirst, Refused}, {Utf16WithMark, Works},
                   {Utf16WithoutMark, Refused}, {Big5, Works}, {OverWidth, Refused}},
                  {{OverWidth, "acc_check="}}));
    for (const WorkstationFile* packet : {&kRights, &kWorkstationRecord})
        add(textCases(Reader::Window, *packet,
                      {{Missing, Refused}, {Empty, Refused}, {Truncated, Refused}, {RandomBytes, Refused},
                       {Directory, Refused}, {Fifo, Refused}, {DevZero, Refused}, {CommentsFirst, Refused},
                       {Utf16WithMark, Works}, {Utf16WithoutMark, Works}, {Big5, Refused}, {OverWidth, Refused},
                       {DeepXml, Refused}},
                      {{Big5, packet == &kRights ? "權限不足" : "Vantrel.dat"},
                       {OverWidth, packet == &kRights ? "Power.dat" : "Vantrel.dat"}}));
    add(textCases(Reader::Window, kCheckMark,
                  {{Missing, Refused}, {Empty, Refused}, {Truncated, Refused}, {RandomBytes, Refused},
                   {Directory, Refused}, {Fifo, Refused}, {DevZero, Refused}}));
    add(textCases(Reader::Host, kModule,
                  {{Missing, Refused}, {Empty, Refused}, {Truncated, Refused}, {RandomBytes, Refused},
                   {Directory, Refused}, {Fifo, Refused}, {DevZero, Refused}}));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileFilesTest, testing::ValuesIn(allCases()), [](const auto& info) {
    std::string name = std::string(nameOf(info.param.reader)) + "_" + info.param.file->name + "_"
                       + nameOf(info.param.input);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

} // namespace
} // namespace nb::test
