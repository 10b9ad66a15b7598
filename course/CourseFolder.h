#pragma once

#include "base/JuceHeader.h"

#include <functional>

// A course's folder (the temp folder with the open course) goes and comes
// back whole: a kill at any moment leaves either the whole course or none of
// it where the program looks for it.
//
// Removing renames the folder aside to a hidden sibling in one step and only
// then deletes it file by file; what a kill leaves aside is deleted at the
// next start (a half course found there is CourseRecovery's).
struct CourseFolder
{
    // Removes the folder; true when nothing of it is left where it was.
    // When it can't be renamed it is deleted in place, its course XML first
    // (files without their XML are tidied away at the next start).
    static bool remove (const File& folder);

    // Deletes the folders that removals in `parent` left aside (a kill
    // during the deletion); returns how many there were.
    static int removeLeftovers (const File& parent);

    // Whether a name is that of a folder put aside for deletion.
    static bool isRemovalName (const String& fileName);

    // Tests only: called before each file or folder of a removal is deleted;
    // returning false ends the removal there, as a kill would.
    static void setDeletionHook (std::function<bool (const File&)> hook);
};
