#pragma once

#include "data/dataset/data_source.h"
#include "data/dataset/dataset.h"
#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "data/sql_provider.h"
#include "forms/base_data_form.h"
#include "forms/controls.h"
#include "forms/search_dialog.h"
#include "notebatch/document_store.h"
#include "notebatch/numbering.h"
#include "notebatch/user_context.h"
#include "notebatch/voucher_link.h"
#include "notebatch/workstation_settings.h"
#include "platform/clock.h"
#include "platform/date_settings.h"

#include <functional>
#include <set>
#include <string>

namespace nb {

// Everything the cashing window needs from where it runs.
struct NoteBatchEnvironment {
    UserInterface& ui;
    UserContext& user;
    std::string hostDir;
    const Clock& clock;
    DateSettings dateSettings;
    // Loads one check-mark image by bare file name (relative to the current
    // folder); raises when it cannot. The widget layer keeps the images.
    std::function<void(const std::string& fileName)> loadImage;
    // Starts a sibling program detached; the module passes startDetached.
    ProgramStarter startProgram;
    // What the record search remembers while the module is loaded.
    SearchState* search = nullptr;
    // Starts the voucher builder so that the window hears of its end; when
    // empty, startProgram starts it and its voucher shows at the next move.
    WatchedProgramStarter startWatchedProgram = {};
};

// The cashing window's logic: batch cashing of notes receivable. Building it
// connects the browse connection and opens the headers and departments, so a
// database that cannot be reached fails the construction.
class NoteBatchForm : public BaseDataForm {
public:
    static constexpr const char* ComponentName = "FormNoteBatch";
    static constexpr const char* Caption = "應收票據批次兌現";

    explicit NoteBatchForm(NoteBatchEnvironment environment);
    ~NoteBatchForm() override;

    // --- Window events ---
    void FormCreate() override;
    void FormClose() override;
    void FormDestroy() override;

    // --- Master and detail ---
    void CDS_NoteBatchMasterAfterOpen(DataSet&) { reloadLines(); }
    void CDS_NoteBatchMasterAfterScroll(DataSet&) { reloadLines(); }
    void DataSource1DataChange(Field* field);
    void wwDBLookupCombo1BeforeDropDown();
    void wwDBLookupCombo3BeforeDropDown();
    // Automatic edit of a bound header control: the edit right first, as the
    // Edit button checks it. True when the header is then being edited.
    bool beginHeaderEdit();

    // --- New document and cashing date ---
    void CDS_NoteBatchMasterNewRecord(DataSet& header);
    void CDS_NoteBatchSubNewRecord(DataSet& lines);
    void CDS_NoteBatchMasterBILL_DATEValidate(Field& billDate);
    void MaskEdit1Exit();
    void SpeedButton3Click();

    // --- Bank account, candidates, marks and totals ---
    void CDS_NoteBatchMasterACNT_IDValidate(Field& accountId);
    void CDS_NoteBatchSubAfterPost(DataSet& lines);
    void RecalcTotals();
    // A click on a grid cell, or a key on the grid, with the field of the
    // grid's current column.
    void bsSkinDBGrid1CellClick(const std::string& columnField);
    void bsSkinDBGrid1KeyDown(int key, const std::string& columnField);

    // --- Numbering, saving and deleting ---
    void CDS_NoteBatchMasterBeforePost(DataSet& header);
    void CDS_NoteBatchMasterAfterPost(DataSet& header);
    void CDS_NoteBatchMasterBeforeDelete(DataSet& header);
    void SaveDocument();

    // --- Voucher link ---
    void SyncVoucher();
    void SpeedButton8Click() { SyncVoucher(); }
    void ShowVoucher();
    // The builder started for `documentNo` has ended: its voucher shows if
    // that document is still the current one.
    void voucherBuilderEnded(const std::string& documentNo);

    // --- Voucher viewer, printing and document search ---
    void SpeedButton13Click();
    void SpeedButton2Click() override;
    void N8Click();
    void N9Click();

    const UserContext& user() const { return env_.user; }
    const NoteBatchEnvironment& environment() const { return env_; }

    // Data components, named as the suite names them.
    fb::Connection SQLConnection1;
    fb::Connection SQLConnection2;
    SqlProvider browseProvider;
    // The header packets, on a statement of their own beside the lines'.
    SqlProvider headerProvider;
    // Which documents hold the candidates, asked beside their reading.
    SqlProvider holdersProvider;
    fb::Query SQLQuery1;
    fb::Query SQL_DepName;
    fb::Query SQL_ACC;
    fb::Query SQLQuery9;
    fb::Query SQL_ID;
    fb::Query SQLQuery2;
    fb::Query SQLQuery3;
    fb::Query SQL_Master;
    fb::Query SQL_Sub;
    DataSet CDS_NoteBatchMaster;
    DataSet CDS_NoteBatchSub;
    DataSet CDS_BankAccount;
    DataSet CDS_AccDep;
    DataSet ACDS;
    DataSource DataSource2;
    DataSource DS_Search;
    DataSource bankAccountSource;
    DataSource departmentSource;

    // Controls whose contents the logic writes.
    TextControl MaskEdit1{"MaskEdit1"};
    TextControl Edit1{"Edit1"};
    TextControl ED_SourceID{"ED_SourceID"};
    TextControl ED_SourceMark{"ED_SourceMark"};
    CheckControl CheckBox1{"CheckBox1"};

private:
    void buildLayout();
    void wireRules();
    void toggleCurrentMark(const std::string& columnField);
    void searchDocuments(DataSet& dataSet, const std::string& table);
    std::string entryTime() const;
    bool headerBrowsing() const { return CDS_NoteBatchMaster.state() == DataSetState::Browse; }
    std::string headerText(const char* field) const { return CDS_NoteBatchMaster.fieldByName(field).asString(); }
    void registerForm();
    void reloadLines();
    void showDepartmentName(const std::string& depNo);

    NoteBatchEnvironment env_;
    WorkstationSettings settings_;
    Subscription headerDataChange_;
    DocumentNumbering numbering_;
    DocumentStore store_;
    VoucherLink voucherLink_;
    bool postingNewDocument_ = false;
    // Numbers of new documents whose save failed: still never stored, so a
    // later save of theirs must not replace a stored document of that number.
    std::set<std::string> neverStored_;
    SearchState ownSearchState_;
    // What the department name and voucher fields were last looked up for.
    std::string shownDepNo_;
    std::string shownDocumentNo_;
};

} // namespace nb
