#include "vxtool/Commands.h"
#include "vxtool/CourseTool.h"
#include "course/CourseFiles.h"
#include "base/SystemData.h"

int runUnpackCommand (const StringArray& args)
{
    if (args.size() != 1)
    {
        printErr ("usage: vxtool unpack PACKAGE");
        return 2;
    }

    if (! checkTempFolderIsEmpty ("unpack"))
        return 1;

    const auto package = File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const auto temp = SystemData::getTempFolder();
    String error;

    if (! CourseFiles::unpackPackage (package, temp, &error))
    {
        printErr ("vxtool unpack: refused " + package.getFullPathName() + ": " + error);
        return 1;
    }

    for (auto& f : temp.findChildFiles (File::findFiles, false))
        printOut (f.getFullPathName());

    return 0;
}
