#include "course/ImportStaging.h"

#include <cstdio>

String ImportStaging::prefixFor (const File& courseFolder)
{
    return "." + courseFolder.getFileName() + ".import-";
}

ImportStaging::ImportStaging (const File& target, const String& courseName)
    : courseFolder (target),
      folder (target.getSiblingFile (prefixFor (target) + courseName))
{
    // Left over from an import of the same name that was cut short.
    folder.deleteRecursively();
    ready = folder.createDirectory().wasOk();
}

ImportStaging::~ImportStaging()
{
    folder.deleteRecursively();
}

bool ImportStaging::commit()
{
    if (! ready)
        return false;

    // A missing or empty course folder: the staging folder takes its place.
    if (! courseFolder.exists() || (courseFolder.isDirectory() && courseFolder.getNumberOfChildFiles (
                                                                      File::findFilesAndDirectories
                                                                      | File::ignoreHiddenFiles) == 0
                                    && courseFolder.deleteRecursively()))
    {
        if (std::rename (folder.getFullPathName().toRawUTF8(), courseFolder.getFullPathName().toRawUTF8()) == 0)
            return true;

        if (! courseFolder.createDirectory().wasOk())
            return false;
    }

    // Otherwise one file at a time, the course XML last.
    auto files = folder.findChildFiles (File::findFiles, false);
    std::stable_partition (files.begin(), files.end(),
                           [] (const File& f) { return ! f.hasFileExtension ("xml"); });

    for (auto& f : files)
        if (std::rename (f.getFullPathName().toRawUTF8(),
                         courseFolder.getChildFile (f.getFileName()).getFullPathName().toRawUTF8())
            != 0)
            return false;

    return true;
}

void ImportStaging::clearAbandoned (const File& courseFolder)
{
    const auto parent = courseFolder.getParentDirectory();

    if (! parent.isDirectory())
        return;

    for (auto& f : parent.findChildFiles (File::findDirectories, false, prefixFor (courseFolder) + "*"))
        f.deleteRecursively();
}
