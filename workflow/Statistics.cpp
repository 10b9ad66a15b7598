/*
 * Builds the texts of the learner's progress and shows them in a modal window. readCounters takes
 * the totals and the first date from the settings, repairing the date if needed, and
 * showStatisticsBox passes the result to getTitle and getMessage. getMessage derives its daily
 * averages from countDays and words them with formatDuration. getMissionText stands apart and
 * works from its arguments alone.
 */
#include "workflow/Statistics.h"
#include "base/Dialogs.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"
#include "course/ReviewStatistics.h"
#include "tools/StatisticsPictures.h"

#include <cmath>

namespace
{
    // Nearest whole number, ties to even.
    int64 roundToEven (double value)
    {
        // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and
        // 3.5 gives 4.
        return (int64) std::nearbyint (value);
    }
}

int Statistics::countDays (Time firstUse, Time now)
{
    // The cast drops the part day, so 36 hours count as 1 whole day and the result is 2. With abs
    // the result is at least 1, which lets getMessage divide by it.
    const auto wholeDays = (int64) ((now - firstUse).inSeconds() / 86400.0);
    return (int) (std::abs (wholeDays) + 1);
}

String Statistics::formatDuration (double seconds)
{
    // Rounding comes before the split, so 5399.6 seconds become 5400 and read as 1 hour 30
    // minutes, not 29.
    const auto s = roundToEven (seconds);
    return String (s / 3600) + TRANS (" hours ") + String ((s / 60) % 60) + TRANS (" minutes ");
}

String Statistics::getTitle (const Counters& c)
{
    return TRANS ("Current level: ") + "+" + String (c.unfamiliarSentences / 100);
}

String Statistics::getMessage (const Counters& c)
{
    // Held as a double so that the averages below keep their fractions instead of dividing as
    // integers.
    const auto days = (double) countDays (c.firstUse, c.now);
    const auto averageLearn = c.learnSeconds / days;
    const auto averageReview = c.reviewSeconds / days;

    // The total time is added as doubles, so two large int counters cannot overflow.
    const StringArray lines {
        TRANS ("Total unfamiliar sentences learned: ") + String (c.unfamiliarSentences),
        TRANS ("Total days: ") + String ((int) days),
        TRANS ("Average daily unfamiliar sentences: ") + String (roundToEven (c.unfamiliarSentences / days)),
        String(),
        TRANS ("Total time: ") + formatDuration ((double) c.learnSeconds + c.reviewSeconds),
        TRANS ("Daily average time: ") + formatDuration (averageLearn + averageReview),
        String(),
        TRANS ("Total learning time: ") + formatDuration (c.learnSeconds),
        TRANS ("Daily average learning time: ") + formatDuration (averageLearn),
        TRANS ("Total review time: ") + formatDuration (c.reviewSeconds),
        TRANS ("Daily average review time: ") + formatDuration (averageReview)
    };

    return lines.joinIntoString ("\r\n");
}

String Statistics::getMissionText (int dueCourses, bool reviewingCourse, int dueSentences)
{
    // The course under review is added on top of dueCourses, so the caller must not count it there
    // too.
    const int courses = dueCourses + (reviewingCourse ? 1 : 0);

    if (courses <= 0 && dueSentences <= 0)
        return TRANS ("Congratulations!") + " " + TRANS ("All courses review completed today.");

    return TRANS ("Today's mission: ") + String (courses)
         + (courses < 2 ? TRANS (" course, ") : TRANS (" courses, "))
         + String (dueSentences)
         + (dueSentences < 2 ? TRANS (" sentence.") : TRANS (" sentences."));
}

Statistics::Counters Statistics::readCounters (SystemData& systemSettings, Time now)
{
    auto& settings = systemSettings.getProperties();
    Counters c;
    c.unfamiliarSentences = settings.getIntValue ("TotalReviewSentences", 0);
    c.learnSeconds = settings.getIntValue ("TotalLearnTime", 0);
    c.reviewSeconds = settings.getIntValue ("TotalReviewTime", 0);
    c.now = now;

    // A date text that does not read back as itself (unparsable, or edited
    // by hand into something else) would count the days from year 0 or
    // from 3013; so would a date ahead of the clock.
    const auto text = settings.getValue ("FirstUsingDate").trim();
    const auto firstUse = CourseDates::parseDate (text);

    if (text.isEmpty() || CourseDates::formatDate (firstUse) != text || firstUse > now)
    {
        // First use and now are then equal, so countDays gives 1.
        c.firstUse = now;
        settings.setValue ("FirstUsingDate", CourseDates::formatDate (now));
        systemSettings.writeSettingsFile();
    }
    else
    {
        c.firstUse = firstUse;
    }

    return c;
}

void Statistics::showStatisticsBox (SystemData& settings)
{
    // Read once, so that title, message and pictures all share the same moment.
    const auto counters = readCounters (settings);

    // The counters, then the pictures of the review history and of the
    // library's due dates, in a window titled as the box was.
    DialogWindow::LaunchOptions options;
    Dialogs::prepareDialogOptions (options, getTitle (counters),
                                   new StatisticsPictures (ReviewStatistics::ofLibrary (counters.now), counters.now,
                                                           getMessage (counters)));
    options.resizable = false;
    Dialogs::runModalDialog (options);
}
