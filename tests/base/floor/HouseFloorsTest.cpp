// The floors of the source tree, read from its include lines: base/ stands
// on JUCE alone, no floor reaches up into a higher one (the views never into
// the workflow or the window), and no two classes include each other.
#include <gtest/gtest.h>
#include "base/JuceHeader.h"

#include <map>
#include <set>

namespace
{
    const File sourceRoot { VX_SOURCE_DIR };

    // Each source file of the program's floors with the project headers it
    // includes ("folder/Name.h" lines).
    std::map<String, StringArray> readIncludes()
    {
        std::map<String, StringArray> includes;

        for (auto* folder : { "base", "audio", "course", "prefs", "views", "tools", "workflow", "app", "vxtool" })
        {
            for (const auto& entry : RangedDirectoryIterator (sourceRoot.getChildFile (folder), true, "*.h;*.cpp"))
            {
                const auto file = entry.getFile();
                StringArray lines;
                lines.addLines (file.loadFileAsString());
                auto& list = includes[file.getRelativePathFrom (sourceRoot)];

                for (auto line : lines)
                {
                    line = line.trim();

                    if (line.startsWith ("#include \""))
                        list.add (line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
                }
            }
        }

        return includes;
    }

    String folderOf (const String& path) { return path.upToFirstOccurrenceOf ("/", false, false); }

    // A class's header and source are one node; so is a private "Impl"
    // header of the same class.
    String classOf (const String& path)
    {
        auto name = path.upToLastOccurrenceOf (".", false, false);
        return name.endsWith ("Impl") ? name.dropLastCharacters (4) : name;
    }
}

TEST (HouseFloors, TheSourcesAreFound)
{
    const auto includes = readIncludes();
    EXPECT_GT (includes.count ("base/SystemData.cpp"), 0u);
    EXPECT_GT (includes.count ("workflow/CourseController.cpp"), 0u);
}

TEST (HouseFloors, TheGroundFloorIncludesNothingAboveIt)
{
    for (const auto& [file, list] : readIncludes())
    {
        if (folderOf (file) != "base")
            continue;

        for (const auto& included : list)
            EXPECT_TRUE (folderOf (included) == "base" || included == "BinaryData.h") << file << " includes " << included;
    }
}

TEST (HouseFloors, NoFloorIncludesAHigherOne)
{
    // From the ground up; vxtool stands beside the application on top.
    const StringArray floors { "base", "audio", "prefs", "views", "course", "tools", "workflow", "app" };

    for (const auto& [file, list] : readIncludes())
    {
        const int floor = floors.indexOf (folderOf (file));

        if (floor < 0)
            continue;

        for (const auto& included : list)
        {
            if (! included.containsChar ('/'))
                continue;

            EXPECT_LE (floors.indexOf (folderOf (included)), floor) << file << " includes " << included;
        }
    }
}

TEST (HouseFloors, NoTwoClassesIncludeEachOther)
{
    std::map<String, std::set<String>> uses;

    for (const auto& [file, list] : readIncludes())
        for (const auto& included : list)
            if (included.containsChar ('/') && classOf (included) != classOf (file))
                uses[classOf (file)].insert (classOf (included));

    for (const auto& [a, used] : uses)
        for (const auto& b : used)
            if (a < b && uses[b].count (a) > 0)
                ADD_FAILURE() << a << " and " << b << " include each other";
}
