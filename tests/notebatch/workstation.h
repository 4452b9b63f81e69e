#pragma once

#include "common/scripted_ui.h"
#include "data/datapacket.h"
#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatch/note_batch_form.h"
#include "platform/clock.h"
#include "support/temp_database.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace nb::test {

// A workstation folder with its files and a fresh database, and a way to
// open the cashing window's logic on it as the module does.
class Workstation {
public:
    Workstation();

    std::string dir() const { return db.folder(); }

    // Runs statements on an attachment of its own, each taking effect at once.
    void sql(const std::string& statement, std::initializer_list<std::pair<const char*, Value>> params = {});
    std::string scalar(const std::string& statement);

    void writeRights(std::vector<int> rights, const std::string& formName = "FormNoteBatch");
    void writeWorkstationRecord(const std::string& depNo, const std::string& accLink);
    void writeFile(const std::string& name, const std::string& text);
    std::string readFile(const std::string& name) const;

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

private:
    fb::Connection connection_{"Lodmar"};
};

} // namespace nb::test
