// Today's course: one seed for everyone on a given UTC day, made from the date
// alone, so that every host (and the page, through its module) finds the same
// course offline.
//
// The seed of a date: the day's number N, counted from 1970-01-01 (day 0) in
// the proleptic Gregorian calendar (days before it are negative), taken as an
// unsigned 32-bit number modulo 2^32, then mixed by murmur3's 32-bit finalizer
// after adding the golden-ratio constant, so that neighbouring days get
// unrelated courses:
//
//     x = N + 0x9E3779B9
//     x ^= x >> 16;  x *= 0x85EBCA6B
//     x ^= x >> 13;  x *= 0xC2B2AE35
//     x ^= x >> 16;  seed = x
//
// 2027-01-04 is day 20822 and gets the seed TodaySeed(2027, 1, 4) = 4057124516.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CivilDate {
    int Year = 1970;
    int Month = 1;  // 1 to 12
    int Day = 1;    // 1 to the month's length
};

// Whether the date is a real one (years 1 to 9999).
bool ValidDate(int year, int month, int day);

// The day's number from 1970-01-01; the date must be valid.
int64_t DayNumber(int year, int month, int day);

// The date of a day number.
CivilDate DateOfDay(int64_t dayNumber);

// The seed of today's course on that UTC date; the date must be valid.
uint32_t TodaySeed(int year, int month, int day);

// The UTC date at `secondsSinceEpoch` (Unix time).
CivilDate UtcDateAt(int64_t secondsSinceEpoch);

// The UTC date now, by the system clock.
CivilDate UtcToday();

// Reads "YYYY-MM-DD"; nothing when it is not a valid date in that form.
std::optional<CivilDate> ParseDate(std::string_view text);

// "YYYY-MM-DD".
std::string FormatDate(const CivilDate& date);

// The environment variable that, when set, stands for today's date: a test
// (or a player catching up on a day) plays that day's course.
inline constexpr const char* TodayVariable = "HEKIRA_DATE";

// Today's date as the host takes it: HEKIRA_DATE when set, else the UTC date
// now. Returns what is wrong with HEKIRA_DATE, or nothing.
std::optional<std::string> TodayDate(CivilDate& date);
