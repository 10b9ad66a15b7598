#include <gtest/gtest.h>
#include "course/CourseDates.h"
#include "course/ReviewSchedule.h"

namespace
{
    ReviewSchedule::Settings sequence (int value, int maxDays = 13, bool nextDay = false)
    {
        ReviewSchedule::Settings settings;
        settings.intervalSequence = value;
        settings.maxIntervalDays = maxDays;
        settings.reviewOnNextDay = nextDay;
        return settings;
    }

    // A day in June, far from the clock changes of daylight saving time.
    Time localTime (int day, int hours, int minutes = 0)
    {
        return Time (2026, 5, day, hours, minutes, 0, 0, true);
    }
}

TEST (ReviewSchedule, EachSequenceGrowsToGraduationOnTheDueDay)
{
    struct Case
    {
        int value;
        std::vector<int> intervals; // the last one reaches MaxIntervalDays 13
    };

    const Case cases[] = {
        { 1, { 2, 3, 4, 5, 6, 8, 10, 13 } },
        { 2, { 2, 3, 4, 6, 8, 11, 16 } },
        { 3, { 2, 3, 5, 8, 13 } },
        { 4, { 2, 4, 7, 13 } },
        { 5, { 2, 4, 8, 16 } },
        { 6, { 2, 5, 12, 30 } },
        { 7, { 2, 6, 18 } },
    };

    const auto now = localTime (15, 10);

    for (auto& c : cases)
    {
        SCOPED_TRACE ("sequence " + String (c.value).toStdString());
        const auto settings = sequence (c.value);
        int interval = 0;
        String due = CourseDates::formatDate (now);

        for (size_t k = 0; k < c.intervals.size(); ++k)
        {
            EXPECT_EQ (ReviewSchedule::getNextIntervalDays (interval, true, settings), c.intervals[k]) << k;

            // Answered on the day it is due: no bonus; the last one graduates.
            const auto answer = ReviewSchedule::answer (interval, due, true, now, settings);

            if (k + 1 < c.intervals.size())
            {
                EXPECT_EQ (answer.intervalDays, c.intervals[k]);
                EXPECT_EQ (answer.reviewDate, CourseDates::formatDate (localTime (15 + c.intervals[k], 10)));
            }
            else
            {
                EXPECT_EQ (answer.intervalDays, 999999);
                EXPECT_EQ (answer.reviewDate, "1 Feb 3013");
            }

            interval = c.intervals[k];
        }
    }
}

TEST (ReviewSchedule, IntervalsAfterRightAndWrongAnswers)
{
    struct Case
    {
        const char* what;
        int value;
        bool nextDay;
        int current;
        bool correct;
        int expected;
    };

    const Case cases[] = {
        { "never scheduled", 6, false, 0, true, 2 },
        { "never scheduled, wrong", 6, false, 0, false, 2 },
        { "never scheduled, review tomorrow", 6, true, 0, false, 1 },
        { "never scheduled, review tomorrow, right", 3, true, 0, true, 1 },
        { "a negative interval from a file counts as never", 6, false, -7, true, 2 },
        { "one day, right", 6, false, 1, true, 2 },
        { "one day, wrong", 6, false, 1, false, 1 },
        { "one day, wrong, double", 5, false, 1, false, 1 },
        { "cube root: 2.518", 1, false, 2, true, 3 },
        { "cube root: 3.777", 1, false, 3, true, 4 },
        { "cube root: 5.036", 1, false, 4, true, 5 },
        { "cube root wrong at 5: 3.971", 1, false, 5, false, 4 },
        { "double wrong at 3: 1.5 to even 2", 5, false, 3, false, 2 },
        { "double wrong at 5: 2.5 to even 2", 5, false, 5, false, 2 },
        { "double wrong at 7: 3.5 to even 4", 5, false, 7, false, 4 },
        { "2.5 at 5: 12.5 to even 12", 6, false, 5, true, 12 },
        { "2.5 at 7: 17.5 to even 18", 6, false, 7, true, 18 },
        { "2.5 wrong at 12: 4.8", 6, false, 12, false, 5 },
        { "square root at 250: exactly 353.5, to even 354", 2, false, 250, true, 354 },
        { "square root at 2: 2.828", 2, false, 2, true, 3 },
        { "fibonacci wrong at 13: 8.035", 3, false, 13, false, 8 },
        { "1.8 wrong at 13: 7.22", 4, false, 13, false, 7 },
        { "triple wrong at 18", 7, false, 18, false, 6 },
        { "sequence 0 gives one day", 0, false, 5, true, 1 },
        { "sequence 8 gives one day", 8, false, 5, false, 1 },
        { "a huge interval stays an int", 7, false, std::numeric_limits<int>::max(), true,
          std::numeric_limits<int>::max() },
    };

    for (auto& c : cases)
        EXPECT_EQ (ReviewSchedule::getNextIntervalDays (c.current, c.correct, sequence (c.value, 13, c.nextDay)),
                   c.expected)
            << c.what;
}

TEST (ReviewSchedule, OverdueDaysCountFromLocalMidnightOfTheDueDate)
{
    struct Case
    {
        const char* what;
        int daysLate;     // the due date is this many days before June 15
        int hours, minutes; // the answer's time on June 15
        int current;
        int expected;
    };

    // The 2.5 sequence: 2 -> 5 and 5 -> 12 on a correct answer.
    const Case cases[] = {
        { "on the due day, just before midnight", 0, 23, 59, 2, 5 },
        { "exactly one day late: no bonus", 1, 0, 0, 2, 5 },
        { "one and a half days late: half of it rounds down to 0", 1, 12, 0, 2, 5 },
        { "a minute short of two days", 1, 23, 59, 2, 5 },
        { "exactly two days late: one more day", 2, 0, 0, 2, 6 },
        { "three days late at noon: 3.5 days, plus 1", 3, 12, 0, 2, 6 },
        { "four days late at noon: plus 2", 4, 12, 0, 2, 7 },
        { "a bonus that reaches the maximum graduates", 9, 12, 0, 5, 999999 },
    };

    const auto settings = sequence (6);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto now = localTime (15, c.hours, c.minutes);
        const auto due = CourseDates::formatDate (localTime (15 - c.daysLate, 0));

        const auto answer = ReviewSchedule::answer (c.current, due, true, now, settings);
        EXPECT_EQ (answer.intervalDays, c.expected);

        if (c.expected != 999999)
        {
            EXPECT_EQ (answer.reviewDate, CourseDates::formatDate (localTime (15 + c.expected, 0)));
        }
    }
}

TEST (ReviewSchedule, GraduatesAtTheMaximumAndNeverWithoutADueDate)
{
    const auto now = localTime (15, 9);
    const auto today = CourseDates::formatDate (now);

    // 12 -> 30 reaches 13; with 365 days it is only scheduled.
    auto answer = ReviewSchedule::answer (12, today, true, now, sequence (6, 13));
    EXPECT_EQ (answer.intervalDays, 999999);
    EXPECT_EQ (answer.reviewDate, "1 Feb 3013");

    answer = ReviewSchedule::answer (12, today, true, now, sequence (6, 365));
    EXPECT_EQ (answer.intervalDays, 30);
    EXPECT_EQ (answer.reviewDate, "15 Jul 2026");

    // Exactly the maximum graduates; one less does not.
    EXPECT_EQ (ReviewSchedule::answer (5, today, true, now, sequence (6, 12)).intervalDays, 999999);
    EXPECT_EQ (ReviewSchedule::answer (5, today, true, now, sequence (6, 13)).intervalDays, 12);

    // A wrong answer shortens it: 12 / 2.5 = 4.8.
    answer = ReviewSchedule::answer (12, today, false, now, sequence (6, 13));
    EXPECT_EQ (answer.intervalDays, 5);
    EXPECT_EQ (answer.reviewDate, "20 Jun 2026");

    // An empty date is "never": no overdue bonus.
    EXPECT_EQ (ReviewSchedule::answer (2, {}, true, now, sequence (6)).intervalDays, 5);

    EXPECT_EQ (ReviewSchedule::getFirstIntervalDays (sequence (6, 13, false)), 2);
    EXPECT_EQ (ReviewSchedule::getFirstIntervalDays (sequence (6, 13, true)), 1);
    EXPECT_EQ (ReviewSchedule::getFinishedDate(), "1 Jan 3013");
    EXPECT_EQ (ReviewSchedule::getDateAfterDays (localTime (30, 23, 30), 1), "1 Jul 2026");
}
