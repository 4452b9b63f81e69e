#pragma once

#include "data/dataset/data_source.h"
#include "data/dataset/dataset.h"

#include <string>
#include <vector>

namespace nb {

class Provider;
class UserInterface;

// What the record search remembers for as long as the module is loaded.
struct SearchState {
    bool SearchAccepted = false;
    int LastComboIndex = 0;
};

// The record search dialog's logic: look through the caller's records or
// search one table by any of its fields, whole text, prefix or substring,
// and pick a record. Settings are remembered per table in Search.ini.
class SearchDialog {
public:
    enum MatchMode { WholeText = 0, Prefix = 1, Substring = 2 };

    SearchDialog(Provider& provider, UserInterface& ui, std::string hostDir, SearchState& state);
    ~SearchDialog();
    SearchDialog(const SearchDialog&) = delete;
    SearchDialog& operator=(const SearchDialog&) = delete;

    // Set by the caller before Execute.
    DataSource* SearchSource = nullptr;
    std::string ExtraClause;
    std::string TableName;
    DataSet* SourceDataSet = nullptr;

    // Shows the dialog modally; true when the user accepted a record, which
    // is then the current record of SearchSource's dataset.
    bool Execute();

    // --- Events of the dialog ---
    void FormActivate();
    void SpeedButton1Click(); // "開始尋找"
    void SpeedButton2Click(); // "條件重設"
    void FormClose();
    void accept();            // OK, or Enter in the grid
    void cancel();            // Cancel
    void comboEnter();        // Enter in the field choice: focus to the grid
    void editEnter();         // Enter in the search text
    void radioGroupExit();    // the focus leaves the match mode

    // --- Controls ---
    std::vector<std::string> ComboBox1;  // display names
    std::vector<std::string> ComboBox2;  // field names, parallel
    int comboIndex = -1;                 // selected entry, -1 none
    std::string comboText;               // what the field choice shows
    int RadioGroup1 = Substring;
    std::string Edit1;

    DataSet CDS_Query;
    // Labels of the grid's columns, by position.
    std::vector<std::string> columnTitles() const;

private:
    void selectCombo(int index);
    void readRememberedSettings();
    std::string searchPattern() const;
    void retitleColumns();

    Provider& provider_;
    UserInterface& ui_;
    std::string hostDir_;
    SearchState& state_;
};

} // namespace nb
