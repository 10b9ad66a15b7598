/*
 * Table-driven checks of the conversions between Time values and the date, time and stamp texts of
 * a course. Each test runs a list of inputs through one function and compares the whole text or
 * the calendar fields. Expected times are built as local times, so the results do not depend on
 * the machine's time zone. Parsing and formatting are also run against each other, month by month.
 */
#include <gtest/gtest.h>
#include "course/CourseDates.h"
#include "course/CourseFiles.h"

namespace
{
    // The month counts from 0, as in Time itself, so 11 is December. The final true makes it local
    // time, matching the local getters used below.
    Time local (int year, int month0, int day, int h = 0, int m = 0, int s = 0)
    {
        return Time (year, month0, day, h, m, s, 0, true);
    }
}

TEST (CourseDates, FormatsDateAndDateTimeTexts)
{
    struct Case { Time time; const char* date; const char* dateTime; };
    const Case cases[] = {
        { local (2018, 0, 5, 0, 0, 0), "5 Jan 2018", "5 Jan 2018 00:00:00" },
        { local (2026, 11, 14, 13, 58, 12), "14 Dec 2026", "14 Dec 2026 13:58:12" },
        { local (2024, 1, 29, 9, 5, 3), "29 Feb 2024", "29 Feb 2024 09:05:03" },
        { local (3013, 1, 1), "1 Feb 3013", "1 Feb 3013 00:00:00" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (CourseDates::formatDate (c.time), c.date);
        EXPECT_EQ (CourseDates::formatDateTime (c.time), c.dateTime);
    }
}

TEST (CourseDates, ParsesDateTextsToLocalMidnight)
{
    struct Case { const char* text; int year, month0, day; };
    // Month names match by exact case, which is why "feb" ends up in January.
    const Case cases[] = {
        { "5 Jan 2018", 2018, 0, 5 },
        { "14 Dec 2026", 2026, 11, 14 },
        { "1 Feb 3013", 3013, 1, 1 },
        { "29 Feb 2024", 2024, 1, 29 },
        { "31 Jul 2025", 2025, 6, 31 },
        // Any month text but "Feb" to "Dec" counts as January.
        { "7 Xyz 2020", 2020, 0, 7 },
        { "3 feb 2020", 2020, 0, 3 },
        { "12 January 2021", 2021, 0, 12 },
        // Empty means never: 1 January 3013.
        { "", 3013, 0, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto t = CourseDates::parseDate (c.text);
        EXPECT_EQ (t.getYear(), c.year);
        EXPECT_EQ (t.getMonth(), c.month0);
        EXPECT_EQ (t.getDayOfMonth(), c.day);
        EXPECT_EQ (t.getHours(), 0);
        EXPECT_EQ (t.getMinutes(), 0);
        EXPECT_EQ (t.getSeconds(), 0);
    }

    EXPECT_EQ (CourseDates::parseDate ("").toMilliseconds(), local (3013, 0, 1).toMilliseconds());

    // Every month survives the round trip through its text.
    for (int month = 0; month < 12; ++month)
    {
        // Day 28 exists in every month, so no date can roll over into the next one.
        const auto day = local (2027, month, 28);
        EXPECT_EQ (CourseDates::parseDate (CourseDates::formatDate (day)).toMilliseconds(), day.toMilliseconds());
    }
}

TEST (CourseDates, ParsingOddTextsStaysOnTheCalendar)
{
    // Missing parts and numbers too big for an int have no agreed date; the result just has to
    // keep a year from 1900 to 10000.
    for (auto* text : { "x", "   ", "-2147483648 Jan -2147483648", "99999999999 Dec 99999", "Jan", "5 Jan" })
    {
        SCOPED_TRACE (text);
        const auto t = CourseDates::parseDate (text);
        EXPECT_GE (t.getYear(), 1900);
        EXPECT_LE (t.getYear(), 10000);
    }
}

TEST (CourseDates, FormatsDatesForDisplay)
{
    struct Case { const char* text; const char* display; };
    // An empty text stays empty here instead of showing the year 3013 that parsing gives it.
    const Case cases[] = {
        { "5 Jan 2018", "2018-01-05" },
        { "14 Dec 2026", "2026-12-14" },
        { "1 Feb 3013", "3013-02-01" },
        { "7 Xyz 2020", "2020-01-07" },
        { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (CourseDates::formatDisplayDate (c.text), c.display) << c.text;
}

TEST (CourseDates, FormatsTimeTexts)
{
    struct Case { double seconds; const char* text; };
    // Rounding comes before the split into minutes: 59.999 becomes 60.00 and carries to 1:00.00.
    // Minutes do not roll into hours, and negative times show as zero.
    const Case cases[] = {
        { 0.0, "0:00.00" },
        { 65.3, "1:05.30" },
        { 59.999, "1:00.00" },
        { 0.125, "0:00.12" }, // a half goes to the even hundredth
        { 0.375, "0:00.38" },
        { 3600.0, "60:00.00" },
        { 754.07, "12:34.07" },
        { -3.0, "0:00.00" },
    };

    for (auto& c : cases)
        EXPECT_EQ (CourseDates::formatTimeText (c.seconds), c.text) << c.seconds;
}

TEST (CourseDates, MakesCourseNameStamps)
{
    struct Case { Time time; const char* withTime; const char* withoutTime; };
    // Months are written from 1 and padded, so month 0, day 5 gives "0105".
    const Case cases[] = {
        { local (2026, 11, 14, 13, 58, 12), "2026-1214-1358-12", "2026-1214" },
        { local (2027, 0, 5, 9, 5, 3), "2027-0105-0905-03", "2027-0105" },
        { local (2030, 9, 31, 23, 59, 59), "2030-1031-2359-59", "2030-1031" },
        { local (2031, 5, 1, 0, 0, 0), "2031-0601-0000-00", "2031-0601" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (CourseFiles::makeDateStamp (true, c.time), c.withTime);
        EXPECT_EQ (CourseFiles::makeDateStamp (false, c.time), c.withoutTime);
    }

    // With no time passed the digits are unknown, but the length is fixed: 14 digits and three
    // dashes.
    EXPECT_EQ (CourseFiles::makeDateStamp (true).length(), 17);
}
