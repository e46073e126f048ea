/*
 * Converts between calendar dates, day numbers counted from 1970-01-01 and course seeds, in
 * integer arithmetic. The host's date comes from the environment variable, parsed and checked, or
 * else from the system clock, whose seconds become a day number and then a date. A seed takes the
 * opposite path, from date to day number to mixed bits. Nothing is kept between calls.
 */
#include "host/Today.h"

#include <chrono>
#include <cstdlib>

namespace {

bool Leap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int MonthLength(int64_t year, int month) {
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : lengths[month - 1];
}

// Floor division, for days and eras before 1970 and year 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates towards zero, so a negative inexact quotient is lowered by one:
    // second -1 falls on day -1 (1969-12-31), not day 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Counts in 400-year eras starting on 1 March, so that the leap day is the
// last day of a counted year and the month lengths from March repeat simply.
constexpr int64_t DaysPerEra = 146097;
// Day number of 0000-03-01.
constexpr int64_t EraStart = -719468;

}  // namespace

bool ValidDate(int year, int month, int day) {
    // The month is tested before MonthLength uses it as an array index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthLength(year, month);
}

int64_t DayNumber(int year, int month, int day) {
    // January and February belong to the counted year before: 2027-01-04 has y = 2026, era 5,
    // yearOfEra 26, dayOfYear 306 + 3 = 309 and dayOfEra 9805, which gives day 20822.
    const int64_t y = month <= 2 ? int64_t{year} - 1 : year;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    const int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // Five months from March hold 153 days; the + 2 makes the division give each month's first
    // day: 0, 31, 61, 92.
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * DaysPerEra + dayOfEra + EraStart;
}

CivilDate DateOfDay(int64_t dayNumber) {
    const int64_t z = dayNumber - EraStart;
    const int64_t era = FloorDiv(z, DaysPerEra);
    const int64_t dayOfEra = z - era * DaysPerEra;
    // Takes out the leap days so that 365 divides evenly; the last term keeps day 146096, the
    // era's leap day, in year 399 instead of 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.Day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    date.Month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    date.Year = static_cast<int>(yearOfEra + era * 400 + (date.Month <= 2 ? 1 : 0));
    return date;
}

uint32_t TodaySeed(int year, int month, int day) {
    // The day number modulo 2^32, then murmur3's finalizer.
    uint32_t x = static_cast<uint32_t>(DayNumber(year, month, day)) + 0x9E3779B9u;
    // Each step can be undone, so different 32-bit day numbers never share a seed.
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

CivilDate UtcDateAt(int64_t secondsSinceEpoch) {
    return DateOfDay(FloorDiv(secondsSinceEpoch, 86400));
}

CivilDate UtcToday() {
    using namespace std::chrono;
    return UtcDateAt(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

std::optional<CivilDate> ParseDate(std::string_view text) {
    // The length check comes first and keeps every index below in bounds.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto number = [&](size_t from, size_t count, int& value) {
        value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    CivilDate date;
    if (!number(0, 4, date.Year) || !number(5, 2, date.Month) || !number(8, 2, date.Day) ||
        !ValidDate(date.Year, date.Month, date.Day)) {
        return std::nullopt;
    }
    return date;
}

std::string FormatDate(const CivilDate& date) {
    std::string text(10, '-');
    const auto put = [&](size_t at, size_t count, int value) {
        // Digits go in from the right, which leaves leading zeros: year 33 becomes 0033.
        for (size_t i = at + count; i-- > at; value /= 10) {
            text[i] = static_cast<char>('0' + value % 10);
        }
    };
    put(0, 4, date.Year);
    put(5, 2, date.Month);
    put(8, 2, date.Day);
    return text;
}

std::optional<std::string> TodayDate(CivilDate& date) {
    const char* given = std::getenv(TodayVariable);
    // A variable set to nothing counts as unset.
    if (!given || !*given) {
        date = UtcToday();
        return std::nullopt;
    }
    const auto parsed = ParseDate(given);
    if (!parsed) {
        // On this return `date` is left as it was.
        return std::string(TodayVariable) + " '" + std::string(given).substr(0, 40) +
               "' is not a date YYYY-MM-DD";
    }
    date = *parsed;
    return std::nullopt;
}
