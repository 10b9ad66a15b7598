#include "course/AutoSplitParser.h"
#include "course/FrameMeter.h"
#include "course/PauseFinder.h"
#include "course/VoiceMeter.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    using Mode = AutoSplitParser::Mode;

    // Root mean square of n samples: each sample squared as a float, the
    // squares summed in double precision (four running sums, for speed).
    float getRms (const float* samples, int n)
    {
        if (n <= 0)
            return 0.0f;

        double sums[4] = {};
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            sums[0] += samples[i] * samples[i];
            sums[1] += samples[i + 1] * samples[i + 1];
            sums[2] += samples[i + 2] * samples[i + 2];
            sums[3] += samples[i + 3] * samples[i + 3];
        }

        for (; i < n; ++i)
            sums[0] += samples[i] * samples[i];

        return (float) std::sqrt ((sums[0] + sums[1] + sums[2] + sums[3]) / n);
    }

    int toPosition (int64 value)
    {
        return (int) jlimit ((int64) std::numeric_limits<int>::min(), (int64) std::numeric_limits<int>::max(), value);
    }

    constexpr double frameSeconds = 0.01;
    constexpr double leadInSeconds = 0.18;

    // What one pass over the sentence gathers.
    struct Measurement
    {
        int hop = 1;
        int64 length = 0;
        std::vector<float> meanSquares;  // per 10 ms frame
        std::vector<float> voiceScores;  // per 10 ms frame, when asked for
        int64 block = 1;                 // fixed level: the block, and the numbers of the quiet blocks
        std::vector<int64> quietBlocks;
        bool stopped = false;
    };

    Measurement measure (AudioFormatReader& reader, const AutoSplitParser::Settings& settings, bool blocks,
                         bool voice, const std::function<void (double)>& progress,
                         const std::function<bool()>& shouldStop)
    {
        Measurement m;
        const double sr = reader.sampleRate;
        const int numChannels = jmin (64, (int) reader.numChannels);
        m.length = jmax ((int64) 0, reader.lengthInSamples);
        m.hop = jmax (1, roundToInt (sr * frameSeconds));

        // Fixed level: half the shortest pause, so that such a pause always
        // holds one whole block; at least one sample, whatever the settings
        // say. Several blocks are read at a time; the loudness is still
        // taken block by block over the samples each block holds.
        m.block = jlimit ((int64) 1, (int64) (1 << 24), (int64) (sr * settings.intervalMinLength * 0.5));
        const float threshold = Decibels::decibelsToGain (settings.intervalMinLevel);
        const int64 chunk = blocks ? m.block * jmax ((int64) 1, (int64) 65536 / m.block) : (int64) 65536;

        AudioBuffer<float> buffer (numChannels, (int) chunk);
        FrameMeter frames (numChannels, m.hop);
        std::unique_ptr<VoiceMeter> voiceMeter (voice ? new VoiceMeter (sr, m.hop) : nullptr);
        int64 pos = 0;

        while (pos < m.length)
        {
            if (shouldStop && shouldStop())
            {
                m.stopped = true;
                break;
            }

            const auto toRead = (int) jmin (chunk, m.length - pos);

            if (! reader.read (&buffer, 0, toRead, pos, true, true))
                buffer.clear (0, toRead);

            frames.push (buffer, toRead);

            if (voiceMeter != nullptr)
                voiceMeter->push (buffer, toRead);

            if (blocks)
            {
                for (int offset = 0; offset < toRead; offset += (int) m.block)
                {
                    const int n = jmin ((int) m.block, toRead - offset);
                    float loudness = 0.0f;

                    for (int channel = 0; channel < numChannels; ++channel)
                        loudness = jmax (loudness, getRms (buffer.getReadPointer (channel) + offset, n));

                    if (loudness <= threshold)
                        m.quietBlocks.push_back ((pos + offset) / m.block);
                }
            }

            pos += toRead;

            if (progress)
                progress (jmin (1.0, (double) pos / (double) m.length));
        }

        frames.finish();
        m.meanSquares = frames.getMeanSquares();

        if (voiceMeter != nullptr)
        {
            voiceMeter->finish();
            m.voiceScores = voiceMeter->getScores();
        }

        return m;
    }

    // Drops a cut too close to the sentence start or after the previous
    // kept one.
    Array<int> keepLongEnough (const Array<int>& points, int sentenceStart, double minLength)
    {
        Array<int> kept;

        for (auto point : points)
        {
            const double previous = kept.isEmpty() ? (double) sentenceStart : (double) kept.getLast();

            if (minLength < (double) point - previous)
                kept.add (point);
        }

        return kept;
    }

    void measureLevels (const Measurement& m, AutoSplitParser::Analysis& a, std::vector<float>& levels)
    {
        // Levels over 30 ms, so that a single frame between two syllables
        // or one of a click counts for little.
        const auto means = PauseFinder::smooth (m.meanSquares, 3);
        levels.resize (means.size());

        for (size_t i = 0; i < means.size(); ++i)
            levels[i] = FrameMeter::toDecibels (means[i]);

        // Digital silence would put the floor out of reach of any real sound.
        a.noiseFloor = jmax (-90.0f, PauseFinder::percentile (levels, 0.10));
        a.speechLevel = PauseFinder::percentile (levels, 0.95);
    }

    // The cuts at the pauses of a series of frame measurements; a pause
    // ends where the values stay above `leave` for `spike` frames.
    Array<int> cutAtPauses (const Measurement& m, const std::vector<float>& values, float enter, float leave, int spike,
                            int sentenceStart, const AutoSplitParser::Settings& settings, double sr)
    {
        const double minPauseFrames = settings.intervalMinLength / frameSeconds;
        const int minFrames = jmax (1, (int) std::ceil (minPauseFrames - 0.5));
        const int leadIn = roundToInt (leadInSeconds * sr / m.hop);
        Array<int> points;
        const int n = (int) values.size();

        // A cut needs sound on both sides: a pause that begins or ends
        // within 0.3 s of the sentence's start or end (a click, a breath, or
        // a last frame that has a word's end in it) is the start or the end.
        const int edge = roundToInt (0.3 * sr / m.hop);

        for (auto& pause : PauseFinder::findPauses (values, enter, leave, minFrames, spike))
        {
            if (pause.first < edge || pause.end > n - edge)
                continue;

            const auto frame = PauseFinder::chooseCut (values, pause, leadIn);
            const auto sample = jlimit ((int64) 0, jmax ((int64) 0, m.length - 2), (int64) frame * m.hop + m.hop / 2);
            points.add (toPosition (sentenceStart + sample));
        }

        return keepLongEnough (points, sentenceStart, sr * settings.sentenceMinLength);
    }

    void analyseLevel (const Measurement& m, AutoSplitParser::Analysis& a, int sentenceStart,
                       const AutoSplitParser::Settings& settings, double sr)
    {
        std::vector<float> levels;
        measureLevels (m, a, levels);
        const float range = a.speechLevel - a.noiseFloor;
        // A fifth of the way up (4 to 10 dB above the floor): below most
        // of any sentence spoken more quietly than the rest. A pause ends
        // only where the sound rises clearly above that.
        a.threshold = a.noiseFloor + jlimit (4.0f, 10.0f, 0.2f * range);
        a.release = a.threshold + jmax (3.0f, 0.1f * range);

        // Without 10 dB between pauses and speech there is nothing to tell.
        if (range < 10.0f)
            return;

        a.cutPoints = cutAtPauses (m, levels, a.threshold, a.release, 3, sentenceStart, settings, sr);
    }

    void analyseVoice (const Measurement& m, AutoSplitParser::Analysis& a, int sentenceStart,
                       const AutoSplitParser::Settings& settings, double sr)
    {
        std::vector<float> levels;
        measureLevels (m, a, levels);
        // The scores over 50 ms; a pause begins 40 % of the way from the
        // low to the high scores of the sentence.
        auto scores = PauseFinder::smooth (m.voiceScores, 5);
        const float low = PauseFinder::percentile (scores, 0.10), high = PauseFinder::percentile (scores, 0.90);
        a.threshold = low + 0.4f * (high - low);
        a.release = a.threshold + 0.05f * (high - low);

        // Where the level tells pauses from speech (it finds some), a frame
        // well above the floor is no pause whatever its score: weak speech
        // over noise. Under music as loud as the speech it tells nothing.
        const float range = a.speechLevel - a.noiseFloor;
        AutoSplitParser::Analysis byLevel;
        analyseLevel (m, byLevel, sentenceStart, settings, sr);

        if (byLevel.cutPoints.size() >= 2)
        {
            const float gate = a.noiseFloor + jmax (6.0f, 0.3f * range);

            for (size_t i = 0; i < scores.size() && i < levels.size(); ++i)
                if (levels[i] > gate)
                    scores[i] = jmax (scores[i], a.release + 1.0f);
        }

        a.cutPoints = cutAtPauses (m, scores, a.threshold, a.release, 3, sentenceStart, settings, sr);
    }

    void analyseFixedLevel (const Measurement& m, AutoSplitParser::Analysis& a, int sentenceStart,
                            const AutoSplitParser::Settings& settings, double sr)
    {
        std::vector<float> levels;
        measureLevels (m, a, levels);
        a.threshold = a.release = settings.intervalMinLevel;

        // -100 dB or less: only digital silence is quiet.
        const float threshold = Decibels::decibelsToGain (settings.intervalMinLevel);
        const float quietSquare = threshold * threshold;
        const auto numFrames = (int64) m.meanSquares.size();
        auto quietFrame = [&] (int64 f) { return m.meanSquares[(size_t) f] <= quietSquare; };
        const double minPause = sr * settings.intervalMinLength - m.hop / 2;
        Array<int> points;

        // A run of adjacent quiet blocks is one pause, when the quiet
        // stretch around it lasts the shortest pause: the end of its last
        // block.
        for (size_t i = 0; i < m.quietBlocks.size();)
        {
            size_t j = i;

            while (j + 1 < m.quietBlocks.size() && m.quietBlocks[j + 1] == m.quietBlocks[j] + 1)
                ++j;

            const int64 runStart = m.quietBlocks[i] * m.block;
            const int64 runEnd = (m.quietBlocks[j] + 1) * m.block;
            i = j + 1;

            // The pause that reaches the end of the sentence is its end.
            if (runEnd >= m.length)
                continue;

            int64 stretchStart = runStart, stretchEnd = runEnd;

            for (int64 f = (runStart - 1) / m.hop; runStart > 0 && f >= 0 && quietFrame (f); --f)
                stretchStart = f * m.hop;

            for (int64 f = runEnd / m.hop; f < numFrames && quietFrame (f); ++f)
                stretchEnd = jmin (m.length, (f + 1) * m.hop);

            if ((double) (stretchEnd - stretchStart) >= minPause)
                points.add (toPosition (sentenceStart + runEnd));
        }

        // Every point but the first goes 0.18 s back into its pause.
        if (points.size() >= 2)
        {
            const auto back = (int) (sr * leadInSeconds);

            for (int i = 1; i < points.size(); ++i)
                points.set (i, toPosition ((int64) points.getUnchecked (i) - back));
        }

        a.cutPoints = keepLongEnough (points, sentenceStart, sr * settings.sentenceMinLength);
    }
}

AutoSplitParser::Settings AutoSplitParser::Settings::fromSystemData (const SystemData* data)
{
    Settings settings;

    if (data != nullptr)
    {
        settings.intervalMinLength = data->autoSplitIntervalMinLength;
        settings.sentenceMinLength = data->autoSplitSentenceMinLength;
        settings.intervalMinLevel = data->autoSplitIntervalMinLevel;
        settings.mode = data->autoSplitMode == 2 ? Mode::fixedLevel
                      : data->autoSplitMode == 3 ? Mode::voice
                                                 : Mode::automatic;
    }

    return settings;
}

AutoSplitParser::Analysis AutoSplitParser::analyse (AudioFormatReader& reader, int sentenceStart,
                                                    const Settings& settings,
                                                    const std::function<void (double)>& progress,
                                                    const std::function<bool()>& shouldStop)
{
    Analysis a;
    a.mode = settings.mode;
    const double sr = reader.sampleRate;

    if (jmin (64, (int) reader.numChannels) <= 0 || ! (sr > 0.0))
        return a;

    const bool fixed = settings.mode == Mode::fixedLevel;
    const bool voice = settings.mode == Mode::voice;
    const auto first = measure (reader, settings, fixed, voice, voice ? progress : [&] (double p)
                                {
                                    if (progress)
                                        progress (p * (fixed ? 1.0 : 0.6));
                                }, shouldStop);
    a.stopped = first.stopped;

    if (! a.stopped)
    {
        if (fixed)
            analyseFixedLevel (first, a, sentenceStart, settings, sr);
        else if (voice)
            analyseVoice (first, a, sentenceStart, settings, sr);
        else
            analyseLevel (first, a, sentenceStart, settings, sr);
    }

    // No usable pauses by the level: perhaps the speech is over music or
    // noise. A second pass with the voice measure.
    if (! a.stopped && settings.mode == Mode::automatic && a.cutPoints.size() < 2)
    {
        const auto second = measure (reader, settings, false, true, [&] (double p)
                                     {
                                         if (progress)
                                             progress (0.6 + 0.4 * p);
                                     }, shouldStop);
        a.stopped = second.stopped;

        if (! a.stopped)
        {
            Analysis byVoice;
            byVoice.mode = Mode::voice;
            analyseVoice (second, byVoice, sentenceStart, settings, sr);

            if (byVoice.cutPoints.size() > a.cutPoints.size())
                a = byVoice;
        }
    }

    if (a.stopped)
        a.cutPoints.clearQuick();

    if (progress)
        progress (1.0);

    return a;
}

Array<int> AutoSplitParser::findCutPoints (AudioFormatReader& reader, int sentenceStart, const Settings& settings,
                                           const std::function<void (double)>& progress,
                                           const std::function<bool()>& shouldStop)
{
    return analyse (reader, sentenceStart, settings, progress, shouldStop).cutPoints;
}

String AutoSplitParser::describe (const Analysis& a)
{
    const auto mode = a.mode == Mode::fixedLevel ? TRANS ("Fixed level")
                    : a.mode == Mode::voice      ? TRANS ("Voice")
                                                 : TRANS ("Automatic");
    auto text = TRANS ("Noise floor") + " " + String (roundToInt (a.noiseFloor)) + " dB, ";

    if (a.mode == Mode::voice)
        text << TRANS ("voice score") << " " << String (a.threshold, 1);
    else
        text << TRANS ("threshold") << " " << String (roundToInt (a.threshold)) << " dB";

    return text + " (" + mode + ")";
}

//==============================================================================
AutoSplitParser::AutoSplitParser (AudioFormatReader* reader, int start)
    : ThreadWithProgressWindow (TRANS ("Please wait..."), true, true, 3000, TRANS ("Cancel")),
      sentenceReader (reader),
      sentenceStart (start)
{
}

AutoSplitParser::~AutoSplitParser() = default;

void AutoSplitParser::run()
{
    result = {};

    if (sentenceReader == nullptr)
        return;

    result = analyse (*sentenceReader, sentenceStart, Settings::fromSystemData (systemData),
                      [this] (double proportion) { setProgress (proportion); },
                      [this] { return threadShouldExit(); });
}
