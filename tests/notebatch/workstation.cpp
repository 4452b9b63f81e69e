/*
 * Implements the test Workstation: a folder holding rights, ini and workstation-record files, a
 * database connection, and the hooks the window calls. The constructor writes full rights, user
 * A001 and a record with the link on, then connects; sql and scalar run statements on that
 * connection. Seeding helpers insert bank accounts, notes and documents, and installVoucherBuilder
 * writes a shell script whose calls voucherBuilderCalls reads back. build wires the window to
 * record images and started programs; the end callbacks of watched programs run only inside
 * awaitProgramEnds.
 */
#include "notebatch/workstation.h"

#include "platform/ini_file.h"
#include "platform/process_launcher.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace nb::test {

Workstation::Workstation(const std::string& databaseFolder) : db(databaseFolder)
{
    // Seven ones, one for each right column that writeRights lists, in that order.
    writeRights({1, 1, 1, 1, 1, 1, 1});
    IniFile(dir() + "Vantrel.ini").writeString("privite", "USERID", "A001");
    // Link "Y" by default; tests call this again with "N" to turn it off.
    writeWorkstationRecord("D01", "Y");
    connection_.connect();
}

void Workstation::sql(const std::string& statement, std::initializer_list<std::pair<const char*, Value>> params)
{
    fb::Query query(connection_, "TestSql");
    query.addLine(statement);
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    query.execSql();
}

std::string Workstation::scalar(const std::string& statement,
                                std::initializer_list<std::pair<const char*, Value>> params)
{
    fb::Query query(connection_, "TestSql");
    query.addLine(statement);
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    query.open();
    // Only the first column of the first row, as text, so counts come back as strings such as "1".
    return query.field(0).asString();
}

std::string Workstation::counters()
{
    // Yields e.g. "2024/04/30=0001 2024/05/01=null", ordered by date, with null for a missing
    // LAST_ID.
    return scalar("select list(BILL_DATE || '=' || coalesce(LAST_ID, 'null'), ' ') "
                  "from (select * from TEMP_NOTEBATCHID order by BILL_DATE)");
}

void Workstation::refuse(const std::string& table, const std::string& event, const std::string& condition)
{
    // The exception is created once per workstation; later triggers reuse it.
    if (refusals_ == 0)
        sql("create exception TEST_REFUSED 'refused by the test'");
    // Numbered names keep several refusals from colliding; the condition is spliced into the
    // trigger text as given.
    const std::string name = "TEST_REFUSE_" + std::to_string(++refusals_);
    sql("create trigger " + name + " for " + table + " before " + event + " as begin if (" + condition
        + ") then exception TEST_REFUSED; end");
}

void Workstation::writeRights(std::vector<int> rights, const std::string& formName)
{
    DataPacket packet;
    packet.fields.push_back({"Form_name", "string", 40});
    for (const char* column : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"})
        packet.fields.push_back({column, "i4", 0});
    // The row's values follow the column order above, starting with the form name.
    std::vector<Value> row{formName};
    for (int right : rights)
        row.emplace_back(std::int64_t{right});
    packet.rows.push_back(row);
    writeDataPacket(dir() + "Power.dat", packet);
}

void Workstation::setPacketRecords(int rows)
{
    IniFile(dir() + "Vantrel.ini").writeInteger("FormNoteBatch", "PacketRecords", rows);
}

void Workstation::writeWorkstationRecord(const std::string& depNo, const std::string& accLink)
{
    DataPacket packet;
    packet.fields = {{"DEP_NO", "string", 10}, {"ACC_LINK", "string", 5}};
    packet.rows.push_back({depNo, accLink});
    writeDataPacket(dir() + "Vantrel.dat", packet);
}

void Workstation::writeFile(const std::string& name, const std::string& text)
{
    writeTextFile(dir() + name, text);
}

std::string Workstation::readFile(const std::string& name) const
{
    return readTextFile(dir() + name);
}

void Workstation::addBankAccount(const std::string& id, const std::string& accountNo, const std::string& bankName,
                                 const std::string& ledgerCode)
{
    sql("insert into BANK_ACCOUNT (ACNT_ID, ACNT_NO, BANK_NAME, BANKSUB) values (:ID, :NO, :BANK, :SUB)",
        {{"ID", id}, {"NO", accountNo}, {"BANK", bankName}, {"SUB", ledgerCode}});
}

void Workstation::addNote(const std::string& id, const std::string& account, const std::string& advDate,
                          double amount, const std::string& chkType)
{
    // CURRAMT is amount times the rate 1.5, e.g. 1000 gives 1500.
    sql("insert into CHKRCV (ID, CUST_ID, CUST_NAME, EXPDATE, ADVDATE, TRNDATE, AMOUNT, CURRAMT, RATE, "
        "TRNACNT_ID, CHK_TYPE) values (:ID, :CUST, :NAME, '2024/04/28', :ADV, '2024/04/02', :AMOUNT, :LOCAL, "
        "1.5, :ACCOUNT, :TYPE)",
        {{"ID", id},
         {"CUST", "C-" + id},
         {"NAME", "客戶" + id},
         {"ADV", advDate},
         {"AMOUNT", amount},
         {"LOCAL", amount * 1.5},
         {"ACCOUNT", account},
         {"TYPE", chkType}});
}

// Every line is stored, but only "T" lines count toward the master's totals.
// {N1,T,1000},{N2,T,2500} gives count 2, amount 3500 and local 5250. The master's account is
// always B1.
void Workstation::addDocument(const std::string& id, const std::string& date, const std::vector<StoredLine>& lines)
{
    std::int64_t count = 0;
    double amount = 0;
    for (const auto& line : lines) {
        sql("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, KEYINTIME, "
            "CHECKED, BILL_DATE) values (:ID, :CHK, '2024/04/28', '2024/04/20', :AMOUNT, 1.5, :LOCAL, "
            "'08:00:00 00', :CHECKED, :D)",
            {{"ID", id}, {"CHK", line.chkId}, {"AMOUNT", line.amount}, {"LOCAL", line.amount * 1.5},
             {"CHECKED", line.checked}, {"D", date}});
        if (line.checked == "T") {
            ++count;
            amount += line.amount;
        }
    }
    sql("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, EMPLOYEE_ID, TOTAL_COUNT, TOTAL_AMOUNT, "
        "TOTAL_CURRAMT, DEP_NO) values (:ID, :D, 'B1', 'A001', :N, :AMOUNT, :LOCAL, 'D01')",
        {{"ID", id}, {"D", date}, {"N", count}, {"AMOUNT", amount}, {"LOCAL", amount * 1.5}});
}

void Workstation::installVoucherBuilder()
{
    const std::string program = dir() + "NoteBatchToAcc";
    // Each run appends "$1|$2" to builder-calls.txt beside the script, e.g. "202404300001|T", or
    // "|T" for an empty number.
    writeTextFile(program, "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> \"$(dirname \"$0\")/builder-calls.txt\"\n");
    // owner_all makes the script executable, so it can be started as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

std::vector<std::string> Workstation::voucherBuilderCalls(std::size_t expected)
{
    const std::string path = dir() + "builder-calls.txt";
    std::vector<std::string> calls;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The whole file is re-read every 20 ms for up to ten seconds. At the deadline it returns
    // whatever is there, even fewer calls, so callers check the size.
    for (;;) {
        calls.clear();
        if (std::filesystem::exists(path)) {
            std::istringstream lines(readTextFile(path));
            for (std::string line; std::getline(lines, line);)
                calls.push_back(line);
        }
        if (calls.size() >= expected || std::chrono::steady_clock::now() > deadline)
            return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Workstation::awaitProgramEnds()
{
    // exchange empties watched_ first, so a program started by a callback is kept for the next
    // call rather than this loop. A timeout throws and drops the rest.
    for (WatchedProgram& program : std::exchange(watched_, {})) {
        if (!program.watch.ended(std::chrono::seconds(30)))
            throw std::runtime_error("a program the window started did not end");
        program.ended();
    }
}

std::unique_ptr<NoteBatchForm> Workstation::build()
{
    auto loadImage = [this](const std::string& image) {
        // Names listed in missingImages fail as an unopenable file would; the others are recorded
        // in load order.
        if (std::find(missingImages.begin(), missingImages.end(), image) != missingImages.end())
            throw std::runtime_error("Cannot open file \"" + image + "\"");
        imagesLoaded.push_back(image);
    };
    auto startProgram = [this](const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        // The call is recorded before starting, so a failed start still appears in
        // programsStarted.
        programsStarted.push_back(call);
        return startDetached(program, args);
    };
    auto startWatchedProgram = [this](const std::string& program, const std::vector<std::string>& args,
                                      std::function<void()> ended) {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        programsStarted.push_back(call);
        // Only a program that did start is watched; the returned flag tells the window whether it
        // started.
        std::optional<ProgramWatch> watch = startWatched(program, args);
        if (watch)
            watched_.push_back({std::move(*watch), std::move(ended)});
        return watch.has_value();
    };
    NoteBatchEnvironment env{ui, user, dir(), clock, DateSettings{}, loadImage, startProgram, nullptr,
                             startWatchedProgram};
    return std::make_unique<NoteBatchForm>(std::move(env));
}

std::unique_ptr<NoteBatchForm> Workstation::open()
{
    auto form = build();
    // FormCreate runs here; build alone gives an uncreated window.
    form->FormCreate();
    return form;
}

} // namespace nb::test
