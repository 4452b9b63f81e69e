#include "forms/search_dialog.h"

#include "forms/user_interface.h"
#include "platform/ascii_names.h"
#include "platform/ini_file.h"
#include "platform/silent_abort.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace nb {

namespace {

std::vector<Field*> shownFields(const DataSet* dataSet)
{
    std::vector<Field*> shown;
    if (dataSet)
        for (Field* field : dataSet->fields())
            if (field->visible())
                shown.push_back(field);
    return shown;
}

} // namespace

SearchDialog::SearchDialog(Provider& provider, UserInterface& ui, std::string hostDir, SearchState& state)
    : CDS_Query("CDS_Query"), provider_(provider), ui_(ui), hostDir_(std::move(hostDir)), state_(state)
{
    CDS_Query.setProvider(&provider_);
}

SearchDialog::~SearchDialog()
{
    // The caller's data source must not outlive the result it points at.
    if (SearchSource && SearchSource->dataSet() == &CDS_Query)
        SearchSource->setDataSet(nullptr);
}

bool SearchDialog::Execute()
{
    ui_.runSearchDialog(*this);
    return state_.SearchAccepted;
}

void SearchDialog::FormActivate()
{
    // The field choice is set up even when the remembered settings or the
    // source cannot be read; the first failure is reported afterwards.
    std::exception_ptr failure;
    try {
        readRememberedSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    ComboBox1.clear();
    ComboBox2.clear();
    try {
        SearchSource->setDataSet(SourceDataSet);
        for (const Field* field : SourceDataSet->fields()) {
            ComboBox1.push_back(field->displayLabel());
            ComboBox2.push_back(field->name());
        }
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    selectCombo(state_.LastComboIndex);
    if (failure)
        std::rethrow_exception(failure);
}

void SearchDialog::readRememberedSettings()
{
    const std::string iniPath = hostDir_ + "Search.ini";
    if (!std::filesystem::exists(iniPath))
        return;
    IniFile ini(iniPath);
    state_.LastComboIndex = ini.readInteger(TableName, "Combo", 0);
    // A mode beyond the three is taken as the nearest one, as a radio
    // group would, rather than showing none and writing -1 back.
    RadioGroup1 = std::clamp(ini.readInteger(TableName, "Radio", 0), int{WholeText}, int{Substring});
    Edit1 = ini.readString(TableName, "Edit");
}

void SearchDialog::selectCombo(int index)
{
    if (index >= 0 && index < static_cast<int>(ComboBox1.size())) {
        comboIndex = index;
        comboText = ComboBox1[static_cast<std::size_t>(index)];
    } else {
        comboIndex = -1;
        comboText.clear();
    }
}

std::string SearchDialog::searchPattern() const
{
    switch (RadioGroup1) {
    case WholeText: return Edit1;
    case Prefix: return Edit1 + "%";
    default: return "%" + Edit1 + "%";
    }
}

void SearchDialog::SpeedButton1Click()
{
    if (comboText.empty()) {
        ui_.showMessage("請選擇查詢條件!");
        throw SilentAbort();
    }
    if (comboIndex < 0 || comboIndex >= static_cast<int>(ComboBox2.size()))
        throw std::out_of_range("List index out of bounds (" + std::to_string(comboIndex) + ")");
    const std::string& field = ComboBox2[static_cast<std::size_t>(comboIndex)];
    if (!isPlainIdentifier(TableName) || !isPlainIdentifier(field))
        throw std::invalid_argument("Cannot search " + TableName + "." + field);

    CDS_Query.close();
    if (CDS_Query.fieldCount() == 0 && SourceDataSet)
        for (const Field* source : SourceDataSet->fields())
            if (!source->calculated())
                CDS_Query.addField(source->def());
    CDS_Query.setCommandText("select * from " + TableName + "\nwhere " + field + " like CAST(:SEARCH_TEXT AS VARCHAR(8191))\n"
                             + ExtraClause);
    CDS_Query.clearParams();
    CDS_Query.setParam("SEARCH_TEXT", searchPattern());
    CDS_Query.open();
    if (!CDS_Query.isEmpty())
        SearchSource->setDataSet(&CDS_Query);
    else
        ui_.showMessage("找不到該條件資料!");
    retitleColumns();
}

void SearchDialog::retitleColumns()
{
    const auto shown = shownFields(SearchSource->dataSet());
    for (std::size_t i = 0; i < ComboBox1.size() && i < shown.size(); ++i)
        shown[i]->setDisplayLabel(ComboBox1[i]);
}

std::vector<std::string> SearchDialog::columnTitles() const
{
    std::vector<std::string> titles;
    for (const Field* field : shownFields(SearchSource ? SearchSource->dataSet() : nullptr))
        titles.push_back(field->displayLabel());
    return titles;
}

void SearchDialog::SpeedButton2Click()
{
    Edit1.clear();
    // The entries are renamed even when showing the caller's records fails;
    // the failure is reported afterwards, not dropped.
    std::exception_ptr failure;
    try {
        SearchSource->setDataSet(SourceDataSet);
    } catch (...) {
        failure = std::current_exception();
    }
    // Every shown field but the last one renames its entry, as the dialog
    // always has.
    const auto shown = shownFields(SearchSource->dataSet());
    for (std::size_t i = 0; i + 1 < shown.size() && i < ComboBox1.size(); ++i) {
        ComboBox1[i] = shown[i]->displayLabel();
        ComboBox2[i] = shown[i]->name();
    }
    if (comboIndex >= 0 && comboIndex < static_cast<int>(ComboBox1.size()))
        comboText = ComboBox1[static_cast<std::size_t>(comboIndex)];
    if (failure)
        std::rethrow_exception(failure);
}

void SearchDialog::FormClose()
{
    // A Search.ini that cannot be written is reported once; it must not keep
    // the dialog, and the document behind it, from closing.
    try {
        IniFile ini(hostDir_ + "Search.ini");
        ini.writeInteger(TableName, "Combo", comboIndex);
        ini.writeInteger(TableName, "Radio", RadioGroup1);
        ini.writeString(TableName, "Edit", Edit1);
    } catch (const std::exception& e) {
        ui_.showError(e.what());
    }
}

void SearchDialog::accept() { state_.SearchAccepted = true; }
void SearchDialog::cancel() { state_.SearchAccepted = false; }
void SearchDialog::comboEnter() { ui_.setFocus("DBGrid1"); }

void SearchDialog::editEnter()
{
    if (!Edit1.empty())
        SpeedButton1Click();
}

void SearchDialog::radioGroupExit()
{
    if (!Edit1.empty() && !comboText.empty())
        SpeedButton1Click();
}

} // namespace nb
