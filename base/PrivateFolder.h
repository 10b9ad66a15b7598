#pragma once

#include "base/JuceHeader.h"

// A new folder in the system's temporary folder that only this user can
// enter, under a name nobody could have taken first; it goes, with all it
// holds, when the object does. Links inside are removed, never followed.
class PrivateFolder
{
public:
    explicit PrivateFolder (const String& prefix);
    ~PrivateFolder();

    // An empty File when the folder could not be made.
    const File& getFolder() const noexcept { return folder; }
    bool wasCreated() const noexcept        { return folder != File(); }

private:
    File folder;

    JUCE_DECLARE_NON_COPYABLE (PrivateFolder)
};
