#pragma once

#include "base/JuceHeader.h"

// The few lines the empty pages area shows while no course is open: how to
// start a course (drop a recording, or the "New course" key), which
// recordings vX opens, and how many library courses are due today (with the
// "Review course" key) when there are any. Translated when made.
struct FirstStartHint
{
    // The hint for `dueCourses` due courses; the keys are shown as given
    // (an empty key leaves its mention out).
    static String make (int dueCourses, const String& newCourseKey, const String& reviewKey);

    // The first key assigned to a command, as "Ctrl+N"; empty without one.
    static String describeKey (CommandID command);
};
