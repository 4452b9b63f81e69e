/*
 * Generates the demo database's rows from fixed tables and one seeded random stream: departments,
 * bank accounts, 96 notes receivable scattered around a given day, and cashing documents already
 * saved from those notes. makeNotes and savedDocuments draw from the same Dice in turn, so the
 * order of the between calls fixes the data. Adding or moving a draw changes every value drawn
 * after it. All dates are offsets from the given day, so a later day shifts every date by the same
 * amount.
 */
#include "setup/demo_data.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace nb::setup {

namespace {

using std::chrono::days;

struct Department {
    const char* no;
    const char* name;
    const char* englishName;
};

constexpr Department kDepartments[] = {
    {"A100", "管理部", "Administration"},
    {"A200", "財務部", "Finance"},
    {"A300", "業務部", "Sales"},
    {"A400", "採購部", "Purchasing"},
    {"A500", "資訊部", "Information Technology"},
};

struct BankAccount {
    const char* id;
    const char* bankId;
    const char* bankName;
    const char* accountNo;
    const char* accountClass;
    const char* phone;
    const char* contact;
    const char* ledgerAccount;
    const char* loanLedgerAccount;
    const char* note;
    double openingBalance;
    double safetyBalance;
    double balance;
    // The weights add up to 100, matching the 1 to 100 roll of pickAccount.
    int weight; // share of the notes deposited here
};

constexpr BankAccount kAccounts[] = {
    {"TWB01", "004", "台灣銀行 城中分行", "045-001-01234-5", "支票存款", "02-2349-3456", "陳襄理",
     "111301", "210101", "主要收款帳戶", 3250000, 500000, 4187600, 30},
    {"FCB01", "007", "第一銀行 館前分行", "201-10-012345", "支票存款", "02-2348-1111", "林專員",
     "111302", "210102", "北區客戶託收", 1820000, 300000, 2096450, 25},
    {"TCB01", "006", "合作金庫銀行 城內分行", "0950-717-123456", "活期存款", "02-2311-8811", "張主任",
     "111303", "210103", "", 960000, 200000, 1133820, 20},
    {"CTB01", "013", "國泰世華銀行 信義分行", "033-03-500123-8", "支票存款", "02-2720-6611", "黃經理",
     "111304", "210104", "南區客戶託收", 1475000, 300000, 1390210, 15},
    {"MGB01", "017", "兆豐國際商業銀行 國外部", "007-09-10234-1", "活期存款", "02-2563-3156", "吳襄理",
     "111305", "210105", "外幣票據託收", 2210000, 500000, 2455930, 10},
};
// Index of MGB01 in kAccounts, the foreign-currency account; it must follow that array's order.
constexpr int kForeignAccount = 4;

struct Customer {
    const char* id;
    const char* name;
};

constexpr Customer kCustomers[] = {
    {"C0001", "大正貿易股份有限公司"},   {"C0002", "永盛實業有限公司"},
    {"C0003", "聯成機械股份有限公司"},   {"C0004", "福隆食品有限公司"},
    {"C0005", "三和紡織股份有限公司"},   {"C0006", "新光五金行"},
    {"C0007", "金豐建設股份有限公司"},   {"C0008", "長春印刷有限公司"},
    {"C0009", "佳美文具股份有限公司"},   {"C0010", "順益汽車材料行"},
    {"C0011", "明台塑膠工業股份有限公司"}, {"C0012", "冠群陶瓷有限公司"},
    {"C0013", "立德國際貿易有限公司"},   {"C0014", "嘉新鋼鐵股份有限公司"},
    {"C0015", "泰和企業社"},
};

constexpr int kNoteCount = 96;

// A fixed seed and our own range mapping keep the data identical on every
// standard library.
class Dice {
public:
    int between(int low, int high)
    {
        // The plain modulo mapping gives the same numbers on every library. For example,
        // between(1, 100) is engine_() % 100 plus 1. It needs high >= low.
        return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
    }

private:
    std::mt19937 engine_{20240611u};
};

struct Note {
    std::string id;
    const Customer* customer;
    Day due;
    Day advance;
    Day deposited;
    double amount;
    double rate;
    double localAmount;
    int account;
    std::string type;
};

// Banks clear a note on a working day.
Day nextWorkingDay(Day day)
{
    // Saturday moves ahead two days and Sunday one, both landing on Monday; other days stay as
    // they are.
    const std::chrono::weekday wd(day);
    if (wd == std::chrono::Saturday)
        return day + days(2);
    if (wd == std::chrono::Sunday)
        return day + days(1);
    return day;
}

int pickAccount(Dice& dice)
{
    // Walks the weights: a roll of 1-30 picks TWB01, 31-55 FCB01, 56-75 TCB01, 76-90 CTB01 and
    // 91-100 MGB01, so the fallback return 0 is not reached with these weights.
    int roll = dice.between(1, 100);
    for (int i = 0; i < static_cast<int>(std::size(kAccounts)); ++i) {
        roll -= kAccounts[i].weight;
        if (roll <= 0)
            return i;
    }
    return 0;
}

// Most customer notes are modest; a few are large.
double ntdAmount(Dice& dice)
{
    // Six bands in ten give 3,000-50,000, three give 5,000-200,000 and one gives 20,000-480,000,
    // always a multiple of 10.
    const int band = dice.between(1, 10);
    if (band <= 6)
        return dice.between(300, 5000) * 10.0;
    if (band <= 9)
        return dice.between(500, 20000) * 10.0;
    return dice.between(2000, 48000) * 10.0;
}

std::vector<Note> makeNotes(Day today, Dice& dice)
{
    std::vector<Note> notes;
    for (int i = 0; i < kNoteCount; ++i) {
        Note n;
        char id[16];
        // 1001 + i padded to seven digits, so the 96 notes run from CK0001001 to CK0001096.
        std::snprintf(id, sizeof id, "CK%07d", 1001 + i);
        n.id = id;
        n.customer = &kCustomers[dice.between(0, static_cast<int>(std::size(kCustomers)) - 1)];
        // Due between 40 days ago and 50 days ahead, so some notes can be cashed by today and some
        // cannot.
        n.due = today + days(dice.between(-40, 50));
        // Every third note (i = 0, 3, 6, ...) clears a day after it falls due, and that day is
        // then moved off a weekend.
        n.advance = nextWorkingDay(n.due + days(i % 3 == 0 ? 1 : 0));
        // Deposited 5 to 25 days before it is due; a deposit date still after today is pulled back
        // to between today and 5 days earlier.
        n.deposited = n.due - days(dice.between(5, 25));
        if (n.deposited > today)
            n.deposited = today - days(dice.between(0, 5));
        // Notes 6, 19, 32 and so on (i % 13 == 6) get type 2; the saved documents take only type
        // 1.
        n.type = i % 13 == 6 ? "2" : "1";
        // Notes 11, 35, 59 and 83 go to the foreign account at a rate between 31.20 and 32.10. For
        // example, 5000 at 31.5 gives a local amount of 157500.
        if (i % 24 == 11) {
            n.account = kForeignAccount;
            n.amount = dice.between(150, 1800) * 10.0;
            n.rate = dice.between(3120, 3210) / 100.0;
            n.localAmount = std::round(n.amount * n.rate);
        } else {
            n.account = pickAccount(dice);
            n.amount = ntdAmount(dice);
            n.rate = 1;
            n.localAmount = n.amount;
        }
        notes.push_back(std::move(n));
    }
    return notes;
}

TableRows departments()
{
    TableRows t{"ACC_DEPART", {"DEP_NO", "DEP_NAME", "DEP_ENAME"}, {}};
    for (const auto& d : kDepartments)
        t.rows.push_back({std::string(d.no), std::string(d.name), std::string(d.englishName)});
    return t;
}

TableRows bankAccounts(Day today)
{
    TableRows t{"BANK_ACCOUNT",
                {"ACNT_ID", "BANK_ID", "BANK_NAME", "ACNT_NO", "ACCU_CLASS", "CON_PHONE", "CON_PEOPLE",
                 "BILL_RPT", "INI_DATE", "TRNDATE", "MONEY_CLASS", "BEFORE_AMT", "SAFE_AMT", "NOW_AMT",
                 "BANKSUB", "BROWSUB", "NOTE"},
                {}};
    for (const auto& a : kAccounts)
        t.rows.push_back({std::string(a.id), std::string(a.bankId), std::string(a.bankName),
                          std::string(a.accountNo), std::string(a.accountClass), std::string(a.phone),
                          std::string(a.contact), std::string("託收票據明細表"), std::string("2019/01/02"),
                          dateText(today - days(1)), std::string("NTD"), a.openingBalance, a.safetyBalance,
                          a.balance, std::string(a.ledgerAccount), std::string(a.loanLedgerAccount),
                          std::string(a.note)});
    return t;
}

TableRows notesReceivable(const std::vector<Note>& notes)
{
    TableRows t{"CHKRCV",
                {"ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE", "AMOUNT", "CURRAMT", "RATE", "TRNDATE",
                 "TRNACNT_ID", "CHK_TYPE"},
                {}};
    for (const auto& n : notes)
        t.rows.push_back({n.id, std::string(n.customer->id), std::string(n.customer->name), dateText(n.due),
                          dateText(n.advance), n.amount, n.localAmount, n.rate, dateText(n.deposited),
                          std::string(kAccounts[n.account].id), n.type});
    return t;
}

struct PlannedDocument {
    int daysBeforeToday;
    int account;
    const char* memo;
};

constexpr PlannedDocument kDocuments[] = {
    {28, 0, "城中分行託收票據兌現"},
    {14, 1, "館前分行本週兌現"},
    {14, 2, ""},
    {7, 0, "城中分行託收票據兌現"},
    {3, 3, "信義分行兌現"},
};
constexpr std::size_t kMaxLinesPerDocument = 6;

struct Documents {
    TableRows headers{"NOTEBATCH_MASTER",
                      {"MASTERBILLID", "BILL_DATE", "CHK_TYPE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID",
                       "AGREE", "TOTAL_COUNT", "TOTAL_AMOUNT", "TOTAL_CURRAMT", "NOTE", "CHG_DATE", "CHG_USER",
                       "DEP_NO", "MAIN_ACCNO"},
                      {}};
    TableRows lines{"NOTEBATCH_SUB",
                    {"MASTERBILLID", "CHK_ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE", "AMOUNT", "MONEY_ID",
                     "RATE", "CURRAMT", "REMARK", "KEYINTIME", "CHECKED", "BILL_DATE", "CHG_USER", "CHG_DATE"},
                    {}};
    TableRows counters{"TEMP_NOTEBATCHID", {"BILL_DATE", "LAST_ID"}, {}};
};

// Saved documents as the cashing window stores them: only ticked lines,
// totals over those lines, and each date's counter one past its last number.
Documents savedDocuments(Day today, const std::vector<Note>& notes, Dice& dice)
{
    Documents docs;
    // Marks notes already put on a document, so no note is cashed on two documents.
    std::vector<bool> cashed(notes.size(), false);
    // The last sequence number used on each date; the two plans 14 days back share a date and get
    // sequences 1 and 2.
    std::map<Day, std::int64_t> lastSequence;

    for (const auto& plan : kDocuments) {
        const Day date = today - days(plan.daysBeforeToday);
        std::vector<std::size_t> picked;
        // Takes at most six notes, in note order, that are not yet cashed, belong to the plan's
        // account, are type 1 and clear by the document's date.
        for (std::size_t i = 0; i < notes.size() && picked.size() < kMaxLinesPerDocument; ++i)
            if (!cashed[i] && notes[i].account == plan.account && notes[i].type == "1" && notes[i].advance <= date)
                picked.push_back(i);
        // A plan without such a note makes no document and draws no numbers for its entry times.
        if (picked.empty())
            continue;

        // Incremented before use, so a date's first document gets sequence 1.
        const std::string number = documentNumber(date, ++lastSequence[date]);
        const std::string dateString = dateText(date);
        double total = 0;
        double totalLocal = 0;
        // The window stamps lines as it loads them, one after another.
        const int minute = dice.between(0, 50);
        int second = dice.between(0, 40);
        for (const std::size_t i : picked) {
            const Note& n = notes[i];
            cashed[i] = true;
            total += n.amount;
            totalLocal += n.localAmount;
            // The seconds count up from one start per document, so each line's entry time follows
            // the last; starting at 40 or less keeps six lines below second 46.
            const std::string entered = entryTimeText(10, minute, second++, dice.between(0, 999));
            // The empty Values leave MONEY_ID and REMARK null; CHECKED is T because only ticked
            // lines are saved.
            docs.lines.rows.push_back({number, n.id, std::string(n.customer->id), std::string(n.customer->name),
                                       dateText(n.due), dateText(n.advance), n.amount, Value{}, n.rate,
                                       n.localAmount, Value{}, entered, std::string("T"), dateString,
                                       std::string(kWorkstationUserId), dateString});
        }
        const BankAccount& account = kAccounts[plan.account];
        // The header totals cover the picked lines only; CHK_TYPE, AGREE, CHG_DATE and CHG_USER
        // stay null.
        docs.headers.rows.push_back({number, dateString, Value{}, std::string(account.id),
                                     std::string(account.accountNo), std::string(account.bankName),
                                     std::string(kWorkstationUserId), Value{},
                                     static_cast<std::int64_t>(picked.size()), total, totalLocal,
                                     std::string(plan.memo), Value{}, Value{}, std::string(kWorkstationDepNo),
                                     std::string(account.ledgerAccount)});
    }
    // A date with two documents gets LAST_ID 3.
    for (const auto& [date, last] : lastSequence)
        docs.counters.rows.push_back({dateText(date), last + 1});
    return docs;
}

} // namespace

std::vector<TableRows> makeDemoData(Day today)
{
    // One Dice serves the whole run: notes draw first, then documents, so swapping these calls
    // changes the data.
    Dice dice;
    const std::vector<Note> notes = makeNotes(today, dice);
    Documents docs = savedDocuments(today, notes, dice);
    return {departments(),          bankAccounts(today),          notesReceivable(notes),
            std::move(docs.headers), std::move(docs.lines), std::move(docs.counters)};
}

} // namespace nb::setup
