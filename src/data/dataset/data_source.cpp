#include "data/dataset/data_source.h"

#include "data/dataset/dataset.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace nb::detail {

// Listeners of one data source. Held by shared pointer so that subscriptions
// can outlive the source; a listener may unsubscribe (or subscribe others)
// while a notification is running.
class ListenerRegistry {
public:
    enum class Kind { State, Data, Any };

    struct Entry {
        std::uint64_t id;
        Kind kind;
        std::shared_ptr<std::function<void()>> plain;
        std::shared_ptr<std::function<void(Field*)>> withField;
    };

    std::uint64_t add(Entry entry)
    {
        entry.id = nextId_++;
        entries_.push_back(std::move(entry));
        return entries_.back().id;
    }

    void remove(std::uint64_t id)
    {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }

    bool contains(std::uint64_t id) const
    {
        return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    }

    void notify(Kind what, Field* field)
    {
        // A snapshot, so that changes to the list during the calls are safe;
        // listeners removed meanwhile are skipped.
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& entry : snapshot) {
            if (entry.kind != what && entry.kind != Kind::Any)
                continue;
            if (!contains(entry.id))
                continue;
            if (entry.withField)
                (*entry.withField)(field);
            else
                (*entry.plain)();
        }
    }

private:
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

} // namespace nb::detail

namespace nb {

using detail::ListenerRegistry;

Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::reset()
{
    if (auto registry = registry_.lock())
        registry->remove(id_);
    registry_.reset();
    id_ = 0;
}

bool Subscription::active() const
{
    const auto registry = registry_.lock();
    return registry && registry->contains(id_);
}

DataSource::DataSource() : registry_(std::make_shared<ListenerRegistry>()) {}

DataSource::DataSource(DataSet* dataSet) : DataSource()
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (dataSet_)
        dataSet_->detachSource(this);
}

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
    const auto id = registry_->add({0, ListenerRegistry::Kind::State,
                                    std::make_shared<std::function<void()>>(std::move(listener)), nullptr});
    return Subscription(registry_, id);
}

Subscription DataSource::onDataChange(std::function<void(Field*)> listener)
{
    const auto id = registry_->add({0, ListenerRegistry::Kind::Data, nullptr,
                                    std::make_shared<std::function<void(Field*)>>(std::move(listener))});
    return Subscription(registry_, id);
}

Subscription DataSource::onChange(std::function<void()> listener)
{
    const auto id = registry_->add({0, ListenerRegistry::Kind::Any,
                                    std::make_shared<std::function<void()>>(std::move(listener)), nullptr});
    return Subscription(registry_, id);
}

void DataSource::stateChanged()
{
    // The registry may lose its source during a call (a listener destroying
    // the window); keep it alive for the loop.
    const auto registry = registry_;
    registry->notify(ListenerRegistry::Kind::State, nullptr);
}

void DataSource::dataChanged(Field* field)
{
    const auto registry = registry_;
    registry->notify(ListenerRegistry::Kind::Data, field);
}

} // namespace nb
