#pragma once

#include "base/JuceHeader.h"

// A hidden folder beside a course folder in which an import builds the new
// course files, so that the course folder only ever holds a whole course: a
// kill or a failure while importing leaves at most an abandoned staging
// folder, which the next start clears.
//
// commit() moves the files in: when the course folder is missing or quite
// empty (no hidden entry either), the staging folder becomes it in one
// rename; otherwise file by file, each replacing its namesake (the same
// course's file) in one rename, the course XML last (a course exists once
// its XML does). Nothing else in the course folder is ever removed. The
// destructor removes the staging folder and whatever is left in it.
class ImportStaging
{
public:
    ImportStaging (const File& courseFolder, const String& courseName);
    ~ImportStaging();

    // The folder to import into; it exists (and is empty) when isReady().
    const File& getFolder() const noexcept { return folder; }
    bool isReady() const noexcept { return ready; }

    // Moves the staged files into the course folder; false when a move
    // failed (no course XML was moved in then).
    bool commit();

    // Removes the staging folders an interrupted import left beside a
    // course folder.
    static void clearAbandoned (const File& courseFolder);

private:
    static String prefixFor (const File& courseFolder);

    File courseFolder;
    File folder;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportStaging)
};
