#pragma once

#include "app/window/MainComponent.h"
#include "workflow/CourseController.h"

// The main area in a window, as the learner has it.
struct MainAreaWindow
{
    MainAreaWindow()
    {
        window.setContentNonOwned (&main, false);
        window.setSize (1000, 700);
        main.setBounds (0, 0, 1000, 700);
    }

    ~MainAreaWindow() { window.clearContentComponent(); }

    CourseController& controller() { return main.getController(); }
    CourseModel& model() { return main.getController().getModel(); }

    DocumentWindow window { "vX", Colours::white, 0 };
    MainComponent main;
};
