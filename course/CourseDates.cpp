/*
 * Converts dates and times to the short English texts of a course and back, whatever the system's
 * language. Parsing cuts its pieces from both ends of the text, so it depends on the layout
 * formatDate writes; odd text still yields some date, never an error.
 */
#include "course/CourseDates.h"
#include "course/CourseValues.h"

#include <cmath>

namespace
{
    const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
}

String CourseDates::getMonthName (int month)
{
    // Months outside 0..11 are clamped to Jan or Dec, so the table is never read past its ends.
    return monthNames[jlimit (0, 11, month)];
}

int CourseDates::parseMonthName (const String& name)
{
    // Starts at 1 because January is also the answer for no match; letter case counts.
    for (int month = 1; month < 12; ++month)
        if (name == monthNames[month])
            return month;

    return 0;
}

String CourseDates::formatDate (Time date)
{
    return String (date.getDayOfMonth()) + " " + getMonthName (date.getMonth()) + " " + String (date.getYear());
}

String CourseDates::formatDateTime (Time time)
{
    return formatDate (time) + " " + time.formatted ("%H:%M:%S");
}

Time CourseDates::parseDate (const String& dateText)
{
    if (dateText.isEmpty())
        return getNeverDate();

    // Bounded so that no text, however odd, leaves the calendar.
    const int year = jlimit (1900, 9999, CourseValues::parseInt (dateText.getLastCharacters (4)));
    const int day = jlimit (1, 31, CourseValues::parseInt (dateText.upToFirstOccurrenceOf (" ", false, false)));
    // From "5 Jan 2018", dropping five characters leaves "5 Jan", whose last three are the month.
    const int month = parseMonthName (dateText.dropLastCharacters (5).getLastCharacters (3));

    return Time (year, month, day, 0, 0, 0, 0, true);
}

String CourseDates::formatDisplayDate (const String& dateText)
{
    if (dateText.isEmpty())
        return {};

    const int year = CourseValues::parseInt (dateText.getLastCharacters (4));
    const int day = CourseValues::parseInt (dateText.upToFirstOccurrenceOf (" ", false, false));
    // parseMonthName counts from 0, the display form from 1.
    const int month = parseMonthName (dateText.dropLastCharacters (5).getLastCharacters (3)) + 1;

    return String (year) + "-" + String (month).paddedLeft ('0', 2) + "-" + String (day).paddedLeft ('0', 2);
}

Time CourseDates::getNeverDate()
{
    return Time (3013, 0, 1, 0, 0, 0, 0, true);
}

String CourseDates::formatTimeText (double seconds)
{
    // Rounded to the nearest hundredth, a half to the even neighbour.
    const double hundredths = std::nearbyint (jlimit (0.0, 1.0e12, seconds) * 100.0);
    // 3725.5 seconds make 372550 hundredths: 62 minutes, 3725 % 60 = 5 seconds and 50, so
    // "62:05.50".
    const auto total = (int64) hundredths;

    return String (total / 6000) + ":" + String ((total / 100) % 60).paddedLeft ('0', 2) + "."
           + String (total % 100).paddedLeft ('0', 2);
}
