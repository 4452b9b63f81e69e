/*
 * Fills a throwaway database with the rows the voucher tests need and reads results back as text.
 * Every statement runs on the one connection opened in the constructor. execute, scalar and rows
 * each build a fresh query, bind named parameters from a Params list and run it. addDocument works
 * out a document's header totals from its lines, then writes the header and, in one transaction,
 * its lines.
 */
#include "siblings/sibling_database.h"

#include "data/firebird/query.h"

namespace nb::test {

namespace {

// Sets each named parameter of the statement from the pair list, in list order.
void bind(fb::Query& query, const Params& params)
{
    for (const auto& [name, value] : params)
        query.setParam(name, value);
}

} // namespace

SiblingDatabase::SiblingDatabase()
{
    // The connection must be open before the seed rows, since addBankAccount and execute run their
    // statements on it.
    connection_.connect();
    addBankAccount("B1", "台灣銀行", "1102");
    execute("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('A200', '財務部')");
}

void SiblingDatabase::addBankAccount(const std::string& id, const std::string& bankName,
                                     const std::string& ledgerAccount)
{
    // The account number is built from the id, so B1 gets 012-345-B1, the same text addDocument
    // writes into ACNT_NO.
    execute("insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, ACNT_NO, BANKSUB) values (:ID, :NAME, :NO, :SUB)",
            {{"ID", id}, {"NAME", bankName}, {"NO", "012-345-" + id}, {"SUB", ledgerAccount}});
}

void SiblingDatabase::addDocument(const SavedDocument& d)
{
    // Only lines whose CHECKED text starts with T count toward the header. Lines of 1000 (T) and
    // 700 (F) give count 1 and amount 1000.
    double amount = 0;
    double local = 0;
    std::int64_t count = 0;
    for (const NoteLine& line : d.lines) {
        if (line.checked.starts_with("T")) {
            amount += line.amount;
            local += line.localAmount;
            ++count;
        }
    }
    // Empty when the account id has no BANK_ACCOUNT row, because scalar returns empty text when
    // there is no row.
    const std::string bankName = scalar("select BANK_NAME from BANK_ACCOUNT where ACNT_ID = :ID", {{"ID", d.accountId}});
    // Employee A001 and department A200 are fixed. TOTAL_CURRAMT takes the document's given local
    // total if there is one, else the sum of the ticked local amounts.
    execute("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, EMPLOYEE_ID,"
            " TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT, NOTE, DEP_NO, MAIN_ACCNO)"
            " values (:NO, :DATE, :ACNT, :ACNO, :BANK, 'A001', :COUNT, :AMOUNT, :LOCAL, :NOTE, 'A200', :LEDGER)",
            {{"NO", d.number},
             {"DATE", d.date},
             {"ACNT", d.accountId},
             {"ACNO", "012-345-" + d.accountId},
             {"BANK", bankName},
             {"COUNT", count},
             {"AMOUNT", amount},
             {"LOCAL", d.totalLocal.value_or(local)},
             {"NOTE", d.note},
             {"LEDGER", d.ledgerAccount}});
    // One transaction for the lines, so that long documents are quick to make.
    fb::TransactionGuard transaction(connection_);
    // One statement is prepared here and given new parameters for each line, instead of building a
    // statement per line.
    fb::Query insert(connection_, "AddLine");
    insert.addLine("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT, MONEY_ID,"
                   " RATE, CURRAMT, CHECKED, BILL_DATE) values (:NO, :ID, :CUST, :DUE, :ADV, :AMOUNT, :MONEY, :RATE,"
                   " :LOCAL, :CHECKED, :DATE)");
    for (const NoteLine& line : d.lines) {
        // The due date, advance date and BILL_DATE all take the document's date.
        bind(insert, {{"NO", d.number},
                      {"ID", line.id},
                      {"CUST", line.customer},
                      {"DUE", d.date},
                      {"ADV", d.date},
                      {"AMOUNT", line.amount},
                      {"MONEY", line.currency},
                      {"RATE", line.rate},
                      {"LOCAL", line.localAmount},
                      {"CHECKED", line.checked},
                      {"DATE", d.date}});
        insert.execSql();
    }
    insert.close();
    transaction.commit();
}

void SiblingDatabase::addVoucher(const std::string& number, const std::string& sourceId,
                                 const std::string& sourceFlag,
                                 const std::vector<std::tuple<std::string, double, double>>& lines, bool withHeader)
{
    // Without the header only ACC_MAIN lines are written, so they have no ACC_MAST row.
    if (withHeader)
        execute("insert into ACC_MAST (MASTERBILLID, VOUCHER_DATE, MEMO, SOURCE_ID) values (:NO, '2024/01/02',"
                " 'earlier voucher', :SRC)",
                {{"NO", number}, {"SRC", sourceId}});
    // Lines are numbered from 1 in the order given. Each gets the fixed date 2024/01/02 and the
    // same source id and flag.
    std::int64_t lineNo = 0;
    for (const auto& [account, debit, credit] : lines)
        execute("insert into ACC_MAIN (MASTERBILLID, LINE_NO, VOUCHER_DATE, ACC_NO, DEBIT, CREDIT, MEMO, SOURCE_ID,"
                " SOURCE_FLAG, REMARK) values (:NO, :LINE, '2024/01/02', :ACC, :DEBIT, :CREDIT, 'line', :SRC,"
                " :FLAG, 'earlier voucher')",
                {{"NO", number},
                 {"LINE", ++lineNo},
                 {"ACC", account},
                 {"DEBIT", debit},
                 {"CREDIT", credit},
                 {"SRC", sourceId},
                 {"FLAG", sourceFlag}});
}

void SiblingDatabase::execute(const std::string& sql, const Params& params)
{
    fb::Query query(connection_, "Setup");
    query.addLine(sql);
    bind(query, params);
    query.execSql();
}

std::string SiblingDatabase::scalar(const std::string& sql, const Params& params)
{
    fb::Query query(connection_, "Scalar");
    query.addLine(sql);
    bind(query, params);
    query.open();
    // A query with no row gives empty text rather than an error.
    return query.eof() ? std::string() : query.field(0).asString();
}

std::string SiblingDatabase::rows(const std::string& sql, const Params& params)
{
    fb::Query query(connection_, "Rows");
    query.addLine(sql);
    bind(query, params);
    std::string text;
    // Two rows of two columns give "a|b\nc|d", and no rows give an empty string. A line break is
    // added only before the second and later rows.
    for (query.open(); !query.eof(); query.next()) {
        if (!text.empty())
            text += '\n';
        for (std::size_t i = 0; i < query.fieldCount(); ++i)
            text += (i ? "|" : "") + query.field(i).asString();
    }
    return text;
}

} // namespace nb::test
