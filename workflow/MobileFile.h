#pragma once

#include "base/JuceHeader.h"

class AudioSentencesPlayer;
class CourseModel;

// The mobile listening file of a course ("M-" + course name + ".ogg" in the
// library's mobile folder): every sentence in order, unfamiliar sentences
// repeated with pauses and announced by the tip sound. And today's mobile
// folder ("vx/mobile-" + date stamp), which gathers once a day the listening
// files of the courses that become due within the next 24 hours.
class MobileFile
{
public:
    // The sentences of a course as the mobile file needs them.
    class Sentences
    {
    public:
        virtual ~Sentences() = default;
        virtual int getNumSentences() const = 0;
        // A new reader of the sentence's audio (the caller owns it), or null.
        virtual AudioFormatReader* createSentenceReader (int index) = 0;
        // Familiar (sentence state 1) or not.
        virtual bool isFamiliar (int index) const = 0;
    };

    // "M-" + courseName + ".ogg" in the library's mobile folder.
    static File getMobileFile (const String& courseName);

    // A reader of the embedded tip sound (read from memory, not copied).
    static AudioFormatReader* createTipSoundReader();

    // Renders the course's mobile file with the "Mob..." and render settings,
    // at the volume `gain`. On failure shows "Mobile audio file generate
    // unsuccessful." and returns false.
    static bool generateMobileFile (Sentences& sentences, const String& courseName, float gain,
                                    bool showProgressWindow = true);

    // The same for the course open in the model (familiar: sentence state 1),
    // named as its course XML. `gain` is the sentence player's volume.
    static bool generateMobileFile (CourseModel& model, float gain, bool showProgressWindow = true);

    //==============================================================================
    // "vx/mobile-" + the date stamp of `day` (for example vx/mobile-2026-1214).
    static File getTodayMobileFolder (Time day = Time::getCurrentTime());

    // Builds today's folder once a day: keeps `keep` older dated folders and
    // copies in the mobile files of the library courses that become due
    // within 24 hours of `now`. False when a copy failed.
    static bool prepareTodayMobileFolder (int keep, Time now = Time::getCurrentTime());

    // Stops the sentence player (when given and playing), then opens today's
    // folder with the system, or tells that there is none ("There is no audio
    // file need to listen today."). False when there is none.
    static bool browseTodayMobileFolder (AudioSentencesPlayer* playerToStop = nullptr);

    // The dated folders in "vx", oldest first.
    static Array<File> findDatedMobileFolders();
};
