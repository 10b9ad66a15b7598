#pragma once

#include "app/JuceHeader.h"

// The kinds of working files of the open course that can be looked up in
// the temp folder.
enum class TempCourseFileKind
{
    audio = 0,    // the course audio, name + ".ogg"
    xml = 1,      // the course XML, name + ".xml"
    waveform = 2, // the waveform cache, name + ".smg"
    retell = 3    // the retell recording, name + "-retell.ogg"
};

// The files of courses: the working files in the temp folder, the course
// XML, library packages (".mvx": a stored zip of the working files) and the
// scan of the library for courses due today.
struct CourseFiles
{
    //==============================================================================
    // The file of that kind in the temp folder, or File() when there is none.
    static File getTempCourseFile (TempCourseFileKind kind);
    static File findCourseFile (const File& folder, TempCourseFileKind kind);

    // The lookup rule itself, on a folder listing in its listing order:
    // xml and waveform give the first "*.xml" / "*.smg" file; audio and
    // retell look only at the first two "*.ogg" files and give the first
    // without / with "-retell.ogg" in its path.
    static File pickCourseFile (const Array<File>& listing, TempCourseFileKind kind);

    //==============================================================================
    // The course name of a new course: "2026-1214-1358-12" (year, month and
    // day, hour and minute, second), or "2026-1214" without the time.
    static String makeDateStamp (bool withTime);
    static String makeDateStamp (bool withTime, Time localTime);

    //==============================================================================
    // Writes a course XML as UTF-8 without DTD; the file is replaced in one
    // step, so a failed write leaves the old file as it was.
    static bool writeCourseXml (const XmlElement& course, const File& file);

    // Puts a finished temporary file in place of its target in one step
    // (a rename over it), so the target is never missing, even for a moment.
    static bool replaceWithTemporary (const TemporaryFile& temp);

    // The parsed course XML, or nullptr when the file does not parse.
    static std::unique_ptr<XmlElement> readCourseXml (const File& file);

    //==============================================================================
    // Packs the temp folder into the library as (course name + ".mvx"), the
    // course name being that of the temp folder's waveform file. True when
    // the package was written.
    static bool packCourse();
    static bool packCourse (const File& courseFolder, const File& libraryFolder);

    // Writes files as a package: a zip with every file stored (level 0)
    // under its bare name, written to a hidden file beside the target and
    // renamed over it only when complete.
    static bool writePackage (const Array<File>& files, const File& target);

    // Whether a working file goes into the library package: a course file
    // (see isCourseFileName) that is neither an extracted CD track ("CD-")
    // nor the audio of a courseware course ("courseware-"), and not a link.
    static bool isPackedFile (const File& file);

    //==============================================================================
    // Extracts every entry of a package into the temp folder, overwriting.
    // Packages come from other people too, so the whole package is checked
    // first and refused (nothing extracted) unless every entry
    //  - has a bare course file name (see isCourseFileName),
    //  - is a plain file (no link), named once (letter case ignored),
    //  - declares at most maxXmlEntryBytes (XML) or maxEntryBytes (others),
    // with at most one XML, one waveform and two ".ogg" entries. Entries are
    // extracted into a hidden folder first and moved into place only when
    // all of them came out whole, at exactly their declared size.
    static bool unpackCourse (const File& package);
    static bool unpackPackage (const File& package, const File& folder, String* errorText = nullptr);

    // A bare file name of a course file: no folder part, no drive, no
    // control characters, not hidden, ending in ".xml", ".smg" or ".ogg".
    static bool isCourseFileName (const String& name);

    static constexpr int64 maxXmlEntryBytes = (int64) 64 << 20; // 64 MiB
    static constexpr int64 maxEntryBytes = (int64) 2 << 30;     // 2 GiB
    static constexpr int maxEntries = 4;

    //==============================================================================
    // The library packages due now and the number of their due sentences.
    // A package is due when now is at or after its NextReviewDate, unless its
    // course is finished (NowStatus -1) or is the one open in the temp
    // folder. Packages that are not readable zips, lack an XML entry named
    // after the package, or whose XML does not parse are left out silently.
    static void scanDueCourses (Array<File>& packages, int& dueSentences);
    static void scanDueCourses (const File& libraryFolder, const File& tempFolder, Time now,
                                Array<File>& packages, int& dueSentences);

    // The course XML inside a package (package name + ".xml"), or nullptr.
    static std::unique_ptr<XmlElement> readPackageXml (const File& package);
};
