#pragma once

#include "base/JuceHeader.h"

// The date and time texts of courses: review dates ("5 Jan 2018"), the
// creation date-time ("14 Dec 2026 13:58:12"), the display form of a review
// date ("2018-01-05") and the time text of players and the status bar.
struct CourseDates
{
    // Day without leading zero, English three-letter month, four-digit year.
    static String formatDate (Time localDate);

    // The day and time a course was created: formatDate + " HH:MM:SS".
    static String formatDateTime (Time localTime);

    // Local midnight of a date text: the year is the last four characters,
    // the day the text before the first space, the month the last three
    // characters before " yyyy"; "Feb" to "Dec" are recognised, any other
    // month text counts as January. An empty text is 1 Jan 3013 ("never").
    static Time parseDate (const String& dateText);

    // A date text as year-month-day ("2018-01-05"); "" for an empty text.
    static String formatDisplayDate (const String& dateText);

    // 1 Jan 3013, the date that stands for never.
    static Time getNeverDate();

    // Minutes, ":", seconds (two digits), ".", hundredths (two digits), of
    // the value rounded to hundredths: 65.3 gives "1:05.30".
    static String formatTimeText (double seconds);

    // The English three-letter name of a month 0..11.
    static String getMonthName (int month);

    // The month 0..11 of a three-letter name; January for anything unknown.
    static int parseMonthName (const String& name);
};
