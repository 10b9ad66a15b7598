#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "base/DesktopTrash.h"

#include <cstdlib>

namespace
{
    File makeFile (const File& folder, const String& name, const String& content)
    {
        folder.createDirectory();
        const auto f = folder.getChildFile (name);
        f.replaceWithText (content);
        return f;
    }
}

// Files go into files/ under unique names, each with its info file giving
// the original path URL-escaped and the deletion time; the trash folders are
// made when missing. A file that can't be moved leaves no info file behind.
TEST (DesktopTrash, MovesFilesWithInfoUnderUniqueNames)
{
    const auto home = testDocuments().getChildFile ("trash-test");
    const auto trash = home.getChildFile ("share/Trash");
    const Time when (2026, 11, 15, 10, 20, 30, 0, true);

    struct Case { String folder, name, trashedAs, content; };
    const Case cases[] = {
        { "a", String::fromUTF8 ("课程 a%.mvx"), String::fromUTF8 ("课程 a%.mvx"), "first" },
        { "b", String::fromUTF8 ("课程 a%.mvx"), String::fromUTF8 ("课程 a%.2.mvx"), "second" },
        { "c", String::fromUTF8 ("课程 a%.mvx"), String::fromUTF8 ("课程 a%.3.mvx"), "third" },
        { "a", "notes", "notes", "no extension" },
        { "b", "notes", "notes.2", "no extension again" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.trashedAs);
        const auto file = makeFile (home.getChildFile (c.folder), c.name, c.content);
        String error;
        ASSERT_TRUE (DesktopTrash::moveToTrash (file, trash, when, &error)) << error;
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (trash.getChildFile ("files").getChildFile (c.trashedAs).loadFileAsString(), c.content);
        EXPECT_EQ (trash.getChildFile ("info").getChildFile (c.trashedAs + ".trashinfo").loadFileAsString(),
                   "[Trash Info]\nPath=" + DesktopTrash::escapePath (file.getFullPathName())
                       + "\nDeletionDate=2026-12-15T10:20:30\n");
    }

    EXPECT_EQ (DesktopTrash::escapePath (String::fromUTF8 ("/home/x/课程 a%.mvx")),
               "/home/x/%E8%AF%BE%E7%A8%8B%20a%25.mvx");

    // A name taken in files/ without an info file is not overwritten.
    makeFile (trash.getChildFile ("files"), "stray.mvx", "someone else's");
    const auto stray = makeFile (home, "stray.mvx", "mine");
    ASSERT_TRUE (DesktopTrash::moveToTrash (stray, trash, when));
    EXPECT_EQ (trash.getChildFile ("files/stray.mvx").loadFileAsString(), "someone else's");
    EXPECT_EQ (trash.getChildFile ("files/stray.2.mvx").loadFileAsString(), "mine");
    EXPECT_FALSE (trash.getChildFile ("info/stray.mvx.trashinfo").exists());

    // Nothing to move: refused, and no info file is left.
    const int infos = trash.getChildFile ("info").getNumberOfChildFiles (File::findFiles);
    String error;
    EXPECT_FALSE (DesktopTrash::moveToTrash (home.getChildFile ("gone.mvx"), trash, when, &error));
    EXPECT_TRUE (error.contains ("gone.mvx")) << error;
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (File::findFiles), infos);
}

// The user's trash is $XDG_DATA_HOME/Trash when that is an absolute path,
// else ~/.local/share/Trash.
TEST (DesktopTrash, HomeTrashFollowsXdgDataHome)
{
    const auto home = File::getSpecialLocation (File::userHomeDirectory);

    struct Case { const char* value; File expected; };
    const Case cases[] = {
        { nullptr, home.getChildFile (".local/share/Trash") },
        { "/srv/data", File ("/srv/data/Trash") },
        { "relative/data", home.getChildFile (".local/share/Trash") },
    };

    for (auto& c : cases)
    {
        if (c.value == nullptr)
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", c.value, 1);

        EXPECT_EQ (DesktopTrash::getHomeTrash(), c.expected) << (c.value != nullptr ? c.value : "unset");
    }

    unsetenv ("XDG_DATA_HOME");
}
