#pragma once

#include "base/JuceHeader.h"

// What the file browser lists: every folder, and the files the program can
// open (audio of any format of the format manager, courseware, CD tracks on
// a CD drive). It is asked from the browser's scanning thread, so the
// extensions are read from the format manager once, when it is made.
class BrowseFileFilter : public FileFilter
{
public:
    explicit BrowseFileFilter (const AudioFormatManager& formats);

    bool isFileSuitable (const File& file) const override;
    bool isDirectorySuitable (const File&) const override { return true; }

private:
    const StringArray extensions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseFileFilter)
};
