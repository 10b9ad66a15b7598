#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseFiles.h"
#include "course/CourseFolder.h"
#include "course/CourseRecovery.h"
#include "base/SystemData.h"

namespace
{
    const String courseName ("2026-1216-0945-00");

    // A learning course in the temp folder with a retell and a file in a
    // sub-folder, as a course folder can hold.
    File makeCourse()
    {
        const auto temp = SystemData::getTempFolder();
        const auto xml = makeTestCourse (temp, courseName, { { "0", "44099", "One" }, { "44100", "88199", "Two" } });
        temp.getChildFile (courseName + "-retell.ogg").replaceWithText ("take");
        temp.getChildFile ("notes/draft.txt").create();
        return xml;
    }

    StringArray namesIn (const File& folder)
    {
        StringArray names;

        for (auto& f : folder.findChildFiles (File::findFilesAndDirectories, true))
            names.add (f.getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

    struct ScopedHook
    {
        explicit ScopedHook (std::function<bool (const File&)> h) { CourseFolder::setDeletionHook (std::move (h)); }
        ~ScopedHook() { CourseFolder::setDeletionHook (nullptr); }
    };
}

// A kill at each single deletion of a course folder's removal: the course
// is never left half where the program looks for it (the temp folder is
// gone as a whole at the first deletion already), and the next start
// deletes what was put aside.
TEST (CourseFolder, AKillAtAnyDeletionLeavesNoHalfCourse)
{
    ScopedServices services;
    ScriptedResponder boxes;
    const auto library = SystemData::getLibraryFolder();
    const auto temp = SystemData::getTempFolder();

    // How many deletions a removal makes.
    makeCourse();
    const auto before = namesIn (temp);
    int deletions = 0;
    {
        ScopedHook counting ([&] (const File&) { ++deletions; return true; });
        ASSERT_TRUE (CourseFolder::remove (temp));
    }
    EXPECT_FALSE (temp.exists());
    EXPECT_EQ (deletions, before.size() + 1); // the files, the sub-folder and the folder itself
    const auto libraryWithoutCourse = namesIn (library);
    EXPECT_FALSE (libraryWithoutCourse.joinIntoString ("|").contains (".removing")) << libraryWithoutCourse.joinIntoString ("|");

    for (int killedAt = 0; killedAt < deletions; ++killedAt)
    {
        SCOPED_TRACE (killedAt);
        makeCourse();
        int seen = 0;
        {
            ScopedHook kill ([&] (const File& f)
            {
                EXPECT_FALSE (f.isAChildOf (temp)) << f.getFullPathName();
                return seen++ < killedAt;
            });
            CourseFolder::remove (temp); // (a kill: it never returns)
        }

        // Nothing of the course where the program looks for it; the rest aside.
        EXPECT_FALSE (temp.exists());
        EXPECT_EQ (CourseFiles::getTempCourseFile (TempCourseFileKind::xml), File());
        const auto left = library.findChildFiles (File::findDirectories, false, ".*");
        ASSERT_EQ (left.size(), 1);
        EXPECT_TRUE (CourseFolder::isRemovalName (left[0].getFileName())) << left[0].getFileName();

        // The next start.
        EXPECT_EQ (CourseFolder::removeLeftovers (library), 1);
        EXPECT_EQ (namesIn (library), libraryWithoutCourse);
    }

    // A folder that isn't there, and leftovers of nothing.
    EXPECT_TRUE (CourseFolder::remove (temp));
    EXPECT_EQ (CourseFolder::removeLeftovers (library), 0);
}

// A course found without its waveform file is completed from its audio (a
// learning course from its recording, a reviewed one from its own ".ogg"),
// or, without audio to build it from, moved aside whole; a whole course
// and a folder without a course XML are left alone.
TEST (CourseFolder, AHalfCourseIsCompletedOrMovedAside)
{
    struct Case
    {
        const char* what;
        int nowStatus;
        bool removeAudio, removeWaveform;
        CourseRecovery::Check expected;
    };

    const Case cases[] = {
        { "whole", 0, false, false, CourseRecovery::Check::whole },
        { "learning, no waveform", 0, false, true, CourseRecovery::Check::completed },
        { "reviewed, no waveform", 1, false, true, CourseRecovery::Check::completed },
        { "no waveform, no audio", 0, true, true, CourseRecovery::Check::movedAside },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedServices services;
        ScriptedResponder boxes;
        const auto temp = SystemData::getTempFolder();
        const auto aside = SystemData::getLibraryFolder().getChildFile ("recovered");
        const auto xml = makeTestCourse (temp, courseName, { { "0", "44099", "One" } }, c.nowStatus);
        ASSERT_TRUE (xml.existsAsFile());
        const auto waveform = temp.getChildFile (courseName + ".smg");
        const auto audio = temp.getChildFile (courseName + (c.nowStatus == 0 ? ".wav" : ".ogg"));
        MemoryBlock wholeWaveform;
        waveform.loadFileAsData (wholeWaveform);

        if (c.removeAudio)
        {
            ASSERT_TRUE (audio.deleteFile());
        }

        if (c.removeWaveform)
        {
            ASSERT_TRUE (waveform.deleteFile());
        }

        const auto notes = namesIn (temp);
        File movedTo;
        EXPECT_EQ (CourseRecovery::completeHalfCourse (temp, aside, &movedTo), c.expected);

        if (c.expected == CourseRecovery::Check::movedAside)
        {
            EXPECT_FALSE (temp.exists());
            ASSERT_TRUE (movedTo.isDirectory());
            EXPECT_TRUE (movedTo.isAChildOf (aside));
            EXPECT_EQ (namesIn (movedTo), notes);
        }
        else
        {
            EXPECT_EQ (movedTo, File());
            MemoryBlock now;
            ASSERT_TRUE (waveform.loadFileAsData (now));
            EXPECT_EQ (now, wholeWaveform); // the same waveform as the import made
            EXPECT_TRUE (xml.existsAsFile());
        }

        EXPECT_TRUE (boxes.requests.empty());
    }

    ScopedServices services;
    EXPECT_EQ (CourseRecovery::completeHalfCourse (SystemData::getTempFolder(), File()), CourseRecovery::Check::noCourse);
}
