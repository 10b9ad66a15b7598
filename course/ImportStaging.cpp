#include "course/ImportStaging.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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

    const auto target = courseFolder.getFullPathName().toRawUTF8();
    struct stat info {};
    const bool missing = ::lstat (target, &info) != 0 && errno == ENOENT;

    // A missing or empty course folder: the staging folder takes its place.
    // Only a folder with nothing at all in it (hidden entries count) is
    // removed for that, and rmdir removes nothing else.
    if (missing || (S_ISDIR (info.st_mode) && ::rmdir (target) == 0))
    {
        if (std::rename (folder.getFullPathName().toRawUTF8(), target) == 0)
            return true;

        if (::mkdir (target, 0777) != 0 && errno != EEXIST)
            return false;
    }

    // Otherwise one file at a time, the course XML last, each replacing its
    // namesake (the same course's file, as when a waveform is rebuilt).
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
