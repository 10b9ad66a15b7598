#pragma once

#include "app/JuceHeader.h"

// Library courses made for the course manager's tests.
struct LibraryCourse
{
    String name;                 // the course name, "2026-0101-0800-00"
    String title = "Course";     // CourseName
    int nowStatus = 1;
    String nextReviewDate;       // a date text, "" for none
    String learnDate = "1 Jan 2026 08:00:00";
    int sentences = 1, unfamiliar = 0;
    double seconds = 1.0;        // CourseSeconds
    String notes;
    double mobileSeconds = -1.0; // the mobile file's length; none when negative
};

// Writes the course's package into the library: only its XML (quick), or,
// with `withAudio`, a whole course with 1 s of audio, waveform and XML. The
// format manager must exist. True when the package (and mobile file) are there.
bool addLibraryCourse (const LibraryCourse& course, bool withAudio = false);

// Day `days` after today as a date text ("5 Jan 2018").
String dateTextIn (int days);
