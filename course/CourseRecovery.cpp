#include "course/CourseRecovery.h"
#include "base/PlainFile.h"
#include "course/CourseFiles.h"
#include "course/CourseFolder.h"
#include "course/CourseModel.h"
#include "course/ExAudioFileReader.h"

CourseRecovery::Check CourseRecovery::completeHalfCourse (const File& folder, const File& asideFolder, File* movedTo)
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

        if (PlainFile::check (audio) == PlainFile::Status::ok)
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
        CourseFolder::remove (folder);
    }

    if (movedTo != nullptr)
        *movedTo = target.exists() ? target : File();

    return Check::movedAside;
}
