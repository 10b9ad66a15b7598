#include "vxtool/Commands.h"
#include "course/CourseFiles.h"
#include "base/SystemData.h"

int runScanCommand (const StringArray& args)
{
    if (! args.isEmpty())
    {
        printErr ("usage: vxtool scan");
        return 2;
    }

    Array<File> packages;
    int dueSentences = 0;
    StringArray skipped;
    CourseFiles::scanDueCourses (SystemData::getCourseFolder(), SystemData::getTempFolder(), Time::getCurrentTime(),
                                 packages, dueSentences, &skipped);

    // Packages that can't be trusted are left out and named.
    for (auto& note : skipped)
        printErr ("vxtool scan: skipped " + note);

    for (auto& p : packages)
        printOut (p.getFullPathName());

    printOut ("due courses: " + String (packages.size()));
    printOut ("due sentences: " + String (dueSentences));
    return 0;
}
