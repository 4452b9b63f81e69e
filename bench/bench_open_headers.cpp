// Opening the header set of every cashing document, against a raw fetch of
// the same rows, and the memory each header row takes.
#include "bench_common.h"
#include "raw_firebird.h"

#include "data/dataset/dataset.h"
#include "data/firebird/connection.h"
#include "data/notebatch_fields.h"
#include "data/sql_provider.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    using namespace nb;
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    const std::string select = "select * from NOTEBATCH_MASTER\norder by MASTERBILLID";

    // Built from the name alone, so it must come after openWorkstation, which points the
    // definition lookup and the client library at the workstation.
    fb::Connection connection("Lodmar");
    connection.connect();
    SqlProvider provider(connection);
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);

    std::size_t rows = 0;
    const double ratio = bench::bestRatio(
        5,
        [&] {
            // A fresh dataset each round, so every timed run opens and reads every header row
            // instead of finding rows already held.
            DataSet headers("CDS_NoteBatchMaster", headerFields());
            headers.setProvider(&provider);
            headers.setCommandText(select);
            headers.open();
            rows = headers.recordCount();
        },
        [&] { raw.fetchAll(select); });

    DataSet headers("CDS_NoteBatchMaster", headerFields());
    headers.setProvider(&provider);
    headers.setCommandText(select);
    // Free heap goes back to the system first, so the resident growth measured across open() is
    // what this dataset's rows take, directly mapped chunks included, which is then spread over
    // its recordCount rows.
    malloc_trim(0);
    const std::size_t before = bench::residentBytes();
    headers.open();
    const double bytes = static_cast<double>(bench::residentBytes() - before);

    std::fprintf(stderr, "  %zu header rows\n", rows);
    bench::report("open_headers_ratio", ratio);
    bench::report("header_row_bytes", bytes / static_cast<double>(headers.recordCount()));
}
