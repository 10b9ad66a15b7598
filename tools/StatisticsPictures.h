#pragma once

#include "base/JuceHeader.h"
#include "course/ReviewStatistics.h"

// The content of the statistics window (Ctrl+I): the counters of the
// settings as lines of text, then the learner's progress in pictures drawn
// from ReviewStatistics - a calendar of the last twelve months coloured by
// the sentences reviewed each day (with the streak and the total), the due
// sentences of each of the next 30 days as bars and, for the sentences the
// FSRS scheduler keeps, the estimated retention today.
class StatisticsPictures : public Component
{
public:
    StatisticsPictures (const ReviewStatistics& stats, Time today, const String& countersText);

    void paint (Graphics&) override;

    const String& getCountersText() const noexcept { return counters; }

    // Where a day sits in the calendar: the column of its week (0 the oldest,
    // `weeks` - 1 the week of `today`) and its row (0 Monday ... 6 Sunday);
    // (-1, -1) for a day outside the last twelve months or after today.
    static constexpr int weeks = 53;
    static Point<int> calendarCell (Time day, Time today);

    // The shade of a day's square: 0 for no review, then 1 to 4 as the
    // day's reviews approach the busiest day's.
    static int shadeOf (int reviews, int busiestDay);

    // The lines under the pictures, in the interface language.
    static String describeCalendar (const ReviewStatistics&);
    static String describeRetention (const ReviewStatistics&);

private:
    void paintCalendar (Graphics&, Rectangle<int> area) const;
    void paintForecast (Graphics&, Rectangle<int> area) const;

    const ReviewStatistics stats;
    const Time today;
    const String counters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatisticsPictures)
};
