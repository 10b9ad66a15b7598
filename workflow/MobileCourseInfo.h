#pragma once

#include "app/JuceHeader.h"

// The little the mobile folder reads of the course files: a library
// package's review date and status, the open course's name, the date stamp
// and the review-date parser. Kept apart so that it can give way to the
// course files' own functions.
class MobileCourseInfo
{
public:
    // Reads the package's XML entry (package base name + ".xml"): its
    // "NextReviewDate" parsed and its "NowStatus". False when the package
    // isn't a readable zip or the entry is missing or doesn't parse.
    static bool readPackage (const File& package, Time& nextReviewDate, int& nowStatus);

    // The course name of the course open in the temporary folder (the base
    // name of its waveform file), or empty.
    static String getOpenCourseName();

    // Four-digit year, "-", two-digit month and day ("2026-1214").
    static String makeDateStamp (Time t);

    // Local midnight of a date text such as "5 Jan 2018"; empty gives
    // 1 January 3013 ("never").
    static Time parseDate (const String& text);
};
