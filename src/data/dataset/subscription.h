#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace nb {

namespace detail {

// What a subscription unhooks its listener from.
class ListenerTableBase {
public:
    virtual void remove(std::uint64_t id) = 0;
    virtual bool contains(std::uint64_t id) const = 0;

protected:
    ~ListenerTableBase() = default;
};

template <typename... Args>
class ListenerTable final : public ListenerTableBase {
public:
    std::uint64_t add(std::function<void(Args...)> listener)
    {
        entries_.push_back({nextId_, std::make_shared<Slot>(Slot{std::move(listener), false})});
        return nextId_++;
    }

    void remove(std::uint64_t id) override
    {
        std::erase_if(entries_, [id](const Entry& entry) {
            if (entry.id != id)
                return false;
            entry.slot->removed = true;
            return true;
        });
    }

    bool contains(std::uint64_t id) const override
    {
        return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& entry) { return entry.id == id; });
    }

    void notify(Args... args)
    {
        // A snapshot, so that changes to the list during the calls are safe;
        // it also keeps a listener alive while it drops itself. Listeners
        // dropped meanwhile are skipped.
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& entry : snapshot)
            if (!entry.slot->removed)
                entry.slot->call(args...);
    }

private:
    struct Slot {
        std::function<void(Args...)> call;
        bool removed;
    };
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Slot> slot;
    };

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

} // namespace detail

// Keeps one listener registered for as long as it lives. Outliving what it
// listens to is harmless.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset();
    bool active() const;

private:
    template <typename... Args>
    friend class Listeners;
    Subscription(std::weak_ptr<detail::ListenerTableBase> table, std::uint64_t id)
        : table_(std::move(table)), id_(id) {}

    std::weak_ptr<detail::ListenerTableBase> table_;
    std::uint64_t id_ = 0;
};

// The listeners to one kind of change, each kept by the subscription that
// adding it returns. Either side may go first, and during a notification a
// listener may add or drop listeners, itself included, or destroy the owner.
template <typename... Args>
class Listeners {
public:
    Listeners() = default;
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    [[nodiscard]] Subscription add(std::function<void(Args...)> listener)
    {
        const std::uint64_t id = table_->add(std::move(listener));
        return Subscription(table_, id);
    }

    void notify(Args... args) const
    {
        // The table stays for the loop even if a listener destroys the owner.
        const auto table = table_;
        table->notify(args...);
    }

private:
    std::shared_ptr<detail::ListenerTable<Args...>> table_ = std::make_shared<detail::ListenerTable<Args...>>();
};

} // namespace nb
