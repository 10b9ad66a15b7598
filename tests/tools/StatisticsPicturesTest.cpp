#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "course/CourseTestSupport.h"
#include "course/ReviewHistory.h"
#include "tools/StatisticsPictures.h"
#include "workflow/Statistics.h"

#include <set>

// Where a day sits in the calendar of the last twelve months: weeks from
// Monday, this week in the last column.
TEST (StatisticsPictures, DaysFindTheirWeekAndWeekday)
{
    const Time wednesday (2026, 11, 16, 9, 0, 0, 0, true); // 16 December 2026
    ASSERT_EQ (wednesday.getDayOfWeek(), 3);
    const int last = StatisticsPictures::weeks - 1;

    struct Case { int daysBack; int column; int row; };
    const Case cases[] = {
        { 0, last, 2 },       // today, a Wednesday
        { 2, last, 0 },       // Monday of this week
        { 3, last - 1, 6 },   // the Sunday before: last week
        { 9, last - 1, 0 },
        { 10, last - 2, 6 },
        { 364, 0, 2 },        // the oldest day shown: 52 weeks back
        { 365, -1, -1 },      // more than a year ago
        { -1, -1, -1 },       // tomorrow
    };

    for (auto& c : cases)
        EXPECT_EQ (StatisticsPictures::calendarCell (wednesday - RelativeTime::days (c.daysBack), wednesday),
                   Point<int> (c.column, c.row)) << c.daysBack;

    // Every day of the year has a square of its own.
    std::set<std::pair<int, int>> cells;

    for (int back = 0; back < 365; ++back)
    {
        const auto p = StatisticsPictures::calendarCell (wednesday - RelativeTime::days (back), wednesday);
        ASSERT_GE (p.x, 0) << back;
        cells.insert ({ p.x, p.y });
    }

    EXPECT_EQ (cells.size(), 365u);

    struct Shade { int reviews, busiest, shade; };
    for (auto& s : { Shade { 0, 50, 0 }, Shade { 1, 50, 1 }, Shade { 20, 50, 2 }, Shade { 49, 50, 4 },
                     Shade { 50, 50, 4 }, Shade { 3, 3, 4 }, Shade { 1, 3, 2 } })
        EXPECT_EQ (StatisticsPictures::shadeOf (s.reviews, s.busiest), s.shade) << s.reviews << "/" << s.busiest;
}

// Ctrl+I's window: the settings' counters under the box's title, then the
// pictures; photographed with a year of reviews in each language.
TEST (StatisticsPictures, TheWindowIsPhotographedInThreeLanguages)
{
    const auto today = Time::getCurrentTime();
    ReviewStatistics stats;
    Random random (7);

    for (int back = 0; back < ReviewStatistics::calendarDays; ++back)
    {
        // Busy weekdays, quieter weekends, a holiday in the summer.
        const auto day = today - RelativeTime::days (back);
        const bool weekend = day.getDayOfWeek() == 0 || day.getDayOfWeek() == 6;

        if ((back > 150 && back < 170) || (back > 0 && random.nextInt (10) < (weekend ? 5 : 1)))
            continue;

        const auto n = 5 + random.nextInt (weekend ? 15 : 60);
        stats.reviewsPerDay[ReviewHistory::dayOf (day)] = n;
        stats.totalReviews += n;
    }

    stats.reviewDays = (int) stats.reviewsPerDay.size();
    stats.streak = 12;
    stats.totalReviews += 2400;

    for (int i = 0; i < ReviewStatistics::forecastDays; ++i)
        stats.forecast[(size_t) i] = i == 0 ? 38 : random.nextInt (i < 7 ? 30 : 12);

    stats.fsrsSentences = 214;
    stats.estimatedRetention = 0.912;

    for (int language : { 1, 2, 3 })
    {
        ScopedServices services (false, language);
        Statistics::Counters counters;
        counters.unfamiliarSentences = 1214;
        counters.learnSeconds = 200 * 3600;
        counters.reviewSeconds = 90 * 3600;
        counters.firstUse = today - RelativeTime::days (400);
        counters.now = today;

        StatisticsPictures pictures (stats, today, Statistics::getMessage (counters));
        pictures.setVisible (true);
        savePicture (pictures, "statistics-" + languageTag (language) + ".png");

        const auto text = StatisticsPictures::describeRetention (stats);
        EXPECT_TRUE (text.contains ("91.2")) << text;
        EXPECT_TRUE (text.contains ("214")) << text;
        EXPECT_TRUE (StatisticsPictures::describeCalendar (stats).contains (String (stats.totalReviews)));
    }
}
