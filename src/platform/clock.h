#pragma once

#include <chrono>
#include <ctime>
#include <optional>

namespace nb {

// A moment on the workstation's local clock, to the millisecond.
struct LocalDateTime {
    std::chrono::year_month_day date;
    std::chrono::milliseconds timeOfDay{0};
};

// Where "now" comes from, so that rules stamping dates and times can be
// tested at a chosen moment.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    std::chrono::year_month_day today() const { return now().date; }
};

// The system clock in the local time zone.
class SystemClock : public Clock {
public:
    LocalDateTime now() const override;

private:
    mutable std::optional<std::time_t> cachedSecond_;
    mutable std::tm cachedLocal_{};
};

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime moment) : m_moment(moment) {}
    LocalDateTime now() const override { return m_moment; }
    void set(LocalDateTime moment) { m_moment = moment; }

private:
    LocalDateTime m_moment;
};

} // namespace nb
