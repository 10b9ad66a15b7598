#pragma once

#include "course/CourseModel.h"

// A course opened by a vxtool command: the program's CourseModel with a
// controller that has no window to update. The course XML is not written
// back (nothing is changed).
class HeadlessCourse : private CourseModel::Controller
{
public:
    HeadlessCourse() = default;
    ~HeadlessCourse() override;

    // Loads the course; a failure has been printed.
    bool load (const File& courseXml);

    CourseModel& getModel() noexcept { return model; }

private:
    void cueCurrentSentence (bool, const double&) override {}
    void loadCurrentSentence() override {}
    void stopPlayback() override {}
    void showPlaybackTime (double) override {}
    void scrollToCurrentSentence (bool, bool) override {}
    void setStatusField (int, const String&) override {}
    void sentenceInserted (int) override {}
    void sentenceRemoved (int, int) override {}
    void layoutSentences() override {}
    void updateWindowTitle (bool) override {}
    void updateNoteIndicator() override {}

    CourseModel model { this };
};
