#include "notebatch/note_batch_form.h"

#include "data/firebird/database_error.h"
#include "data/notebatch_fields.h"
#include "notebatch/engine_rights.h"
#include "notebatch/voucher_display.h"

namespace nb {

namespace {
constexpr const char* kConnectionName = "Lodmar";
constexpr const char* kNoBankAccount =
    "資料庫中沒有任何銀行帳戶，所以沒有可以兌現的票據。\n"
    "資料來自本套系統：請先在系統中建立銀行帳戶與託收中的應收票據。\n"
    "想先試用，可從應用程式選單中本程式的「以示範資料開啟」開啟示範工作站。";
} // namespace

NoteBatchForm::NoteBatchForm(NoteBatchEnvironment environment)
    : BaseDataForm(ComponentName, Caption, environment.ui, environment.hostDir)
    , SQLConnection1(kConnectionName)
    , SQLConnection2(kConnectionName)
    , browseProvider(SQLConnection1)
    , headerProvider(SQLConnection1)
    , holdersProvider(SQLConnection2)
    , SQLQuery1(SQLConnection1, "SQLQuery1")
    , SQL_DepName(SQLConnection1, "SQL_DepName", "select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO")
    , SQL_ACC(SQLConnection1, "SQL_ACC")
    , CDS_NoteBatchMaster("CDS_NoteBatchMaster", headerFields())
    , CDS_NoteBatchSub("CDS_NoteBatchSub", lineFields())
    , CDS_BankAccount("CDS_BankAccount", bankAccountFields())
    , CDS_AccDep("CDS_AccDep", departmentFields())
    , ACDS("ACDS")
    , env_(std::move(environment))
    , settings_(env_.hostDir, ComponentName)
    , numbering_(SQLConnection2)
    , store_(SQLConnection2, env_.dateSettings, env_.clock)
    , voucherLink_(SQLConnection1, SQLConnection2, env_.ui, env_.hostDir, env_.startProgram, env_.startWatchedProgram)
    , shownMarks_(SQLConnection1)
{
    CheckBox1.setChecked(true);
    wireRules();
    buildLayout();
}

NoteBatchForm::~NoteBatchForm() = default;

void NoteBatchForm::buildLayout()
{
    // The headers in number order, a packet at a time: the window opens as
    // fast on a long history as on a short one, and holds memory for what
    // the clerk has reached. Between packets nothing stays open: each is read
    // in the connection's read-only read-committed reading transaction, which
    // holds back no garbage collection however long the window stays open.
    // What the clerk may see: a document another workstation stores after
    // the window opened shows once the window reaches its place in number
    // order (where reading every header at open showed it only after 更新);
    // one whose place the window has passed still shows only after 更新.
    CDS_NoteBatchMaster.setProvider(&headerProvider);
    CDS_NoteBatchMaster.setPackets({"NOTEBATCH_MASTER", "MASTERBILLID", settings_.readPacketRecords()});
    CDS_NoteBatchMaster.afterOpen = [this](DataSet& ds) { CDS_NoteBatchMasterAfterOpen(ds); };
    CDS_NoteBatchMaster.afterScroll = [this](DataSet& ds) { CDS_NoteBatchMasterAfterScroll(ds); };
    CDS_NoteBatchMaster.afterRefresh = [this](DataSet& ds) { CDS_NoteBatchMasterAfterRefresh(ds); };

    CDS_NoteBatchSub.setProvider(&browseProvider);
    CDS_NoteBatchSub.setCommandText("select * from NOTEBATCH_SUB");
    CDS_NoteBatchSub.onCalcFields = [](DataSet& lines) {
        lines.fieldByName("RECID").setAsInteger(lines.recNo());
    };

    CDS_BankAccount.setProvider(&browseProvider);
    CDS_BankAccount.setCommandText("select * from BANK_ACCOUNT");
    CDS_AccDep.setProvider(&browseProvider);
    CDS_AccDep.setCommandText("select * from ACC_DEPART");

    DataSource1.setDataSet(&CDS_NoteBatchMaster);
    DataSource2.setDataSet(&CDS_NoteBatchSub);
    bankAccountSource.setDataSet(&CDS_BankAccount);
    departmentSource.setDataSet(&CDS_AccDep);
    headerDataChange_ = DataSource1.onDataChange([this](Field* field) { DataSource1DataChange(field); });

    SQLConnection1.connect();
    CDS_NoteBatchMaster.open();
    CDS_AccDep.open();
}

void NoteBatchForm::FormCreate()
{
    BaseDataForm::FormCreate();
    registerForm();
    env_.user.CurrentUserId = settings_.readUserId();
    // The change log's triggers name the suite's user beside the engine's.
    for (fb::Connection* connection : {&SQLConnection1, &SQLConnection2})
        connection->setSessionValue(kSuiteUserContext, env_.user.CurrentUserId);
    setRightsTheEngineRefuses(rightsTheEngineRefuses(SQLConnection1));
    for (const char* image : {"Bitmap1.bmp", "Bitmap2.bmp", "Bitmap3.bmp"})
        if (env_.loadImage)
            env_.loadImage(image);
    settings_.readWorkstation(ACDS, env_.user);
    settings_.applyAccountingLink(CheckBox1, env_.user);
    settings_.refuseUnstorableSettings(env_.user, rights, ui());
}

void NoteBatchForm::FormShow()
{
    BaseDataForm::FormShow();
    if (CheckRight("S_BROWSE") == 1 && !holdsBankAccounts())
        ui().messageDlg(kNoBankAccount, DialogType::Information, DialogButton::Ok, 0);
}

bool NoteBatchForm::holdsBankAccounts()
{
    SQLQuery1.setSql("select first 1 ACNT_ID from BANK_ACCOUNT");
    SQLQuery1.open();
    const bool any = !SQLQuery1.eof();
    SQLQuery1.close();
    return any;
}

void NoteBatchForm::FormClose()
{
    // A Bill.ini that cannot be written is reported once; it must not keep
    // the window from closing.
    try {
        settings_.rememberAccountingLink(CheckBox1);
    } catch (const std::exception& e) {
        ui().showError(e.what());
    }
}

void NoteBatchForm::registerForm()
{
    SQLQuery1.setSql("select * from sys_formdata where form_name = :FORM_NAME");
    SQLQuery1.setParam("FORM_NAME", std::string(ComponentName));
    SQLQuery1.open();
    if (!SQLQuery1.field("Form_name").asString().empty())
        return;
    SQLQuery1.setSql("insert into SYS_FORMDATA(Form_name,Form_caption,master_table) "
                     " values(:FORM_NAME,:FORM_CAPTION,:MASTER_TABLE)");
    SQLQuery1.setParam("FORM_NAME", std::string(ComponentName));
    SQLQuery1.setParam("FORM_CAPTION", std::string(Caption));
    SQLQuery1.setParam("MASTER_TABLE", std::string("PROVIDER"));
    try {
        SQLQuery1.execSql();
    } catch (const fb::DatabaseError& e) {
        // Another workstation registered the form in the meantime.
        if (!e.isUniqueViolation())
            throw;
    }
}

void NoteBatchForm::reloadLines()
{
    loaded_.reset();
    if (headerBrowsing() && !CDS_NoteBatchMaster.isEmpty()) {
        showStoredDocument(headerText("MASTERBILLID"));
        return;
    }
    // A new document has nothing stored to keep apart from.
    readLines(headerText("MASTERBILLID"));
}

void NoteBatchForm::readLines(const std::string& documentNo)
{
    CDS_NoteBatchSub.close();
    CDS_NoteBatchSub.setCommandText("SELECT * FROM NOTEBATCH_SUB WHERE MASTERBILLID = :MASTERBILLID");
    CDS_NoteBatchSub.clearParams();
    CDS_NoteBatchSub.setParam("MASTERBILLID", documentNo);
    CDS_NoteBatchSub.open();
}

bool NoteBatchForm::showStoredDocument(const std::string& documentNo)
{
    loaded_.reset();
    // Where the document read before this one was gone, this one is read
    // in the same snapshot.
    if (SQLConnection1.inTransaction())
        return readStoredDocument(documentNo);
    // A connection found lost is attached anew, once.
    for (int attempt = 1;; ++attempt) {
        try {
            fb::TransactionGuard snapshot(SQLConnection1, fb::TransactionGuard::Snapshot{});
            return readStoredDocument(documentNo);
        } catch (const fb::DatabaseError& e) {
            if (attempt > 1 || e.kind() != fb::DatabaseErrorKind::ConnectionLost)
                throw;
            SQLConnection1.letGoIfLost(e);
        }
    }
}

bool NoteBatchForm::readStoredDocument(const std::string& documentNo)
{
    // The header and its lines as one moment of the database saw them, so
    // that the count and totals shown are those of the lines shown.
    if (!CDS_NoteBatchMaster.refreshRecord("select * from NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID",
                                           {{"MASTERBILLID", documentNo}}))
        return false; // gone: the next one is current, and was read as it became so
    readLines(documentNo);
    loaded_ = rememberLoaded(CDS_NoteBatchMaster, CDS_NoteBatchSub);
    return true;
}

void NoteBatchForm::CDS_NoteBatchMasterAfterRefresh(DataSet&)
{
    const std::string shownBefore = loaded_ ? loaded_->documentNo : std::string();
    reloadLines();
    if (shownBefore.empty() || (loaded_ && loaded_->documentNo == shownBefore))
        return;
    const std::string now = CDS_NoteBatchMaster.isEmpty() ? std::string() : headerText("MASTERBILLID");
    if (now == shownBefore)
        return;
    ui().showMessage("兌現單 " + shownBefore + " 已不存在，可能已被其他工作站刪除。"
                     + (now.empty() ? std::string("已沒有其他兌現單。") : "現在顯示兌現單 " + now + "。"));
}

void NoteBatchForm::DataSource1DataChange(Field* field)
{
    // The date field shows the document's date whenever something other
    // than the clerk's typing sets it, so that only what was typed counts as
    // typed when an action finishes the field first.
    if (CDS_NoteBatchMaster.state() == DataSetState::Browse || (field && field->name() == "BILL_DATE"))
        MaskEdit1.setText(headerText("BILL_DATE"));
    // A column write that leaves the department and the number as they were
    // would look up what is already shown; moves, opens and posts look again.
    const std::string depNo = headerText("DEP_NO");
    const std::string documentNo = headerText("MASTERBILLID");
    if (field && depNo == shownDepNo_ && documentNo == shownDocumentNo_)
        return;
    showDepartmentName(depNo);
    ShowVoucher();
    shownDepNo_ = depNo;
}

void NoteBatchForm::showDepartmentName(const std::string& depNo)
{
    SQL_DepName.setParam("DEP_NO", depNo);
    SQL_DepName.open();
    Edit1.setText(SQL_DepName.field(0).asString());
}

void NoteBatchForm::ShowVoucher()
{
    shownDocumentNo_ = headerText("MASTERBILLID");
    const Voucher voucher = findVoucher(SQL_ACC, shownDocumentNo_);
    // A stale voucher keeps its number, which the viewer opens.
    const bool due = shownMarks_.isDue(shownDocumentNo_);
    ED_SourceID.setText(voucher.number);
    ED_SourceMark.setText(!due                   ? voucher.memo
                          : voucher.number.empty() ? "傳票尚未產生，需重新拋轉"
                                                   : "傳票與單據不符，需重新拋轉");
    ED_SourceID.setAlerting(due && !voucher.number.empty());
    ED_SourceMark.setAlerting(due);
}

bool NoteBatchForm::beginHeaderEdit()
{
    if (CDS_NoteBatchMaster.state() == DataSetState::Browse) {
        requireRight("S_EDIT");
        requireStoredDocumentRead();
    }
    DataSource1.edit();
    const auto state = CDS_NoteBatchMaster.state();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

void NoteBatchForm::wwDBLookupCombo1BeforeDropDown()
{
    if (!CDS_BankAccount.active())
        CDS_BankAccount.open();
}

void NoteBatchForm::wwDBLookupCombo3BeforeDropDown()
{
    if (!CDS_AccDep.active())
        CDS_AccDep.open();
}

} // namespace nb
