// One workstation of the concurrent numbering test: opens the cashing window's
// logic on the workstation folder given, waits for the common start, then
// saves new documents of today one after the other and writes each number it
// got, one a line, to the output file.
//
//   nb_numbering_worker <workstation folder> <documents> <output file>
//
// The database and engine come from the inherited NOTEBATCH_DBX_DIR and
// FIREBIRD. Exits 0 when every document was saved.
#include "common/scripted_ui.h"
#include "notebatch/note_batch_form.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

void waitForStart(const std::string& goFile)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(goFile)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("no start signal");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int run(const std::string& folder, int documents, const std::string& outputFile)
{
    using namespace nb;
    test::ScriptedUi ui;
    UserContext user;
    const FixedClock clock{LocalDateTime{std::chrono::year{2024} / 5 / 1, std::chrono::hours{9}}};
    NoteBatchEnvironment env{ui,
                             user,
                             folder,
                             clock,
                             DateSettings{},
                             [](const std::string&) {},
                             [](const std::string&, const std::vector<std::string>&) { return false; }};
    NoteBatchForm form(std::move(env));
    form.FormCreate();
    std::ofstream(outputFile + ".ready").put('\n');
    waitForStart(folder + "go");

    std::ofstream out(outputFile);
    for (int i = 0; i < documents; ++i) {
        form.clickButton("dbSBtnNew1");
        form.CDS_NoteBatchMaster.fieldByName("ACNT_ID").setAsString("B1");
        form.bsSkinDBGrid1CellClick("CHECKED");
        form.clickButton("dbSBtnSave");
        if (!ui.log.empty())
            throw std::runtime_error("the save said: " + ui.last());
        out << form.CDS_NoteBatchMaster.fieldByName("MASTERBILLID").asString() << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: nb_numbering_worker <workstation folder> <documents> <output file>\n";
        return 2;
    }
    try {
        return run(argv[1], std::stoi(argv[2]), argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "nb_numbering_worker: " << e.what() << '\n';
        return 1;
    }
}
