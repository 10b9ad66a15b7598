#pragma once

#include "base/JuceHeader.h"

class SystemData;

// Finds the pauses in one sentence of a course at which the automatic split
// cuts it. The analysis itself is analyse (or findCutPoints), a plain
// function over a reader and the auto-split settings that the tests and
// vxtool call directly; the parser object runs it behind a progress window
// ("Please wait...", with a cancel button).
class AutoSplitParser : public ThreadWithProgressWindow
{
public:
    // How a pause is told from speech ("AutoSplitMode").
    enum class Mode
    {
        automatic = 1,  // a level between the recording's noise floor and its speech
        fixedLevel = 2, // the level setting as it stands
        voice = 3       // speech over steady noise or music
    };

    struct Settings
    {
        double intervalMinLength = 0.5;   // "AutoSplitIntervalMinLength", seconds
        double sentenceMinLength = 2.0;   // "AutoSplitSentenceMinLength", seconds
        float intervalMinLevel = -42.0f;  // "AutoSplitIntervalMinLevel", dB
        Mode mode = Mode::automatic;      // "AutoSplitMode"

        // The values of these settings (the defaults without settings).
        static Settings fromSystemData (const SystemData* settings);
    };

    struct Analysis
    {
        Array<int> cutPoints;
        Mode mode = Mode::automatic;  // the mode that found them
        float noiseFloor = -120.0f;   // dB: the level of the quietest tenth of the 10 ms frames
        float speechLevel = -120.0f;  // dB: the level of the loudest twentieth
        float threshold = -120.0f;    // a pause begins below this level (in voice mode: this score)
        float release = -120.0f;      // and ends when the sound stays above this one
        bool stopped = false;
    };

    // The cut points in a sentence that starts at sentenceStart in the course
    // audio and that `reader` reads from its own position 0, as absolute
    // sample positions of the course audio in ascending order. Each cut is
    // the last sample of a piece.
    //
    // Every mode measures the sound in 10 ms frames and knows a pause only
    // when it lasts the shortest pause; a pause that reaches the end of the
    // sentence is no cut, and a cut closer than the shortest sentence to the
    // sentence start or to the previous kept cut is dropped.
    //
    // Fixed level: blocks of half the shortest pause; a block whose loudest
    // channel's RMS is at most the level is quiet; a run of quiet blocks
    // whose quiet stretch (in frames) lasts the shortest pause gives one
    // point, the end of its last block, moved 0.18 s back into the pause
    // (all but the first point).
    //
    // Automatic: the noise floor and the speech level are the 10th and 95th
    // percentiles of the frames' levels (30 ms means); a pause begins below
    // a level a fifth of the way from the floor to the speech (4 to 10 dB
    // above the floor) and ends when the sound stays 3 dB or more above
    // that for 30 ms. The cut is the quietest frame from a quarter into the
    // pause to 0.18 s before its end. When that finds fewer than two cuts
    // and the voice measure finds more, those are taken.
    //
    // Voice: the same with a voice score (VoiceMeter, over 50 ms) in place of
    // the level, the threshold 40 % of the way from its 10th to its 90th
    // percentile; when the level finds pauses too, a frame more than 30 %
    // of the way from the floor to the speech level is never a pause.
    //
    // Reports the proportion read (0..1) and stops early, with what it has,
    // when shouldStop says so.
    static Analysis analyse (AudioFormatReader& reader, int sentenceStart, const Settings& settings,
                             const std::function<void (double)>& progress = {},
                             const std::function<bool()>& shouldStop = {});

    static Array<int> findCutPoints (AudioFormatReader& reader, int sentenceStart, const Settings& settings,
                                     const std::function<void (double)>& progress = {},
                                     const std::function<bool()>& shouldStop = {});

    // Takes ownership of the sentence's reader.
    AutoSplitParser (AudioFormatReader* sentenceReader, int sentenceStart);
    ~AutoSplitParser() override;

    // The analysis with the settings of the moment, on the window's thread.
    void run() override;

    // The result of the last run.
    const Array<int>& getCutPoints() const noexcept { return result.cutPoints; }
    const Analysis& getAnalysis() const noexcept { return result; }

    // "Noise floor -52 dB, threshold -44 dB (Automatic)": what a split
    // measured, in the current language.
    static String describe (const Analysis& analysis);

private:
    std::unique_ptr<AudioFormatReader> sentenceReader;
    Analysis result;
    int sentenceStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSplitParser)
};
