// notebatch-check over the benchmark books (100,000 documents, 1,000,000
// lines, a voucher for every tenth document), against a raw fetch of every
// header, line and voucher row.
#include "bench_common.h"
#include "raw_firebird.h"

#include "check/check_command.h"

#include <sstream>

int main(int argc, char** argv)
{
    using namespace nb;
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);

    int status = -1;
    std::string findings;
    const double ratio = bench::bestRatio(
        3,
        [&] {
            std::ostringstream out;
            std::ostringstream err;
            status = check::runBooksCheck({dir}, out, err);
            findings = status == check::kBooksAgree ? std::string() : out.str().substr(0, 2000) + err.str();
        },
        [&] {
            for (const char* table : {"NOTEBATCH_MASTER", "NOTEBATCH_SUB", "ACC_MAIN", "ACC_MAST"})
                raw.fetchAll(std::string("select * from ") + table);
        });
    if (status != check::kBooksAgree)
        std::fprintf(stderr, "  the benchmark books do not agree (status %d):\n%s\n", status, findings.c_str());
    bench::report("check_ratio", ratio);
}
