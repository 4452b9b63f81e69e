// Building the voucher of a 10,000-line cashing document, against raw
// Firebird writing as many voucher lines in one transaction.
#include "bench_common.h"
#include "raw_firebird.h"

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatchtoacc/voucher_builder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace nb;

// Far from the benchmark data's dates, so that nothing of theirs is touched.
constexpr const char* kDocument = "209912310001";
// The same date goes into every document line, the header and each raw voucher line, so every row
// this benchmark writes falls on it.
constexpr const char* kDate = "2099/12/31";
// Used as both MASTERBILLID and SOURCE_ID of the raw rows, so rawCleanup can find them by
// MASTERBILLID alone.
constexpr const char* kRawVoucher = "RAWBENCH";
// A voucher for the document has kLines + 1 lines, and the raw yardstick writes the same count:
// one debit line followed by kLines credit lines.
constexpr std::size_t kLines = 10000;
// Each timing is taken kRounds times and only the fastest counts.
constexpr int kRounds = 3;

// Runs one statement whose only parameter is :NO, bound to number, which is the document number
// unless given otherwise. Every statement passed here must name :NO.
void execute(fb::Connection& connection, const std::string& sql, const std::string& number = kDocument)
{
    fb::Query query(connection, "Bench");
    query.addLine(sql);
    query.setParam("NO", number);
    query.execSql();
}

// Takes away the document and every voucher made of it.
void removeDocument(fb::Connection& connection)
{
    fb::TransactionGuard transaction(connection);
    // ACC_MAST rows are found through ACC_MAIN, so they must go first; once the ACC_MAIN rows are
    // deleted, this subquery would match nothing.
    execute(connection, "delete from ACC_MAST where MASTERBILLID in (select MASTERBILLID from ACC_MAIN"
                        " where SOURCE_ID = :NO and SOURCE_FLAG = 'T')");
    execute(connection, "delete from ACC_MAIN where SOURCE_ID = :NO and SOURCE_FLAG = 'T'");
    execute(connection, "delete from NOTEBATCH_SUB where MASTERBILLID = :NO");
    execute(connection, "delete from NOTEBATCH_MASTER where MASTERBILLID = :NO");
    transaction.commit();
}

// Clears only the voucher rows and keeps the document, so that each timed build starts with no
// earlier voucher to remove.
void removeVouchers(fb::Connection& connection)
{
    fb::TransactionGuard transaction(connection);
    execute(connection, "delete from ACC_MAST where SOURCE_ID = :NO");
    execute(connection, "delete from ACC_MAIN where SOURCE_ID = :NO and SOURCE_FLAG = 'T'");
    transaction.commit();
}

// Writes kLines document lines, then a header whose count and totals come from those same lines.
// All of it is committed in one transaction.
void addDocument(fb::Connection& connection)
{
    fb::TransactionGuard transaction(connection);
    // One query serves every line: NO and DATE are bound once, and only CHK_ID and AMOUNT change
    // on each pass.
    fb::Query line(connection, "Bench");
    line.addLine("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CUST_ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT,");
    line.addLine("  RATE, CURRAMT, KEYINTIME, CHECKED, BILL_DATE)");
    line.addLine(" values (:NO, :CHK_ID, 'C001', '大同股份有限公司', :DATE, :DATE, :AMOUNT, 1, :AMOUNT,");
    line.addLine("  '10:00:00 000', 'T', :DATE)");
    line.setParam("NO", std::string(kDocument));
    line.setParam("DATE", std::string(kDate));
    double total = 0;
    for (std::size_t i = 0; i < kLines; ++i) {
        // Amounts repeat every 97 lines: i = 0 gives 1000.0, i = 96 gives 1000 + 96 × 10.5 =
        // 2008.0, and i = 97 gives 1000.0 again.
        const double amount = 1000.0 + static_cast<double>(i % 97) * 10.5;
        // Line numbers run from VB100000 to VB109999, one for each line.
        line.setParam("CHK_ID", "VB" + std::to_string(100000 + i));
        line.setParam("AMOUNT", amount);
        line.execSql();
        // The total adds up the exact doubles that were bound, so the header's TOTAL equals the
        // sum of its lines.
        total += amount;
    }
    fb::Query header(connection, "Bench");
    header.addLine("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, EMPLOYEE_ID,");
    header.addLine("  TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT, DEP_NO, MAIN_ACCNO)");
    header.addLine(" values (:NO, :DATE, 'BENCH', '000-000-000000', '台灣銀行', 'A001', :COUNT, :TOTAL, :TOTAL,");
    header.addLine("  'A200', '1102')");
    header.setParam("NO", std::string(kDocument));
    header.setParam("DATE", std::string(kDate));
    header.setParam("COUNT", static_cast<std::int64_t>(kLines));
    header.setParam("TOTAL", total);
    header.execSql();
    transaction.commit();
}

// The raw yardstick's voucher lines: the same columns, all as text.
std::vector<std::string> rawValues;
// Matches the ten columns of the raw insert and the ten values pushed for each row.
constexpr std::size_t kRawColumns = 10;

// The values are stored row by row in one flat vector: row 2, column 3 is index 23. A plain
// function is used because insertRows takes a function pointer and not a capturing lambda.
const std::string& rawValueAt(std::size_t row, std::size_t column)
{
    return rawValues[row * kRawColumns + column];
}

// Builds kLines + 1 rows, with LINE_NO running from 1 to 10001. Each call appends, so it is called
// once.
void prepareRawValues()
{
    for (std::size_t row = 0; row <= kLines; ++row) {
        // Row 0 is the single debit line, on account 1102 with 1000000 debit. Every other row is a
        // credit line on 1141 with 100 credit.
        const bool debit = row == 0;
        for (const std::string& value :
             {std::string(kRawVoucher), std::to_string(row + 1), std::string(kDate), std::string(debit ? "1102" : "1141"),
              std::string(debit ? "1000000" : "0"), std::string(debit ? "0" : "100"),
              std::string("票據 VB") + std::to_string(100000 + row) + " 大同股份有限公司", std::string(kRawVoucher),
              std::string("R"), std::string("應收票據兌現 ") + kDocument + " 台灣銀行"})
            rawValues.push_back(value);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    // openWorkstation fills dir and returns the login that the raw attachment below reuses.
    const auto definition = bench::openWorkstation(argc, argv, dir);

    fb::Connection connection("Lodmar");
    connection.connect();
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);
    prepareRawValues();
    // Raw rows are removed through our connection, with :NO bound to the raw voucher number in
    // place of the document's.
    const auto rawCleanup = [&] { execute(connection, "delete from ACC_MAIN where MASTERBILLID = :NO", kRawVoucher); };

    // Clears whatever an earlier, interrupted run may have left, so that addDocument starts with
    // no rows for either number.
    removeDocument(connection);
    rawCleanup();
    addDocument(connection);

    // A start of 1e300 lets the first measured time replace it through std::min.
    double bestOurs = 1e300;
    double bestRaw = 1e300;
    // Kept outside the loop so that the voucher printed at the end is the last one built.
    voucher::BuiltVoucher voucher;
    for (int round = 0; round < kRounds; ++round) {
        removeVouchers(connection);
        bestOurs = std::min(bestOurs, bench::millisecondsOf([&] {
                                voucher = voucher::buildVoucher(connection, kDocument, voucher::VoucherSettings{});
                            }));
        bestRaw = std::min(bestRaw, bench::millisecondsOf([&] {
                               // Writes kLines + 1 rows in one transaction, as many as the built
                               // voucher has.
                               raw.insertRows("insert into ACC_MAIN (MASTERBILLID, LINE_NO, VOUCHER_DATE, ACC_NO,"
                                              " DEBIT, CREDIT, MEMO, SOURCE_ID, SOURCE_FLAG, REMARK)"
                                              " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                              kLines + 1, kRawColumns, rawValueAt);
                           }));
        // Empties the raw rows after each round so that every raw insert writes into the same
        // empty state.
        rawCleanup();
    }
    // A transfer again: the earlier voucher's 10,001 lines go first.
    const double retransfer = bench::millisecondsOf(
        [&] { voucher = voucher::buildVoucher(connection, kDocument, voucher::VoucherSettings{}); });

    // The number and line count shown come from the retransfer build.
    std::fprintf(stderr, "  voucher %s: %zu lines; ours %.1f ms, raw %.1f ms\n", voucher.number.c_str(),
                 voucher.lineCount, bestOurs, bestRaw);
    // Raw rows are already gone after the last round's cleanup, so only the document and its
    // voucher are left to remove.
    removeDocument(connection);
    bench::report("voucher_build_ms", bestOurs);
    // A ratio below 1 means the voucher build beat raw Firebird.
    bench::report("voucher_build_ratio", bestOurs / bestRaw);
    // The retransfer is a single run, not the best of several.
    bench::report("voucher_retransfer_ms", retransfer);
}
