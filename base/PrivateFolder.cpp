/*
 * Creates a uniquely named temporary folder and later deletes it; folder stays empty when creation
 * fails, and the destructor then deletes nothing.
 */
#include "base/PrivateFolder.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <stdlib.h>
#endif

PrivateFolder::PrivateFolder (const String& prefix)
{
    const auto base = File::getSpecialLocation (File::tempDirectory);

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // mkdtemp overwrites the X characters in place, so this must be a modifiable copy.
    auto pattern = base.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();

    // Made with mode 0700, and never a folder (or link) that was there.
    if (mkdtemp (pattern.data()) != nullptr)
        folder = File (String (pattern));
   #else
    const auto candidate = base.getNonexistentChildFile (prefix, {}, false);

    if (candidate.createDirectory())
        folder = candidate;
   #endif
}

PrivateFolder::~PrivateFolder()
{
    if (wasCreated())
        folder.deleteRecursively (false);
}
