// One workstation that edits a stored document and saves it when told to:
// opens the cashing window's logic on the workstation folder given, makes
// DOCUMENT current, makes the change, writes "<output>.ready", waits for the
// file "go" in the folder, then saves. It writes to the output file
// "stored <number>" or "refused <what the clerk was told>" (the lines of the
// message joined by " / "), then "shows <number> <notes>": the document its
// window shows afterwards and that document's lines, comma-separated.
//
//   nb_editing_worker <workstation folder> <output file> DOCUMENT CHANGE
//
// CHANGE is "memo=TEXT" (the memo typed) or "untick=NOTE" (the note's mark
// clicked off). Exits 0 when the save was answered.
#include "common/scripted_ui.h"
#include "common/form_data.h"
#include "notebatch/worker_steps.h"
#include "platform/silent_abort.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>

namespace {

using nb::test::oneLine;
using nb::test::waitForStart;

using namespace nb;

void change(NoteBatchForm& form, const std::string& what)
{
    if (what.starts_with("memo=")) {
        if (!form.beginHeaderEdit())
            throw std::runtime_error("the document cannot be edited");
        masterData(form).fieldByName("NOTE").setAsString(what.substr(5));
    } else if (what.starts_with("untick=")) {
        if (!lineData(form).locate("CHK_ID", what.substr(7)))
            throw std::runtime_error("note " + what.substr(7) + " is not on the document");
        form.bsSkinDBGrid1CellClick("CHECKED");
    } else {
        throw std::runtime_error("unknown change " + what);
    }
}

std::string shown(const NoteBatchForm& form)
{
    const DataSet& lines = lineData(form);
    std::vector<std::string> notes;
    for (std::size_t row = 0; row < lines.recordCount(); ++row)
        notes.push_back(lines.textAt(row, lines.fieldByName("CHK_ID").index()));
    std::sort(notes.begin(), notes.end());
    std::string text = masterData(form).fieldByName("MASTERBILLID").asString() + " ";
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i ? "," : "") + notes[i];
    return text;
}

int run(const std::string& folder, const std::string& outputFile, const std::string& document,
        const std::string& what)
{
    test::ScriptedUi ui;
    UserContext user;
    const FixedClock clock{LocalDateTime{std::chrono::year{2024} / 5 / 1, std::chrono::hours{9}}};
    NoteBatchForm form(NoteBatchEnvironment{ui, user, folder, clock, DateSettings{}, [](const std::string&) {},
                                            [](const std::string&, const std::vector<std::string>&) { return false; }});
    form.FormCreate();
    form.CheckBox1.setChecked(false);
    if (!masterData(form).locate("MASTERBILLID", document))
        throw std::runtime_error("no document " + document);
    change(form, what);
    std::ofstream(outputFile + ".ready").put('\n');
    waitForStart(folder + "go");

    ui.log.clear();
    try {
        form.clickButton("dbSBtnSave");
    } catch (const SilentAbort&) {
        // Refused, and the clerk told; the clerk then throws the document away.
        form.clickButton("dbSBtnCancel");
    }
    std::ofstream out(outputFile);
    if (ui.log.empty())
        out << "stored " << masterData(form).fieldByName("MASTERBILLID").asString() << '\n';
    else
        out << "refused " << oneLine(ui.last()) << '\n';
    out << "shows " << shown(form) << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: nb_editing_worker <workstation folder> <output file> DOCUMENT CHANGE\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
        std::cerr << "nb_editing_worker: " << e.what() << '\n';
        return 1;
    }
}
