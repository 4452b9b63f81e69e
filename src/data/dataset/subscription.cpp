/*
 * Moves and ends a Subscription; reset and active reach the listener table only through a weak
 * pointer, so both do nothing once the table is gone.
 */
#include "data/dataset/subscription.h"

#include <utility>

namespace nb {

Subscription::Subscription(Subscription&& other) noexcept
    : table_(std::move(other.table_)), id_(std::exchange(other.id_, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Unhooks this listener before taking the other's.
        reset();
        table_ = std::move(other.table_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::reset()
{
    if (auto table = table_.lock())
        table->remove(id_);
    table_.reset();
    id_ = 0;
}

bool Subscription::active() const
{
    const auto table = table_.lock();
    return table && table->contains(id_);
}

} // namespace nb
