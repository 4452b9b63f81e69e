// notebatch-check over the benchmark books (100,000 documents, 1,000,000
// lines, a voucher for every tenth document), against a raw fetch of every
// header, line and voucher row. Both read on an attachment already open.
#include "bench_common.h"
#include "raw_firebird.h"

#include "check/check_books.h"
#include "check/report_printer.h"
#include "data/firebird/connection.h"

#include <sstream>

int main(int argc, char** argv)
{
    using namespace nb;
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    fb::Connection connection("Lodmar", definition);
    connection.connect();
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);

    std::size_t findings = 0;
    std::string firstLines;
    const double ratio = bench::bestRatio(
        3,
        [&] {
            const check::CheckReport report = check::checkBooks(connection);
            std::ostringstream out;
            check::printText(report, out);
            findings = report.findings.size();
            firstLines = out.str().substr(0, 2000);
        },
        [&] {
            for (const char* table : {"NOTEBATCH_MASTER", "NOTEBATCH_SUB", "ACC_MAIN", "ACC_MAST"})
                raw.fetchAll(std::string("select * from ") + table);
        });
    if (findings != 0)
        std::fprintf(stderr, "  the benchmark books do not agree:\n%s\n", firstLines.c_str());
    bench::report("check_ratio", ratio);
}
