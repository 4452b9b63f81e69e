#pragma once

#include "data/dataset/data_source.h"
#include "ui/dataset_table_model.h"

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

class QTableView;

namespace nb {
class UserInterface;
}

namespace nb::ui {

// A drop-down column: a field of the lookup set and its width in characters.
struct LookupColumn {
    std::string fieldName;
    int widthInCharacters;
    QString title;
};

struct LookupComboSettings {
    DataSource& target;       // the record whose field the combo writes
    std::string targetField;
    DataSource& lookup;       // the list it offers
    std::string lookupField;  // the list's value written into targetField
    std::vector<LookupColumn> columns;
    // Runs before the list drops down (opening the list's set when needed).
    std::function<void()> beforeDropDown;
    // Asked before a choice is written while the record is browsed; false
    // (or a refusal) drops the choice.
    std::function<bool()> beginEdit;
};

// A combo that shows a field of the current record and offers the rows of
// another set, several columns wide, to choose its value from. Only a pick
// from the opened list writes, the value already held included.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    LookupCombo(LookupComboSettings settings, UserInterface& ui, QWidget* parent = nullptr);

    void showPopup() override;
    DataSetTableModel* listModel() const { return list_; }
    // The target field's text, as the combo shows it.
    QString shownText() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Writes the value of the list's row picked from the open list.
    void choose(int row);
    void refresh();
    void applyColumnWidths();

    LookupComboSettings settings_;
    UserInterface& ui_;
    DataSetTableModel* list_;
    QTableView* listView_;
    Subscription targetChange_;
    Subscription targetState_;
    bool showing_ = false;
};

} // namespace nb::ui
