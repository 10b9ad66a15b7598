#pragma once

#include "base/JuceHeader.h"

class SystemData;

// The learner's progress read-outs: the statistics box ("Statistics info")
// from the counters of the settings, and today's mission (the popup button's
// tooltip) from the course controller's due lists.
class Statistics
{
public:
    // The counters the statistics box is made of.
    struct Counters
    {
        int unfamiliarSentences = 0; // "TotalReviewSentences"
        int learnSeconds = 0;        // "TotalLearnTime"
        int reviewSeconds = 0;       // "TotalReviewTime"
        Time firstUse;               // "FirstUsingDate"
        Time now;
    };

    // Whole days from the first use to now, counting the first day: 1 on
    // the day of the first start.
    static int countDays (Time firstUse, Time now);

    // "H hours M minutes " of a duration in seconds (seconds not shown).
    static String formatDuration (double seconds);

    // "Current level: +N", one level per hundred unfamiliar sentences.
    static String getTitle (const Counters&);
    // The eleven lines of the box, joined by "\r\n".
    static String getMessage (const Counters&);

    // Today's mission: due courses (and the course under review) and due
    // sentences, or the congratulation when nothing is left.
    static String getMissionText (int dueCourses, bool reviewingCourse, int dueSentences);

    // The counters kept in the settings at this moment. A "FirstUsingDate"
    // that does not read as a date, or lies in the future, is taken as
    // today and written again as today's date.
    static Counters readCounters (SystemData& settings, Time now = Time::getCurrentTime());

    // Shows the statistics window: the settings' counters and the pictures
    // of the library's progress (StatisticsPictures), titled getTitle.
    static void showStatisticsBox (SystemData& settings);
};
