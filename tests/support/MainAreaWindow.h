#pragma once

#include "base/JuceHeader.h"
#include "base/Globals.h"
#include "app/window/MainComponent.h"
#include "workflow/CourseController.h"

// The main area in a 1000 x 700 window, as the learner has it (on the test
// display when made visible).
struct MainAreaWindow
{
    explicit MainAreaWindow (bool visible = false)
    {
        window.setContentNonOwned (&main, false);
        window.setSize (1000, 700);
        main.setBounds (0, 0, 1000, 700);
        window.setVisible (visible);
    }

    ~MainAreaWindow() { window.clearContentComponent(); }

    CourseController& controller() { return main.getController(); }
    CourseModel& model() { return main.getController().getModel(); }

    // A key as the learner presses it in the main window; returns when the
    // command it stands for has run (it comes as a message, so it has run
    // once a message posted after it has).
    void key (const KeyPress& k);

    DocumentWindow window { "vX", Colours::white, 0 };
    MainComponent main;
};
