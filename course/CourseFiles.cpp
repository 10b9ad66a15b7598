#include <cstdio>
#include "course/CourseFiles.h"
#include "course/CourseDates.h"
#include "course/CourseIds.h"
#include "app/SystemData.h"

namespace
{
    Array<File> listFiles (const File& folder, const String& pattern = "*")
    {
        if (! folder.isDirectory())
            return {};

        // Hidden files are half-written temporaries, never course files.
        return folder.findChildFiles (File::findFiles | File::ignoreHiddenFiles, false, pattern);
    }

    // Copies exactly `size` bytes; false when the source gives fewer or more.
    bool copyExactly (InputStream& in, OutputStream& out, int64 size)
    {
        HeapBlock<char> buffer (65536);
        int64 left = size;

        while (left > 0)
        {
            const int wanted = (int) jmin ((int64) 65536, left);
            const int got = in.read (buffer, wanted);

            if (got <= 0 || ! out.write (buffer, (size_t) got))
                return false;

            left -= got;
        }

        char extra;
        return in.read (&extra, 1) <= 0;
    }

    // The kind of a course file name: 0 xml, 1 waveform, 2 audio.
    int getCourseFileType (const String& name)
    {
        if (name.endsWithIgnoreCase (".xml"))
            return 0;

        if (name.endsWithIgnoreCase (".smg"))
            return 1;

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

            if (got <= 0 && numBytes > 0 && ! in.isExhausted())
            {
                failed = true;
                return -1;
            }

            return got;
        }

    private:
        FileInputStream in;
        bool failed = false;
    };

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

        if (++oggSeen > 2)
            break;

        if (f.getFullPathName().contains ("-retell.ogg") == wantRetell)
            return f;
    }

    return {};
}

//==============================================================================
String CourseFiles::makeDateStamp (bool withTime)
{
    return makeDateStamp (withTime, Time::getCurrentTime());
}

String CourseFiles::makeDateStamp (bool withTime, Time t)
{
    auto two = [] (int v) { return String (v).paddedLeft ('0', 2); };

    String stamp = String (t.getYear()).paddedLeft ('0', 4) + "-" + two (t.getMonth() + 1) + two (t.getDayOfMonth());

    if (withTime)
        stamp << "-" << two (t.getHours()) << two (t.getMinutes()) << "-" << two (t.getSeconds());

    return stamp;
}

//==============================================================================
bool CourseFiles::replaceWithTemporary (const TemporaryFile& temp)
{
   #if JUCE_WINDOWS
    return temp.overwriteTargetFileWithTemporary();
   #else
    // JUCE deletes the target before it moves the new file in.
    return std::rename (temp.getFile().getFullPathName().toRawUTF8(),
                        temp.getTargetFile().getFullPathName().toRawUTF8()) == 0;
   #endif
}

bool CourseFiles::writeCourseXml (const XmlElement& course, const File& file)
{
    // Written beside the course as a hidden file and renamed over it, so the
    // folder never shows two course documents, even after a crash.
    TemporaryFile temp (file, TemporaryFile::useHiddenFile);

    {
        FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        course.writeTo (out, XmlElement::TextFormat());
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return replaceWithTemporary (temp);
}

std::unique_ptr<XmlElement> CourseFiles::readCourseXml (const File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxXmlEntryBytes)
        return {};

    return XmlDocument::parse (file);
}

//==============================================================================
bool CourseFiles::packCourse()
{
    return packCourse (SystemData::getTempFolder(), SystemData::getCourseFolder());
}

bool CourseFiles::packCourse (const File& courseFolder, const File& libraryFolder)
{
    const auto waveform = findCourseFile (courseFolder, TempCourseFileKind::waveform);

    if (waveform == File())
        return false;

    const auto listing = listFiles (courseFolder);
    Array<File> files;

    for (int i = listing.size(); --i >= 0;)
        if (isPackedFile (listing.getReference (i)))
            files.add (listing.getReference (i));

    return writePackage (files, libraryFolder.getChildFile (waveform.getFileNameWithoutExtension() + ".mvx"));
}

bool CourseFiles::isPackedFile (const File& file)
{
    const auto name = file.getFileName();
    return isCourseFileName (name) && ! name.contains ("courseware-") && ! name.contains ("CD-")
           && ! file.isSymbolicLink();
}

bool CourseFiles::writePackage (const Array<File>& files, const File& target)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    ZipFile::Builder builder;

    for (auto& f : files)
        builder.addEntry (new PackedFileStream (f), 0, f.getFileName(), f.getLastModificationTime());

    TemporaryFile temp (target, TemporaryFile::useHiddenFile);

    {
        FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk() || ! builder.writeToStream (out, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return replaceWithTemporary (temp);
}

//==============================================================================
bool CourseFiles::isCourseFileName (const String& name)
{
    if (name.isEmpty() || name.length() > 255 || name.startsWithChar ('.'))
        return false;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;

    if (name.length() <= 4)
        return false;

    return name.endsWithIgnoreCase (".xml") || name.endsWithIgnoreCase (".smg") || name.endsWithIgnoreCase (".ogg");
}

bool CourseFiles::unpackCourse (const File& package)
{
    return unpackPackage (package, SystemData::getTempFolder());
}

bool CourseFiles::unpackPackage (const File& package, const File& folder, String* errorText)
{
    if (! package.existsAsFile())
        return refuse (errorText, "the package does not exist");

    ZipFile zip (package);
    const int numEntries = zip.getNumEntries();

    if (numEntries <= 0)
        return refuse (errorText, "not a readable package");

    if (numEntries > maxEntries)
        return refuse (errorText, "too many entries");

    // Check the whole package before anything is written.
    StringArray names;
    int typeCounts[3] = { 0, 0, 0 };
    const int typeLimits[3] = { 1, 1, 2 };

    for (int i = 0; i < numEntries; ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr)
            return refuse (errorText, "unreadable entry");

        const auto& name = entry->filename;

        if (! isCourseFileName (name))
            return refuse (errorText, "entry with a name that is not a course file: " + name.quoted());

        if (entry->isSymbolicLink)
            return refuse (errorText, "entry that is a link: " + name.quoted());

        if (names.contains (name, true))
            return refuse (errorText, "entry named twice: " + name.quoted());

        const int type = getCourseFileType (name);
        const int64 limit = (type == 0 ? maxXmlEntryBytes : maxEntryBytes);

        if (entry->uncompressedSize < 0 || entry->uncompressedSize > limit)
            return refuse (errorText, "entry larger than a course file can be: " + name.quoted());

        if (++typeCounts[type] > typeLimits[type])
            return refuse (errorText, "more course files of one kind than a course has: " + name.quoted());

        names.add (name);
    }

    if (! folder.createDirectory())
        return refuse (errorText, "can't create " + folder.getFullPathName());

    const auto staging = folder.getChildFile (".unpacking");
    staging.deleteRecursively();

    if (! staging.createDirectory())
        return refuse (errorText, "can't create " + staging.getFullPathName());

    bool ok = true;

    for (int i = 0; i < numEntries && ok; ++i)
    {
        const auto* entry = zip.getEntry (i);
        std::unique_ptr<InputStream> in (zip.createStreamForEntry (i));
        FileOutputStream out (staging.getChildFile (entry->filename));

        ok = in != nullptr && out.openedOk() && copyExactly (*in, out, entry->uncompressedSize);

        if (ok)
        {
            out.flush();
            ok = out.getStatus().wasOk();
        }

        if (! ok)
            refuse (errorText, "entry did not extract whole: " + entry->filename.quoted());
    }

    for (int i = 0; i < numEntries && ok; ++i)
    {
        const auto& name = zip.getEntry (i)->filename;
        ok = staging.getChildFile (name).moveFileTo (folder.getChildFile (name));

        if (! ok)
            refuse (errorText, "can't move " + name.quoted() + " into place");
    }

    staging.deleteRecursively();
    return ok;
}

//==============================================================================
std::unique_ptr<XmlElement> CourseFiles::readPackageXml (const File& package)
{
    ZipFile zip (package);
    const int index = zip.getIndexOfFileName (package.getFileNameWithoutExtension() + ".xml");

    if (index < 0)
        return {};

    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || entry->uncompressedSize < 0 || entry->uncompressedSize > maxXmlEntryBytes)
        return {};

    std::unique_ptr<InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return {};

    MemoryOutputStream text;

    if (text.writeFromInputStream (*in, entry->uncompressedSize) != entry->uncompressedSize)
        return {};

    return XmlDocument::parse (text.toString());
}

void CourseFiles::scanDueCourses (Array<File>& packages, int& dueSentences)
{
    scanDueCourses (SystemData::getCourseFolder(), SystemData::getTempFolder(), Time::getCurrentTime(),
                    packages, dueSentences);
}

void CourseFiles::scanDueCourses (const File& libraryFolder, const File& tempFolder, Time now,
                                  Array<File>& packages, int& dueSentences)
{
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

    if (tempFolder.isDirectory())
        openCourse = findCourseFile (tempFolder, TempCourseFileKind::waveform).getFileNameWithoutExtension();

    for (int i = 0; i < packages.size();)
    {
        const auto& package = packages.getReference (i);
        const auto xml = readPackageXml (package);

        const bool due = xml != nullptr
                         && xml->getIntAttribute (CourseIds::NowStatus) != -1
                         && now >= CourseDates::parseDate (xml->getStringAttribute (CourseIds::NextReviewDate))
                         && (openCourse.isEmpty() || openCourse != package.getFileNameWithoutExtension());

        if (! due)
        {
            packages.remove (i);
            continue;
        }

        for (auto* sentence : xml->getChildWithTagNameIterator (CourseIds::SENTENCE.toString()))
            if (sentence->getBoolAttribute (CourseIds::NeedReview)
                && CourseDates::parseDate (sentence->getStringAttribute (CourseIds::NextReviewDate)) <= now)
                ++dueSentences;

        ++i;
    }
}
