#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/FullDisk.h"
#include "course/CourseFiles.h"
#include "base/SafeFileWriter.h"
#include "base/SystemData.h"

namespace
{
    int vxtool (const StringArray& args, String* output = nullptr)
    {
        StringArray command { VX_TOOL_PATH };
        command.addArray (args);
        return runProcess (command, output);
    }

    void writeRandom (const File& f, int size)
    {
        MemoryBlock data ((size_t) size);
        Random random (42);

        for (size_t i = 0; i < data.getSize(); ++i)
            data[i] = (char) random.nextInt (256);

        f.replaceWithData (data.getData(), data.getSize());
    }
}

// `vxtool pack` on a full disk fails with a message and a non-zero exit,
// and the older package stays as it was (it used to return 0 and replace it
// by a truncated one).
TEST (VxToolPack, AFullDiskKeepsTheOlderPackage)
{
    ScopedServices services;
    const String name ("2026-0101-1000-00");
    ScopedFullDisk disk (SystemData::getCourseFolder(), 96 * 1024);

    if (! disk.isMounted())
        GTEST_SKIP() << ScopedFullDisk::skipNote();

    const auto temp = SystemData::getTempFolder();
    temp.createDirectory();
    temp.getChildFile (name + ".xml").replaceWithText ("<COURSE AudioFile=\"a.ogg\" NowStatus=\"1\"/>");
    writeRandom (temp.getChildFile (name + ".smg"), 2000);
    writeRandom (temp.getChildFile (name + ".ogg"), 20000);

    String output;
    ASSERT_EQ (vxtool ({ "pack" }, &output), 0) << output;
    const auto package = CourseFiles::getPackageFile (SystemData::getCourseFolder(), name);
    MemoryBlock older;
    ASSERT_TRUE (package.loadFileAsData (older));

    // The course grows past what the disk has left.
    writeRandom (temp.getChildFile (name + ".ogg"), 400000);
    EXPECT_NE (vxtool ({ "pack" }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("No space left on device")) << output;

    MemoryBlock now;
    ASSERT_TRUE (package.loadFileAsData (now));
    EXPECT_EQ (now, older);
    EXPECT_EQ (SafeFileWriter::removeLeftovers (SystemData::getCourseFolder()), 0);
    EXPECT_NE (CourseFiles::readPackageXml (package), nullptr);
}

// The scan names the packages it leaves out and still finds the good ones.
TEST (VxToolScan, NamesSkippedPackages)
{
    ScopedServices services;
    const auto library = SystemData::getCourseFolder();
    library.createDirectory();
    library.getChildFile ("2026-0101-1000-99.mvx").replaceWithText ("not a zip");

    String output;
    EXPECT_EQ (vxtool ({ "scan" }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("skipped 2026-0101-1000-99.mvx: not a readable package")) << output;
    EXPECT_TRUE (output.contains ("due courses: ")) << output;
}
