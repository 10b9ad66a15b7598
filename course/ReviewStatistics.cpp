#include "course/ReviewStatistics.h"
#include "course/CourseDates.h"
#include "course/CourseIds.h"
#include "course/FsrsMemory.h"
#include "course/ReviewSchedule.h"
#include "course/CourseFiles.h"
#include "base/SystemData.h"

#include <cmath>

using namespace CourseIds;

ReviewStatistics ReviewStatistics::fromHistory (const std::vector<ReviewHistory::Entry>& entries, Time now)
{
    ReviewStatistics stats;
    const auto firstDay = ReviewHistory::dayOf (now - RelativeTime::days (calendarDays - 1));
    const auto todayText = ReviewHistory::dayOf (now);

    for (auto& e : entries)
    {
        ++stats.totalReviews;

        // Day texts sort as the days do.
        if (e.day >= firstDay && e.day <= todayText)
            ++stats.reviewsPerDay[e.day];
    }

    stats.reviewDays = (int) stats.reviewsPerDay.size();
    stats.today = stats.reviewsPerDay.count (todayText) != 0 ? stats.reviewsPerDay[todayText] : 0;

    // A streak still counts in the morning before today's review.
    auto day = CourseDates::parseDate (CourseDates::formatDate (now));

    if (stats.today == 0)
        day -= RelativeTime::days (1);

    // Noon keeps a day of a clock change on its own date.
    day += RelativeTime::hours (12);

    while (stats.reviewsPerDay.count (ReviewHistory::dayOf (day)) != 0)
    {
        ++stats.streak;
        day -= RelativeTime::days (1);
    }

    return stats;
}

ReviewStatistics ReviewStatistics::ofLibrary (Time now, StringArray* skipped)
{
    auto stats = fromHistory (ReviewHistory (ReviewHistory::getLibraryFile()).read(), now);
    const auto folder = SystemData::getCourseFolder();

    if (folder.isDirectory())
    {
        for (auto& package : folder.findChildFiles (File::findFiles | File::ignoreHiddenFiles, false, "*.mvx"))
        {
            String error;

            if (auto xml = CourseFiles::readPackageXml (package, &error))
                stats.addCourse (*xml, now);
            else if (skipped != nullptr)
                skipped->add (package.getFileName() + ": " + error);
        }
    }

    return stats;
}

void ReviewStatistics::addCourse (const XmlElement& course, Time now)
{
    const FsrsMemory memory;

    for (auto* s : course.getChildWithTagNameIterator (SENTENCE.toString()))
    {
        if (! s->getBoolAttribute (NeedReview.toString()))
            continue;

        if (s->getIntAttribute (NextIntervalDays.toString()) != ReviewSchedule::graduatedDays)
        {
            const auto due = CourseDates::parseDate (s->getStringAttribute (NextReviewDate.toString()));
            const auto todayStart = CourseDates::parseDate (CourseDates::formatDate (now));
            const auto days = (int) std::floor ((due - todayStart).inDays() + 0.5);

            if (days < forecastDays)
                ++forecast[(size_t) jmax (0, days)];
        }

        const auto stability = s->getDoubleAttribute (FsrsStability.toString());
        const auto last = s->getStringAttribute (FsrsLastReview.toString());

        if (stability > 0.0 && std::isfinite (stability) && last.isNotEmpty())
        {
            ++fsrsSentences;
            retentionSum += memory.retrievability (ReviewSchedule::getCalendarDaysBetween (last, now), stability);
            estimatedRetention = retentionSum / fsrsSentences;
        }
    }
}

String ReviewStatistics::toText() const
{
    StringArray forecastText;

    for (auto n : forecast)
        forecastText.add (String (n));

    String text;
    text << "reviews today: " << today << "\n"
         << "reviews in total: " << totalReviews << "\n"
         << "days with reviews in the last year: " << reviewDays << "\n"
         << "streak: " << streak << " days\n"
         << "due in the next 30 days: " << forecastText.joinIntoString (" ") << "\n";

    if (fsrsSentences > 0)
        text << "estimated retention today: " << String (estimatedRetention * 100.0, 1) << "% of " << fsrsSentences
             << " sentences\n";

    return text;
}

String ReviewStatistics::toJson() const
{
    auto* root = new DynamicObject();
    root->setProperty ("today", today);
    root->setProperty ("totalReviews", totalReviews);
    root->setProperty ("reviewDays", reviewDays);
    root->setProperty ("streak", streak);

    Array<var> due;

    for (auto n : forecast)
        due.add (n);

    root->setProperty ("forecast", due);

    auto* days = new DynamicObject();

    for (auto& [day, n] : reviewsPerDay)
        days->setProperty (Identifier (day), n);

    root->setProperty ("reviewsPerDay", var (days));
    root->setProperty ("fsrsSentences", fsrsSentences);

    if (fsrsSentences > 0)
        root->setProperty ("estimatedRetention", estimatedRetention);

    return JSON::toString (var (root), true);
}
