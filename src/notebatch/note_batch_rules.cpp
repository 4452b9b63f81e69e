// The cashing window's document rules: new document and date, bank account
// and candidates, marks and totals, numbering, save, delete, voucher link.
#include "notebatch/note_batch_form.h"

#include "forms/date_picker.h"
#include "notebatch/candidates.h"
#include "notebatch/held_notes.h"
#include "notebatch/marking.h"
#include "platform/programming_error.h"
#include "platform/silent_abort.h"

#include <optional>

namespace nb {

namespace {
constexpr int kSpaceKey = 32;
} // namespace

void NoteBatchForm::wireRules()
{
    CDS_NoteBatchMaster.onNewRecord = [this](DataSet& ds) { CDS_NoteBatchMasterNewRecord(ds); };
    CDS_NoteBatchMaster.beforePost = [this](DataSet& ds) { CDS_NoteBatchMasterBeforePost(ds); };
    CDS_NoteBatchMaster.afterPost = [this](DataSet& ds) { CDS_NoteBatchMasterAfterPost(ds); };
    CDS_NoteBatchMaster.beforeDelete = [this](DataSet& ds) { CDS_NoteBatchMasterBeforeDelete(ds); };
    CDS_NoteBatchMaster.afterDelete = [this](DataSet& ds) { CDS_NoteBatchMasterAfterDelete(ds); };
    CDS_NoteBatchMaster.afterCancel = [this](DataSet& ds) { CDS_NoteBatchMasterAfterCancel(ds); };
    CDS_NoteBatchMaster.fieldByName("BILL_DATE").onValidate = [this](Field& f) {
        CDS_NoteBatchMasterBILL_DATEValidate(f);
    };
    CDS_NoteBatchMaster.fieldByName("ACNT_ID").onValidate = [this](Field& f) {
        CDS_NoteBatchMasterACNT_IDValidate(f);
    };
    CDS_NoteBatchSub.onNewRecord = [this](DataSet& ds) { CDS_NoteBatchSubNewRecord(ds); };
    CDS_NoteBatchSub.afterPost = [this](DataSet& ds) { CDS_NoteBatchSubAfterPost(ds); };
    lineDataChange_ = DataSource2.onDataChange([this](Field*) { showCurrentLineNotice(); });
    headerStateChange_ = DataSource1.onStateChange([this] { headerStateChanged(); });
    voucherLink_.onBuilderEnded = [this](const std::string& documentNo) { voucherBuilderEnded(documentNo); };
}

// --- New document and cashing date ---

void NoteBatchForm::CDS_NoteBatchMasterNewRecord(DataSet& header)
{
    const auto& dates = env_.dateSettings;
    header.fieldByName("BILL_DATE").setAsString(formatDate(env_.clock.today(), "YYYY/MM/DD", dates));
    header.fieldByName("MASTERBILLID").setAsString(formatDate(env_.clock.today(), "YYYYMMDD", dates) + "xxxx");
    header.fieldByName("EMPLOYEE_ID").setAsString(env_.user.CurrentUserId);
    header.fieldByName("DEP_NO").setAsString(env_.user.CurrentDepNo);
    MaskEdit1.setText(formatDate(env_.clock.today(), "YYYY/MM/DD", dates));
}

void NoteBatchForm::CDS_NoteBatchSubNewRecord(DataSet& lines)
{
    lines.fieldByName("MASTERBILLID").setAsString(headerText("MASTERBILLID"));
    lines.fieldByName("KEYINTIME").setAsString(entryTime());
}

std::string NoteBatchForm::entryTime() const
{
    return formatTime(env_.clock.now().timeOfDay, "hh:nn:ss zz", env_.dateSettings);
}

void NoteBatchForm::CDS_NoteBatchMasterBILL_DATEValidate(Field& billDate)
{
    if (CDS_NoteBatchMaster.state() != DataSetState::Insert)
        return;
    numbering_.ensureCounterRow(normalisedDate(billDate.asString(), env_.dateSettings));
}

void NoteBatchForm::MaskEdit1Exit()
{
    try {
        StrToDate(MaskEdit1.text(), env_.dateSettings);
        if (headerBrowsing()) {
            showWarning(ui(), "請先進入修改狀態..!");
            ui().setFocus(MaskEdit1.name());
            return;
        }
        CDS_NoteBatchMaster.fieldByName("BILL_DATE").setAsString(MaskEdit1.text());
    } catch (const DateError&) {
        showWarning(ui(), "日期格式錯誤..!");
        ui().setFocus(MaskEdit1.name());
        throw SilentAbort();
    } catch (...) {
        // Anything else (the counter row, the connection) is no fault of
        // the date: it reaches the error box as what it is.
        ui().setFocus(MaskEdit1.name());
        throw;
    }
}

void NoteBatchForm::finishTyping()
{
    if (!headerBrowsing() && MaskEdit1.text() != headerText("BILL_DATE"))
        MaskEdit1Exit();
}

void NoteBatchForm::SpeedButton3Click()
{
    if (headerBrowsing())
        return;
    DatePicker FormGetDate(env_.dateSettings);
    if (!FormGetDate.Execute(ui()))
        return;
    CDS_NoteBatchMaster.fieldByName("BILL_DATE").setAsString(FormGetDate.GetDateText("YYYY/MM/DD"));
    MaskEdit1.setText(FormGetDate.GetDateText("YYYY/MM/DD"));
}

// --- Bank account, candidates, marks and totals ---

void NoteBatchForm::CDS_NoteBatchMasterACNT_IDValidate(Field& accountId)
{
    const std::string account = accountId.asString();
    // Everything that can fail is read before anything changes, so that a
    // failed choice leaves the document as it was.
    const std::optional<BankAccount> bank = findBankAccount(SQLQuery1, account);
    const std::string cashingDate = normalisedDate(headerText("BILL_DATE"), env_.dateSettings);
    const NewLineStamp stamp{headerText("MASTERBILLID"), [this] { return entryTime(); }};
    const Candidates candidates =
        readCandidates({browseProvider, holdersProvider}, CDS_NoteBatchSub, account, cashingDate,
                       headerText("MASTERBILLID"), stamp);

    // The bank fields belong to the account chosen: one the bank list no
    // longer holds leaves them empty rather than showing, and storing for
    // the voucher, those of the account chosen before.
    CDS_NoteBatchMaster.fieldByName("ACNT_NO").setAsString(bank ? bank->accountNo : std::string());
    CDS_NoteBatchMaster.fieldByName("BANK_NAME").setAsString(bank ? bank->bankName : std::string());
    if (!bank)
        CDS_NoteBatchMaster.fieldByName("MAIN_ACCNO").setAsString(std::string());
    // The lines are added in one go and the totals worked out once at the
    // end rather than after each line: the clerk sees the same lines and
    // totals, at a fraction of the cost of a list of thousands of notes.
    showCandidates(CDS_NoteBatchSub, candidates);
    RecalcTotals();
    // The list just shown is no row the clerk went to: a held note's notice
    // waits until the clerk moves onto one.
    lineNoticeQuietOn_ = CDS_NoteBatchSub.isEmpty() ? std::nullopt : std::optional(CDS_NoteBatchSub.currentRow());
    setStateLineNote({});
}

void NoteBatchForm::CDS_NoteBatchSubAfterPost(DataSet&)
{
    if (!tickingMany_)
        RecalcTotals();
}

void NoteBatchForm::RecalcTotals()
{
    nb::RecalcTotals(CDS_NoteBatchSub, CDS_NoteBatchMaster);
}

void NoteBatchForm::bsSkinDBGrid1CellClick(const std::string& columnField)
{
    toggleCurrentMark(columnField);
}

void NoteBatchForm::bsSkinDBGrid1KeyDown(int key, const std::string& columnField)
{
    if (key == kSpaceKey)
        toggleCurrentMark(columnField);
}

std::string NoteBatchForm::heldLineNotice(std::size_t row) const
{
    const DataSet& lines = CDS_NoteBatchSub;
    if (!lines.active() || row >= lines.recordCount())
        return {};
    const std::optional<std::string> holder = holderInMemo(lines.textAt(row, lines.fieldByName("REMARK").index()));
    return holder ? heldNoteMessage(lines.textAt(row, lines.fieldByName("CHK_ID").index()), *holder) : std::string();
}

void NoteBatchForm::showCurrentLineNotice()
{
    const DataSet& lines = CDS_NoteBatchSub;
    const bool onALine = lines.active() && !lines.isEmpty();
    if (onALine && lineNoticeQuietOn_ == lines.currentRow())
        return;
    lineNoticeQuietOn_.reset();
    setStateLineNote(onALine ? heldLineNotice(lines.currentRow()) : std::string());
}

void NoteBatchForm::toggleCurrentMark(const std::string& columnField)
{
    if (columnField != "CHECKED")
        return;
    if (headerBrowsing()) {
        requireRight("S_EDIT");
        requireStoredDocumentRead();
    }
    if (CDS_NoteBatchSub.isEmpty())
        return;
    // Taking a held note's tick away stays allowed.
    if (!showsAsTicked(CDS_NoteBatchSub.fieldByName("CHECKED").asString()))
        refuseTickingHeldNote(CDS_NoteBatchSub.currentRow());
    toggleMark(CDS_NoteBatchSub);
}

void NoteBatchForm::refuseTickingHeldNote(std::size_t row)
{
    // A note on another stored document is never cashed twice.
    const std::string notice = heldLineNotice(row);
    if (notice.empty())
        return;
    showWarning(ui(), notice);
    throw SilentAbort();
}

void NoteBatchForm::tickLines(const std::vector<std::size_t>& rows)
{
    DataSet& lines = CDS_NoteBatchSub;
    if (headerBrowsing()) {
        requireRight("S_EDIT");
        requireStoredDocumentRead();
    }
    const std::size_t mark = lines.fieldByName("CHECKED").index();
    std::vector<std::size_t> unticked;
    for (const std::size_t row : rows)
        if (row < lines.recordCount() && !countsAsMarked(lines.textAt(row, mark)))
            unticked.push_back(row);
    // Every refusal before the first tick, so that the lot goes in or nothing.
    for (const std::size_t row : unticked)
        refuseTickingHeldNote(row);
    if (unticked.empty())
        return;
    const std::size_t current = lines.currentRow();
    const auto goTo = [&lines](std::size_t row) {
        lines.first();
        lines.moveBy(static_cast<int>(row));
    };
    try {
        ControlsDisabledScope quiet(lines);
        tickingMany_ = true;
        for (const std::size_t row : unticked) {
            goTo(row);
            toggleMark(lines);
        }
        tickingMany_ = false;
        goTo(current);
    } catch (...) {
        tickingMany_ = false;
        RecalcTotals();
        throw;
    }
    RecalcTotals();
}

// --- Numbering, saving and deleting ---

void NoteBatchForm::CDS_NoteBatchMasterBeforePost(DataSet& header)
{
    if (CDS_NoteBatchSub.recordCount() == 0) {
        showWarning(ui(), "該帳戶無未兌票據資料");
        throw SilentAbort();
    }
    const bool isNew = header.state() == DataSetState::Insert;
    if (!isNew)
        requireStoredDocumentRead();
    // Refused before a number is taken for it.
    try {
        requireTickedNote(CDS_NoteBatchSub, isNew ? std::string() : headerText("MASTERBILLID"));
    } catch (const DocumentRefused& e) {
        showWarning(ui(), std::string("交易失敗..!\n") + e.what());
        throw SilentAbort();
    }
    // The totals stored are those of the lines stored, whatever was typed
    // into the total fields.
    RecalcTotals();
    const std::string unnumbered = headerText("MASTERBILLID");
    if (isNew) {
        const std::string date = normalisedDate(headerText("BILL_DATE"), env_.dateSettings);
        header.fieldByName("MASTERBILLID").setAsString(numbering_.AllocateBillNo(date));
    }
    if (const std::optional<BankAccount> bank = findBankAccount(SQLQuery1, headerText("ACNT_ID")))
        header.fieldByName("MAIN_ACCNO").setAsString(bank->ledgerAccount);

    // The document is stored before the window takes it as posted: a save
    // that fails leaves the clerk editing, with every change still there.
    switch (SaveDocument()) {
    case SaveOutcome::Stored:
        return;
    case SaveOutcome::Failed:
        // A number taken for a document never stored goes with it; the
        // next save takes a new one.
        if (isNew)
            header.fieldByName("MASTERBILLID").setAsString(unnumbered);
        throw SilentAbort();
    case SaveOutcome::Superseded:
        // Thrown away; the cancel shows what is stored.
        header.cancel();
        return;
    case SaveOutcome::Uncertain:
        showWhatWasStored(headerText("MASTERBILLID"));
        return;
    }
}

void NoteBatchForm::CDS_NoteBatchMasterAfterPost(DataSet&)
{
    // The statements of the save have stored it already.
    CDS_NoteBatchMaster.mergeChangeLog();
    const std::string number = headerText("MASTERBILLID");
    if (CheckBox1.checked())
        tellOnceThatVoucherMarksAreNotKept();
    // The window shows what was stored (the date as stored, no unticked
    // candidates), so that a refresh or the next save starts from it.
    try {
        // Gone already: another workstation deleted it since the commit.
        if (!showStoredDocument(number))
            return;
    } catch (const std::exception& e) {
        ui().showError("兌現單 " + number + " 已儲存，但重新讀取失敗：" + e.what());
    }
    // With the link off the save itself removed the voucher.
    if (CheckBox1.checked())
        SyncVoucher();
    else
        ShowVoucher();
    announce("已儲存兌現單 " + number);
}

NoteBatchForm::SaveOutcome NoteBatchForm::SaveDocument()
{
    const std::string number = headerText("MASTERBILLID");
    const bool isNew = CDS_NoteBatchMaster.state() == DataSetState::Insert;
    // Lines that could not be read leave nothing to compare with, which
    // refuses the save as well.
    const LoadedDocument seen = loaded_ && loaded_->documentNo == number ? *loaded_ : LoadedDocument{number, {}, {}};
    try {
        store_.save(CDS_NoteBatchMaster, CDS_NoteBatchSub, env_.user.CurrentUserId, isNew ? nullptr : &seen,
                    CheckBox1.checked());
        return SaveOutcome::Stored;
    } catch (const ProgrammingError&) {
        // Not the document's fault: the default error box shows it as it is.
        throw;
    } catch (const DocumentOutOfDate& e) {
        showWarning(ui(), std::string("交易失敗..!\n") + e.what());
        return SaveOutcome::Superseded;
    } catch (const OutcomeUnknown& e) {
        showWarning(ui(), e.what());
        return SaveOutcome::Uncertain;
    } catch (const std::exception& e) {
        // The fixed first line, then why: the note and the document holding
        // it, or the database's own words.
        showWarning(ui(), std::string("交易失敗..!\n") + e.what());
        return SaveOutcome::Failed;
    }
}

void NoteBatchForm::showWhatWasStored(const std::string& documentNo)
{
    // The edit goes; the headers are read again on a new connection, and
    // the document shows if the database holds it.
    loaded_.reset();
    CDS_NoteBatchMaster.cancel();
    try {
        CDS_NoteBatchMaster.refresh();
        if (CDS_NoteBatchMaster.locate("MASTERBILLID", documentNo))
            return;
    } catch (const std::exception& e) {
        ui().showError(std::string("重新讀取兌現單失敗：") + e.what());
    }
}

void NoteBatchForm::tellOnceThatVoucherMarksAreNotKept()
{
    if (toldMarksNotKept_ || store_.keepsVoucherMarks())
        return;
    toldMarksNotKept_ = true;
    showWarning(ui(), "此資料庫無法記錄需重新拋轉的傳票：修改過的兌現單，其傳票與單據不符時不會標示。\n"
                      "請系統管理員升級資料庫。");
}

void NoteBatchForm::requireStoredDocumentRead()
{
    if (CDS_NoteBatchMaster.isEmpty() || CDS_NoteBatchMaster.state() == DataSetState::Insert || loaded_)
        return;
    showWarning(ui(), "兌現單 " + headerText("MASTERBILLID") + " 尚未重新讀取成功，畫面上的內容可能不是資料庫中的內容。\n"
                      "請按「更新」重新讀取後再修改。");
    throw SilentAbort();
}

void NoteBatchForm::dbSBtnEditClick()
{
    BaseDataForm::dbSBtnEditClick();
    requireStoredDocumentRead();
}

void NoteBatchForm::dbSBtnDelete1Click()
{
    BaseDataForm::dbSBtnDelete1Click();
    requireStoredDocumentRead();
}

void NoteBatchForm::CDS_NoteBatchMasterBeforeDelete(DataSet&)
{
    const std::string number = headerText("MASTERBILLID");
    requireStoredDocumentRead();
    if (!askYesNo(ui(), "確定刪除兌現單 " + number + "？"))
        throw SilentAbort();
    try {
        store_.remove(*loaded_);
        deletingDocumentNo_ = number;
        return;
    } catch (const ProgrammingError&) {
        throw;
    } catch (const DocumentOutOfDate& e) {
        showWarning(ui(), std::string("刪除失敗..!\n") + e.what());
    } catch (const OutcomeUnknown& e) {
        showWarning(ui(), e.what());
    } catch (const std::exception& e) {
        showWarning(ui(), "刪除失敗..!\n兌現單 " + number + " 沒有刪除：" + e.what());
        throw SilentAbort();
    }
    // What the database holds now: the document as another workstation
    // left it, or the next one where it is gone.
    try {
        showStoredDocument(number);
    } catch (const std::exception& e) {
        loaded_.reset();
        ui().showError(std::string("重新讀取兌現單失敗：") + e.what());
    }
    throw SilentAbort();
}

void NoteBatchForm::CDS_NoteBatchMasterAfterDelete(DataSet&)
{
    // The deletion's statements have removed it from the database too.
    CDS_NoteBatchMaster.mergeChangeLog();
    announce("已刪除兌現單 " + deletingDocumentNo_);
}

void NoteBatchForm::headerStateChanged()
{
    const bool editing = !headerBrowsing();
    // The lines on screen were the edit's: until the document is read
    // again nothing of them shows, and it cannot be edited, saved or
    // deleted. The header's own notices may fail before that read comes.
    if (headerWasEditing_ && !editing && CDS_NoteBatchMaster.active()) {
        loaded_.reset();
        CDS_NoteBatchSub.close();
    }
    headerWasEditing_ = editing;
}

void NoteBatchForm::CDS_NoteBatchMasterAfterCancel(DataSet&)
{
    // Header, ticks and totals as stored now, also where another workstation
    // saved the document meanwhile.
    if (!CDS_NoteBatchMaster.isEmpty())
        showStoredDocument(headerText("MASTERBILLID"));
}

// --- Voucher link ---

std::string NoteBatchForm::SyncVoucher()
{
    const std::string removed = voucherLink_.sync(headerText("MASTERBILLID"), CheckBox1.checked());
    ShowVoucher();
    return removed;
}

void NoteBatchForm::SpeedButton8Click()
{
    const std::string documentNo = headerText("MASTERBILLID");
    if (const std::string removed = SyncVoucher(); !removed.empty())
        announce("已刪除兌現單 " + documentNo + " 的傳票 " + removed);
}

void NoteBatchForm::voucherBuilderEnded(const std::string& documentNo)
{
    // Heard of outside any handler of the window: its error box is here.
    try {
        if (CDS_NoteBatchMaster.active() && headerText("MASTERBILLID") == documentNo)
            ShowVoucher();
        if (const std::string built = voucherLink_.voucherAfterBuilder(documentNo); !built.empty())
            announce("傳票 " + built + " 已產生（兌現單 " + documentNo + "）");
    } catch (const std::exception& e) {
        ui().showError(e.what());
    }
}

} // namespace nb
