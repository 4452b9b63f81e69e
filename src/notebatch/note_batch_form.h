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
#include "notebatch/loaded_document.h"
#include "notebatch/numbering.h"
#include "notebatch/user_context.h"
#include "notebatch/voucher_link.h"
#include "notebatch/workstation_settings.h"
#include "platform/clock.h"
#include "platform/date_settings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // After the browse right: a database without a bank account has nothing
    // to cash, and the clerk is told where data comes from.
    void FormShow() override;
    void FormClose() override;

    // --- Master and detail ---
    void CDS_NoteBatchMasterAfterOpen(DataSet&) { reloadLines(); }
    void CDS_NoteBatchMasterAfterScroll(DataSet&) { reloadLines(); }
    // The headers were read again, the same document current: so is it,
    // with its lines. Where it is gone, the clerk is told which went.
    void CDS_NoteBatchMasterAfterRefresh(DataSet&);
    // An edit or a new document was thrown away: the document now current
    // is shown as stored, its lines and ticks included; until that read
    // succeeds, it cannot be edited, saved or deleted.
    void CDS_NoteBatchMasterAfterCancel(DataSet&);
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
    // A date typed while the document is being edited, with the field not
    // yet left, is applied as leaving the field applies it.
    void finishTyping() override;

    // --- Bank account, candidates, marks and totals ---
    void CDS_NoteBatchMasterACNT_IDValidate(Field& accountId);
    void CDS_NoteBatchSubAfterPost(DataSet& lines);
    void RecalcTotals();
    // A click on a grid cell, or a key on the grid, with the field of the
    // grid's current column.
    void bsSkinDBGrid1CellClick(const std::string& columnField);
    void bsSkinDBGrid1KeyDown(int key, const std::string& columnField);
    // Why the line at `row` cannot be ticked: its note is on another stored
    // document. Empty for any other line.
    std::string heldLineNotice(std::size_t row) const;
    // Ticks the lines at these rows by the rule of the clerk's click, all
    // or none: a note on another document refuses the lot. Lines ticked
    // already stay as they are; the totals are worked out once at the end.
    void tickLines(const std::vector<std::size_t>& rows);

    // --- Ticking from the bank's file ---
    // "依銀行入帳檔勾選…": offered on a new or edited document whose account
    // is chosen.
    bool actTickFromStatementEnabled() const;
    // Reads the bank's statement file the clerk picks, refuses one of
    // another account, matches its entries to the listed notes and, once the
    // clerk confirms, ticks the notes chosen.
    void actTickFromStatementExecute();

    // --- Numbering, saving and deleting ---
    void CDS_NoteBatchMasterBeforePost(DataSet& header);
    void CDS_NoteBatchMasterAfterPost(DataSet& header);
    void CDS_NoteBatchMasterBeforeDelete(DataSet& header);
    void CDS_NoteBatchMasterAfterDelete(DataSet& header);
    // F7 and F6 on a document whose last read failed are refused.
    void dbSBtnEditClick() override;
    void dbSBtnDelete1Click() override;
    enum class SaveOutcome {
        Stored,
        // Not stored; the document is still being edited.
        Failed,
        // Not stored, as another workstation changed or deleted it.
        Superseded,
        // The connection dropped during the commit: stored or not.
        Uncertain,
    };
    // Stores the document being posted; the clerk is told of any failure.
    SaveOutcome SaveDocument();

    // --- Voucher link ---
    // Returns the number of the voucher it removed, empty when none.
    std::string SyncVoucher();
    void SpeedButton8Click();
    // The voucher fields: the voucher as it is, one that no longer matches
    // its document shown as such, or a voucher owed.
    void ShowVoucher();
    // The builder started for `documentNo` has ended: its voucher shows if
    // that document is still the current one, the state line says it was
    // made, and the clerk is warned when the builder left it stale or unmade.
    void voucherBuilderEnded(const std::string& documentNo);

    // --- Voucher viewer, printing and document search ---
    void SpeedButton13Click();
    void SpeedButton2Click() override;
    void N8Click();
    void N9Click();
    // "變更紀錄": the change log of the current document, newest first.
    void showChangeHistory();

    const UserContext& user() const { return env_.user; }
    const NoteBatchEnvironment& environment() const { return env_; }

    // What the widgets bind: the headers on DataSource1, the lines, and the
    // account and department lists of the two drop-downs.
    DataSource DataSource2;
    DataSource bankAccountSource;
    DataSource departmentSource;

    // Controls whose contents the logic writes.
    TextControl MaskEdit1{"MaskEdit1"};
    TextControl Edit1{"Edit1"};
    TextControl ED_SourceID{"ED_SourceID"};
    TextControl ED_SourceMark{"ED_SourceMark"};
    CheckControl CheckBox1{"CheckBox1"};

private:
    // The tests reach the write connection and the search result, which no
    // widget shows, through this one door.
    friend struct NoteBatchFormInternals;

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
    DataSet CDS_NoteBatchMaster;
    DataSet CDS_NoteBatchSub;
    DataSet CDS_BankAccount;
    DataSet CDS_AccDep;
    DataSet ACDS;
    DataSource DS_Search;

    void buildLayout();
    void wireRules();
    void toggleCurrentMark(const std::string& columnField);
    // Tells the clerk and aborts when the line's note is on another document.
    void refuseTickingHeldNote(std::size_t row);
    void refuseStatementOfAnotherAccount(const std::vector<std::string>& accounts);
    void searchDocuments(DataSet& dataSet, const std::string& table);
    std::string entryTime() const;
    bool headerBrowsing() const { return CDS_NoteBatchMaster.state() == DataSetState::Browse; }
    std::string headerText(const char* field) const { return CDS_NoteBatchMaster.fieldByName(field).asString(); }
    void registerForm();
    bool holdsBankAccounts();
    // The current document read again: a stored one with its header, a new
    // one's (no) lines.
    void reloadLines();
    void readLines(const std::string& documentNo);
    // The current header read again, and its lines, in one snapshot; false
    // when the database no longer holds it, and the next document is current.
    bool showStoredDocument(const std::string& documentNo);
    bool readStoredDocument(const std::string& documentNo);
    // After a commit of unknown outcome: the edit thrown away, the headers
    // read again, and the document shown where the database holds it.
    void showWhatWasStored(const std::string& documentNo);
    // Refuses, telling the clerk, while the browsed document's last read failed.
    void requireStoredDocumentRead();
    void headerStateChanged();
    void showDepartmentName(const std::string& depNo);
    void showCurrentLineNotice();
    void tellOnceThatVoucherMarksAreNotKept();

    NoteBatchEnvironment env_;
    WorkstationSettings settings_;
    Subscription headerDataChange_;
    DocumentNumbering numbering_;
    DocumentStore store_;
    VoucherLink voucherLink_;
    // Which documents owe a voucher, read for the voucher fields.
    VoucherDueTable shownMarks_;
    bool toldMarksNotKept_ = false;
    Subscription lineDataChange_;
    // The row the candidates were shown on, until the clerk moves: no held
    // note's notice for it before.
    std::optional<std::size_t> lineNoticeQuietOn_;
    // The document a deletion under way removes, for the state line.
    std::string deletingDocumentNo_;
    Subscription headerStateChange_;
    bool headerWasEditing_ = false;
    // Set while many lines are ticked at once: their totals follow at the end.
    bool tickingMany_ = false;
    // The current document as it was last read, while browsing; none while
    // its last read failed.
    std::optional<LoadedDocument> loaded_;
    SearchState ownSearchState_;
    // What the department name and voucher fields were last looked up for.
    std::string shownDepNo_;
    std::string shownDocumentNo_;
};

} // namespace nb
