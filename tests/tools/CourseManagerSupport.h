#pragma once

#include "base/JuceHeader.h"

// Library courses made for the course manager's tests.
struct LibraryCourse
{
    LibraryCourse (const String& courseName, const String& courseTitle = "Course", int status = 1,
                   const String& next = {}, const String& learned = "1 Jan 2026 08:00:00", int numSentences = 1,
                   int numUnfamiliar = 0, double courseSeconds = 1.0, const String& courseNotes = {},
                   double mobileLength = -1.0)
        : name (courseName), title (courseTitle), nowStatus (status), nextReviewDate (next), learnDate (learned),
          sentences (numSentences), unfamiliar (numUnfamiliar), seconds (courseSeconds), notes (courseNotes),
          mobileSeconds (mobileLength)
    {
    }

    String name;           // the course name, "2026-0101-0800-00"
    String title;          // CourseName
    int nowStatus;
    String nextReviewDate; // a date text, "" for none
    String learnDate;
    int sentences, unfamiliar;
    double seconds;        // CourseSeconds
    String notes;
    double mobileSeconds;  // the mobile file's length; none when negative
};

// Writes the course's package into the library: only its XML (quick), or,
// with `withAudio`, a whole course with 1 s of audio, waveform and XML. The
// format manager must exist. True when the package (and mobile file) are there.
bool addLibraryCourse (const LibraryCourse& course, bool withAudio = false);

// Day `days` after today as a date text ("5 Jan 2018").
String dateTextIn (int days);
