/*
 * Turns one copied set of review statistics into a picture of fixed size. The constructor copies
 * its input and works out that size; paint then cuts strips from the top of one rectangle, so the
 * order of its calls is the order on screen, and the strips have to fit the height set before. For
 * the calendar, paintCalendar goes back day by day and joins two static helpers that use no object
 * state: calendarCell for the place of a day and shadeOf for its colour.
 */
#include "tools/StatisticsPictures.h"
#include "course/ReviewHistory.h"
#include "base/InterfaceTypeface.h"

namespace
{
    constexpr int margin = 16, cell = 11, gap = 2, textLines = 11;

    const Colour background (0xfff0f0f0), ink (0xff202020), faint (0xff707070), bars (0xff6f93c8);
    const Colour shades[] = { Colour (0xffdfe2e6), Colour (0xffb7dfc0), Colour (0xff7cc68d),
                              Colour (0xff3f9d58), Colour (0xff1f6b35) };

    // Noon keeps a day of a clock change on its own date.
    Time noonOf (Time t)
    {
        return Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), 12, 0, 0, 0, true);
    }

    // Time numbers the days from Sunday as 0, so Sunday gives (0 + 6) % 7 = 6 and Monday (1 + 6) %
    // 7 = 0.
    int mondayBasedWeekday (Time t) { return (t.getDayOfWeek() + 6) % 7; }
}

StatisticsPictures::StatisticsPictures (const ReviewStatistics& s, Time t, const String& countersText)
    : stats (s), today (t), counters (countersText)
{
    // paint reserves its text rows by the same rule, so change both together. Up to 11 lines give
    // a height of 16 + 11 * 18 + 360 = 574.
    const auto lines = jmax (textLines, StringArray::fromLines (counters).size());
    setSize (2 * margin + weeks * (cell + gap) + 40, margin + lines * 18 + 360);
}

Point<int> StatisticsPictures::calendarCell (Time day, Time now)
{
    const auto d = noonOf (day), n = noonOf (now);
    // Noon to noon over a clock change is 23 or 25 hours, about 0.96 or 1.04 days; rounding makes
    // it a whole day again.
    const auto daysBack = roundToInt ((n - d).inDays());

    if (daysBack < 0 || daysBack >= ReviewStatistics::calendarDays)
        return { -1, -1 };

    // Weeks start on Monday; the last column holds this week.
    const auto row = mondayBasedWeekday (d);
    // The sum is a multiple of 7. With today a Wednesday (2), last Sunday is 3 days back in row 6:
    // (3 - 2 + 6) / 7 = 1, so column 51; this Monday gives (2 - 2 + 0) / 7 = 0, column 52.
    const auto weeksBack = (daysBack - mondayBasedWeekday (n) + row) / 7;
    return { weeks - 1 - weeksBack, row };
}

int StatisticsPictures::shadeOf (int reviews, int busiestDay)
{
    if (reviews <= 0)
        return 0;

    // Needed for small maxima: 1 review on a busiest day of 1 would give 1 + 4 / 2 = 3 below, not
    // the darkest shade.
    if (busiestDay <= reviews)
        return 4;

    // With a busiest day of 10, integer division gives 2 reviews 1 + 8 / 11 = 1, 5 reviews 2 and 9
    // reviews 1 + 36 / 11 = 4.
    return jlimit (1, 4, 1 + (4 * reviews) / (busiestDay + 1));
}

String StatisticsPictures::describeCalendar (const ReviewStatistics& s)
{
    return TRANS ("Streak: %1 days    Reviews in total: %2    Days with reviews in the last year: %3")
               .replace ("%1", String (s.streak)).replace ("%2", String (s.totalReviews)).replace ("%3", String (s.reviewDays));
}

String StatisticsPictures::describeRetention (const ReviewStatistics& s)
{
    if (s.fsrsSentences == 0)
        return TRANS ("The estimated retention is shown for sentences the FSRS scheduler reviews.");

    // The retention is a fraction: 0.873 becomes 87.3, and the percent sign after %1 stays in the
    // text.
    return TRANS ("Estimated retention today: %1% of %2 sentences")
               .replace ("%1", String (s.estimatedRetention * 100.0, 1)).replace ("%2", String (s.fsrsSentences));
}

void StatisticsPictures::paint (Graphics& g)
{
    g.fillAll (background);
    const auto font = InterfaceTypeface::getDefaultFont();
    auto area = getLocalBounds().reduced (margin, 0).withTrimmedTop (margin / 2);

    g.setColour (ink);
    g.setFont (font);
    const auto lines = StringArray::fromLines (counters);
    auto textArea = area.removeFromTop (jmax (textLines, lines.size()) * 18);

    for (auto& line : lines)
        g.drawText (line, textArea.removeFromTop (18), Justification::centredLeft, true);

    area.removeFromTop (10);
    g.setFont (font.boldened());
    g.drawText (TRANS ("Reviews in the last twelve months"), area.removeFromTop (22), Justification::centredLeft, true);
    paintCalendar (g, area.removeFromTop (7 * (cell + gap) + 4));
    g.setColour (faint);
    g.setFont (font.withHeight (font.getHeight() - 2.0f));
    g.drawText (describeCalendar (stats), area.removeFromTop (22), Justification::centredLeft, true);

    area.removeFromTop (12);
    g.setColour (ink);
    g.setFont (font.boldened());
    g.drawText (TRANS ("Sentences due in the next 30 days"), area.removeFromTop (22), Justification::centredLeft, true);
    paintForecast (g, area.removeFromTop (120));

    area.removeFromTop (8);
    g.setColour (ink);
    g.setFont (font);
    g.drawText (describeRetention (stats), area.removeFromTop (22), Justification::centredLeft, true);
}

void StatisticsPictures::paintCalendar (Graphics& g, Rectangle<int> area) const
{
    // The scale is fixed before the first square is drawn; without reviews it stays 0 and each
    // square gets shade 0.
    int busiest = 0;

    for (auto& [day, n] : stats.reviewsPerDay)
        busiest = jmax (busiest, n);

    for (int back = 0; back < ReviewStatistics::calendarDays; ++back)
    {
        const auto day = noonOf (today) - RelativeTime::days (back);
        const auto position = calendarCell (day, today);

        if (position.x < 0)
            continue;

        const auto found = stats.reviewsPerDay.find (ReviewHistory::dayOf (day));
        const auto reviews = found != stats.reviewsPerDay.end() ? found->second : 0;

        g.setColour (shades[shadeOf (reviews, busiest)]);
        g.fillRoundedRectangle (Rectangle<int> (area.getX() + position.x * (cell + gap), area.getY() + position.y * (cell + gap),
                                                cell, cell).toFloat(), 2.0f);
    }
}

void StatisticsPictures::paintForecast (Graphics& g, Rectangle<int> area) const
{
    // Starting at 1 keeps the division below valid when nothing is due.
    int most = 1;

    for (auto n : stats.forecast)
        most = jmax (most, n);

    const auto labelHeight = 16;
    // The strip kept free at the top holds the number over the tallest bar, the one at the bottom
    // the two captions. Of the 120 pixels 88 are left, the height of a bar whose n equals most.
    auto chart = area.withTrimmedBottom (labelHeight).withTrimmedTop (labelHeight);
    const auto slot = (float) chart.getWidth() / (float) ReviewStatistics::forecastDays;
    const auto small = InterfaceTypeface::getFont (12.0f);
    g.setFont (small);

    for (int i = 0; i < ReviewStatistics::forecastDays; ++i)
    {
        const auto n = stats.forecast[(size_t) i];
        const auto x = (float) chart.getX() + slot * (float) i;
        const auto height = (float) chart.getHeight() * (float) n / (float) most;
        const Rectangle<float> bar (x + 2.0f, (float) chart.getBottom() - height, slot - 4.0f, height);

        g.setColour (n > 0 ? bars : shades[0]);
        g.fillRect (n > 0 ? bar : Rectangle<float> (x + 2.0f, (float) chart.getBottom() - 1.0f, slot - 4.0f, 1.0f));

        if (n > 0)
        {
            g.setColour (ink);
            g.drawText (String (n), Rectangle<float> (x, bar.getY() - (float) labelHeight, slot, (float) labelHeight),
                        Justification::centredBottom, false);
        }
    }

    g.setColour (faint);
    const auto labels = area.removeFromBottom (labelHeight);
    g.drawText (TRANS ("Today"), labels, Justification::centredLeft, false);
    g.drawText (TRANS ("In 30 days"), labels, Justification::centredRight, false);
}
