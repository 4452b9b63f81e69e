// Ticking from the bank's file: reading a camt.053 statement of 10,000
// entries and matching it to 10,000 listed notes, against libexpat parsing
// the same file alone with no handlers (pugixml loading it is shown beside,
// the yardstick of earlier figures); and the same for the bank's 10,000-row
// Big5 CSV export, against reading and converting that file alone with
// iconv; and matching 50 credits that each pay several of 200 notes. Times
// are processor times of the best of 40 rounds (10 for the sums).
#include "bench_common.h"

#include "platform/bounded_file.h"
#include "platform/legacy_encoding.h"
#include "setup/statement_writer.h"
#include "statement/entry_matching.h"
#include "statement/statement_file.h"

#include <expat.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace nb;
using namespace std::chrono;

constexpr int kNotes = 10000;

struct Data {
    std::vector<statement::ListedNote> notes;
    std::vector<setup::BankEntry> entries;
};

// Notes due over two months; the bank credits most with number and amount,
// some without a number, some with another amount, and returns a few.
Data makeData()
{
    Data data;
    const sys_days first = 2024y / 3 / 1;
    for (int i = 0; i < kNotes; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "CK%07d", 1000000 + i);
        const Cents amount = 100000 + (i * 7919) % 4000000;
        const year_month_day due(first + days(i % 60));
        data.notes.push_back({number, amount, amount, due, i % 97 == 0});
        statement::StatementEntry entry{number, amount, "TWD", year_month_day(first + days(i % 60 + 1)), false, {}};
        if (i % 10 == 3)
            entry.chequeNumber.clear();
        else if (i % 20 == 7)
            entry.amount += 100;
        else if (i % 50 == 11)
            entry.returned = true;
        data.entries.push_back({std::move(entry), "客戶" + std::to_string(i % 800) + "股份有限公司"});
    }
    return data;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

struct Times {
    double ours = 1e300;
    double raw = 1e300;
};

// The processor time the work took on this thread: the work runs on one
// thread without waiting, and on a machine shared with other jobs the
// clock on the wall mostly measures them.
template <typename Work>
double cpuMillisecondsOf(Work&& work)
{
    timespec start{}, end{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

// Best of each over the rounds, the two taking turns so caches warm alike.
template <typename Ours, typename Raw>
Times bestTimes(int rounds, Ours&& ours, Raw&& raw)
{
    Times best;
    for (int i = 0; i < rounds; ++i) {
        best.raw = std::min(best.raw, cpuMillisecondsOf(raw));
        best.ours = std::min(best.ours, cpuMillisecondsOf(ours));
    }
    return best;
}

std::size_t g_sink = 0;

// Lump sums: 200 notes due over 50 days, four a day, and 50 credits without
// numbers, each the sum of one day's notes, or of three of them for every
// third day (which the search for subsets has to find).
void benchLumpSums()
{
    std::vector<statement::ListedNote> notes;
    std::vector<statement::StatementEntry> entries;
    const sys_days first = 2024y / 3 / 1;
    for (int day = 0; day < 50; ++day) {
        Cents sum = 0;
        for (int i = 0; i < 4; ++i) {
            const Cents amount = 100000 + ((day * 4 + i) * 7919 + i * 104729) % 3000000;
            notes.push_back({"L" + std::to_string(day * 4 + i), amount, amount, year_month_day(first + days(day)),
                             false});
            if (day % 3 != 0 || i < 3)
                sum += amount;
        }
        entries.push_back({"", sum, "TWD", year_month_day(first + days(day + 1)), false, {}});
    }
    const statement::MatchRules rules;
    std::size_t found = 0, several = 0, stopped = 0;
    double best = 1e300;
    for (int round = 0; round < 10; ++round)
        best = std::min(best, cpuMillisecondsOf([&] {
                            const auto matches = statement::matchEntries(entries, notes, rules);
                            found = several = stopped = 0;
                            for (const auto& match : matches) {
                                found += match.kind == statement::MatchKind::Lump;
                                several += match.kind == statement::MatchKind::LumpAmbiguous;
                                stopped += match.searchStopped;
                            }
                        }));
    std::fprintf(stderr, "  lump sums: %zu of 50 found as one set, %zu as several, %zu searches stopped\n", found,
                 several, stopped);
    bench::report("lump_match_ms", best);
}

} // namespace

int main()
{
    // Both sides take and give back megabytes each round; kept by the
    // allocator, the memory is not faulted in afresh every time, which on a
    // virtual machine costs more than the work itself.
    ::mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    const Data data = makeData();
    std::string scratch = (std::filesystem::temp_directory_path() / "nb-bench-statement-XXXXXX").string();
    if (!::mkdtemp(scratch.data()))
        return 1;
    const std::string xmlPath = scratch + "/statement.xml";
    const std::string csvPath = scratch + "/statement.csv";
    writeFile(xmlPath, setup::camt053Text("045-001-01234-5", data.entries));
    writeFile(csvPath, convertEncoding(setup::bankCsvText("臺灣銀行", "045-001-01234-5", data.entries), "UTF-8",
                                       "CP950"));
    std::fprintf(stderr, "  camt.053 of %d entries: %ju bytes; Big5 CSV: %ju bytes\n", kNotes,
                 static_cast<std::uintmax_t>(std::filesystem::file_size(xmlPath)),
                 static_cast<std::uintmax_t>(std::filesystem::file_size(csvPath)));

    const statement::MatchRules rules;
    auto readAndMatch = [&](const std::string& path) {
        const statement::Statement read = statement::readStatementFile(path);
        const auto matches = statement::matchEntries(read.entries, data.notes, rules);
        std::size_t exact = 0;
        for (const auto& match : matches)
            exact += match.kind == statement::MatchKind::Exact;
        g_sink += exact;
        return exact;
    };
    std::fprintf(stderr, "  exact matches: camt %zu, CSV %zu of %d\n", readAndMatch(xmlPath), readAndMatch(csvPath),
                 kNotes);

    // The file read and parsed, nothing done with what is in it.
    const auto expatAlone = [&] {
        const std::string bytes = *readBoundedFile(xmlPath, statement::kMaxStatementFileBytes);
        const XML_Parser parser = XML_ParserCreateNS(nullptr, '\n');
        g_sink += XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
    };
    const Times camt = bestTimes(40, [&] { readAndMatch(xmlPath); }, expatAlone);
    const Times pugixml = bestTimes(
        10, [] {},
        [&] {
            pugi::xml_document document;
            if (document.load_file(xmlPath.c_str()))
                g_sink += static_cast<std::size_t>(document.document_element().type());
        });
    std::fprintf(stderr, "  camt: ours %.1f ms, libexpat alone %.1f ms (pugixml alone %.1f ms)\n", camt.ours,
                 camt.raw, pugixml.raw);
    bench::report("statement_match_ms", camt.ours);
    bench::report("statement_match_ratio", camt.ours / camt.raw);
    bench::report("statement_match_pugixml_ratio", camt.ours / pugixml.raw);

    const Times csv = bestTimes(
        40, [&] { readAndMatch(csvPath); },
        [&] { g_sink += convertEncoding(*readBoundedFile(csvPath, statement::kMaxStatementFileBytes), "CP950", "UTF-8").size(); });
    std::fprintf(stderr, "  Big5 CSV: ours %.1f ms, reading and converting alone %.1f ms\n", csv.ours, csv.raw);
    bench::report("statement_csv_match_ms", csv.ours);
    bench::report("statement_csv_match_ratio", csv.ours / csv.raw);

    benchLumpSums();

    std::filesystem::remove_all(scratch);
    return g_sink == 0 ? 1 : 0;
}
