#pragma once

#include "data/dataset/data_source.h"
#include "data/dataset/dataset.h"
#include "data/sql_provider.h"

#include <string>

namespace nb::fb {
class Connection;
}

namespace nb {

// The change log of one cashing document, newest first: when, who (the
// engine's user and the suite's), from where, and what changed. The
// history dialog shows it, and notebatch-check --history prints it.
class ChangeHistory {
public:
    explicit ChangeHistory(fb::Connection& connection);

    // Whether the database keeps the change log at all: one made before it
    // has none until it is upgraded.
    bool logKept();
    // Reads the log of `documentNo` into CDS_History.
    void load(const std::string& documentNo);

    const std::string& documentNo() const { return documentNo_; }
    std::string caption() const { return "變更紀錄 － 兌現單 " + documentNo_; }

    // LOGGED_AT, ENGINE_USER, SUITE_USER, CLIENT_ADDRESS and the calculated
    // WHAT, with the log's own columns behind them.
    DataSet CDS_History;
    DataSource DS_History;

private:
    fb::Connection& connection_;
    SqlProvider provider_;
    std::string documentNo_;
};

// The clerk's words for what the current entry of `entry` records.
std::string describeChange(const DataSet& entry);

// Said where the database has no change log yet.
inline constexpr const char* kNoChangeLogText =
    "這個資料庫還沒有變更紀錄。請系統管理員執行 notebatch-setup 工作站資料夾 --upgrade-database。";

} // namespace nb
