// Today's course: the calendar arithmetic behind the seed, the seed itself
// pinned (every host and the board must agree on it for years to come), and
// how a host reads the date it is given.
#include "host/Today.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>

namespace {

// Walks all 3,652,059 days of the years 1 to 9999, turning each number into a date and back, so
// DateOfDay and DayNumber must be exact inverses across every month end and leap day. The checks
// are ASSERTs, so the first wrong day ends the walk instead of filling the log.
TEST(Today, DayNumbersAgreeWithTheStandardCalendarEveryDay) {
    using namespace std::chrono;
    for (int64_t n = DayNumber(1, 1, 1); n <= DayNumber(9999, 12, 31); ++n) {
        const CivilDate date = DateOfDay(n);
        ASSERT_TRUE(ValidDate(date.Year, date.Month, date.Day)) << n;
        ASSERT_EQ(DayNumber(date.Year, date.Month, date.Day), n) << FormatDate(date);
        const sys_days standard{year{date.Year} / month{static_cast<unsigned>(date.Month)} /
                                day{static_cast<unsigned>(date.Day)}};
        // sys_days counts from 1970-01-01 as day 0, so earlier dates are negative in both counts.
        ASSERT_EQ(standard.time_since_epoch().count(), n) << FormatDate(date);
    }
}

TEST(Today, SeedsOfKnownDays) {
    // Pinned: a change here changes every day's course on every host.
    const struct {
        int Year, Month, Day;
        int64_t Number;
        uint32_t Seed;
    } cases[] = {
        {1970, 1, 1, 0, 2462723854u},      {1969, 12, 31, -1, 920564995u},
        {2000, 2, 29, 11016, 1522999083u}, {2027, 1, 4, 20822, 4057124516u},
        {2027, 1, 5, 20823, 2291266074u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayNumber(c.Year, c.Month, c.Day), c.Number) << c.Year << "-" << c.Month;
        EXPECT_EQ(TodaySeed(c.Year, c.Month, c.Day), c.Seed) << c.Year << "-" << c.Month;
    }
    // Neighbouring days, and every day of two centuries, have courses of their own.
    std::set<uint32_t> seeds;
    // The set must take 73,049 seeds, one for each day from 1970 to 2169; insert returns false in
    // second for a repeat, so a single collision fails.
    for (int64_t n = DayNumber(1970, 1, 1); n <= DayNumber(2169, 12, 31); ++n) {
        const CivilDate d = DateOfDay(n);
        ASSERT_TRUE(seeds.insert(TodaySeed(d.Year, d.Month, d.Day)).second) << FormatDate(d);
    }
}

// The cases sit on both sides of midnight. Second 86399 still belongs to day 0 and 86400 opens day
// 1. Before 1970 the division must round down: -1 is in day -1, 1969-12-31, where truncating
// toward zero would give day 0.
TEST(Today, UtcDateChangesAtUtcMidnight) {
    const struct {
        int64_t Seconds;
        const char* Date;
    } cases[] = {
        {0, "1970-01-01"},          {86399, "1970-01-01"},
        {86400, "1970-01-02"},      {-1, "1969-12-31"},
        {-86400, "1969-12-31"},     {-86401, "1969-12-30"},
        {1799020799, "2027-01-03"}, {1799020800, "2027-01-04"},
        {951782400, "2000-02-29"},  {253402300799, "9999-12-31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDate(UtcDateAt(c.Seconds)), c.Date) << c.Seconds;
    }
}

TEST(Today, ReadsOnlyRealDatesInTheirOneForm) {
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"2027-01-04", true},  {"2028-02-29", true},   {"2000-02-29", true},
        {"0001-01-01", true},  {"9999-12-31", true},   {"2027-02-29", false},
        {"1900-02-29", false}, {"2027-13-01", false},  {"2027-00-10", false},
        {"2027-04-31", false}, {"2027-01-00", false},  {"0000-01-01", false},
        {"2027-1-04", false},  {"20270104", false},    {"2027-01-04 ", false},
        {"", false},           {"2027/01/04", false},  {"+027-01-04", false},
        {"2027-01-0x", false}, {"２027-01-04", false},
    };
    for (const auto& c : cases) {
        const auto date = ParseDate(c.Text);
        EXPECT_EQ(date.has_value(), c.Valid) << "'" << c.Text << "'";
        if (date) {
            // Whatever is accepted must format back to the same text, so year 1 keeps its zeros as
            // "0001-01-01".
            EXPECT_EQ(FormatDate(*date), c.Text);
        }
    }
}

// HEKIRA_DATE for the length of one test.
class DateVariable {
public:
    explicit DateVariable(const char* value) {
        if (const char* old = std::getenv(TodayVariable)) {
            // Copied into a string because the setenv below may invalidate the pointer getenv
            // returned.
            old_ = old;
            had_ = true;
        }
        value ? setenv(TodayVariable, value, 1) : unsetenv(TodayVariable);
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests see the variable as it
    // was.
    ~DateVariable() { had_ ? setenv(TodayVariable, old_.c_str(), 1) : unsetenv(TodayVariable); }

private:
    std::string old_;
    // Tells the destructor whether to put old_ back or to remove the variable.
    bool had_ = false;
};

TEST(Today, TheVariableStandsForTodayAndABadOneIsNamed) {
    CivilDate date;
    {
        DateVariable set("2031-07-15");
        // TodayDate returns an error text or nothing; on success the date arrives through its
        // argument.
        EXPECT_EQ(TodayDate(date), std::nullopt);
        EXPECT_EQ(FormatDate(date), "2031-07-15");
    }
    for (const char* bad : {"2031-7-15", "tomorrow", "2031-02-30"}) {
        DateVariable set(bad);
        const auto error = TodayDate(date);
        ASSERT_TRUE(error.has_value()) << bad;
        EXPECT_NE(error->find("HEKIRA_DATE"), std::string::npos) << *error;
        EXPECT_NE(error->find(bad), std::string::npos) << *error;
    }
    // The cast gives both elements the type const char*; with a bare nullptr the list would have
    // no single type to deduce.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        DateVariable set(unset);
        EXPECT_EQ(TodayDate(date), std::nullopt);
        // Read after TodayDate, so the difference is never negative unless the clock is set back.
        const CivilDate now = UtcToday();
        // The clock may pass midnight in between: today or the day after.
        const int64_t apart =
            DayNumber(now.Year, now.Month, now.Day) - DayNumber(date.Year, date.Month, date.Day);
        EXPECT_TRUE(apart == 0 || apart == 1) << FormatDate(date) << " " << FormatDate(now);
    }
}

}  // namespace
