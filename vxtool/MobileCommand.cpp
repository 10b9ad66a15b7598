#include "vxtool/Commands.h"
#include "vxtool/ToolServices.h"
#include "workflow/CourseAudioSentences.h"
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
    CourseAudioSentences course;
    String error;

    if (! course.load (File::getCurrentWorkingDirectory().getChildFile (args[0]), error))
    {
        printErr ("vxtool: " + error);
        return 1;
    }

    if (! MobileFile::generateMobileFile (course, course.getCourseName(), 1.0f, false))
        return 1;

    printOut (MobileFile::getMobileFile (course.getCourseName()).getFullPathName());
    return 0;
}
