#pragma once

#include "common/form_data.h"
#include "common/scripted_ui.h"
#include "data/datapacket.h"
#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatch/note_batch_form.h"
#include "platform/clock.h"
#include "platform/process_launcher.h"
#include "support/temp_database.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace nb::test {

// The header's totals as "count/amount/local amount".
inline std::string totalsOf(const NoteBatchForm& form)
{
    auto text = [&](const char* name) { return masterData(form).fieldByName(name).asString(); };
    return text("TOTAL_COUNT") + "/" + text("TOTAL_AMOUNT") + "/" + text("TOTAL_CURRAMT");
}

// One line of a stored document.
struct StoredLine {
    std::string chkId;
    std::string checked;
    double amount;
};

// A workstation folder with its files and a fresh database, and a way to
// open the cashing window's logic on it as the module does.
class Workstation {
public:
    // The database is an embedded file in `databaseFolder` when one is given.
    explicit Workstation(const std::string& databaseFolder = {});

    std::string dir() const { return db.folder(); }

    // Runs statements on an attachment of its own, each taking effect at once.
    void sql(const std::string& statement, std::initializer_list<std::pair<const char*, Value>> params = {});
    std::string scalar(const std::string& statement, std::initializer_list<std::pair<const char*, Value>> params = {});
    // The counter rows as "date=LAST_ID" in date order, blank-separated.
    std::string counters();
    // Makes the server refuse `event` ("insert", "update", "delete") of the
    // rows of `table` for which `condition` (on NEW or OLD) holds.
    void refuse(const std::string& table, const std::string& event, const std::string& condition);

    void writeRights(std::vector<int> rights, const std::string& formName = "FormNoteBatch");
    // How many document headers the window fetches at a time.
    void setPacketRecords(int rows);
    void writeWorkstationRecord(const std::string& depNo, const std::string& accLink);
    void writeFile(const std::string& name, const std::string& text);
    std::string readFile(const std::string& name) const;

    // A bank account; `ledgerCode` is its BANKSUB.
    void addBankAccount(const std::string& id, const std::string& accountNo, const std::string& bankName,
                        const std::string& ledgerCode);
    // A note deposited for collection to `account`, with a local amount of
    // 1.5 times its face amount.
    void addNote(const std::string& id, const std::string& account, const std::string& advDate, double amount,
                 const std::string& chkType = "1");

    // A saved document of account B1 and department D01, its totals taken
    // over the lines marked "T", each line with a local amount of 1.5 times
    // its face amount.
    void addDocument(const std::string& id, const std::string& date, const std::vector<StoredLine>& lines = {});

    // Puts a stand-in voucher builder where the window starts it; each start
    // appends its arguments, joined by "|", as a line of builder-calls.txt.
    void installVoucherBuilder();
    // The stand-in's calls, once `expected` of them have arrived or after a
    // few seconds, whichever comes first.
    std::vector<std::string> voucherBuilderCalls(std::size_t expected);
    // Waits for every program the window started to hear of its end and
    // tells the window of each end, as the window's event loop would.
    void awaitProgramEnds();

    // Builds the window logic (the layout step) without running its create handler.
    std::unique_ptr<NoteBatchForm> build();
    // Builds it and runs its create handler, as the module opens the window.
    std::unique_ptr<NoteBatchForm> open();

    TempDatabase db;
    ScriptedUi ui;
    UserContext user;
    FixedClock clock{LocalDateTime{std::chrono::year{2024} / 5 / 1, std::chrono::hours{9}}};
    std::vector<std::string> imagesLoaded;
    std::vector<std::string> missingImages;
    // Every program the window started: the program, then its arguments.
    std::vector<std::vector<std::string>> programsStarted;

private:
    struct WatchedProgram {
        ProgramWatch watch;
        std::function<void()> ended;
    };
    std::vector<WatchedProgram> watched_;
    fb::Connection connection_{"Lodmar"};
    int refusals_ = 0;
};

} // namespace nb::test
