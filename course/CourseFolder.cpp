#include "course/CourseFolder.h"
#include "course/CourseFiles.h"
#include "course/CourseModel.h"
#include "course/ExAudioFileReader.h"

#include <sys/stat.h>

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

        return f.deleteFile() || ! (f.exists() || f.isSymbolicLink());
    }

    // Depth first, file by file; a link is deleted, never followed.
    bool deleteTree (const File& f)
    {
        if (f.isDirectory() && ! f.isSymbolicLink())
            for (auto& child : f.findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no))
                if (! deleteTree (child))
                    return false;

        return deleteOne (f);
    }

    // (A link is followed; a FIFO or a device would block or never end.)
    bool isRegularFile (const File& f)
    {
        struct stat info;
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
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

CourseFolder::Check CourseFolder::completeHalfCourse (const File& folder, const File& asideFolder, File* movedTo)
{
    const auto xmlFile = CourseFiles::findCourseFile (folder, TempCourseFileKind::xml);

    if (! xmlFile.existsAsFile())
        return Check::noCourse;

    const auto name = xmlFile.getFileNameWithoutExtension();

    if (folder.getChildFile (name + ".smg").existsAsFile())
        return Check::whole;

    // The waveform is rebuilt from the audio the course plays.
    if (auto xml = CourseFiles::readCourseXml (xmlFile))
    {
        const auto audio = CourseModel::getCourseAudioFile (*xml, xmlFile);

        if (isRegularFile (audio))
        {
            ExAudioFileReader waveform (audio, name, folder);

            if (waveform.runImport (false) && folder.getChildFile (name + ".smg").existsAsFile())
                return Check::completed;
        }
    }

    // Kept whole for the learner (notes, a retell), out of the program's way.
    asideFolder.createDirectory();
    const auto target = asideFolder.getNonexistentChildFile (name + "-" + CourseFiles::makeDateStamp (true), {}, false);

    if (! folder.moveFileTo (target))
    {
        // Not even that: at least the course can't block the next start.
        remove (folder);
    }

    if (movedTo != nullptr)
        *movedTo = target.exists() ? target : File();

    return Check::movedAside;
}
