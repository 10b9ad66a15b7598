/*
 * Removes a course folder by renaming it to a hidden sibling and then deleting that, with deletion
 * in place as the fallback. removeLeftovers later finds unfinished removals by the mark in their
 * names, so both sides must share removalMark.
 */
#include "course/CourseFolder.h"


namespace
{
    const String removalMark (".removing-");

    std::function<bool (const File&)>& deletionHook()
    {
        static std::function<bool (const File&)> hook;
        return hook;
    }

    bool deleteOne (const File& f)
    {
        if (deletionHook() != nullptr && ! deletionHook() (f))
            return false;

        // A file already gone counts as deleted. The link test is needed because exists() follows
        // links and is false for a dangling one.
        return f.deleteFile() || ! (f.exists() || f.isSymbolicLink());
    }

    // Depth first, file by file; a link is deleted, never followed.
    bool deleteTree (const File& f)
    {
        // Children go first because a folder must be empty to be deleted. The first failure ends
        // the whole walk.
        if (f.isDirectory() && ! f.isSymbolicLink())
            for (auto& child : f.findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no))
                if (! deleteTree (child))
                    return false;

        return deleteOne (f);
    }

    String randomHex()
    {
        return String::toHexString (Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
    }
}

void CourseFolder::setDeletionHook (std::function<bool (const File&)> hook)
{
    deletionHook() = std::move (hook);
}

bool CourseFolder::isRemovalName (const String& fileName)
{
    return fileName.startsWithChar ('.') && fileName.contains (removalMark);
}

bool CourseFolder::remove (const File& folder)
{
    if (! folder.exists() && ! folder.isSymbolicLink())
        return true;

    if (folder.isSymbolicLink() || ! folder.isDirectory())
        return deleteOne (folder);

    // "temp" becomes ".temp.removing-" plus 16 hex digits; the random part keeps it apart from
    // earlier leftovers.
    const auto aside = folder.getSiblingFile ("." + folder.getFileName() + removalMark + randomHex());

    if (folder.moveFileTo (aside))
        return deleteTree (aside) || ! folder.exists();

    // In place: the course XML goes first, so that what a kill leaves is
    // never a course missing some of its files.
    for (auto& xml : folder.findChildFiles (File::findFiles, false, "*.xml", File::FollowSymlinks::no))
        if (! deleteOne (xml))
            return false;

    return deleteTree (folder);
}

int CourseFolder::removeLeftovers (const File& parent)
{
    int removed = 0;

    for (auto& f : parent.findChildFiles (File::findDirectories, false, "*", File::FollowSymlinks::no))
        if (isRemovalName (f.getFileName()) && ! f.isSymbolicLink())
            if (deleteTree (f))
                ++removed;

    return removed;
}
