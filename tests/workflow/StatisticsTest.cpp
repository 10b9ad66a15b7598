#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"
#include "workflow/Statistics.h"
#include "tools/StatisticsPictures.h"

namespace
{
    // 15:20 on 14 Dec 2026, local time.
    const Time now (2026, 11, 14, 15, 20, 0, 0, true);

    Statistics::Counters counters (int unfamiliar, int learn, int review, Time firstUse)
    {
        return { unfamiliar, learn, review, firstUse, now };
    }
}

// The whole box for a few learners: the first day (averages equal the
// totals), a later day, the level's hundreds, and durations whose seconds
// and minutes do not show.
TEST (Statistics, BoxOfTheCounters)
{
    const Time today = CourseDates::parseDate ("14 Dec 2026");

    struct Case
    {
        const char* what;
        Statistics::Counters counters;
        const char* title;
        const char* message;
    };

    const Case cases[] = {
        { "first day", counters (5, 3600 + 1800, 120, today), "Current level: +0",
          "Total unfamiliar sentences learned: 5\r\n"
          "Total days: 1\r\n"
          "Average daily unfamiliar sentences: 5\r\n"
          "\r\n"
          "Total time: 1 hours 32 minutes \r\n"
          "Daily average time: 1 hours 32 minutes \r\n"
          "\r\n"
          "Total learning time: 1 hours 30 minutes \r\n"
          "Daily average learning time: 1 hours 30 minutes \r\n"
          "Total review time: 0 hours 2 minutes \r\n"
          "Daily average review time: 0 hours 2 minutes " },
        // Ten days: 99 / 10 rounds to 10; 59 seconds show as nothing.
        { "ten days", counters (99, 36000, 59, today - RelativeTime::days (9)), "Current level: +0",
          "Total unfamiliar sentences learned: 99\r\n"
          "Total days: 10\r\n"
          "Average daily unfamiliar sentences: 10\r\n"
          "\r\n"
          "Total time: 10 hours 0 minutes \r\n"
          "Daily average time: 1 hours 0 minutes \r\n"
          "\r\n"
          "Total learning time: 10 hours 0 minutes \r\n"
          "Daily average learning time: 1 hours 0 minutes \r\n"
          "Total review time: 0 hours 0 minutes \r\n"
          "Daily average review time: 0 hours 0 minutes " },
        // Four days: 250 / 4 = 62.5 rounds to even; 30 h 1 min a day.
        { "hundreds", counters (250, 4 * (30 * 3600 + 60), 0, today - RelativeTime::days (3)), "Current level: +2",
          "Total unfamiliar sentences learned: 250\r\n"
          "Total days: 4\r\n"
          "Average daily unfamiliar sentences: 62\r\n"
          "\r\n"
          "Total time: 120 hours 4 minutes \r\n"
          "Daily average time: 30 hours 1 minutes \r\n"
          "\r\n"
          "Total learning time: 120 hours 4 minutes \r\n"
          "Daily average learning time: 30 hours 1 minutes \r\n"
          "Total review time: 0 hours 0 minutes \r\n"
          "Daily average review time: 0 hours 0 minutes " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (Statistics::getTitle (c.counters), c.title);
        EXPECT_EQ (Statistics::getMessage (c.counters), c.message);
    }

    EXPECT_EQ (Statistics::getTitle (counters (100, 0, 0, today)), "Current level: +1");
}

TEST (Statistics, DaysAndDurations)
{
    const Time today = CourseDates::parseDate ("14 Dec 2026");

    EXPECT_EQ (Statistics::countDays (today, today), 1);
    EXPECT_EQ (Statistics::countDays (today, now), 1);
    EXPECT_EQ (Statistics::countDays (today - RelativeTime::days (1), now), 2);
    EXPECT_EQ (Statistics::countDays (CourseDates::parseDate ("1 Jan 2026"), now), 348);

    const std::pair<double, const char*> durations[] = {
        { 0.0, "0 hours 0 minutes " },     { 59.0, "0 hours 0 minutes " },
        { 60.0, "0 hours 1 minutes " },    { 3599.0, "0 hours 59 minutes " },
        { 3599.5, "1 hours 0 minutes " },  { 119.5, "0 hours 2 minutes " },
        { 90061.0, "25 hours 1 minutes " },
    };

    for (auto& [seconds, text] : durations)
        EXPECT_EQ (Statistics::formatDuration (seconds), text) << seconds;
}

// The mission counts the course under review as one still to do.
TEST (Statistics, MissionTexts)
{
    struct Case
    {
        int dueCourses;
        bool reviewing;
        int dueSentences;
        const char* text;
    };

    const Case cases[] = {
        { 0, false, 0, "Congratulations! All courses review completed today." },
        { 1, false, 1, "Today's mission: 1 course, 1 sentence." },
        { 0, true, 0, "Today's mission: 1 course, 0 sentence." },
        { 0, true, 3, "Today's mission: 1 course, 3 sentences." },
        { 1, true, 1, "Today's mission: 2 courses, 1 sentence." },
        { 0, false, 2, "Today's mission: 0 course, 2 sentences." },
        { 5, false, 40, "Today's mission: 5 courses, 40 sentences." },
    };

    for (auto& c : cases)
        EXPECT_EQ (Statistics::getMissionText (c.dueCourses, c.reviewing, c.dueSentences), c.text)
            << c.dueCourses << " " << c.reviewing << " " << c.dueSentences;
}

// The phrases and their spaces come from the installed table.
TEST (Statistics, MissionInChinese)
{
    for (int language : { 2, 3 })
    {
        ScopedServices services (false, language);

        for (auto text : { Statistics::getMissionText (2, true, 1), Statistics::getMissionText (1, false, 7),
                           Statistics::getMissionText (0, false, 0) })
        {
            EXPECT_FALSE (text.containsAnyOf ("abcdefghijklmnopqrstuvwxyz")) << text;
            EXPECT_FALSE (text.startsWith (" ") || text.contains ("  ")) << text;
        }
    }
}

// The first date of use comes from the settings. One that does not read as
// a date, or lies ahead of the clock, would make hundreds of thousands of
// days: it counts as today and is written again as today.
TEST (Statistics, FirstUsingDateThatIsNoPastDateBecomesToday)
{
    ScopedServices services;
    auto& settings = systemData->getProperties();
    const auto today = CourseDates::formatDate (Time::getCurrentTime());

    const std::pair<const char*, const char*> cases[] = {
        { "", nullptr },
        { "garbage", nullptr },
        { "32 Foo 20x6", nullptr },
        { "1 Jan 2999", nullptr },
        { "2026-01-05", nullptr },
        { "5 Jan 2018", "5 Jan 2018" },
    };

    for (auto& [stored, kept] : cases)
    {
        SCOPED_TRACE (stored);
        settings.setValue ("FirstUsingDate", stored);
        settings.setValue ("TotalLearnTime", 7200);
        systemData->writeSettingsFile();

        const auto c = Statistics::readCounters (*systemData);
        const auto expected = kept != nullptr ? String (kept) : today;
        EXPECT_EQ (settings.getValue ("FirstUsingDate"), expected);

        if (kept == nullptr)
        {
            EXPECT_EQ (Statistics::countDays (c.firstUse, c.now), 1);
            EXPECT_TRUE (Statistics::getMessage (c).contains ("Daily average learning time: 2 hours 0 minutes "));
        }
        else
        {
            EXPECT_GT (Statistics::countDays (c.firstUse, c.now), 365);
        }

        // Written to the file, not only kept in memory.
        ASSERT_TRUE (systemData->reloadSettingsFile());
        EXPECT_EQ (settings.getValue ("FirstUsingDate"), expected);
    }
}

// Ctrl+I's box: an information box of the settings' counters.
TEST (Statistics, BoxShowsTheSettingsCounters)
{
    ScopedServices services;

    // The window's content goes with the window: its text is read while asked.
    struct Responder : public ScriptedResponder
    {
        int answer (const Dialogs::Request& r) override
        {
            if (auto* pictures = dynamic_cast<StatisticsPictures*> (r.content))
                shownText = pictures->getCountersText();
            return ScriptedResponder::answer (r);
        }
        String shownText;
    } boxes;
    auto& settings = systemData->getProperties();
    settings.setValue ("TotalReviewSentences", 123);
    settings.setValue ("TotalReviewTime", 600);
    settings.setValue ("FirstUsingDate", CourseDates::formatDate (Time::getCurrentTime()));

    Statistics::showStatisticsBox (*systemData);

    // A window titled as the box was, the counters' lines above the pictures.
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.last().kind, Dialogs::Kind::modalDialog);
    EXPECT_EQ (boxes.last().title, "Current level: +1");
    EXPECT_TRUE (boxes.shownText.startsWith ("Total unfamiliar sentences learned: 123\r\nTotal days: 1\r\n")) << boxes.shownText;
    EXPECT_TRUE (boxes.shownText.endsWith ("Daily average review time: 0 hours 10 minutes ")) << boxes.shownText;
}
