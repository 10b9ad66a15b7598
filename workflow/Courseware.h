#pragma once

#include "base/JuceHeader.h"

// Courseware packages (".vxc"): a prepared course handed to another learner
// as a stored zip of three entries, N + ".ogg" (every sentence once, end to
// end, rendered), N + ".smg" (its waveform) and N + ".xml" (the course
// without any review history). The file work of making and opening one,
// without any window; the controller adds the chooser, the rendering and
// the boxes.
struct Courseware
{
    // "vx/courseware", where packages are offered to be saved.
    static File getCoursewareFolder();
    // "vx/generateCourseware", the work folder of one generation.
    static File getWorkFolder();

    //==============================================================================
    // A name for a package and its entries made from a course title: a legal
    // file name on every desktop, not hidden, without control characters,
    // short enough for its entries (at most maxNameBytes in UTF-8), so that
    // unpacking accepts every entry; "courseware" when nothing is left.
    static String makePackageName (const String& title);
    static constexpr int maxNameBytes = 200;

    // The course as it goes into a package: sentence positions on the
    // rendered audio (every sentence's length scaled by renderRate /
    // sourceRate, end to end, each starting one sample after the previous
    // one ends), the review history removed, NowStatus 0, CourseLength and
    // CourseSeconds of the rendered audio. Everything else is kept.
    static std::unique_ptr<XmlElement> makePackageCourse (const ValueTree& course, double sourceRate,
                                                          double renderRate);

    // Removes what belongs to one learner's history: AudioFile, LearnDate,
    // NextNeedReview and NextReviewDate of the course, NextIntervalDays,
    // NextReviewDate, TotalReviews and CorrectTimes of every sentence; sets
    // NowStatus 0.
    static void removeReviewHistory (XmlElement& course);

    // Stores the three files of a package (N + ".ogg", ".smg", ".xml" in
    // `folder`) into `target`, which is replaced in one rename only when the
    // new package is whole and reads back as a package that unpacking
    // accepts; a failure keeps the old package and says why.
    static bool writePackage (const File& folder, const String& name, const File& target, String* errorText = nullptr);

    // Whether a package holds exactly the three entries of courseware, each
    // a plain course file of the kind that unpacking accepts.
    static bool isReadablePackage (const File& package, String* errorText = nullptr);

    //==============================================================================
    enum class LoadResult
    {
        ok,
        tempFolderNotEmpty, // a course or left-over files are in the temp folder
        failed              // refused or broken; nothing is left in the temp folder
    };

    // Turns a package into a new course in learning status in `tempFolder`:
    // unpacks it (checked: nothing of a hostile package is extracted), names
    // its files after `now` (courseName.smg, courseName.xml and
    // "courseware-" + courseName + ".ogg"), removes any review history,
    // points AudioFile at the audio and sets LearnDate. `xmlFile` gets the
    // course XML. On failure the temp folder is emptied.
    static LoadResult installPackage (const File& package, const File& tempFolder, Time now, File& xmlFile,
                                      String* errorText = nullptr);
};
