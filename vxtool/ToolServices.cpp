#include "vxtool/ToolServices.h"
#include "vxtool/Commands.h"
#include "base/Globals.h"
#include "audio/VxAudioFormats.h"
#include "base/SystemData.h"

ToolServices::ToolServices()
{
    formatManager = new AudioFormatManager();
    registerVxAudioFormats (*formatManager);
    systemData = new SystemData();
    Dialogs::setResponder (this);
}

ToolServices::~ToolServices()
{
    Dialogs::setResponder (nullptr);
    delete systemData;    systemData = nullptr;
    delete formatManager; formatManager = nullptr;
}

int ToolServices::answer (const Dialogs::Request& request)
{
    printErr (request.title + ": " + request.text.replace ("\r\n", " "));
    return request.kind == Dialogs::Kind::message ? 1 : 0;
}
