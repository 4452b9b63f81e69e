#pragma once

#include "data/dataset/dataset_state.h"
#include "data/dataset/subscription.h"

#include <functional>

namespace nb {

class DataSet;
class DataSource;
class Field;

// Connects controls to a dataset. Several sources may show one dataset, and a
// source may be pointed at another dataset at any time; either side may be
// destroyed first.
class DataSource {
public:
    DataSource();
    explicit DataSource(DataSet* dataSet);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // Repointing tells the listeners of a state change and a data change.
    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }

    // Whether typing into a control may put the browsed dataset into edit
    // state; controls call edit() for that.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    // Puts a browsing dataset into edit state when autoEdit allows; true
    // when the dataset is then editing or inserting.
    bool edit();

    // Inactive when no dataset is attached.
    DataSetState state() const;

    // State changes: open, close, edit, insert, post, cancel.
    [[nodiscard]] Subscription onStateChange(std::function<void()> listener);
    // A field was written (the field), or rows or the cursor changed
    // (nullptr): opened, refreshed, scrolled, posted, cancelled, emptied.
    [[nodiscard]] Subscription onDataChange(std::function<void(Field*)> listener);
    // Either of the above: anything that can change a navigator's buttons.
    [[nodiscard]] Subscription onChange(std::function<void()> listener);

private:
    friend class DataSet;
    void stateChanged();
    void dataChanged(Field* field);
    void datasetDestroyed() { dataSet_ = nullptr; }

    enum class Change { State, Data };

    DataSet* dataSet_ = nullptr;
    bool autoEdit_ = true;
    Listeners<Change, Field*> listeners_;
};

} // namespace nb
