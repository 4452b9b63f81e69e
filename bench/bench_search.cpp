// A substring search over every document line through the record search,
// against the same query run raw.
#include "bench_common.h"
#include "raw_firebird.h"
#include "silent_ui.h"

#include "data/firebird/connection.h"
#include "data/notebatch_fields.h"
#include "data/sql_provider.h"
#include "forms/search_dialog.h"

int main(int argc, char** argv)
{
    using namespace nb;
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    fb::Connection connection("Lodmar");
    connection.connect();
    SqlProvider provider(connection);
    bench::SilentUi ui;
    SearchState state;
    // An empty line set with the line fields, given only as the dialog's source; the rows the
    // search finds land in the dialog's CDS_Query.
    DataSet lines("CDS_NoteBatchSub", lineFields());
    lines.createDataSet();
    DataSource source;

    const std::string text = "客戶123";
    SearchDialog dialog(provider, ui, dir, state);
    dialog.SearchSource = &source;
    dialog.TableName = "NOTEBATCH_SUB";
    dialog.SourceDataSet = &lines;
    // Fills ComboBox2 and ComboBox1, which the loop below reads at the same index, so it has to
    // run before the CUST_NAME entry is picked.
    dialog.FormActivate();
    for (std::size_t i = 0; i < dialog.ComboBox2.size(); ++i)
        if (dialog.ComboBox2[i] == "CUST_NAME") {
            dialog.comboIndex = static_cast<int>(i);
            dialog.comboText = dialog.ComboBox1[i];
        }
    // A substring search for the text over CUST_NAME, the same rows the raw yardstick asks for
    // with like '%text%'.
    dialog.RadioGroup1 = SearchDialog::Substring;
    dialog.Edit1 = text;

    bench::RawFirebird raw(definition.database, definition.userName, definition.password);
    std::size_t found = 0;
    const double ratio = bench::bestRatio(
        3,
        [&] {
            dialog.SpeedButton1Click();
            // Holds the count from the last of the three rounds, each of which clicks the search
            // once more.
            found = dialog.CDS_Query.recordCount();
        },
        [&] { raw.fetchAll("select * from NOTEBATCH_SUB\nwhere CUST_NAME like '%" + text + "%'"); });
    std::fprintf(stderr, "  %zu lines found\n", found);
    bench::report("search_ratio", ratio);
}
