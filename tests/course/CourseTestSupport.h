#pragma once

#include "base/JuceHeader.h"
#include "course/CourseModel.h"

#include <vector>

// Writes a mono or stereo test recording: a 440 Hz tone whose level rises
// and falls once a second, so that the waveform is not flat. "wav", "flac" or "ogg"
// by the file's extension. The format manager must exist.
bool writeTestAudio (const File& file, int64 numSamples, double sampleRate = 44100.0, int numChannels = 1);

// The decompressed contents of a waveform file (a zlib stream).
MemoryBlock inflateWaveformFile (const File& smg);

// One sentence of a hand-made course XML.
struct TestSentence
{
    TestSentence (const String& s, const String& e, const String& foreign = {}, const String& native = {},
                  bool unfamiliar = false, const String& date = {})
        : start (s), end (e), english (foreign), chinese (native), needReview (unfamiliar), nextReviewDate (date)
    {
    }

    String start, end;
    String english, chinese;
    bool needReview = false;
    String nextReviewDate;
};

// A course in `folder` named `name`: the audio (name + ".wav" while learning,
// name + ".ogg" for NowStatus 1), the waveform cache built from it by the
// importer, and an XML with the given sentences. Returns the XML file.
File makeTestCourse (const File& folder, const String& name, const std::vector<TestSentence>& sentences,
                     int nowStatus = 0, int64 numSamples = 441000);

// The course controller as the model sees it, recording what it is asked.
struct StandInController : public CourseModel::Controller
{
    struct Cue
    {
        bool reload;
        double seconds;
    };

    void cueCurrentSentence (bool reload, const double& seconds) override { cues.push_back ({ reload, seconds }); }
    void loadCurrentSentence() override { ++loads; }
    void stopPlayback() override { ++stops; }
    void showPlaybackTime (double seconds) override { times.push_back (seconds); }
    void scrollToCurrentSentence (bool strip, bool pages) override { scrolls.push_back ({ strip, pages }); }
    void setStatusField (int field, const String& text) override { fields.set (field, text); }
    void sentenceInserted (int index) override { inserted.push_back (index); }
    void sentenceRemoved (int index, int samples) override { removed.push_back ({ index, samples }); }
    void layoutSentences() override { ++layouts; }
    void updateWindowTitle (bool) override { ++titles; }
    void updateNoteIndicator() override { ++noteIndicators; }
    void dueSentenceAnswered() override { ++dueAnswered; }
    void reviewNextDueCourse() override { ++finishes; }
    void interpretCurrentSentence() override { ++interprets; }
    void playCurrentSentencePart (double from, double to) override { parts.push_back ({ from, to }); }

    void reset()
    {
        cues.clear(); times.clear(); scrolls.clear(); inserted.clear(); removed.clear(); fields.clear(); parts.clear();
        loads = stops = layouts = titles = noteIndicators = dueAnswered = finishes = interprets = 0;
    }

    std::vector<Cue> cues;
    std::vector<double> times;
    std::vector<std::pair<bool, bool>> scrolls;
    std::vector<int> inserted;
    std::vector<std::pair<int, int>> removed;
    std::vector<std::pair<double, double>> parts;
    HashMap<int, String> fields;
    int loads = 0, stops = 0, layouts = 0, titles = 0, noteIndicators = 0;
    int dueAnswered = 0, finishes = 0, interprets = 0;
};

// Runs the message loop until the condition holds or the time is up.
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the message loop until the model has written its pending change.
inline bool waitUntilSaved (CourseModel& model)
{
    return runMessageLoopUntil ([&] { return ! model.isSavePending(); });
}
