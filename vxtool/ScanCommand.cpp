#include "vxtool/Commands.h"
#include "course/CourseFiles.h"

int runScanCommand (const StringArray& args)
{
    if (! args.isEmpty())
    {
        printErr ("usage: vxtool scan");
        return 2;
    }

    Array<File> packages;
    int dueSentences = 0;
    CourseFiles::scanDueCourses (packages, dueSentences);

    for (auto& p : packages)
        printOut (p.getFullPathName());

    printOut ("due courses: " + String (packages.size()));
    printOut ("due sentences: " + String (dueSentences));
    return 0;
}
