// One workstation of the tests of several workstations at once: opens the
// cashing window's logic on the workstation folder given, prepares its first
// document, waits for the common start, then saves its documents one after
// the other. Each document is a new one of today on ACCOUNT with the notes
// named for it ticked (NOTES is a comma-separated list, "-" for none). Each
// save writes a line to the output file: "stored <number>" or
// "refused <what the clerk was told>", the lines of the message joined by
// " / ".
//
//   nb_workstation_worker <workstation folder> <output file> <account> NOTES...
//
// The database is the one the definition files under the inherited
// NOTEBATCH_DBX_DIR name, an embedded file or a Firebird server alike, and
// an embedded engine comes from the inherited FIREBIRD. Exits 0 when every
// document was prepared and its save answered.
#include "common/scripted_ui.h"
#include "common/form_data.h"
#include "notebatch/worker_steps.h"
#include "platform/silent_abort.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using nb::test::oneLine;
using nb::test::waitForStart;

// A new document of the account with the notes ticked as the clerk ticks them.
void prepare(nb::NoteBatchForm& form, const std::string& account, const std::string& notes)
{
    form.clickButton("dbSBtnNew1");
    masterData(form).fieldByName("ACNT_ID").setAsString(account);
    std::istringstream ids(notes == "-" ? std::string() : notes);
    for (std::string id; std::getline(ids, id, ',');) {
        if (!lineData(form).locate("CHK_ID", id))
            throw std::runtime_error("note " + id + " is not listed");
        form.bsSkinDBGrid1CellClick("CHECKED");
    }
}

int run(const std::string& folder, const std::string& outputFile, const std::string& account,
        const std::vector<std::string>& documents)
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
    form.CheckBox1.setChecked(false);
    prepare(form, account, documents.front());
    std::ofstream(outputFile + ".ready").put('\n');
    waitForStart(folder + "go");

    std::ofstream out(outputFile);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (i > 0)
            prepare(form, account, documents[i]);
        ui.log.clear();
        try {
            form.clickButton("dbSBtnSave");
        } catch (const SilentAbort&) {
            // Refused, and the clerk told; the clerk then throws the document away.
            form.clickButton("dbSBtnCancel");
        }
        if (ui.log.empty())
            out << "stored " << masterData(form).fieldByName("MASTERBILLID").asString() << std::endl;
        else
            out << "refused " << oneLine(ui.last()) << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: nb_workstation_worker <workstation folder> <output file> <account> NOTES...\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "nb_workstation_worker: " << e.what() << '\n';
        return 1;
    }
}
