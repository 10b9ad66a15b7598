#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "base/PrivateFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Points the system's temporary folder somewhere else for a while.
    struct ScopedTempDirectory
    {
        explicit ScopedTempDirectory (const File& folder)
            : old (SystemStats::getEnvironmentVariable ("TMPDIR", {})), had (getenv ("TMPDIR") != nullptr)
        {
            setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedTempDirectory()
        {
            if (had)
                setenv ("TMPDIR", old.toRawUTF8(), 1);
            else
                unsetenv ("TMPDIR");
        }

        String old;
        bool had;
    };
}

// A work folder is new, only its user can enter it, and it goes with what
// it holds; a link inside is removed, not followed, so what it points at
// stays. A temporary folder that can't take one gives no folder, not a
// folder elsewhere.
TEST (PrivateFolder, IsNewPrivateAndGoesWithItsContentButNotWhatLinksReach)
{
    const auto temp = testDocuments().getChildFile ("temp");
    ASSERT_TRUE (temp.createDirectory());
    const ScopedTempDirectory scoped (temp);

    const auto outside = testDocuments().getChildFile ("keep.txt");
    ASSERT_TRUE (outside.replaceWithText ("mine"));
    File made;

    {
        PrivateFolder first ("vx-work-"), second ("vx-work-");
        ASSERT_TRUE (first.wasCreated());
        ASSERT_TRUE (second.wasCreated());
        made = first.getFolder();

        EXPECT_NE (first.getFolder(), second.getFolder());
        EXPECT_TRUE (made.isAChildOf (temp));
        EXPECT_TRUE (made.getFileName().startsWith ("vx-work-"));

        struct stat info;
        ASSERT_EQ (::stat (made.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0700u);

        ASSERT_TRUE (made.getChildFile ("a/b.txt").create().wasOk());
        ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                              made.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (testDocuments().getFullPathName().toRawUTF8(),
                              made.getChildFile ("folder-link").getFullPathName().toRawUTF8()), 0);
    }

    EXPECT_FALSE (made.exists());
    EXPECT_EQ (outside.loadFileAsString(), "mine");
    EXPECT_TRUE (testDocuments().isDirectory());

    const ScopedTempDirectory unusable (outside); // a file, not a folder
    const PrivateFolder none ("vx-work-");
    EXPECT_FALSE (none.wasCreated());
    EXPECT_EQ (none.getFolder(), File());
}
