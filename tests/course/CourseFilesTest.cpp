/*
 * Tests the life of a course's files on disk: picking them out of the temp folder, packing them
 * into one package in the library folder, unpacking them again and scanning the library for
 * courses due for review. The folders themselves carry the state, so a test writes files, calls
 * CourseFiles or the command line tool, and then looks at what is on disk. Several checks count
 * the files of a folder and therefore need it to be empty when the test starts. Packages that
 * break the rules are built entry by entry, since the normal writer would not produce them.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "base/SystemData.h"
#include "course/RawZip.h"
#include "course/FullDisk.h"

#include <zlib.h>

namespace
{
    File tempFolder() { return SystemData::getTempFolder(); }
    File libraryFolder() { return SystemData::getCourseFolder(); }

    // Creates the parent folder first, because the temp and library folders may not exist yet or
    // may have been deleted earlier in a test. Returning the file lets a call stand directly in an
    // initialiser.
    File writeText (const File& f, const String& text)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    // The stored entries of a zip as the local headers describe them.
    struct LocalEntry
    {
        String name;
        // The zip compression method: 0 is stored, 8 is deflate.
        int method;
        uint32 compressedSize, size;
    };

    // Walks the local headers from the start of the file, independently of the central directory
    // and of any zip class. The next header is found by skipping the compressed size, so that size
    // must be present in the local header. The loop ends at the first other signature, normally
    // the central directory's; an empty file gives an empty list, as readInt returns 0 at the end.
    std::vector<LocalEntry> readLocalEntries (const File& zip)
    {
        MemoryBlock bytes;
        zip.loadFileAsData (bytes);
        // The stream refers to the block without copying it, so the block has to stay alive and
        // unchanged while reading.
        MemoryInputStream in (bytes, false);
        std::vector<LocalEntry> result;

        while (in.readInt() == 0x04034b50)
        {
            // The fields must be read in header order. Version and flags are skipped here, and
            // after the method come four bytes of time and date and four of CRC.
            in.readShort();
            in.readShort();
            LocalEntry e;
            e.method = in.readShort();
            in.readInt();
            in.readInt();
            e.compressedSize = (uint32) in.readInt();
            e.size = (uint32) in.readInt();
            // readShort is signed; the cast keeps lengths above 32767 from turning negative.
            const int nameLength = (uint16) in.readShort();
            const int extraLength = (uint16) in.readShort();
            MemoryBlock name;
            in.readIntoMemoryBlock (name, nameLength);
            e.name = name.toString();
            // The sum is done in 64 bits, since the compressed size alone can exceed the int
            // range.
            in.skipNextBytes (extraLength + (int64) e.compressedSize);
            result.push_back (e);
        }

        return result;
    }

    // Counts folders as well as files, at any depth, but leaves hidden ones out.
    Array<File> filesBelow (const File& folder)
    {
        return folder.findChildFiles (File::findFilesAndDirectories | File::ignoreHiddenFiles, true);
    }
}

//==============================================================================
TEST (TempCourseFiles, PicksEachKindFromAListing)
{
    // These paths need not exist: picking works on the names in the listing alone.
    const auto d = File ("/t");
    auto f = [&] (const char* name) { return d.getChildFile (name); };

    struct Case
    {
        std::vector<const char*> listing;
        const char* audio;
        const char* xml;
        const char* waveform;
        const char* retell;
    };

    // The order of a listing matters. In the row with A-retell, B-retell and C, the first two
    // ".ogg" files are both retells, so C.ogg comes third and no audio is found.
    const Case cases[] = {
        { { "C.xml", "C.smg", "C.ogg", "C-retell.ogg" }, "C.ogg", "C.xml", "C.smg", "C-retell.ogg" },
        { { "C-retell.ogg", "C.ogg", "C.smg", "C.xml" }, "C.ogg", "C.xml", "C.smg", "C-retell.ogg" },
        { { "C.smg", "C.xml" }, "", "C.xml", "C.smg", "" },
        // Only the first two ".ogg" files of the listing count.
        { { "a.ogg", "b.ogg", "C-retell.ogg" }, "a.ogg", "", "", "" },
        { { "A-retell.ogg", "B-retell.ogg", "C.ogg" }, "", "", "", "A-retell.ogg" },
        { { "courseware-C.ogg", "C.xml", "C.smg" }, "courseware-C.ogg", "C.xml", "C.smg", "" },
        { {}, "", "", "", "" },
    };

    for (auto& c : cases)
    {
        Array<File> listing;

        for (auto* name : c.listing)
            listing.add (f (name));

        // An empty name in the table stands for "nothing picked", which the function reports as a
        // default File.
        auto expected = [&] (const char* name) { return *name == 0 ? File() : f (name); };

        EXPECT_EQ (CourseFiles::pickCourseFile (listing, TempCourseFileKind::audio), expected (c.audio));
        EXPECT_EQ (CourseFiles::pickCourseFile (listing, TempCourseFileKind::xml), expected (c.xml));
        EXPECT_EQ (CourseFiles::pickCourseFile (listing, TempCourseFileKind::waveform), expected (c.waveform));
        EXPECT_EQ (CourseFiles::pickCourseFile (listing, TempCourseFileKind::retell), expected (c.retell));
    }
}

TEST (TempCourseFiles, FindsTheFilesOfTheTempFolder)
{
    const auto temp = tempFolder();
    // With no course files in the temp folder the answer is an empty File, not a path that does
    // not exist.
    EXPECT_EQ (CourseFiles::getTempCourseFile (TempCourseFileKind::xml), File());

    // A half-written document or waveform left hidden beside them (a save
    // cut short) is not a course file.
    for (auto* name : { ".2026-0101-1000-00_temp1a2b.xml", ".2026-0101-1000-00_temp3c4d.smg",
                        "2026-0101-1000-00.xml", "2026-0101-1000-00.smg", "2026-0101-1000-00.ogg",
                        "2026-0101-1000-00-retell.ogg" })
        writeText (temp.getChildFile (name), "x");

    EXPECT_EQ (CourseFiles::getTempCourseFile (TempCourseFileKind::audio), temp.getChildFile ("2026-0101-1000-00.ogg"));
    EXPECT_EQ (CourseFiles::getTempCourseFile (TempCourseFileKind::xml), temp.getChildFile ("2026-0101-1000-00.xml"));
    EXPECT_EQ (CourseFiles::getTempCourseFile (TempCourseFileKind::waveform), temp.getChildFile ("2026-0101-1000-00.smg"));
    EXPECT_EQ (CourseFiles::getTempCourseFile (TempCourseFileKind::retell),
               temp.getChildFile ("2026-0101-1000-00-retell.ogg"));

    // Saving goes through such a hidden file and leaves only the document.
    XmlElement course ("COURSE");
    course.setAttribute ("CourseName", "Saved");
    ASSERT_TRUE (CourseFiles::writeCourseXml (course, temp.getChildFile ("2026-0101-1000-00.xml")));
    // This search includes hidden files: the old hidden XML plus the saved document make 2. A
    // temporary file left by this save would make it 3.
    EXPECT_EQ (temp.findChildFiles (File::findFiles, false, "*.xml").size(), 2); // the one left from before
    EXPECT_EQ (CourseFiles::readCourseXml (CourseFiles::getTempCourseFile (TempCourseFileKind::xml))
                   ->getStringAttribute ("CourseName"), "Saved");
}

//==============================================================================
TEST (CoursePackage, PacksAndUnpacksTheCourseFiles)
{
    // packCourse takes no arguments: it works from the temp folder, and the package gets the
    // course's name from the files found there.
    const auto temp = tempFolder();
    const String name ("2026-0314-0915-26");
    const StringArray packed { name + ".xml", name + ".smg", name + ".ogg", name + "-retell.ogg" };

    for (auto& file : packed)
        writeText (temp.getChildFile (file), "contents of " + file);

    // Never packed: the extracted CD track and a courseware course's audio.
    writeText (temp.getChildFile ("CD-Track01.wav"), "cd");
    writeText (temp.getChildFile ("courseware-" + name + ".ogg"), "courseware");

    ASSERT_TRUE (CourseFiles::packCourse());

    const auto package = libraryFolder().getChildFile (name + ".mvx");
    ASSERT_TRUE (package.existsAsFile());
    EXPECT_EQ (libraryFolder().getNumberOfChildFiles (File::findFiles), 1) << "no temporary file is left";

    StringArray names;

    for (auto& e : readLocalEntries (package))
    {
        // Entries must be stored flat and uncompressed. A name with a folder in it would be
        // refused when unpacking.
        names.add (e.name);
        EXPECT_EQ (e.method, 0) << e.name << " is stored";
        EXPECT_EQ (e.compressedSize, e.size) << e.name;
        EXPECT_FALSE (e.name.containsAnyOf ("/\\")) << e.name;
    }

    // Both lists are sorted before comparing, so the order of the entries in the package is left
    // open.
    names.sort (false);
    auto expected = packed;
    expected.sort (false);
    EXPECT_EQ (names, expected);

    // Back into a fresh temp folder, byte for byte.
    temp.deleteRecursively();
    // Unpacking has to create the temp folder itself, as it has just been deleted.
    ASSERT_TRUE (CourseFiles::unpackCourse (package));

    for (auto& file : packed)
        EXPECT_EQ (temp.getChildFile (file).loadFileAsString(), "contents of " + file) << file;

    // The exact count shows that the CD track and the courseware audio did not travel with the
    // package.
    EXPECT_EQ (temp.getNumberOfChildFiles (File::findFiles | File::findDirectories), packed.size());

    // Packing again replaces the package with the new contents.
    writeText (temp.getChildFile (name + ".xml"), "changed");
    ASSERT_TRUE (CourseFiles::packCourse());
    // Emptying the folder first makes sure the changed text read below comes out of the package
    // and not from the file just written.
    temp.deleteRecursively();
    ASSERT_TRUE (CourseFiles::unpackCourse (package));
    EXPECT_EQ (temp.getChildFile (name + ".xml").loadFileAsString(), "changed");
}

TEST (CoursePackage, AFailedWriteLeavesTheOldPackage)
{
    const auto package = writeText (libraryFolder().getChildFile ("2026-0101-0000-00.mvx"), "the good package");
    const auto file = writeText (tempFolder().getChildFile ("2026-0101-0000-00.xml"), "<COURSE/>");
    // A folder with an audio file's name: it exists but cannot be read as a file, so writing fails
    // on the second entry although the first is good.
    const auto notAFile = tempFolder().getChildFile ("folder.ogg");
    notAFile.createDirectory();

    EXPECT_FALSE (CourseFiles::writePackage ({ file, notAFile }, package));
    EXPECT_EQ (package.loadFileAsString(), "the good package");
    EXPECT_EQ (libraryFolder().getNumberOfChildFiles (File::findFiles), 1) << "no temporary file is left";

    // The temp folder holds an XML file but no ".smg", and the course name is taken from the
    // waveform file.
    EXPECT_FALSE (CourseFiles::packCourse()) << "no waveform file, no course name";
}

TEST (CoursePackage, HostilePackagesExtractNothing)
{
    // Both helpers take the entry by value and change their copy. The first makes the declared
    // size differ from the real data; the second sets a Unix mode in the upper 16 bits, where
    // 0xA1FF is a symbolic link (0xA000) with permissions 0777.
    auto withSize = [] (RawZipEntry e, int64 size) { e.declaredSize = size; return e; };
    auto asLink = [] (RawZipEntry e) { e.externalAttributes = 0xA1FFu << 16; return e; };

    struct Case
    {
        const char* what;
        std::vector<RawZipEntry> entries;
    };

    // Many rows pair a valid C.xml with one bad entry, so the good file must not be left behind
    // either: a package is accepted or refused as a whole. "C.xml" and "c.XML" count as the same
    // name because they would collide on a file system that ignores case. The int64 casts are
    // needed, as 3 << 30 (3 GiB) does not fit an int.
    const Case cases[] = {
        { "parent path", { entry ("C.xml"), entry ("../evil.xml") } },
        { "deeper parent path", { entry ("../../../../tmp/evil.ogg") } },
        { "absolute path", { entry ("/tmp/evil.xml") } },
        { "folder", { entry ("sub/C.xml") } },
        { "backslash folder", { entry ("..\\evil.xml") } },
        { "drive", { entry ("C:evil.xml") } },
        { "not a course file", { entry ("C.xml"), entry ("evil.sh") } },
        { "hidden file", { entry (".evil.xml") } },
        { "bare extension", { entry (".xml") } },
        { "control character", { entry ("C\x01.xml") } },
        { "link", { entry ("C.xml"), asLink (entry ("C.ogg", "/etc/passwd")) } },
        { "absurd declared size", { entry ("C.xml"), withSize (entry ("C.ogg"), (int64) 3 << 30) } },
        { "absurd XML size", { withSize (entry ("C.xml"), (int64) 100 << 20) } },
        { "the same name twice", { entry ("C.xml"), entry ("c.XML") } },
        { "two waveforms", { entry ("C.smg"), entry ("D.smg") } },
        { "too many entries", { entry ("C.xml"), entry ("C.smg"), entry ("C.ogg"), entry ("C-retell.ogg"),
                                entry ("D.ogg") } },
        { "more data than declared", { entry ("C.xml"), withSize (entry ("C.ogg", "0123456789abcdef"), 4) } },
        { "less data than declared", { entry ("C.xml"), withSize (entry ("C.ogg", "0123"), 4000) } },
    };

    const auto home = File::getSpecialLocation (File::userHomeDirectory);
    const auto temp = tempFolder();
    // Created before the count is taken, so that a temp folder below home is already included in
    // it.
    temp.createDirectory();
    const auto before = filesBelow (home).size();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto package = home.getChildFile ("hostile.mvx");
        const auto zip = makeRawZip (c.entries);
        // If the package could not be written, the refusal below would be for a missing file and
        // prove nothing about its entries.
        ASSERT_TRUE (package.replaceWithData (zip.getData(), zip.getSize()));

        String error;
        EXPECT_FALSE (CourseFiles::unpackPackage (package, temp, &error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_EQ (temp.getNumberOfChildFiles (File::findFilesAndDirectories), 0);
        // Counting below the whole home folder also notices a file that landed there outside the
        // target. Each round deletes its package again, which keeps the starting count valid for
        // the next row.
        EXPECT_EQ (filesBelow (home).size(), before + 1) << "only the package itself";
        package.deleteFile();
    }

    // Not a zip at all.
    const auto junk = writeText (home.getChildFile ("junk.mvx"), "this is not a zip");
    // A file without zip structure and a path that does not exist both end in a plain false.
    EXPECT_FALSE (CourseFiles::unpackCourse (junk));
    EXPECT_FALSE (CourseFiles::unpackCourse (home.getChildFile ("missing.mvx")));

    // The same writer makes a package that is accepted.
    const auto good = home.getChildFile ("C.mvx");
    const auto zip = makeRawZip ({ entry ("C.xml", "<COURSE/>"), entry ("C.smg"), entry ("C.ogg") });
    good.replaceWithData (zip.getData(), zip.getSize());
    EXPECT_TRUE (CourseFiles::unpackCourse (good));
    EXPECT_EQ (temp.getChildFile ("C.xml").loadFileAsString(), "<COURSE/>");
    EXPECT_EQ (temp.getNumberOfChildFiles (File::findFilesAndDirectories), 3);
}

//==============================================================================
namespace
{
    // The XML entry's name is separate from the package name so that a test can make them
    // disagree; the waveform takes the package name. The parts are built in a work folder because
    // a waveform in the temp folder would mark the course as open. A helper that returns a value
    // cannot use ASSERT, hence the EXPECT.
    File makePackage (const String& name, const String& xmlEntryName, const String& xmlText)
    {
        const auto work = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("work");
        work.deleteRecursively();
        const auto xml = writeText (work.getChildFile (xmlEntryName), xmlText);
        const auto smg = writeText (work.getChildFile (name + ".smg"), "waveform");
        const auto package = libraryFolder().getChildFile (name + ".mvx");
        EXPECT_TRUE (CourseFiles::writePackage ({ xml, smg }, package));
        return package;
    }

    // Each pair is a sentence's NeedReview flag and its date. An empty course date leaves the
    // attribute out, while an empty sentence date is written as an empty attribute.
    String courseXml (int nowStatus, const String& nextReviewDate, const std::vector<std::pair<bool, String>>& sentences)
    {
        String text ("<COURSE AudioFile=\"\" NowStatus=\"" + String (nowStatus) + "\"");

        if (nextReviewDate.isNotEmpty())
            text << " NextReviewDate=\"" << nextReviewDate << "\"";

        text << ">";

        for (auto& s : sentences)
            text << "<SENTENCE NeedReview=\"" << (s.first ? "1" : "0") << "\" NextReviewDate=\"" << s.second << "\"/>";

        return text + "</COURSE>";
    }
}

TEST (LibraryScan, FindsTheCoursesDueToday)
{
    // Month 5 is June, so this is noon on 10 June 2026. A date of today has already begun at that
    // time, and 11 June is still ahead.
    const auto now = Time (2026, 5, 10, 12, 0, 0, 0, true);
    const String past ("9 Jun 2026"), today ("10 Jun 2026"), future ("11 Jun 2026");

    // Two of these five sentences are due: the past one and today's. The others have a future
    // date, no review flag or no date.
    makePackage ("2026-0501-1000-00", "2026-0501-1000-00.xml",
                 courseXml (1, past, { { true, past }, { true, today }, { true, future }, { false, past }, { true, "" } }));
    makePackage ("2026-0502-1000-00", "2026-0502-1000-00.xml", courseXml (1, today, { { true, today } }));
    makePackage ("2026-0503-1000-00", "2026-0503-1000-00.xml", courseXml (1, future, { { true, future } }));
    // Finished courses are never due, whatever their date.
    makePackage ("2026-0504-1000-00", "2026-0504-1000-00.xml", courseXml (-1, past, { { true, past } }));
    // The XML entry must be named after the package.
    makePackage ("2026-0505-1000-00", "2026-0101-0000-00.xml", courseXml (1, past, { { true, past } }));
    // XML that does not parse.
    makePackage ("2026-0506-1000-00", "2026-0506-1000-00.xml", "<COURSE NowStatus=\"1\"");
    // No date: never due.
    makePackage ("2026-0507-1000-00", "2026-0507-1000-00.xml", courseXml (1, "", { { true, past } }));
    // The course open in the temp folder.
    makePackage ("2026-0508-1000-00", "2026-0508-1000-00.xml", courseXml (1, past, { { true, past } }));
    // A waveform with the package's name is enough to make the course count as open; no XML is
    // needed beside it.
    writeText (tempFolder().getChildFile ("2026-0508-1000-00.smg"), "x");
    // Not a zip.
    writeText (libraryFolder().getChildFile ("2026-0509-1000-00.mvx"), "not a zip");

    Array<File> packages;
    // Starts at a value no scan can return, so a result that was not filled in shows up.
    int dueSentences = -1;
    CourseFiles::scanDueCourses (libraryFolder(), tempFolder(), now, packages, dueSentences);

    // An ASSERT, because the next lines index the array.
    ASSERT_EQ (packages.size(), 2);
    EXPECT_EQ (packages[0].getFileName(), "2026-0501-1000-00.mvx");
    EXPECT_EQ (packages[1].getFileName(), "2026-0502-1000-00.mvx");
    // Two sentences from the first package and one from the second. Sentences of courses that are
    // not due add nothing.
    EXPECT_EQ (dueSentences, 3);

    // Without a temp folder the open course's package is due like any other.
    tempFolder().deleteRecursively();
    // The same array and counter are passed again, still holding 2 and 3. Results of 3 and 4 show
    // that a scan starts afresh; adding up would give 5 and 7.
    CourseFiles::scanDueCourses (libraryFolder(), tempFolder(), now, packages, dueSentences);
    EXPECT_EQ (packages.size(), 3);
    EXPECT_EQ (dueSentences, 4);
}

//==============================================================================
TEST (VxToolPackages, PacksUnpacksAndScans)
{
    const String name ("2026-0101-0800-00");
    const auto temp = tempFolder();
    // A date long past keeps the course due on whatever day the test runs, since the tool is given
    // no date.
    writeText (temp.getChildFile (name + ".xml"),
               "<COURSE AudioFile=\"\" NowStatus=\"1\" NextReviewDate=\"1 Jan 2020\">"
               "<SENTENCE NeedReview=\"1\" NextReviewDate=\"1 Jan 2020\"/></COURSE>");
    writeText (temp.getChildFile (name + ".smg"), "waveform");

    String output;
    // The tool runs as a process of its own and has to find the same temp and library folders as
    // this test. It exits with 0 on success and 1 when it refuses.
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "pack" }, &output), 0) << output;
    const auto package = libraryFolder().getChildFile (name + ".mvx");
    EXPECT_TRUE (StringArray::fromLines (output).contains (package.getFullPathName())) << output;

    // The open course is not due; once it is closed, it is.
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "scan" }, &output), 0);
    EXPECT_TRUE (output.contains ("due courses: 0")) << output;

    // Unpacking over an open course is refused, and the message has to name the temp folder as the
    // reason.
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "unpack", package.getFullPathName() }, &output), 1);
    EXPECT_TRUE (output.contains ("temp folder")) << output;

    // Deleting the temp folder is what closes the course here, so the same package now turns up in
    // the scan with its one sentence.
    temp.deleteRecursively();
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "scan" }, &output), 0);
    EXPECT_TRUE (output.contains (package.getFullPathName())) << output;
    EXPECT_TRUE (output.contains ("due courses: 1")) << output;
    EXPECT_TRUE (output.contains ("due sentences: 1")) << output;

    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "unpack", package.getFullPathName() }, &output), 0) << output;
    EXPECT_TRUE (temp.getChildFile (name + ".smg").existsAsFile());
    temp.deleteRecursively();

    // The temp folder was emptied just before, so this refusal must come from the package's entry
    // and not from an open course, and the final count of 0 shows that nothing was extracted.
    const auto hostile = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("hostile.mvx");
    const auto zip = makeRawZip ({ entry ("../../evil.xml") });
    hostile.replaceWithData (zip.getData(), zip.getSize());
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "unpack", hostile.getFullPathName() }, &output), 1);
    EXPECT_TRUE (output.contains ("refused")) << output;
    EXPECT_EQ (temp.getNumberOfChildFiles (File::findFilesAndDirectories), 0);
}

// A package that would not fit on the disk is refused before anything is
// unpacked, with the sizes in the reason, and leaves nothing behind; the
// same package unpacks once there is room.
TEST (CourseFiles, UnpackingRefusesAPackageTheDiskCannotHold)
{
    ScopedServices services;
    const auto disk = testDocuments().getChildFile ("small-disk");
    // The disk holds 1 MiB in total. The parts and the package are kept outside it, so the
    // shortage affects the unpacking alone.
    ScopedFullDisk full (disk, 1 << 20);

    // Where such a disk cannot be mounted the test is skipped, not failed.
    if (! full.isMounted())
        GTEST_SKIP() << ScopedFullDisk::skipNote();

    const String name ("2026-0101-1000-00");
    const auto parts = testDocuments().getChildFile ("parts");
    writeText (parts.getChildFile (name + ".xml"), "<COURSE NowStatus=\"1\"><SENTENCE/></COURSE>");
    MemoryBlock audio (600 * 1024);
    // A fixed seed gives the same noise on each run.
    Random random (3);

    for (size_t i = 0; i < audio.getSize(); ++i)
        audio[i] = (char) random.nextInt (256); // noise: it does not compress

    parts.getChildFile (name + ".ogg").replaceWithData (audio.getData(), audio.getSize());
    writeText (parts.getChildFile (name + ".smg"), "waveform");
    const auto package = testDocuments().getChildFile (name + ".mvx");
    ASSERT_TRUE (CourseFiles::writePackage ({ parts.getChildFile (name + ".xml"), parts.getChildFile (name + ".ogg"),
                                              parts.getChildFile (name + ".smg") }, package));

    // From here the 614400 bytes of audio must no longer fit on the disk.
    full.fill (300 * 1024);
    const auto target = disk.getChildFile ("temp");
    String error;
    EXPECT_FALSE (CourseFiles::unpackPackage (package, target, &error));
    // This wording tells a refusal based on the sizes apart from a write that failed halfway.
    EXPECT_TRUE (error.contains ("but the disk has only")) << error;
    EXPECT_EQ (target.getNumberOfChildFiles (File::findFilesAndDirectories), 0);

    // Removing the filler makes room again. The second try uses the same package and target, so
    // the refusal must not have left anything that gets in its way.
    disk.getChildFile ("filler.bin").deleteFile();
    ASSERT_TRUE (CourseFiles::unpackPackage (package, target, &error)) << error;
    MemoryBlock back;
    target.getChildFile (name + ".ogg").loadFileAsData (back);
    // Compares the whole block, size included, so audio that was cut short would be noticed.
    EXPECT_EQ (back, audio);
}
