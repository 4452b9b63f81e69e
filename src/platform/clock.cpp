#include "platform/clock.h"

#include <ctime>

namespace nb {

LocalDateTime SystemClock::now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Converting to local time costs more than reading the clock; within
    // one second the conversion is the same.
    if (!cachedSecond_ || *cachedSecond_ != ts.tv_sec) {
        ::localtime_r(&ts.tv_sec, &cachedLocal_);
        cachedSecond_ = ts.tv_sec;
    }
    const std::tm& local = cachedLocal_;

    using namespace std::chrono;
    LocalDateTime moment;
    moment.date = year_month_day{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                                 day{unsigned(local.tm_mday)}};
    // A leap second shows as second 60; keep the time of day within the day.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    moment.timeOfDay = hours{local.tm_hour} + minutes{local.tm_min} + seconds{second}
                       + milliseconds{ts.tv_nsec / 1'000'000};
    return moment;
}

} // namespace nb
