/*
 * Looks up, names, packs, unpacks and scans the files of courses. Packing takes the course name
 * from the waveform file and zips the working files into the library; unpacking checks the whole
 * package, extracts it into a staging folder and then moves the files into place. The library scan
 * reads only the XML of each package and decides from the dates in it. Failed reads and writes
 * come back as false or nullptr, with the reason in errorText when the caller passed one. What an
 * interrupted run leaves in staging folders or as hidden temporaries is cleared by
 * removeInterruptedWrites.
 */
#include <cstdio>
#include "course/CourseFiles.h"
#include "course/ImportStaging.h"
#include "course/CourseDates.h"
#include "course/CourseIds.h"
#include "base/PackageReader.h"
#include "base/SafeFileWriter.h"
#include "base/SafeXml.h"
#include "base/SystemData.h"

namespace
{
    Array<File> listFiles (const File& folder, const String& pattern = "*")
    {
        // A missing folder counts as an empty one, so lookups in it give File() instead of
        // failing.
        if (! folder.isDirectory())
            return {};

        // Hidden files are half-written temporaries, never course files.
        return folder.findChildFiles (File::findFiles | File::ignoreHiddenFiles, false, pattern);
    }

    // The kind of a course file name: 0 xml, 1 waveform, 2 audio.
    int getCourseFileType (const String& name)
    {
        if (name.endsWithIgnoreCase (".xml"))
            return 0;

        if (name.endsWithIgnoreCase (".smg"))
            return 1;

        // unpackPackage asks only after isCourseFileName has passed the name, so whatever is
        // neither XML nor waveform must be ".ogg".
        return 2;
    }

    // A file to be packed. A read error ends the stream with -1, which makes
    // the zip builder give up (a plain file stream would report 0 bytes and
    // not being exhausted for ever).
    class PackedFileStream : public InputStream
    {
    public:
        explicit PackedFileStream (const File& f) : in (f) {}

        int64 getTotalLength() override { return in.getTotalLength(); }
        bool isExhausted() override { return failed || in.isExhausted(); }
        int64 getPosition() override { return in.getPosition(); }
        bool setPosition (int64 pos) override { return in.setPosition (pos); }

        int read (void* dest, int numBytes) override
        {
            if (failed || ! in.openedOk())
                return -1;

            const int got = in.read (dest, numBytes);

            // Nothing read while bytes are still left is an error. At the true end isExhausted is
            // already true, so a 0 passes as a normal end, and a request for 0 bytes is no failure
            // either.
            if (got <= 0 && numBytes > 0 && ! in.isExhausted())
            {
                // Remembered, so that isExhausted turns true and each later read gives -1 without
                // touching the file again.
                failed = true;
                return -1;
            }

            return got;
        }

    private:
        FileInputStream in;
        bool failed = false;
    };

    // Always returns false, so a check can set the reason and leave in one statement. Functions
    // that return a pointer add ", nullptr" after the call.
    bool refuse (String* errorText, const String& text)
    {
        if (errorText != nullptr)
            *errorText = text;

        return false;
    }
}

//==============================================================================
File CourseFiles::getTempCourseFile (TempCourseFileKind kind)
{
    return findCourseFile (SystemData::getTempFolder(), kind);
}

File CourseFiles::findCourseFile (const File& folder, TempCourseFileKind kind)
{
    return pickCourseFile (listFiles (folder), kind);
}

File CourseFiles::pickCourseFile (const Array<File>& listing, TempCourseFileKind kind)
{
    if (kind == TempCourseFileKind::xml || kind == TempCourseFileKind::waveform)
    {
        const String pattern (kind == TempCourseFileKind::xml ? "*.xml" : "*.smg");

        for (auto& f : listing)
            if (f.getFileName().matchesWildcard (pattern, ! File::areFileNamesCaseSensitive()))
                return f;

        return {};
    }

    const bool wantRetell = (kind == TempCourseFileKind::retell);
    int oggSeen = 0;

    for (auto& f : listing)
    {
        if (! f.getFileName().matchesWildcard ("*.ogg", ! File::areFileNamesCaseSensitive()))
            continue;

        // Only ".ogg" files are counted. With a.ogg, b.ogg and c-retell.ogg in that order, a
        // search for the retell stops at the third and finds nothing.
        if (++oggSeen > 2)
            break;

        if (f.getFullPathName().contains ("-retell.ogg") == wantRetell)
            return f;
    }

    return {};
}

//==============================================================================
bool CourseFiles::deleteEmptyRetell (const File& retell)
{
    // The existence check comes first because a missing file also has size 0. False can mean
    // either that there was nothing to delete or that the deletion failed.
    return retell.existsAsFile() && retell.getSize() <= 4 && retell.deleteFile();
}

String CourseFiles::makeDateStamp (bool withTime)
{
    return makeDateStamp (withTime, Time::getCurrentTime());
}

String CourseFiles::makeDateStamp (bool withTime, Time t)
{
    auto two = [] (int v) { return String (v).paddedLeft ('0', 2); };

    // getMonth counts from 0, hence the + 1. The fixed widths make names sort in order of time,
    // which scanDueCourses relies on.
    String stamp = String (t.getYear()).paddedLeft ('0', 4) + "-" + two (t.getMonth() + 1) + two (t.getDayOfMonth());

    if (withTime)
        stamp << "-" << two (t.getHours()) << two (t.getMinutes()) << "-" << two (t.getSeconds());

    return stamp;
}

//==============================================================================
bool CourseFiles::writeCourseXml (const XmlElement& course, const File& file, String* errorText)
{
    // Written beside the course as a hidden file and renamed over it, so the
    // folder never shows two course documents, even after a crash.
    return SafeFileWriter::replace (file, [&] (OutputStream& out)
    {
        course.writeTo (out, XmlElement::TextFormat());
        return true;
    }, errorText);
}

std::unique_ptr<XmlElement> CourseFiles::readCourseXml (const File& file, String* errorText)
{
    auto result = SafeXml::parseFile (file, SafeXml::courseLimits());

    if (result.xml == nullptr && errorText != nullptr)
        *errorText = result.errorText;

    // The move is needed because xml is a member of result: returning it by name would try to copy
    // the unique_ptr.
    return std::move (result.xml);
}

//==============================================================================
bool CourseFiles::packCourse (String* errorText)
{
    return packCourse (SystemData::getTempFolder(), SystemData::getCourseFolder(), errorText);
}

bool CourseFiles::packCourse (const File& courseFolder, const File& libraryFolder, String* errorText)
{
    // The waveform file gives the package its name, so a folder without one can't be packed even
    // if it holds the XML and audio.
    const auto waveform = findCourseFile (courseFolder, TempCourseFileKind::waveform);

    if (waveform == File())
        return refuse (errorText, "no course in " + courseFolder.getFullPathName().quoted());

    const auto listing = listFiles (courseFolder);
    Array<File> files;

    // Runs backwards, so the entries stand in the package in reverse listing order.
    for (int i = listing.size(); --i >= 0;)
        if (isPackedFile (listing.getReference (i)))
            files.add (listing.getReference (i));

    return writePackage (files, getPackageFile (libraryFolder, waveform.getFileNameWithoutExtension()), errorText);
}

File CourseFiles::getPackageFile (const File& libraryFolder, const String& courseName)
{
    return libraryFolder.getChildFile (courseName + ".mvx");
}

bool CourseFiles::isPackedFile (const File& file)
{
    // The name tests look anywhere in the name and heed letter case, while the endings accepted by
    // isCourseFileName ignore it.
    const auto name = file.getFileName();
    return isCourseFileName (name) && ! name.contains ("courseware-") && ! name.contains ("CD-")
           && ! file.isSymbolicLink();
}

bool CourseFiles::writePackage (const Array<File>& files, const File& target, String* errorText)
{
    return writePackage (files, StringArray(), target, errorText);
}

bool CourseFiles::writePackage (const Array<File>& files, const StringArray& names, const File& target,
                                String* errorText)
{
    ZipFile::Builder builder;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& f = files.getReference (i);

        // Checked while the entries are gathered, so a missing file is refused before the target
        // is touched.
        if (! f.existsAsFile())
            return refuse (errorText, "can't read " + f.getFullPathName().quoted());

        // The builder owns the stream from here on and deletes it. Names are matched to files by
        // index; when the list is shorter than the files, the rest keep their own file names.
        builder.addEntry (new PackedFileStream (f), 0, i < names.size() ? names[i] : f.getFileName(),
                          f.getLastModificationTime());
    }

    // Written beside the target as a hidden file and renamed over it only
    // when whole: a failed write keeps the old package.
    String error;

    // A source that fails during the write makes writeToStream return false, which in turn makes
    // the replacement fail.
    if (SafeFileWriter::replace (target, [&] (OutputStream& out) { return builder.writeToStream (out, nullptr); }, &error))
        return true;

    // Without a reason from the writer, the failure is put down to reading the source files.
    return refuse (errorText, error.isNotEmpty() ? error : "can't read the course files");
}

//==============================================================================
bool CourseFiles::isCourseFileName (const String& name)
{
    // The leading dot rules out hidden files as well as "." and "..".
    if (name.isEmpty() || name.length() > 255 || name.startsWithChar ('.'))
        return false;

    // Without separators and colons, getChildFile can't be led out of the folder by an entry's
    // name.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;

    if (name.length() <= 4)
        return false;

    return name.endsWithIgnoreCase (".xml") || name.endsWithIgnoreCase (".smg") || name.endsWithIgnoreCase (".ogg");
}

bool CourseFiles::unpackCourse (const File& package, String* errorText)
{
    return unpackPackage (package, SystemData::getTempFolder(), errorText);
}

// Works in stages: check the list of entries, check the disk space, extract everything into
// staging, then move it. Nothing is created before all entries have passed, and no course file in
// the folder is replaced before all have been extracted.
bool CourseFiles::unpackPackage (const File& package, const File& folder, String* errorText)
{
    const PackageReader zip (package);

    if (! zip.isValid())
        return refuse (errorText, zip.getErrorText());

    const auto& entries = zip.getEntries();

    // Four is the sum of the limits per kind below: one XML, one waveform and two audio files.
    if ((int) entries.size() > maxEntries)
        return refuse (errorText, "too many entries");

    // Check the whole package before anything is written.
    StringArray names;
    // Both arrays are indexed by the result of getCourseFileType, so a new kind needs an element
    // in each.
    int typeCounts[3] = { 0, 0, 0 };
    const int typeLimits[3] = { 1, 1, 2 };

    for (auto& entry : entries)
    {
        const auto& name = entry.name;

        if (! isCourseFileName (name))
            return refuse (errorText, "entry with a name that is not a course file: " + name.quoted());

        if (entry.isLink)
            return refuse (errorText, "entry that is a link: " + name.quoted());

        // Letter case is ignored because on many file systems "A.xml" and "a.xml" are the same
        // file, and the second would overwrite the first.
        if (names.contains (name, true))
            return refuse (errorText, "entry named twice: " + name.quoted());

        const int type = getCourseFileType (name);
        const int64 limit = (type == 0 ? maxXmlEntryBytes : maxEntryBytes);

        if (entry.size > limit)
            return refuse (errorText, "entry larger than a course file can be: " + name.quoted());

        // Counts first and compares after: a third ".ogg" makes the count 3, which is over 2, and
        // the package is refused.
        if (++typeCounts[type] > typeLimits[type])
            return refuse (errorText, "more course files of one kind than a course has: " + name.quoted());

        names.add (name);
    }

    if (! folder.createDirectory())
        return refuse (errorText, "can't create " + folder.getFullPathName());

    const auto needed = zip.getTotalSize();
    const auto available = folder.getBytesFreeOnVolume();

    // JUCE gives 0 when the free space can't be determined; the check is then skipped instead of
    // refusing every package.
    if (available > 0 && needed > available)
        return refuse (errorText, "the package needs " + File::descriptionOfSizeInBytes (needed)
                                      + " but the disk has only " + File::descriptionOfSizeInBytes (available) + " free");

    // Staging lies inside the target folder, so the final moves stay on one volume. It is emptied
    // first so that remains of an earlier run don't mix with this one.
    const auto staging = folder.getChildFile (".unpacking");
    staging.deleteRecursively();

    if (! staging.createDirectory())
        return refuse (errorText, "can't create " + staging.getFullPathName());

    bool ok = true;

    for (size_t i = 0; i < entries.size() && ok; ++i)
    {
        String entryError, writeError;
        ok = SafeFileWriter::replace (staging.getChildFile (entries[i].name), [&] (OutputStream& out)
        {
            // copyEntry reports problems of the package in entryError, while writeError holds
            // those of the writer. The message below prefers the first, as it is closer to the
            // cause.
            return zip.copyEntry ((int) i, out, &entryError);
        }, &writeError);

        if (! ok)
            refuse (errorText, "entry did not extract whole: " + entries[i].name.quoted() + " ("
                                   + (entryError.isNotEmpty() ? entryError : writeError) + ")");
    }

    // Runs only if every entry was extracted, as ok is false otherwise. Files of the same name are
    // replaced; those with other names stay in the folder.
    for (size_t i = 0; i < entries.size() && ok; ++i)
    {
        const auto& name = entries[i].name;
        ok = staging.getChildFile (name).moveFileTo (folder.getChildFile (name));

        if (! ok)
            refuse (errorText, "can't move " + name.quoted() + " into place");
    }

    // Reached after success and failure alike, so no extracted files stay behind in staging.
    staging.deleteRecursively();
    return ok;
}

//==============================================================================
File CourseFiles::getArchiveStagingFolder (const File& tempFolder)
{
    return tempFolder.getChildFile (".archive");
}

File CourseFiles::getCoursewareWorkFolder (const File& libraryFolder)
{
    return libraryFolder.getSiblingFile ("generateCourseware");
}

void CourseFiles::removeInterruptedWrites()
{
    removeInterruptedWrites (SystemData::getLibraryFolder());
}

// Here libraryFolder is the parent of temp, course and mobile, whereas packCourse and
// scanDueCourses take the folder that holds the packages. The staging folders are deleted without
// asking whether they are in use, so this must not run during unpacking, archiving or a courseware
// generation.
void CourseFiles::removeInterruptedWrites (const File& libraryFolder)
{
    const auto temp = libraryFolder.getChildFile ("temp");
    getArchiveStagingFolder (temp).deleteRecursively();
    ImportStaging::clearAbandoned (getArchiveStagingFolder (temp));
    temp.getChildFile (".unpacking").deleteRecursively();
    getCoursewareWorkFolder (libraryFolder).deleteRecursively();

    for (auto& folder : { libraryFolder, temp, libraryFolder.getChildFile ("course"), libraryFolder.getChildFile ("mobile") })
        if (folder.isDirectory())
            SafeFileWriter::removeLeftovers (folder);
}

//==============================================================================
std::unique_ptr<XmlElement> CourseFiles::readPackageXml (const File& package, String* errorText)
{
    const PackageReader zip (package);

    if (! zip.isValid())
        return refuse (errorText, zip.getErrorText()), nullptr;

    // The entry is looked up by the package's own file name, so a package renamed in the library
    // no longer finds its XML.
    const auto name = package.getFileNameWithoutExtension() + ".xml";
    const int index = zip.indexOf (name);

    if (index < 0)
        return refuse (errorText, "no entry " + name.quoted()), nullptr;

    MemoryBlock text;
    String error;

    // The size limit also bounds the memory that one package can take up during a scan.
    if (! zip.readEntry (index, text, maxXmlEntryBytes, &error))
        return refuse (errorText, error), nullptr;

    auto result = SafeXml::parse (text.getData(), text.getSize(), SafeXml::courseLimits());

    if (result.xml == nullptr)
        refuse (errorText, name.quoted() + " " + result.errorText);

    return std::move (result.xml);
}

void CourseFiles::scanDueCourses (Array<File>& packages, int& dueSentences)
{
    scanDueCourses (SystemData::getCourseFolder(), SystemData::getTempFolder(), Time::getCurrentTime(),
                    packages, dueSentences);
}

void CourseFiles::scanDueCourses (const File& libraryFolder, const File& tempFolder, Time now,
                                  Array<File>& packages, int& dueSentences, StringArray* skipped)
{
    // Every visible file is tried, not just ".mvx" files; one that is no readable package ends up
    // in skipped.
    packages = listFiles (libraryFolder);
    dueSentences = 0;

    // Course names are date stamps: sorted by name is sorted by age.
    struct ByName
    {
        static int compareElements (const File& a, const File& b)
        {
            return a.getFileName().compareNatural (b.getFileName());
        }
    } byName;
    packages.sort (byName);

    String openCourse;

    // The open course is named by its waveform file, the same rule packCourse uses, so the name
    // matches that of its package.
    if (tempFolder.isDirectory())
        openCourse = findCourseFile (tempFolder, TempCourseFileKind::waveform).getFileNameWithoutExtension();

    // The index moves on only when a package is kept, since a removal brings the next one to the
    // same place.
    for (int i = 0; i < packages.size();)
    {
        // This refers to the element inside packages and must not be used after the remove below.
        const auto& package = packages.getReference (i);
        String error;
        const auto xml = readPackageXml (package, &error);

        // A package that can't be read is left out, never trusted.
        if (xml == nullptr)
        {
            const auto note = package.getFileName() + ": " + error;
            DBG ("library scan skipped " << note);

            if (skipped != nullptr)
                skipped->add (note);
        }

        // The null check has to come first. parseDate gives midnight, so a course dated "5 Jan
        // 2018" is due from the first moment of that day; one without a date gets the year 3013
        // and stays out.
        const bool due = xml != nullptr
                         && xml->getIntAttribute (CourseIds::NowStatus) != -1
                         && now >= CourseDates::parseDate (xml->getStringAttribute (CourseIds::NextReviewDate))
                         && (openCourse.isEmpty() || openCourse != package.getFileNameWithoutExtension());

        if (! due)
        {
            packages.remove (i);
            continue;
        }

        // Only courses that are due themselves get this far. A course can stay in the list without
        // adding any sentence to the count.
        for (auto* sentence : xml->getChildWithTagNameIterator (CourseIds::SENTENCE.toString()))
            if (sentence->getBoolAttribute (CourseIds::NeedReview)
                && CourseDates::parseDate (sentence->getStringAttribute (CourseIds::NextReviewDate)) <= now)
                ++dueSentences;

        ++i;
    }
}
