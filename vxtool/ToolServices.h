#pragma once

#include "base/JuceHeader.h"
#include "base/Dialogs.h"

class SystemData;

// The process-wide services a vxtool command needs to run the program's own
// code without a window: the format manager, the settings, and a dialog
// responder that prints every message to stderr (questions are cancelled).
class ToolServices : private Dialogs::Responder
{
public:
    ToolServices();
    ~ToolServices() override;

private:
    int answer (const Dialogs::Request& request) override;
};
