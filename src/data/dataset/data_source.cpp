/*
 * Links a DataSource to a DataSet in both directions. Attaching adds the source to the dataset's
 * list, and repointing or destruction removes it. The dataset clears the source's pointer when it
 * goes first. Changes arrive through a single listener list tagged State or Data, which the three
 * subscribe methods filter.
 */
#include "data/dataset/data_source.h"

#include "data/dataset/dataset.h"

#include <utility>

namespace nb {

DataSource::DataSource() = default;

DataSource::DataSource(DataSet* dataSet) : DataSource()
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (dataSet_)
        dataSet_->detachSource(this);
}

// Pointing at the dataset already held does nothing and notifies no one. Any other change,
// including a detach to null, sends a state notice and then a data notice with nullptr.
void DataSource::setDataSet(DataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->detachSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->attachSource(this);
    stateChanged();
    dataChanged(nullptr);
}

// Returns false when there is no dataset or it is closed. A dataset already editing or inserting
// gives true without another edit(). With autoEdit off, a browsing dataset stays in Browse and
// this returns false.
bool DataSource::edit()
{
    if (!dataSet_ || !dataSet_->active())
        return false;
    if (dataSet_->state() == DataSetState::Browse && autoEdit_)
        dataSet_->edit();
    const DataSetState s = dataSet_->state();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

DataSetState DataSource::state() const
{
    return dataSet_ ? dataSet_->state() : DataSetState::Inactive;
}

Subscription DataSource::onStateChange(std::function<void()> listener)
{
    return listeners_.add([listener = std::move(listener)](Change change, Field*) {
        if (change == Change::State)
            listener();
    });
}

Subscription DataSource::onDataChange(std::function<void(Field*)> listener)
{
    return listeners_.add([listener = std::move(listener)](Change change, Field* field) {
        if (change == Change::Data)
            listener(field);
    });
}

Subscription DataSource::onChange(std::function<void()> listener)
{
    return listeners_.add([listener = std::move(listener)](Change, Field*) { listener(); });
}

void DataSource::stateChanged() { listeners_.notify(Change::State, nullptr); }

void DataSource::dataChanged(Field* field) { listeners_.notify(Change::Data, field); }

} // namespace nb
