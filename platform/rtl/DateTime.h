#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

/// A point on the wall clock: the days since 30 December 1899, with the time of day as the fraction.
/// It has no time zone of its own, and is local time unless something says otherwise.
struct TDateTime {
    double Days = 0;

    friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
};

struct TDateTimeParts {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MilliSecond = 0;
};

/// Nothing when the parts are no valid date and time in the years 1 to 9999.
std::optional<TDateTime> TryEncodeDateTime(const TDateTimeParts& parts);
/// These two raise EConvertError outside the years 1 to 9999.
TDateTime EncodeDateTime(const TDateTimeParts& parts);
TDateTimeParts DecodeDateTime(TDateTime value);
/// 0 for Sunday to 6 for Saturday.
int DayOfWeek(TDateTime value);

TDateTime Now();
TDateTime NowUTC();
TDateTime CvUTCToLocal(TDateTime utc);
TDateTime CvLocalToUTC(TDateTime local);

constexpr TDateTime IncSecond(TDateTime value, double seconds) {
    return {value.Days + seconds / 86400};
}
constexpr TDateTime UnixToDateTime(double seconds) {
    return IncSecond({25569}, seconds);
}
constexpr double DateTimeToUnix(TDateTime value) {
    return (value.Days - 25569) * 86400;
}

/// "2024-05-17T09:30:00", with milliseconds when there are any, and without a time zone.
std::string DateTimeToISO8601(TDateTime value);
/// Reads a date, or a date and time. One that names its time zone is converted to local time.
std::optional<TDateTime> TryISO8601ToDateTime(std::string_view text);

/// Milliseconds on a clock that never goes back. The 32-bit count wraps every 49 days.
std::uint64_t GetTickCount64();
inline std::uint32_t GetTickCount() {
    return static_cast<std::uint32_t>(GetTickCount64());
}

}  // namespace corvane
