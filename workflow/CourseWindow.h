#pragma once

#include "base/JuceHeader.h"

// What the course controller shows in the window around the course: the
// status bar's fields and notes, the function zone's play and notes
// buttons, the window title, and the command names after a change of
// language. The main area implements it; the controller calls it and knows
// nothing of the window's components.
class CourseWindow
{
public:
    // The status bar's fields.
    enum StatusField
    {
        unfamiliarCount = 0,
        sentenceCount = 1,
        sentenceNumber = 2,
        sentenceLength = 3,
        playPosition = 4,
        courseLength = 5
    };

    virtual ~CourseWindow() = default;

    virtual void showStatusField (int field, const String& text) = 0;
    virtual void clearStatusFields() = 0;
    // A short note over the left part of the status bar (empty: none).
    virtual void showStatusNote (const String& note) = 0;
    virtual void clearStatusNote() = 0;
    virtual void showSpeed (double speed) = 0;
    virtual void showPlaying (bool playing) = 0;
    virtual void showNotesPresent (bool present) = 0;
    virtual void showWindowTitle (const String& title) = 0;
    // The preferences changed: colours and texts again, and the command
    // names too when the language is new.
    virtual void preferencesApplied (bool newLanguage) = 0;
};
