#include "vxtool/Commands.h"
#include "course/CourseFiles.h"
#include "base/SystemData.h"

int runPackCommand (const StringArray& args)
{
    if (! args.isEmpty())
    {
        printErr ("usage: vxtool pack");
        return 2;
    }

    const auto waveform = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);

    if (waveform == File())
    {
        printErr ("vxtool pack: no course in " + SystemData::getTempFolder().getFullPathName());
        return 1;
    }

    const auto package = CourseFiles::getPackageFile (SystemData::getCourseFolder(), waveform.getFileNameWithoutExtension());
    String error;

    // A failed write keeps an older package as it was.
    if (! CourseFiles::packCourse (&error))
    {
        printErr ("vxtool pack: can't write " + package.getFullPathName() + ": " + error
                  + (package.existsAsFile() ? " (the older package is kept)" : ""));
        return 1;
    }

    printOut (package.getFullPathName());
    return 0;
}
