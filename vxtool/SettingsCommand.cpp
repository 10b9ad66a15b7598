#include "vxtool/Commands.h"
#include "base/SystemData.h"

int runSettingsCommand (const StringArray& args)
{
    SystemData settings;
    auto& file = settings.getProperties();

    if (args[0] == "get" && args.size() == 2)
    {
        String value;

        if (settings.getSettingText (args[1], value))
            printOut (value);
        else if (file.containsKey (args[1]))
            printOut (file.getValue (args[1]));
        else
            return 1;

        return 0;
    }

    if (args[0] == "set" && args.size() == 3)
    {
        String value (args[2]);

        // A typed setting is stored in its own encoding (bools as "1"/"0",
        // colours as eight hex digits), as the preferences store it.
        if (settings.setSettingText (args[1], value))
            settings.getSettingText (args[1], value);

        file.setValue (args[1], value);

        String error;

        if (! settings.writeSettingsFile (&error))
        {
            printErr ("vxtool: can't write " + SystemData::getSettingsFile().getFullPathName() + ": " + error);
            return 1;
        }

        return 0;
    }

    if (args[0] == "list" && args.size() == 1)
    {
        for (auto& key : file.getAllProperties().getAllKeys())
            printOut (key + "=" + file.getValue (key).replaceCharacters ("\r\n", "  "));
        return 0;
    }

    printErr ("usage: vxtool settings get KEY | settings set KEY VALUE | settings list");
    return 2;
}
