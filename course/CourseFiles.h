#pragma once

#include "base/JuceHeader.h"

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

    // A retell recording of at most 4 bytes holds no sound (the note book
    // makes an empty one when it opens): it is deleted. True when it was.
    static bool deleteEmptyRetell (const File& retell);

    //==============================================================================
    // The course name of a new course: "2026-1214-1358-12" (year, month and
    // day, hour and minute, second), or "2026-1214" without the time.
    static String makeDateStamp (bool withTime);
    static String makeDateStamp (bool withTime, Time localTime);

    //==============================================================================
    // Writes a course XML as UTF-8 without DTD through SafeFileWriter: the
    // file is replaced in one step, and a failed write (a full disk too)
    // leaves the old file as it was. errorText gets the reason.
    static bool writeCourseXml (const XmlElement& course, const File& file, String* errorText = nullptr);

    // The parsed course XML, or nullptr when the file is not a plain file
    // or does not pass SafeXml with the course limits (no DTD or entities,
    // at most SafeXml::maxSentences sentences).
    static std::unique_ptr<XmlElement> readCourseXml (const File& file, String* errorText = nullptr);

    //==============================================================================
    // Packs the temp folder into the library as (course name + ".mvx"), the
    // course name being that of the temp folder's waveform file. True when
    // the package was written.
    static bool packCourse (String* errorText = nullptr);
    static bool packCourse (const File& courseFolder, const File& libraryFolder, String* errorText = nullptr);

    // The package of a course in the library: course name + ".mvx".
    static File getPackageFile (const File& libraryFolder, const String& courseName);

    // Writes files as a package: a zip with every file stored (level 0)
    // under its bare name (or the name given in `names`), written through
    // SafeFileWriter: the old package stays unless the new one is whole.
    static bool writePackage (const Array<File>& files, const File& target, String* errorText = nullptr);
    static bool writePackage (const Array<File>& files, const StringArray& names, const File& target,
                              String* errorText = nullptr);

    // Whether a working file goes into the library package: a course file
    // (see isCourseFileName) that is neither an extracted CD track ("CD-")
    // nor the audio of a courseware course ("courseware-"), and not a link.
    static bool isPackedFile (const File& file);

    //==============================================================================
    // Extracts every entry of a package into the temp folder, overwriting.
    // Packages come from other people too, so the whole package is checked
    // first (PackageReader: no encryption, sizes that agree, at most
    // 1000 times expansion, UTF-8 names; the disk must have room for all of
    // it) and refused (nothing extracted) unless every entry
    //  - has a bare course file name (see isCourseFileName),
    //  - is a plain file (no link), named once (letter case ignored),
    //  - declares at most maxXmlEntryBytes (XML) or maxEntryBytes (others),
    // with at most one XML, one waveform and two ".ogg" entries. Entries are
    // extracted into a hidden folder first and moved into place only when
    // all of them came out whole, at exactly their declared size and CRC.
    static bool unpackCourse (const File& package, String* errorText = nullptr);
    static bool unpackPackage (const File& package, const File& folder, String* errorText = nullptr);

    // A bare file name of a course file: no folder part, no drive, no
    // control characters, not hidden, ending in ".xml", ".smg" or ".ogg".
    static bool isCourseFileName (const String& name);

    static constexpr int64 maxXmlEntryBytes = (int64) 64 << 20; // 64 MiB
    static constexpr int64 maxEntryBytes = (int64) 2 << 30;     // 2 GiB
    static constexpr int maxEntries = 4;

    //==============================================================================
    // The hidden folder in the temp folder where archiving makes the review
    // files before they go into the package.
    static File getArchiveStagingFolder (const File& tempFolder);
    // The folder beside the library in which one generation of courseware
    // is made ("generateCourseware").
    static File getCoursewareWorkFolder (const File& libraryFolder);

    // Clears what an interrupted run leaves behind: the hidden siblings of
    // SafeFileWriter in the program's folders, the staging folders of
    // archiving (and of its import), of unpacking and the work folder of a
    // courseware generation. Learners' files are never touched.
    static void removeInterruptedWrites();
    static void removeInterruptedWrites (const File& libraryFolder);

    //==============================================================================
    // The library packages due now and the number of their due sentences.
    // A package is due when now is at or after its NextReviewDate, unless its
    // course is finished (NowStatus -1) or is the one open in the temp
    // folder. Packages that are not readable zips, lack an XML entry named
    // after the package, or whose XML does not pass SafeXml are left out;
    // their names and reasons go to `skipped`.
    static void scanDueCourses (Array<File>& packages, int& dueSentences);
    static void scanDueCourses (const File& libraryFolder, const File& tempFolder, Time now,
                                Array<File>& packages, int& dueSentences, StringArray* skipped = nullptr);

    // The course XML inside a package (package name + ".xml"), or nullptr
    // (errorText says why).
    static std::unique_ptr<XmlElement> readPackageXml (const File& package, String* errorText = nullptr);
};
