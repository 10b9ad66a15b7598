#pragma once

#include "base/JuceHeader.h"

// What the course manager knows of the library: one row per readable course
// package with its table texts, the path of each row's package, and the
// sums of what was learned today and what falls due in each of the next ten
// days. Rows and paths always change together.
class CourseManagerData
{
public:
    // Sums of one summary line.
    struct Bucket
    {
        int sentences = 0, unfamiliar = 0;
        double courseSeconds = 0.0, mobileSeconds = 0.0;
    };

    // Bucket 0: learned today; bucket d: due in d days (1 ... 10).
    static constexpr int numBuckets = 11;

    // Reads every ".mvx" package of the course folder; `today` is the local
    // day the dates are counted from. Packages that can't be read (not a
    // zip, no XML entry named after the package, XML that does not parse)
    // make no row. The rows keep the listing order.
    void load (const File& courseFolder, const File& mobileFolder, Time today, AudioFormatManager& formats);

    int getNumRows() const noexcept { return coursesData.getNumChildElements(); }
    const StringArray& getPaths() const noexcept { return coursePaths; }
    const XmlElement& getCoursesData() const noexcept { return coursesData; }

    // Attribute "c" + columnId of the row ("" for none).
    String getCellText (int row, int columnId) const;
    String getAttribute (int row, const String& name) const;
    String getCourseBaseName (int row) const;
    bool isFinished (int row) const;
    bool isDueToday (int row) const;

    const Bucket& getBucket (int index) const { return buckets[(size_t) jlimit (0, numBuckets - 1, index)]; }

    // The eleven summary lines, translated, for the day given to load.
    String getSummaryText() const;

    // Sorts the rows by a table column (2 ... 9; others are not sorted):
    // the counts (5, 6) and the lengths (7, 9) by their values, the other
    // columns by their texts, ignoring case. Equal rows keep their order.
    void sortBy (int columnId, bool forwards);

    // Removes a row and its path.
    void removeRow (int row);

    // The mobile file of a row's course.
    File getMobileFile (int row) const;

    enum class DeleteResult
    {
        deleted,       // the package and its mobile file (if any) are in the trash
        mobileKept,    // the package is in the trash, its mobile file could not follow
        packageKept    // nothing was moved; the row stays
    };

    // Moves the row's package to the desktop trash and, once it is there,
    // removes the row and moves the mobile file after it. errorText says
    // why a file stayed.
    DeleteResult deleteCourse (int row, String* errorText = nullptr);

    // The day as the summary and the learn dates write it: 2026-12-14.
    static String formatDay (Time day);

private:
    XmlElement coursesData { "CoursesData" };
    StringArray coursePaths;
    std::array<Bucket, numBuckets> buckets {};
    File mobileFolder;
    Time today;
};
