#pragma once

#include "app/JuceHeader.h"

class CourseController;

// The target of the main window's commands (see CommandIds): it declares
// them with their names, keys and enabled states, and carries them out
// through the course controller, its model and views. For now it knows the
// undo and redo commands, "Play/Stop", the mixer window, the view commands
// of the strip and the pages and the card text input; the others are added
// with the parts they call.
class CommandCenter : public ApplicationCommandTarget
{
public:
    explicit CommandCenter (CourseController& controller);
    ~CommandCenter() override;

    ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (Array<CommandID>& commands) override;
    void getCommandInfo (CommandID commandID, ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    CourseController& controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandCenter)
};
