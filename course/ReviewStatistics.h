#pragma once

#include "base/JuceHeader.h"
#include "course/ReviewHistory.h"

#include <array>
#include <map>

// The numbers behind the progress pictures: reviews per day over the last
// year with the streak and total (from the review history), the due
// sentences of each of the next 30 days and, where sentences have an FSRS
// memory, the library's estimated retention today (from the courses).
struct ReviewStatistics
{
    static constexpr int calendarDays = 365, forecastDays = 30;

    std::map<String, int> reviewsPerDay; // yyyy-mm-dd -> reviews, the last year only
    int totalReviews = 0;                // the whole history
    int reviewDays = 0;                  // days of the last year with a review
    int streak = 0;                      // days in a row with a review, up to today (or yesterday)
    int today = 0;
    std::array<int, forecastDays> forecast {}; // [0]: due today, also overdue
    int fsrsSentences = 0;
    double estimatedRetention = 0.0;     // mean recall chance today of those

    // From the history; then addCourse for each course of the library.
    static ReviewStatistics fromHistory (const std::vector<ReviewHistory::Entry>&, Time now);
    void addCourse (const XmlElement& course, Time now);

    // The library's: its review history and every course package in it.
    // Packages that can't be read are left out; `skipped` (if given) gets
    // their names with the reason.
    static ReviewStatistics ofLibrary (Time now, StringArray* skipped = nullptr);

    String toText() const;
    String toJson() const;

private:
    double retentionSum = 0.0;
};
