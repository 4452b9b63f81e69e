// A cashing document from the clerk's side on the benchmark account: choosing
// the account with 10,000 candidate notes, ticking a note in a long list,
// and saving a document of 10,000 ticked lines, new and once more after an
// edit (which first compares the stored document with what the window read).
#include "bench_common.h"
#include "raw_firebird.h"
#include "silent_ui.h"

#include "notebatch/note_batch_form.h"

#include <algorithm>
#include <vector>

namespace {

using namespace nb;

constexpr const char* kCashingDate = "2013/07/01";
constexpr const char* kAccount = "BENCH";

void startDocument(NoteBatchForm& form)
{
    form.clickButton("dbSBtnNew1");
    form.MaskEdit1.setText(kCashingDate);
    form.MaskEdit1Exit();
}

void chooseAccount(NoteBatchForm& form)
{
    form.DataSource1.dataSet()->fieldByName("ACNT_ID").setAsString(kAccount);
}

void tickEveryLine(NoteBatchForm& form)
{
    DataSet& lines = *form.DataSource2.dataSet();
    auto afterPost = std::move(lines.afterPost);
    lines.afterPost = nullptr;
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        lines.fieldByName("CHECKED").setAsString("T");
        lines.post();
    }
    lines.afterPost = std::move(afterPost);
    form.RecalcTotals();
}

double toggleMs(NoteBatchForm& form, int toggles)
{
    form.DataSource2.dataSet()->first();
    form.DataSource2.dataSet()->moveBy(static_cast<int>(form.DataSource2.dataSet()->recordCount() / 2));
    return bench::millisecondsOf([&] {
               for (int i = 0; i < toggles; ++i)
                   form.bsSkinDBGrid1CellClick("CHECKED");
           })
        / toggles;
}

// Raw inserts of the same rows the save writes, in one transaction.
std::vector<std::vector<std::string>> g_rows;
const std::string& rowValue(std::size_t row, std::size_t column) { return g_rows[row][column]; }

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    bench::SilentUi ui;
    UserContext user;
    SystemClock clock;
    NoteBatchForm form(NoteBatchEnvironment{ui, user, dir, clock, DateSettings{}, {}, {}});
    form.FormCreate();
    form.CheckBox1.setChecked(false);
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);

    // Choosing the account, against a raw fetch of the same notes.
    startDocument(form);
    // Many rounds: on a shared machine the best of each settles only slowly.
    const double candidates = bench::bestRatio(
        20, [&] { chooseAccount(form); },
        [&] {
            raw.fetchAll(std::string("select * from CHKRCV where ADVDATE <= '") + kCashingDate
                         + "' and TRNACNT_ID = '" + kAccount + "' and CHK_TYPE = '1'");
        });
    const std::size_t lineCount = form.DataSource2.dataSet()->recordCount();
    std::fprintf(stderr, "  %zu candidate lines\n", lineCount);
    bench::report("candidates_ratio", candidates);

    // One tick in the full list and in a list of a tenth of it.
    const double toggle10k = toggleMs(form, 20);
    DataSet& lines = *form.DataSource2.dataSet();
    {
        ControlsDisabledScope quiet(lines);
        lines.last();
        while (lines.recordCount() > lineCount / 10) {
            auto beforeDelete = std::move(lines.beforeDelete);
            lines.remove();
            lines.beforeDelete = std::move(beforeDelete);
        }
    }
    const double toggle1k = toggleMs(form, 20);
    bench::report("toggle_10k_ms", toggle10k);
    bench::report("toggle_1k_ms", toggle1k);
    form.clickButton("dbSBtnCancel");

    // Saving a document of every candidate ticked, against raw prepared
    // inserts of as many rows. Each round's document goes again before the
    // next, which cashes the same notes.
    double bestSave = 1e300;
    double bestResave = 1e300;
    double bestRaw = 1e300;
    for (int round = 0; round < 3; ++round) {
        startDocument(form);
        chooseAccount(form);
        tickEveryLine(form);
        g_rows.clear();
        for (lines.first(); !lines.eof(); lines.next()) {
            std::vector<std::string> row;
            for (const char* name : {"CHK_ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE", "AMOUNT", "MONEY_ID",
                                     "RATE", "CURRAMT", "REMARK", "KEYINTIME", "CHECKED", "BILL_DATE", "CHG_DATE",
                                     "CHG_USER"})
                row.push_back(lines.fieldByName(name).asString());
            row.insert(row.begin(), "RAW" + std::to_string(round));
            g_rows.push_back(std::move(row));
        }
        if (round == 0) {
            // The lines earlier runs deleted stay as garbage until a writer
            // reads them next, which would be this save's check of the same
            // notes: cleared first, outside the timing, through the index of
            // notes. (Later rounds find their predecessors' lines, which the
            // window's reading transactions keep; the best round is the first.)
            const auto [low, high] = std::minmax_element(
                g_rows.begin(), g_rows.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
            raw.execute("delete from NOTEBATCH_SUB where CHK_ID between '" + (*low)[1] + "' and '" + (*high)[1]
                        + "' and MASTERBILLID || '' = ''");
        }
        bestSave = std::min(bestSave, bench::millisecondsOf([&] { form.clickButton("dbSBtnSave"); }));
        form.clickButton("dbSBtnEdit");
        form.DataSource1.dataSet()->fieldByName("NOTE").setAsString("round " + std::to_string(round));
        bestResave = std::min(bestResave, bench::millisecondsOf([&] { form.clickButton("dbSBtnSave"); }));
        form.clickButton("dbSBtnDelete1");
        bestRaw = std::min(bestRaw, bench::millisecondsOf([&] {
                               raw.insertRows("INSERT INTO NOTEBATCH_SUB (MASTERBILLID,CHK_ID,CUST_ID,CUST_NAME,"
                                              "EXPDATE,ADVDATE,AMOUNT,MONEY_ID,RATE,CURRAMT,REMARK,KEYINTIME,"
                                              "CHECKED,BILL_DATE,CHG_DATE,CHG_USER) VALUES "
                                              "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                              g_rows.size(), 16, &rowValue);
                           }));
        raw.execute("delete from NOTEBATCH_SUB where MASTERBILLID = 'RAW" + std::to_string(round) + "'");
    }
    std::fprintf(stderr, "  save %.1f ms, save after an edit %.1f ms, raw inserts %.1f ms\n", bestSave, bestResave,
                 bestRaw);
    bench::report("save_ratio", bestSave / bestRaw);
    bench::report("resave_ratio", bestResave / bestRaw);
}
