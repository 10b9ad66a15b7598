#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/AutoSplitParser.h"
#include "course/CourseIds.h"
#include "course/CourseImporter.h"
#include "course/CourseModel.h"
#include "base/Globals.h"
#include "base/SystemData.h"

#include <cmath>

using namespace CourseIds;

namespace
{
    constexpr double rate = 44100.0;

    int at (double seconds) { return (int) std::lround (seconds * rate); }

    // Audio made in memory: loud and quiet stretches at exact positions.
    class BufferReader : public AudioFormatReader
    {
    public:
        explicit BufferReader (const AudioBuffer<float>& source) : AudioFormatReader (nullptr, "test"), audio (source)
        {
            sampleRate = rate;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = audio.getNumSamples();
            numChannels = (unsigned int) audio.getNumChannels();
        }

        bool readSamples (int* const* dest, int numDest, int offset, int64 start, int num) override
        {
            for (int c = 0; c < numDest; ++c)
            {
                if (dest[c] == nullptr)
                    continue;

                auto* out = reinterpret_cast<float*> (dest[c]) + offset;

                for (int i = 0; i < num; ++i)
                {
                    const auto pos = start + i;
                    out[i] = (c < audio.getNumChannels() && pos >= 0 && pos < audio.getNumSamples())
                                 ? audio.getSample (c, (int) pos)
                                 : 0.0f;
                }
            }

            return true;
        }

        AudioBuffer<float> audio;
    };

    struct Stretch
    {
        double seconds;
        float level; // a tone of this amplitude; 0 is digital silence; negative: a constant of -level
    };

    AudioBuffer<float> makeAudio (const std::vector<Stretch>& stretches, int channels = 1)
    {
        int total = 0;

        for (auto& s : stretches)
            total += at (s.seconds);

        AudioBuffer<float> audio (channels, total);
        audio.clear();
        int pos = 0;

        for (auto& s : stretches)
        {
            const int n = at (s.seconds);

            for (int i = 0; i < n; ++i)
            {
                const auto v = s.level >= 0.0f ? s.level * (float) std::sin (2.0 * MathConstants<double>::pi * 300.0
                                                                              * (pos + i) / rate)
                                               : -s.level;
                for (int c = 0; c < channels; ++c)
                    audio.setSample (c, pos + i, v);
            }

            pos += n;
        }

        return audio;
    }

    const float loud = 0.5f;
    const float silence = 0.0f;

    // The analysis as the level setting says, block by block.
    AutoSplitParser::Settings fixedLevel()
    {
        AutoSplitParser::Settings s;
        s.mode = AutoSplitParser::Mode::fixedLevel;
        return s;
    }
}

//==============================================================================
// The fixed level with the defaults at 44.1 kHz: blocks of 11025 samples (0.25 s), a run of
// quiet blocks gives the end of its last block, every point but the first
// goes back 7938 samples (0.18 s), points within 88200 samples (2 s) of the
// start or of the previous point go, and so does the last point.
TEST (AutoSplitAnalysis, CutsWhereTheStepsSay)
{
    struct Case
    {
        const char* what;
        std::vector<Stretch> audio;
        std::vector<int> expected;
        AutoSplitParser::Settings settings = fixedLevel();
        int channels = 1;
    };

    auto withLevel = [] (float db)
    {
        auto s = fixedLevel();
        s.intervalMinLevel = db;
        return s;
    };

    auto withSentence = [] (double seconds)
    {
        auto s = fixedLevel();
        s.sentenceMinLength = seconds;
        return s;
    };

    // Quiet blocks 17-19 and 37-39; the audio is 56 whole blocks, so a last,
    // empty block follows at 57 x 11025, quiet on its own.
    const std::vector<Stretch> twoPauses { { 4.1, loud }, { 1.0, silence }, { 4.0, loud }, { 1.0, silence },
                                           { 3.9, loud } };

    const Case cases[] = {
        { "two pauses: three pieces", twoPauses, { at (5.0), at (10.0) - 7938 } },
        { "one pause: one cut (the analysis keeps it; the model refuses)",
          { { 4.1, loud }, { 1.0, silence }, { 8.9, loud } }, { at (5.0) } },
        { "a trailing pause is the end, not a cut",
          { { 4.1, loud }, { 1.0, silence }, { 4.0, loud }, { 1.5, silence } }, { at (5.0) } },
        { "a quiet start within 2 s goes; the next point was moved back",
          { { 1.0, silence }, { 3.1, loud }, { 1.0, silence }, { 4.0, loud }, { 1.0, silence }, { 3.9, loud } },
          { at (5.0) - 7938, at (10.0) - 7938 } },
        { "a 0.4 s pause that holds no whole block is no pause",
          { { 4.3, loud }, { 0.4, silence }, { 4.3, loud }, { 1.0, silence }, { 4.0, loud } }, { at (10.0) } },
        { "a 0.5 s pause always holds one whole block",
          { { 4.3, loud }, { 0.5, silence }, { 4.2, loud }, { 1.0, silence }, { 4.0, loud } },
          { at (4.75), at (10.0) - 7938 } },
        { "pauses closer than the shortest sentence are dropped",
          { { 4.1, loud }, { 1.0, silence }, { 1.0, loud }, { 1.0, silence }, { 4.0, loud }, { 1.0, silence },
            { 3.9, loud } },
          { at (5.0), at (12.0) - 7938 } },
        { "a -45 dB hum is quiet at -42 dB", { { 4.1, loud }, { 1.0, -0.005623f }, { 4.0, loud }, { 1.0, silence },
                                               { 3.9, loud } },
          { at (5.0), at (10.0) - 7938 } },
        { "a -40 dB hum is not", { { 4.1, loud }, { 1.0, -0.01f }, { 4.0, loud }, { 1.0, silence }, { 3.9, loud } },
          { at (10.0) } },
        { "the hum is quiet at -38 dB", { { 4.1, loud }, { 1.0, -0.01f }, { 4.0, loud }, { 1.0, silence },
                                          { 3.9, loud } },
          { at (5.0), at (10.0) - 7938 }, withLevel (-38.0f) },
        { "-100 dB: only digital silence counts", { { 4.1, loud }, { 1.0, -0.000001f }, { 4.0, loud },
                                                    { 1.0, silence }, { 3.9, loud }, { 1.0, silence },
                                                    { 3.0, loud } },
          { at (10.0), at (15.0) - 7938 }, withLevel (-100.0f) },
        { "a shortest sentence longer than the sentence leaves nothing", twoPauses, {}, withSentence (20.0) },
        { "stereo: the louder channel decides", twoPauses, { at (5.0), at (10.0) - 7938 }, fixedLevel(), 2 },
        { "all silence", { { 10.0, silence } }, {} },
        // Mended: a quiet block is no pause when the quiet around it is
        // shorter than the shortest pause (a dip inside a word) ...
        { "a quarter-second dip that fills a block is no pause",
          { { 4.25, loud }, { 0.25, silence }, { 4.5, loud }, { 1.0, silence }, { 4.0, loud } }, { at (10.0) } },
        // ... and the end of the sentence is no pause: the last real cut
        // stays whether or not the length is a whole number of blocks.
        { "ends in speech 300 samples past a block: both cuts stay",
          { { 4.1, loud }, { 1.0, silence }, { 4.0, loud }, { 1.0, silence }, { 3.9 + 300.0 / rate, loud } },
          { at (5.0), at (10.0) - 7938 } },
        { "too short for anything", { { 0.1, loud } }, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (const int start : { 0, 1000000 })
        {
            BufferReader reader (makeAudio (c.audio, c.channels));
            std::vector<int> expected;

            for (auto p : c.expected)
                expected.push_back (p + start);

            const auto points = AutoSplitParser::findCutPoints (reader, start, c.settings);
            EXPECT_EQ (std::vector<int> (points.begin(), points.end()), expected) << "start " << start;
        }
    }

    // Stereo with the second channel quiet throughout: still the loud one.
    auto audio = makeAudio ({ { 4.1, loud }, { 1.0, silence }, { 4.0, loud }, { 1.0, silence }, { 3.9, loud } }, 2);
    audio.clear (1, 0, audio.getNumSamples());
    BufferReader reader (audio);
    EXPECT_EQ (AutoSplitParser::findCutPoints (reader, 0, fixedLevel()).size(), 2);
}

TEST (AutoSplitAnalysis, ReportsProgressAndStopsWhenAsked)
{
    BufferReader reader (makeAudio ({ { 4.1, loud }, { 1.0, silence }, { 4.0, loud }, { 1.0, silence },
                                      { 3.9, loud } }));

    for (auto mode : { AutoSplitParser::Mode::automatic, AutoSplitParser::Mode::fixedLevel, AutoSplitParser::Mode::voice })
    {
        SCOPED_TRACE ((int) mode);
        AutoSplitParser::Settings settings;
        settings.mode = mode;
        std::vector<double> reported;
        AutoSplitParser::findCutPoints (reader, 0, settings, [&] (double p) { reported.push_back (p); });

        ASSERT_FALSE (reported.empty());
        EXPECT_TRUE (std::is_sorted (reported.begin(), reported.end()));
        EXPECT_EQ (reported.back(), 1.0);

        int asked = 0;
        const auto points = AutoSplitParser::findCutPoints (reader, 0, settings, {}, [&] { return ++asked > 1; });
        EXPECT_EQ (asked, 2);
        EXPECT_TRUE (points.isEmpty());

        // Settings that would give blocks or pauses of no samples still end.
        settings.intervalMinLength = 0.0;
        settings.sentenceMinLength = -1.0;
        AutoSplitParser::findCutPoints (reader, 0, settings);
    }
}

//==============================================================================
namespace
{
    // The recordings of tests/support/make-split-fixtures.sh, made once per
    // test process: speech over noise, hiss, room tone and music, and real
    // read speech, each with the speech span of every sentence.
    struct SplitFixture
    {
        File audio;
        std::vector<Range<int>> sentences; // first to one past the last sample of speech
    };

    SplitFixture makeSplitFixture (const String& name)
    {
        // Made once per process and removed when it ends.
        static const struct FixtureFolder
        {
            File folder = File::createTempFile ("split-fixtures");
            ~FixtureFolder() { folder.deleteRecursively(); }
        } fixtures;
        const auto& folder = fixtures.folder;
        SplitFixture fixture { folder.getChildFile (name + ".wav"), {} };
        const auto truth = folder.getChildFile (name + ".truth");

        if (! truth.existsAsFile())
        {
            const auto script = File (VX_SOURCE_DIR).getChildFile ("tests/support/make-split-fixtures.sh");
            String output;

            if (runProcess ({ "bash", script.getFullPathName(), folder.getFullPathName(), name }, &output) != 0)
            {
                ADD_FAILURE() << output;
                return {};
            }
        }

        StringArray lines;
        lines.addLines (truth.loadFileAsString());

        for (auto& line : lines)
        {
            const auto fields = StringArray::fromTokens (line, false);

            if (fields.size() == 2)
                fixture.sentences.push_back ({ fields[0].getIntValue(), fields[1].getIntValue() + 1 });
        }

        return fixture;
    }

    // How far (in samples) a cut lies outside the pause between sentences
    // k and k + 1 (0 inside).
    int distanceToPause (const SplitFixture& f, size_t k, int cut)
    {
        const int from = f.sentences[k].getEnd(), to = f.sentences[k + 1].getStart();
        return cut < from ? from - cut : cut > to ? cut - to : 0;
    }
}

// Recordings like those a learner brings, with the default settings: every
// pause between sentences gets a cut within 0.25 s, no cut falls inside a
// sentence's speech (short pauses at commas included), and the last cut
// does not depend on the recording's length. The voice measure does the
// same on them; under music as loud as the speech the level finds nothing
// and Automatic turns to the voice measure by itself.
TEST (AutoSplitAnalysis, FindsTheSentencesOfRealisticRecordings)
{
    ScopedServices services;
    const char* names[] = { "digital", "pink40", "hiss30", "room46", "music", "loudmusic", "librivox", "librivox35" };

    for (auto* name : names)
    {
        const auto fixture = makeSplitFixture (name);
        ASSERT_GE (fixture.sentences.size(), 4u) << name;
        std::unique_ptr<AudioFormatReader> file (formatManager->createReaderFor (fixture.audio));
        ASSERT_NE (file, nullptr) << name;

        for (auto mode : { AutoSplitParser::Mode::automatic, AutoSplitParser::Mode::voice })
        {
            SCOPED_TRACE (String (name) + (mode == AutoSplitParser::Mode::voice ? " voice" : " automatic"));
            AutoSplitParser::Settings settings;
            settings.mode = mode;

            const int start = 500000;
            const auto analysis = AutoSplitParser::analyse (*file, start, settings);
            const auto& cuts = analysis.cutPoints;
            EXPECT_EQ (analysis.mode, String (name) == "loudmusic" ? AutoSplitParser::Mode::voice : mode);

            for (size_t k = 0; k + 1 < fixture.sentences.size(); ++k)
            {
                int nearest = std::numeric_limits<int>::max();

                for (auto c : cuts)
                    nearest = jmin (nearest, distanceToPause (fixture, k, c - start));

                EXPECT_LE (nearest, at (0.25)) << "pause " << k;
            }

            for (auto c : cuts)
                for (auto& sentence : fixture.sentences)
                    EXPECT_FALSE (sentence.contains (c - start)) << "a cut inside speech at " << c - start;

            EXPECT_EQ (cuts.size() + 1, (int) fixture.sentences.size());

            // A few samples less at the end change nothing.
            AudioSubsectionReader shorter (file.get(), 0, file->lengthInSamples - 300, false);
            EXPECT_EQ (AutoSplitParser::findCutPoints (shorter, start, settings), cuts);
        }
    }
}

//==============================================================================
namespace
{
    // Spoken phrases joined by pauses of 0.8 s, as a 44.1 kHz mono WAV.
    // Returns the sample ranges of the inserted pauses.
    std::vector<Range<int>> makeSpeech (const File& target, const StringArray& phrases)
    {
        const auto folder = target.getParentDirectory();
        folder.createDirectory();
        StringArray join { "sox" };
        std::vector<Range<int>> pauses;
        int64 length = 0;

        const auto pause = folder.getChildFile ("pause.wav");

        if (runProcess ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", pause.getFullPathName(), "trim", "0",
                          "0.8" }) != 0)
            return {};

        for (int i = 0; i < phrases.size(); ++i)
        {
            const auto spoken = folder.getChildFile ("spoken" + String (i) + ".wav");
            const auto converted = folder.getChildFile ("phrase" + String (i) + ".wav");

            if (runProcess ({ "espeak-ng", "-v", "en-us", "-s", "150", "-w", spoken.getFullPathName(), phrases[i] }) != 0
                || runProcess ({ "sox", spoken.getFullPathName(), "-r", "44100", "-c", "1", "-b", "16",
                                 converted.getFullPathName() }) != 0)
                return {};

            if (i > 0)
            {
                join.add (pause.getFullPathName());
                pauses.push_back ({ (int) length, (int) length + 35280 });
                length += 35280;
            }

            join.add (converted.getFullPathName());
            std::unique_ptr<AudioFormatReader> r (formatManager->createReaderFor (converted));

            if (r == nullptr)
                return {};

            length += r->lengthInSamples;
        }

        join.add (target.getFullPathName());
        return runProcess (join) == 0 ? pauses : std::vector<Range<int>> {};
    }

    // A new course over a recording, as the import makes it.
    File importCourse (const File& audio)
    {
        CourseImporter importer (audio, "2026-0601-1000-00", SystemData::getTempFolder());
        return importer.run (true) == CourseImporter::Result::ok ? importer.getXmlFile() : File();
    }

    String treeText (const CourseModel& model) { return model.getCourseTree().createXml()->toString(); }

    // The loudest sample within 0.05 s of a position.
    float peakAround (AudioFormatReader& reader, int position)
    {
        const int from = jmax (0, position - 2205);
        AudioBuffer<float> buffer ((int) reader.numChannels, 4410);
        reader.read (&buffer, 0, 4410, from, true, true);
        return buffer.getMagnitude (0, 4410);
    }

    struct SpeechSplitTest : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
                << "needs the test display (the progress window)";
        }

        void TearDown() override { sourceFolder.deleteRecursively(); }

        ScopedServices services;
        ScriptedResponder responder;
        StandInController controller;
        std::unique_ptr<CourseModel> model = std::make_unique<CourseModel> (&controller);
        File sourceFolder = File::createTempFile ("speech");
    };
}

TEST_F (SpeechSplitTest, CutsSpeechInItsPausesAsOneUndoStep)
{
    const auto audio = sourceFolder.getChildFile ("talk.wav");
    const auto pauses = makeSpeech (audio, { "The quick brown fox jumps over the lazy dog near the river.",
                                             "She sells sea shells by the sea shore every summer.",
                                             "Learning English by listening is hard but rewarding work." });
    ASSERT_EQ (pauses.size(), 2u);

    const auto xml = importCourse (audio);
    ASSERT_TRUE (model->loadCourse (xml));
    ASSERT_EQ (model->getNumSentences(), 1);
    const int end = model->getSentenceEnd (0);
    const auto before = treeText (*model);

    // What the analysis finds, read independently.
    std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (audio));
    const auto expected = AutoSplitParser::findCutPoints (*reader, 0, AutoSplitParser::Settings::fromSystemData (systemData));
    ASSERT_EQ (expected.size(), 2);

    controller.reset();
    model->autoSplitCurrentSentence();
    EXPECT_TRUE (responder.requests.empty());
    EXPECT_EQ (controller.stops, 1);

    // Three pieces that touch, cut inside the two pauses (where the sound is
    // below the level), the first one current.
    ASSERT_EQ (model->getNumSentences(), 3);
    EXPECT_EQ (model->getSentenceStart (0), 0);
    EXPECT_EQ (model->getSentenceEnd (0), expected[0]);
    EXPECT_EQ (model->getSentenceStart (1), expected[0] + 1);
    EXPECT_EQ (model->getSentenceEnd (1), expected[1]);
    EXPECT_EQ (model->getSentenceStart (2), expected[1] + 1);
    EXPECT_EQ (model->getSentenceEnd (2), end);
    EXPECT_EQ ((int) model->getSentenceProperty (-1, TotalSentences), 3);
    EXPECT_EQ (model->getSentenceProperty (-1, CourseLength).toString(), String (end));
    EXPECT_EQ (model->getCurrentIndex(), 0);
    EXPECT_EQ (model->getThumbSentences().size(), 3);
    EXPECT_EQ (model->getThumbSentences()[1]->getStartSample(), expected[0] + 1);

    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        // Near the inserted pause (espeak's own silence around the words may
        // make the pause longer) and where it is quiet.
        EXPECT_GT (expected[k], pauses[(size_t) k].getStart() - 11025);
        EXPECT_LT (expected[k], pauses[(size_t) k].getEnd() + 11025);
        EXPECT_LT (peakAround (*reader, expected[k]), Decibels::decibelsToGain (-42.0f));
    }

    for (int i = 1; i < 3; ++i)
        EXPECT_FALSE ((bool) model->getSentenceProperty (i, NeedReview));

    EXPECT_EQ (undoManager->getUndoDescription(), "Auto split sentence");
    const auto after = treeText (*model);

    ASSERT_TRUE (undoManager->undo());
    EXPECT_EQ (treeText (*model), before);
    EXPECT_EQ (model->getThumbSentences().size(), 1);
    EXPECT_EQ (model->getThumbSentences()[0]->getEndSample(), end);
    EXPECT_FALSE (undoManager->canUndo());

    ASSERT_TRUE (undoManager->redo());
    EXPECT_EQ (treeText (*model), after);
    EXPECT_EQ (model->getPageSentences().size(), 3);

    // The tool prints the same cut points without changing the course.
    ASSERT_TRUE (waitUntilSaved (*model));
    String output;
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--sentence", "2" }, &output), 1)
        << output;
    ASSERT_TRUE (undoManager->undo());
    ASSERT_TRUE (waitUntilSaved (*model));
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName() }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("cut points: 2")) << output;
    EXPECT_TRUE (output.contains ("\n" + String (expected[0]) + " ")) << output;
    EXPECT_TRUE (output.contains ("\n" + String (expected[1]) + " ")) << output;
    EXPECT_TRUE (output.contains ("pieces: 3")) << output;
    EXPECT_TRUE (output.contains ("noise floor: -90.0 dB")) << output;
    EXPECT_TRUE (output.contains ("mode automatic")) << output;

    // The preferences learn what this split measured.
    EXPECT_TRUE (systemData->autoSplitLastLevel.startsWith ("Noise floor -90 dB, threshold "))
        << systemData->autoSplitLastLevel;
}

// The mode setting chooses the analysis: over tape hiss at -30 dB the fixed
// -42 dB finds no pause and the split is refused; Automatic finds the four
// sentences; the tool does the same with --level.
TEST_F (SpeechSplitTest, TheModeChoosesHowPausesAreFound)
{
    const auto fixture = makeSplitFixture ("hiss30");
    ASSERT_EQ (fixture.sentences.size(), 4u);
    const auto xml = importCourse (fixture.audio);
    ASSERT_TRUE (model->loadCourse (xml));

    systemData->autoSplitMode = 2;
    model->autoSplitCurrentSentence();
    ASSERT_EQ (responder.requests.size(), 1u);
    EXPECT_EQ (responder.last().title, "Sorry, can't split this sentence");
    EXPECT_EQ (model->getNumSentences(), 1);
    EXPECT_TRUE (systemData->autoSplitLastLevel.contains ("threshold -42 dB (Fixed level)"))
        << systemData->autoSplitLastLevel;

    systemData->autoSplitMode = 1;
    model->autoSplitCurrentSentence();
    EXPECT_EQ (responder.requests.size(), 1u);
    ASSERT_EQ (model->getNumSentences(), 4);

    for (int k = 0; k < 3; ++k)
    {
        EXPECT_GE (model->getSentenceEnd (k), fixture.sentences[(size_t) k].getEnd()) << k;
        EXPECT_LT (model->getSentenceEnd (k), fixture.sentences[(size_t) k + 1].getStart()) << k;
    }

    ASSERT_TRUE (undoManager->undo());
    ASSERT_TRUE (waitUntilSaved (*model));
    String output;
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--level", "-42", "--pause", "0.5" }, &output), 1)
        << output;
    EXPECT_TRUE (output.contains ("threshold: -42.0 dB")) << output;
    EXPECT_TRUE (output.contains ("mode fixed level")) << output;
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--level", "auto" }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("cut points: 3")) << output;
    EXPECT_TRUE (output.contains ("noise floor: -30.")) << output;
    EXPECT_TRUE (output.contains ("pieces: 4")) << output;
}

TEST_F (SpeechSplitTest, OneUsablePauseIsRefused)
{
    const auto audio = sourceFolder.getChildFile ("talk.wav");
    ASSERT_EQ (makeSpeech (audio, { "The quick brown fox jumps over the lazy dog near the river.",
                                    "She sells sea shells by the sea shore every summer." })
                   .size(),
               1u);

    const auto xml = importCourse (audio);
    ASSERT_TRUE (model->loadCourse (xml));
    const auto before = treeText (*model);

    model->autoSplitCurrentSentence();

    ASSERT_EQ (responder.requests.size(), 1u);
    EXPECT_EQ (responder.last().icon, MessageBoxIconType::InfoIcon);
    EXPECT_EQ (responder.last().title, "Sorry, can't split this sentence");
    EXPECT_EQ (responder.last().text, "Perhaps the auto-split settings in the preferences don't suit it,\r\n"
                                      "or the waveform is too unclear to analyse,\r\n"
                                      "or this sentence is not necessary to split.");
    EXPECT_EQ (treeText (*model), before);
    EXPECT_FALSE (undoManager->canUndo());

    String output;
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName() }, &output), 1);
    EXPECT_TRUE (output.contains ("cut points: 1")) << output;
    EXPECT_TRUE (output.contains ("Sorry, can't split this sentence")) << output;

    // Raising the shortest sentence beyond the recording leaves nothing.
    responder.requests.clear();
    systemData->autoSplitSentenceMinLength = 60.0;
    model->autoSplitCurrentSentence();
    ASSERT_EQ (responder.requests.size(), 1u);
    EXPECT_EQ (responder.last().title, "Sorry, can't split this sentence");
}

TEST (VxToolSplit, RefusesWhatIsNotACourse)
{
    ScopedServices services;
    String output;
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split" }, &output), 2);
    EXPECT_TRUE (output.contains ("usage: vxtool split")) << output;

    const auto notXml = File::createTempFile ("xml");
    notXml.replaceWithText ("<HTML/>");
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", notXml.getFullPathName() }, &output), 1);
    EXPECT_TRUE (output.contains ("not a course XML")) << output;
    notXml.deleteFile();

    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0601-1000-00", { { "0", "44099" } });
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--sentence", "2" }, &output), 1);
    EXPECT_TRUE (output.contains ("no sentence 2")) << output;
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--sentence", "x" }, &output), 2);

    for (auto* bad : { "loud", "", "nan", "-" })
    {
        EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--level", bad }, &output), 2) << bad;
        EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--pause", bad }, &output), 2) << bad;
    }

    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "split", xml.getFullPathName(), "--pause", "0" }, &output), 2);
    EXPECT_TRUE (output.contains ("--level auto|voice|DB")) << output;
}
