#include "vxtool/Commands.h"
#include "vxtool/ToolServices.h"
#include "vxtool/HeadlessCourse.h"
#include "workflow/MobileFile.h"

// vxtool mobile COURSE_XML
// Renders the course's mobile listening file into the library's mobile
// folder with the "Mob..." and render settings, as archiving does.
int runMobileCommand (const StringArray& args)
{
    if (args.size() != 1 || args[0].startsWith ("--"))
    {
        printErr ("usage: vxtool mobile COURSE_XML");
        return 2;
    }

    ToolServices services;
    HeadlessCourse course;
    const auto xmlFile = File::getCurrentWorkingDirectory().getChildFile (args[0]);

    if (! course.load (xmlFile) || ! MobileFile::generateMobileFile (course.getModel(), 1.0f, false))
        return 1;

    printOut (MobileFile::getMobileFile (xmlFile.getFileNameWithoutExtension()).getFullPathName());
    return 0;
}
