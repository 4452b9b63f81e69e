#include "platform/clock.h"

#include <ctime>

namespace nb {

LocalDateTime SystemClock::now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);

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
