#pragma once

#include "base/JuceHeader.h"

// A course found without its waveform file (a kill while an older version
// deleted its folder file by file, or while it was unpacked) has it rebuilt
// from its audio, or else is moved aside whole for the learner to see.
struct CourseRecovery
{
    enum class Check
    {
        noCourse,     // no course XML in the folder
        whole,        // its waveform file is there
        completed,    // its waveform file was rebuilt from its audio
        movedAside    // it could not be completed: the folder was moved
    };

    // A course XML in `folder` without its waveform file is completed by
    // rebuilding the waveform from the course's audio; when that fails the
    // whole folder is moved into `asideFolder` (under its own name and a
    // date stamp), and `movedTo` says where.
    static Check completeHalfCourse (const File& folder, const File& asideFolder, File* movedTo = nullptr);
};
