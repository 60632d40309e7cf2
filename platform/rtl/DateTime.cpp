/*
 * Converts between a day count held as a double, calendar parts, Unix time and ISO 8601 text.
 * Encoding and decoding both go through a whole number of milliseconds counted from day zero, so
 * rounding happens in one place and equal times give equal doubles. Local time is UTC moved by the
 * offset that the C library reports for that moment. Text is read by a scanner that eats its input
 * from the front, and the parts it finds pass the same range checks as those of any other caller.
 */
#include "platform/rtl/DateTime.h"

#include <fmt/core.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days cDayZero = chrono::year(1899) / 12 / 30;
constexpr double cMilliSecondsPerDay = 86'400'000;

chrono::sys_time<chrono::milliseconds> ToTimePoint(TDateTime value) {
    // The limits are 1 January of the year 1 and 1 January of the year 10000, the latter excluded.
    constexpr double cFirstDay = -693'593;
    constexpr double cEndDay = 2'958'466;
    const double milliSeconds = std::round(value.Days * cMilliSecondsPerDay);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. It must precede the cast, which is undefined for a double that does not fit the
    // integer.
    if (!(milliSeconds >= cFirstDay * cMilliSecondsPerDay && milliSeconds < cEndDay * cMilliSecondsPerDay))
        throw EConvertError(FloatToStr(value.Days) + " is not a valid date and time!");
    return cDayZero + chrono::milliseconds(static_cast<std::int64_t>(milliSeconds));
}

// Exact to the millisecond, so that a value compares equal to the one encoded from its parts.
TDateTime Shifted(TDateTime value, long seconds) {
    // Rounding to whole milliseconds first drops the error of the stored fraction. The one
    // division that follows is the same as in TryEncodeDateTime, so the same count gives the same
    // double.
    return {(std::round(value.Days * cMilliSecondsPerDay) + static_cast<double>(seconds) * 1000) / cMilliSecondsPerDay};
}

long LocalOffsetAt(TDateTime utc) {
    // Half a millisecond is added because a whole second may be stored as slightly less, and floor
    // would then pick the second before. Floor also rounds the right way before 1970, where a cast
    // would round towards zero.
    const auto time = static_cast<std::time_t>(std::floor(DateTimeToUnix(utc) + 0.0005));
    std::tm local{};
    return localtime_r(&time, &local) ? local.tm_gmtoff : 0;
}

// Each read removes what it accepts from the front of the text. A failed read does not put
// anything back, so the caller has to give up at the first false.
class TDateTimeScanner {
public:
    explicit TDateTimeScanner(std::string_view text) : FText(text) {}

    bool AtEnd() const { return FText.empty(); }

    bool Skip(char c) {
        const bool found = FText.starts_with(c);
        FText.remove_prefix(found ? 1 : 0);
        return found;
    }

    bool Number(int digits, int& value) {
        // Takes exactly the given count of digits, so "5-" fails as a month. The range is left to
        // TryEncodeDateTime.
        for (value = 0; digits > 0; --digits, FText.remove_prefix(1)) {
            if (AtEnd() || !IsDigit(FText.front()))
                return false;
            value = value * 10 + (FText.front() - '0');
        }
        return true;
    }

    bool Date(TDateTimeParts& parts) {
        return Number(4, parts.Year) && Skip('-') && Number(2, parts.Month) && Skip('-') && Number(2, parts.Day);
    }

    bool Time(TDateTimeParts& parts) {
        if (!Number(2, parts.Hour) || !Skip(':') || !Number(2, parts.Minute))
            return false;
        // Seconds may be missing: "09:30" is complete, but "09:30:" fails, because a colon calls
        // for two more digits.
        if (!Skip(':'))
            return true;
        return Number(2, parts.Second) && (!Skip('.') || Fraction(parts.MilliSecond));
    }

    /// The zone's distance from UTC in seconds.
    std::optional<int> Zone() {
        if (Skip('Z'))
            return 0;
        const int sign = Skip('+') ? 1 : Skip('-') ? -1 : 0;
        int hours = 0;
        int minutes = 0;
        if (sign == 0 || !Number(2, hours) || hours > 23)
            return std::nullopt;
        // A colon or any further text calls for minutes, so "+05", "+0530" and "+05:30" are all
        // read. The last gives 5 * 3600 + 30 * 60 = 19800.
        if ((Skip(':') || !AtEnd()) && (!Number(2, minutes) || minutes > 59))
            return std::nullopt;
        return sign * (hours * 3600 + minutes * 60);
    }

private:
    bool Fraction(int& milliSeconds) {
        const size_t before = FText.size();
        // The weights run 100, 10, 1 and then 0, so ".25" adds 200 + 50 and digits after the third
        // are read but add nothing.
        for (int digit = 0, weight = 100; Number(1, digit); weight /= 10)
            milliSeconds += digit * weight;
        // False when no digit followed the point.
        return FText.size() < before;
    }

    std::string_view FText;
};

}  // namespace

std::optional<TDateTime> TryEncodeDateTime(const TDateTimeParts& parts) {
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!within(parts.Year, 1, 9999) || !within(parts.Month, 1, 12) || !within(parts.Day, 1, 31) ||
        !within(parts.Hour, 0, 23) || !within(parts.Minute, 0, 59) || !within(parts.Second, 0, 59) ||
        !within(parts.MilliSecond, 0, 999))
        return std::nullopt;
    const auto date = chrono::year(parts.Year) / parts.Month / parts.Day;
    // The ranges above let 30 February through; the calendar refuses it here.
    if (!date.ok())
        return std::nullopt;
    // Noon on 1 January 1900 is 2 days and 12 hours after day zero: 216,000,000 ms, or 2.5.
    const chrono::milliseconds since = chrono::sys_days(date) - cDayZero + chrono::hours(parts.Hour) +
                                       chrono::minutes(parts.Minute) + chrono::seconds(parts.Second) +
                                       chrono::milliseconds(parts.MilliSecond);
    return TDateTime{static_cast<double>(since.count()) / cMilliSecondsPerDay};
}

TDateTime EncodeDateTime(const TDateTimeParts& parts) {
    if (const auto value = TryEncodeDateTime(parts))
        return *value;
    throw EConvertError("The date or the time is not valid!");
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    const auto point = ToTimePoint(value);
    // Floor keeps the time of day positive before day zero: -0.25 is 18:00 on 29 December 1899,
    // not a negative time on the 30th.
    const auto day = chrono::floor<chrono::days>(point);
    const chrono::year_month_day date(day);
    const chrono::hh_mm_ss time(point - day);
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count()),
            static_cast<int>(time.subseconds().count())};
}

int DayOfWeek(TDateTime value) {
    return static_cast<int>(chrono::weekday(chrono::floor<chrono::days>(ToTimePoint(value))).c_encoding());
}

TDateTime Now() {
    // The C library takes a process-wide lock to find the offset, so each thread asks once a second at most.
    thread_local std::int64_t offsetSecond = -1;
    thread_local long offset = 0;
    const TDateTime utc = NowUTC();
    // The kept offset is used again while the UTC second stays the same. The start value of -1
    // matches no second after 1970, so the first call looks it up.
    if (const auto second = static_cast<std::int64_t>(DateTimeToUnix(utc)); second != offsetSecond) {
        offsetSecond = second;
        offset = LocalOffsetAt(utc);
    }
    return Shifted(utc, offset);
}

TDateTime NowUTC() {
    const auto since = chrono::floor<chrono::milliseconds>(chrono::system_clock::now()) - cDayZero;
    return {static_cast<double>(since.count()) / cMilliSecondsPerDay};
}

TDateTime CvUTCToLocal(TDateTime utc) {
    return Shifted(utc, LocalOffsetAt(utc));
}

TDateTime CvLocalToUTC(TDateTime local) {
    // The offset depends on the UTC time that is being sought, so it is looked up twice. In Berlin
    // on 31 March 2024, 01:30 taken as UTC gives +2 hours and an estimate of 23:30; the offset
    // there is +1, which gives the right 00:30.
    const TDateTime estimate = Shifted(local, -LocalOffsetAt(local));
    return Shifted(local, -LocalOffsetAt(estimate));
}

std::string DateTimeToISO8601(TDateTime value) {
    const TDateTimeParts parts = DecodeDateTime(value);
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", parts.Year, parts.Month, parts.Day,
                                   parts.Hour, parts.Minute, parts.Second);
    if (parts.MilliSecond != 0)
        text += fmt::format(".{:03}", parts.MilliSecond);
    return text;
}

std::optional<TDateTime> TryISO8601ToDateTime(std::string_view text) {
    TDateTimeScanner scanner(text);
    TDateTimeParts parts;
    if (!scanner.Date(parts) || ((scanner.Skip('T') || scanner.Skip(' ')) && !scanner.Time(parts)))
        return std::nullopt;
    const auto value = TryEncodeDateTime(parts);
    // Covers two results: nothing for impossible parts, and the value as it stands when no zone
    // follows.
    if (!value || scanner.AtEnd())
        return value;
    const auto zone = scanner.Zone();
    if (!zone || !scanner.AtEnd())
        return std::nullopt;
    // The zone is ahead of UTC by its offset, so it is subtracted: 09:30+02:00 is 07:30 UTC, which
    // is then moved to local time.
    return CvUTCToLocal(Shifted(*value, -*zone));
}

std::uint64_t GetTickCount64() {
    return chrono::floor<chrono::milliseconds>(chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace corvane
