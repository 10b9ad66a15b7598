#include "app/window/FirstStartHint.h"
#include "base/Globals.h"
#include "base/ShortcutText.h"

String FirstStartHint::make (int dueCourses, const String& newCourseKey, const String& reviewKey)
{
    StringArray lines;

    lines.add (newCourseKey.isNotEmpty() ? TRANS ("Drop a recording here, or press %1 to open one.").replace ("%1", newCourseKey)
                                         : TRANS ("Drop a recording here to open it."));

    // The recordings the program's formats read (the media reader brings
    // all but WAV, AIFF, FLAC and Ogg), and the sound of videos.
    lines.add (TRANS ("vX opens %1 recordings and the sound of video files.")
                   .replace ("%1", "MP3, WAV, FLAC, Ogg, AIFF, WMA, M4A/AAC, Opus"));

    if (dueCourses > 0)
    {
        auto due = TRANS ("Courses due for review today: %1").replace ("%1", String (dueCourses));

        if (reviewKey.isNotEmpty())
            due << " - " << TRANS ("press %1 to start.").replace ("%1", reviewKey);

        lines.add (due);
    }

    return lines.joinIntoString ("\n");
}

String FirstStartHint::describeKey (CommandID command)
{
    if (commandManager == nullptr)
        return {};

    const auto keys = commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (command);
    return keys.isEmpty() ? String() : ShortcutText::describe (keys.getReference (0));
}
