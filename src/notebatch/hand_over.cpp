// Handing the current document on: its voucher to the viewer library, the
// document to the print program, finding a document by search, and showing
// a document's change log.
#include "notebatch/note_batch_form.h"

#include "notebatch/change_history.h"
#include "platform/ini_file.h"
#include "platform/plugin_library.h"
#include "platform/single_instance.h"

#include <cstdint>

namespace nb {

namespace {

// Loads the library for one call of its ShowForm3 and unloads it again.
void OpenLibraryForm(const std::string& path)
{
    PluginLibrary library(path);
    if (auto* showForm = reinterpret_cast<std::int32_t (*)()>(library.resolve("ShowForm3")))
        showForm();
}

} // namespace

void NoteBatchForm::SpeedButton13Click()
{
    IniFile(env_.hostDir + "public.ini").writeString("ACCBILL", "MASTERBILLID", ED_SourceID.text());
    OpenLibraryForm(env_.hostDir + "LedgerSheet.so");
}

void NoteBatchForm::SpeedButton2Click()
{
    BaseDataForm::SpeedButton2Click();
    const std::string documentNo = headerText("MASTERBILLID");
    if (SingleInstanceLock::isHeld("TFormPrintPick"))
        return;
    const std::string program = env_.hostDir + "PrintPick";
    if (env_.startProgram && !env_.startProgram(program, {ComponentName, documentNo}))
        ui().showError("無法啟動列印程式 " + program + "。");
}

void NoteBatchForm::N8Click()
{
    finishTyping();
    searchDocuments(CDS_NoteBatchMaster, "NOTEBATCH_MASTER");
}

void NoteBatchForm::N9Click()
{
    finishTyping();
    searchDocuments(CDS_NoteBatchSub, "NOTEBATCH_SUB");
}

void NoteBatchForm::showChangeHistory()
{
    requireRight("S_BROWSE");
    const std::string documentNo = headerText("MASTERBILLID");
    if (documentNo.empty() || CDS_NoteBatchMaster.state() == DataSetState::Insert) {
        ui().showMessage("這張兌現單尚未存檔，還沒有變更紀錄。");
        return;
    }
    ChangeHistory history(SQLConnection1);
    if (!history.logKept()) {
        showWarning(ui(), kNoChangeLogText);
        return;
    }
    history.load(documentNo);
    ui().runChangeHistory(history);
}

void NoteBatchForm::searchDocuments(DataSet& dataSet, const std::string& table)
{
    DS_Search.setDataSet(&dataSet);
    SearchDialog Frmgetdata(browseProvider, ui(), env_.hostDir, env_.search ? *env_.search : ownSearchState_);
    Frmgetdata.SearchSource = &DS_Search;
    Frmgetdata.TableName = table;
    Frmgetdata.SourceDataSet = &dataSet;
    if (!Frmgetdata.Execute())
        return;
    DataSet* chosen = DS_Search.dataSet();
    const std::string documentNo = chosen ? chosen->fieldByName("MASTERBILLID").asString() : std::string();
    if (documentNo.empty() || CDS_NoteBatchMaster.locate("MASTERBILLID", documentNo))
        return;
    // Stored after the window read past its place: the headers are read again.
    CDS_NoteBatchMaster.refresh();
    if (!CDS_NoteBatchMaster.locate("MASTERBILLID", documentNo))
        showWarning(ui(), "兌現單 " + documentNo + " 已不存在，可能已被其他工作站刪除。");
}

} // namespace nb
