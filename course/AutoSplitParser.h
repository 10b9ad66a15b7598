#pragma once

#include "base/JuceHeader.h"

class SystemData;

// Finds the pauses in one sentence of a course at which the automatic split
// cuts it. The analysis itself is findCutPoints, a plain function over a
// reader and the three auto-split settings that the tests and vxtool call
// directly; the parser object runs it behind a progress window
// ("Please wait...", with a cancel button).
class AutoSplitParser : public ThreadWithProgressWindow
{
public:
    struct Settings
    {
        double intervalMinLength = 0.5;   // "AutoSplitIntervalMinLength", seconds
        double sentenceMinLength = 2.0;   // "AutoSplitSentenceMinLength", seconds
        float intervalMinLevel = -42.0f;  // "AutoSplitIntervalMinLevel", dB

        // The values of these settings (the defaults without settings).
        static Settings fromSystemData (const SystemData* settings);
    };

    // The cut points in a sentence that starts at sentenceStart in the course
    // audio and that `reader` reads from its own position 0, as absolute
    // sample positions of the course audio in ascending order. Each cut is
    // the last sample of a piece. The audio is read in blocks of half the
    // shortest pause; a block whose loudest channel's RMS is at most the
    // level is quiet; a run of quiet blocks gives one point, the end of its
    // last block, moved 0.18 s back into the pause (all but the first
    // point); a point closer than the shortest sentence to the sentence
    // start or to the previous point is dropped, and so is the last point
    // (the end of the trailing quiet part). Reports the proportion read
    // (0..1) and stops early, with what it has, when shouldStop says so.
    static Array<int> findCutPoints (AudioFormatReader& reader, int sentenceStart, const Settings& settings,
                                     const std::function<void (double)>& progress = {},
                                     const std::function<bool()>& shouldStop = {});

    // Takes ownership of the sentence's reader.
    AutoSplitParser (AudioFormatReader* sentenceReader, int sentenceStart);
    ~AutoSplitParser() override;

    // The analysis with the settings of the moment, on the window's thread.
    void run() override;

    // The result of the last run.
    const Array<int>& getCutPoints() const noexcept { return cutPoints; }

private:
    std::unique_ptr<AudioFormatReader> sentenceReader;
    Array<int> cutPoints;
    int sentenceStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSplitParser)
};
