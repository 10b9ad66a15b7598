#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/FullDisk.h"
#include "course/CourseFiles.h"
#include "base/SafeFileWriter.h"
#include "base/SystemData.h"
#include "base/Globals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    File freshFolder (const String& name)
    {
        auto folder = testDocuments().getChildFile ("safe-writer").getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    // The writer's hidden siblings left in a folder.
    int countSiblings (const File& folder)
    {
        int n = 0;

        for (auto& f : folder.findChildFiles (File::findFiles, false, "*"))
            if (SafeFileWriter::isTemporaryName (f.getFileName()))
                ++n;

        return n;
    }

    XmlElement bigCourse (int sentences)
    {
        XmlElement course ("COURSE");
        course.setAttribute ("AudioFile", "talk.wav");

        for (int i = 0; i < sentences; ++i)
        {
            auto* s = course.createNewChildElement ("SENTENCE");
            s->setAttribute ("StartSamples", i * 1000);
            s->setAttribute ("EnglishText", "A sentence typed by the learner, long enough to count " + String (i));
        }

        return course;
    }
}

// Each file the program replaces goes through the one writer: when the disk
// fills up part-way (a short write, then "no space"), the write reports
// failure, the old file keeps its contents and no hidden sibling is left.
TEST (SafeFileWriter, AShortWriteKeepsTheOldFile)
{
    ScopedServices services;
    const auto folder = freshFolder ("short");

    struct Case
    {
        const char* name;
        std::function<bool (const File&, String&)> write;
    };

    const auto package = folder.getChildFile ("parts");
    package.createDirectory();
    const auto part = package.getChildFile ("2026-0101-1000-00.xml");
    part.replaceWithText (String::repeatedString ("<SENTENCE/>", 5000));

    const std::vector<Case> cases {
        { "course XML", [] (const File& f, String& e) { return CourseFiles::writeCourseXml (bigCourse (500), f, &e); } },
        { "package", [&] (const File& f, String& e) { return CourseFiles::writePackage ({ part }, f, &e); } },
        { "plain data", [] (const File& f, String& e)
          {
              MemoryBlock data (100000, true);
              return SafeFileWriter::replaceWithData (f, data.getData(), data.getSize(), &e);
          } },
    };

    for (auto& c : cases)
    {
        for (const int64 fits : { (int64) 0, (int64) 100, (int64) 30000 })
        {
            SCOPED_TRACE (String (c.name) + ", bytes that fit: " + String (fits));
            const auto target = folder.getChildFile ("target.dat");
            target.replaceWithText ("the learner's old file");
            String error;

            {
                SafeFileWriter::ScopedDiskLimit full (fits);
                EXPECT_FALSE (c.write (target, error));
            }

            EXPECT_EQ (target.loadFileAsString(), "the learner's old file");
            EXPECT_TRUE (error.contains ("No space left on device")) << error;
            EXPECT_EQ (countSiblings (folder), 0);

            // With room, the same write goes through.
            EXPECT_TRUE (c.write (target, error)) << error;
            EXPECT_NE (target.loadFileAsString(), "the learner's old file");
            EXPECT_EQ (countSiblings (folder), 0);
        }
    }
}

// The writer's stream seeks (as some writers need) and the size check
// counts the file's end, not the last position.
TEST (SafeFileWriter, SeeksAndGivesUp)
{
    ScopedServices services;
    const auto folder = freshFolder ("seek");
    const auto target = folder.getChildFile ("out.bin");

    {
        SafeFileWriter writer (target);
        ASSERT_TRUE (writer.openedOk());
        writer.getStream().writeString ("0123456789");
        ASSERT_TRUE (writer.getStream().setPosition (2));
        writer.getStream().write ("ab", 2);
        ASSERT_TRUE (writer.commit()) << writer.getErrorText();
    }

    MemoryBlock data;
    target.loadFileAsData (data);
    EXPECT_EQ (data, MemoryBlock ("01ab456789", 11)); // with writeString's terminating zero

    // Abandoned or destroyed uncommitted: the target stays, no sibling.
    for (const bool explicitly : { true, false })
    {
        SafeFileWriter writer (target);
        writer.getStream().writeText ("new", false, false, nullptr);

        if (explicitly)
            writer.abandon();
    }

    EXPECT_EQ (target.getSize(), 11);
    EXPECT_EQ (countSiblings (folder), 0);

    // A folder in the way, a parent that is a file: clear reasons, no crash.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("x");
    String error;
    EXPECT_FALSE (SafeFileWriter::replaceWithData (folder, "x", 1, &error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_FALSE (SafeFileWriter::replaceWithData (blocker.getChildFile ("in.dat"), "x", 1, &error));
    EXPECT_FALSE (error.isEmpty());
}

// Only a regular file is replaced by renaming. A link is followed and the
// file it points to replaced, the link staying a link; a FIFO, a device or
// a descriptor (/dev/stdout and its kin) is written straight through and
// stays what it was.
TEST (SafeFileWriter, SpecialTargetsAreWrittenThroughNotReplaced)
{
    ScopedServices services;
    const auto folder = freshFolder ("special");
    const auto elsewhere = freshFolder ("elsewhere");
    const String text ("through");

    auto isLink = [] (const File& f) { struct stat info {}; return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode); };
    auto isFifo = [] (const File& f) { struct stat info {}; return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode); };
    auto write = [&] (const File& f, String& error) { return SafeFileWriter::replaceWithData (f, text.toRawUTF8(), (size_t) text.length(), &error); };

    // A link to a file, and a link to a file not yet there.
    const auto real = elsewhere.getChildFile ("real.xml");
    real.replaceWithText ("old");
    const auto link = folder.getChildFile ("link.xml");
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto dangling = folder.getChildFile ("dangling.xml");
    ASSERT_EQ (::symlink ("../elsewhere/new.xml", dangling.getFullPathName().toRawUTF8()), 0);

    for (auto& f : { link, dangling })
    {
        String error;
        EXPECT_TRUE (write (f, error)) << error;
        EXPECT_TRUE (isLink (f)) << f.getFileName();
        EXPECT_EQ (f.loadFileAsString(), text) << f.getFileName();
    }

    EXPECT_EQ (real.loadFileAsString(), text);
    EXPECT_EQ (elsewhere.getChildFile ("new.xml").loadFileAsString(), text);
    EXPECT_EQ (countSiblings (folder) + countSiblings (elsewhere), 0);

    // A FIFO with a reader gets the bytes and stays a FIFO, directly or
    // through a link.
    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fifoLink = folder.getChildFile ("pipe-link");
    ASSERT_EQ (::symlink (fifo.getFullPathName().toRawUTF8(), fifoLink.getFullPathName().toRawUTF8()), 0);

    for (auto& f : { fifo, fifoLink })
    {
        std::string received;
        std::thread reader ([&]
        {
            const int in = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
            char buffer[256];

            for (ssize_t n; (n = ::read (in, buffer, sizeof (buffer))) > 0;)
                received.append (buffer, (size_t) n);

            ::close (in);
        });

        String error;
        EXPECT_TRUE (write (f, error)) << error;
        reader.join();
        EXPECT_EQ (received, text.toStdString()) << f.getFileName();
        EXPECT_TRUE (isFifo (fifo));
        EXPECT_EQ (f == fifoLink, isLink (f));
    }

    // A FIFO nobody reads: refused with a reason after a short wait.
    String error;
    EXPECT_FALSE (write (fifo, error));
    EXPECT_TRUE (error.contains ("no program reads")) << error;
    EXPECT_TRUE (isFifo (fifo));

    // A link to a character device: written to, the link stays.
    const auto sink = folder.getChildFile ("sink");
    ASSERT_EQ (::symlink ("/dev/null", sink.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (write (sink, error)) << error;
    EXPECT_TRUE (isLink (sink));
    EXPECT_EQ (countSiblings (folder), 0);

    // A descriptor named as a file: the bytes come out of the pipe.
    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);
    EXPECT_TRUE (write (File ("/proc/self/fd/" + String (ends[1])), error)) << error;
    ::close (ends[1]);
    char buffer[64] = {};
    EXPECT_EQ (::read (ends[0], buffer, sizeof (buffer)), (ssize_t) text.length());
    EXPECT_EQ (String (buffer), text);
    ::close (ends[0]);
}

// Start-up clears the hidden siblings of interrupted writes (and the
// staging folders), never a file of the learner's.
TEST (SafeFileWriter, InterruptedWritesAreClearedAtStart)
{
    ScopedServices services;
    const auto library = SystemData::getLibraryFolder();
    const auto temp = SystemData::getTempFolder();
    const auto course = SystemData::getCourseFolder();
    course.createDirectory();
    temp.createDirectory();

    const StringArray leftovers { ".2026-0101-1000-00.xml.tmp-0a1b2c3d", ".2026-0101-1000-00.mvx.tmp-00000000" };
    const StringArray kept { ".2026-0101-1000-00.xml.tmp-notmine", "notes.tmp-0a1b2c3d", "2026-0101-1000-00.xml", ".hidden" };

    for (auto& name : leftovers)
    {
        temp.getChildFile (name).replaceWithText ("half");
        course.getChildFile (name).replaceWithText ("half");
    }

    for (auto& name : kept)
        temp.getChildFile (name).replaceWithText ("mine");

    CourseFiles::getArchiveStagingFolder (temp).getChildFile ("2026-0101-1000-00.ogg").create();
    const auto archiveImport = temp.getChildFile ("..archive.import-2026-0101-1000-00");
    archiveImport.getChildFile ("2026-0101-1000-00.smg").create();
    const auto generation = CourseFiles::getCoursewareWorkFolder (library);
    generation.getChildFile ("lesson.ogg").create();

    CourseFiles::removeInterruptedWrites (library);

    for (auto& name : leftovers)
    {
        EXPECT_FALSE (temp.getChildFile (name).exists()) << name;
        EXPECT_FALSE (course.getChildFile (name).exists()) << name;
    }

    for (auto& name : kept)
        EXPECT_TRUE (temp.getChildFile (name).existsAsFile()) << name;

    EXPECT_FALSE (CourseFiles::getArchiveStagingFolder (temp).exists());
    EXPECT_FALSE (archiveImport.exists());
    EXPECT_FALSE (generation.exists());
}

// On a real full disk (a small tmpfs), editing a course whose new text no
// longer fits fails and keeps the saved course whole.
TEST (SafeFileWriter, ACourseEditOnAFullDiskKeepsTheSavedCourse)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("full-disk");
    ScopedFullDisk disk (folder, 1 << 20);

    if (! disk.isMounted())
        GTEST_SKIP() << ScopedFullDisk::skipNote();

    const auto xml = folder.getChildFile ("2026-0101-1000-00.xml");
    ASSERT_TRUE (CourseFiles::writeCourseXml (bigCourse (10), xml));
    const auto saved = xml.loadFileAsString();

    disk.fill (20 * 1024);
    String error;
    EXPECT_FALSE (CourseFiles::writeCourseXml (bigCourse (2000), xml, &error));
    EXPECT_TRUE (error.contains ("No space left on device")) << error;
    EXPECT_EQ (xml.loadFileAsString(), saved);
    EXPECT_EQ (countSiblings (folder), 0);
    ASSERT_NE (CourseFiles::readCourseXml (xml), nullptr);
}

// The settings file too: a change that can't be written fails with the
// reason and the file keeps the settings saved before.
TEST (SafeFileWriter, SettingsOnAFullDiskKeepTheSavedFile)
{
    ScopedServices services;
    systemData->getProperties().setValue ("FaqUrl", "saved");
    ASSERT_TRUE (systemData->writeSettingsFile());

    MemoryBlock saved;
    SystemData::getSettingsFile().loadFileAsData (saved);

    systemData->getProperties().setValue ("FaqUrl", String::repeatedString ("not saved ", 1000));
    String error;

    {
        SafeFileWriter::ScopedDiskLimit full (10);
        EXPECT_FALSE (systemData->writeSettingsFile (&error));
    }

    EXPECT_TRUE (error.contains ("No space left on device")) << error;
    MemoryBlock now;
    SystemData::getSettingsFile().loadFileAsData (now);
    EXPECT_EQ (now, saved);
    EXPECT_EQ (countSiblings (SystemData::getLibraryFolder()), 0);

    // The change is still pending and written once there is room.
    EXPECT_TRUE (systemData->writeSettingsFile());
    EXPECT_TRUE (systemData->reloadSettingsFile());
    EXPECT_TRUE (systemData->getProperties().getValue ("FaqUrl").startsWith ("not saved"));
}
