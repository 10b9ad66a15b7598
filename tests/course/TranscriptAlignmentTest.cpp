#include <gtest/gtest.h>
#include "support/BoxPhotographer.h"
#include "support/SpeechFixture.h"
#include "support/TestSupport.h"
#include "course/CourseFiles.h"
#include "course/CourseImporter.h"
#include "course/ExAudioFileReader.h"
#include "course/SpeechSamples.h"
#include "course/TranscriptAligner.h"
#include "course/TranscriptSentences.h"
#include "base/Globals.h"
#include "base/SystemData.h"

#include <sys/stat.h>

namespace
{
    // Sentences with a name, an amount, a title, an ordinal and a decimal.
    const StringArray spoken {
        "Good morning, my name is Xiaoming Zhang.",
        "Dr. Smith paid 25 dollars for a cup of coffee.",
        "The quick brown fox jumps over the lazy dog.",
        "Where did you go on the 21st of May?",
        "Learning English by listening is hard, but rewarding work.",
        "Pi is about 3.14, isn't it?",
        "Please put the book back on the shelf when you have finished.",
    };

    File workFolder()
    {
        auto folder = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("transcripts");
        folder.createDirectory();
        return folder;
    }

    struct Sentence
    {
        int64 start = 0, end = 0;
        String english, chinese;
        std::vector<std::pair<int64, int64>> words;
        bool uncertain = false;
    };

    // Imports the recording with the transcript beside it; the sentences of
    // the new course.
    std::vector<Sentence> importWithTranscript (const File& recording, const String& transcript,
                                                StringArray* notices = nullptr)
    {
        recording.withFileExtension ("txt").replaceWithText (transcript);
        const auto folder = recording.getParentDirectory().getChildFile ("course-" + recording.getFileNameWithoutExtension());
        folder.createDirectory();
        CourseImporter importer (recording, "course", folder);
        EXPECT_EQ (importer.run (true), CourseImporter::Result::ok);

        if (notices != nullptr)
            *notices = importer.getNotices();

        std::vector<Sentence> sentences;
        const auto course = CourseFiles::readCourseXml (importer.getXmlFile());

        if (course == nullptr)
        {
            ADD_FAILURE() << "no course";
            return sentences;
        }

        for (auto* s : course->getChildIterator())
        {
            Sentence sentence;
            sentence.start = s->getStringAttribute ("StartSamples").getLargeIntValue();
            sentence.end = s->getStringAttribute ("EndSamples").getLargeIntValue();
            sentence.english = s->getStringAttribute ("EnglishText");
            sentence.chinese = s->getStringAttribute ("ChineseText");
            sentence.words = TranscriptSentences::parseWordTimes (s->getStringAttribute ("WordTimes"));
            sentence.uncertain = s->getBoolAttribute ("TimingUncertain");
            sentences.push_back (sentence);
        }

        return sentences;
    }

    // Every cut inside the true pause around the sentence; the mean error
    // of the word edges (seconds) added to edgeErrors.
    void expectAligned (const Sentence& made, const SpeechFixture::Sentence& truth, bool first, bool last,
                        std::vector<double>& edgeErrors)
    {
        SCOPED_TRACE (truth.text);
        const double rate = SpeechFixture::sampleRate;
        EXPECT_EQ (made.english, truth.text);
        EXPECT_LT ((double) made.start / rate, truth.speech.start) << "starts inside the speech";
        EXPECT_GT ((double) (made.end + 1) / rate, truth.speech.end) << "ends inside the speech";
        EXPECT_FALSE (made.uncertain);

        if (! first)
        {
            EXPECT_GT ((double) made.start / rate, truth.speech.start - 1.0);
        }

        if (! last)
        {
            EXPECT_LT ((double) made.end / rate, truth.speech.end + 1.0);
        }

        ASSERT_EQ (made.words.size(), truth.words.size());

        for (size_t w = 0; w < truth.words.size(); ++w)
        {
            if (! truth.words[w].exact)
                continue;

            edgeErrors.push_back (std::abs ((double) (made.start + made.words[w].first) / rate - truth.words[w].start));
            edgeErrors.push_back (std::abs ((double) (made.start + made.words[w].second) / rate - truth.words[w].end));
        }
    }

    double mean (const std::vector<double>& values)
    {
        double sum = 0.0;

        for (auto v : values)
            sum += v;

        return values.empty() ? 0.0 : sum / (double) values.size();
    }
}

// Recordings with pauses of 0.15 to 0.8 s between the sentences, in digital
// silence, over a room tone and over a music bed: every cut falls in the
// pause around its sentence, the sentences hold the transcript's texts, and
// the word edges lie within 50 ms of the truth on average.
TEST (TranscriptAlignment, CutsEverySentenceInItsPauseAndTimesItsWords)
{
    ScopedServices services;
    struct Case
    {
        const char* name;
        SpeechFixture::Bed bed;
        std::vector<double> pauses;
    };

    const Case cases[] = {
        { "silence", SpeechFixture::Bed::silence, { 0.15, 0.8, 0.3, 0.5, 0.2, 0.6, 0.4 } },
        { "room", SpeechFixture::Bed::roomTone, { 0.6, 0.15, 0.25, 0.8, 0.4, 0.2, 0.5 } },
        { "music", SpeechFixture::Bed::music, { 0.3, 0.5, 0.8, 0.15, 0.6, 0.25, 0.7 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SpeechFixture fixture;
        ASSERT_TRUE (fixture.speak (spoken, c.pauses, 0.4, c.bed));
        const auto recording = workFolder().getChildFile (String (c.name) + ".wav");
        ASSERT_TRUE (fixture.write (recording));

        const auto made = importWithTranscript (recording, spoken.joinIntoString ("\n"));
        ASSERT_EQ (made.size(), fixture.sentences.size());
        std::vector<double> errors;

        for (size_t i = 0; i < made.size(); ++i)
            expectAligned (made[i], fixture.sentences[i], i == 0, i + 1 == made.size(), errors);

        for (size_t i = 1; i < made.size(); ++i)
            EXPECT_EQ (made[i].start, made[i - 1].end + 1);

        EXPECT_LE (mean (errors), 0.05);
        std::cout << c.name << ": mean word-edge error " << mean (errors) * 1000.0 << " ms" << std::endl;
    }
}

// A transcript that lacks a sentence the recording holds, and holds one the
// recording lacks: the sentences
// around them are still cut in their pauses; the one not spoken and the
// spoken one without text are marked uncertain.
TEST (TranscriptAlignment, RecoversFromAMissingAndAnExtraSentence)
{
    ScopedServices services;
    SpeechFixture fixture;
    ASSERT_TRUE (fixture.speak (spoken, { 0.5, 0.6, 0.4, 0.7, 0.5, 0.6, 0.5 }, 0.3, SpeechFixture::Bed::roomTone));

    // Sentence 2 is spoken but not written; a sentence is written but not spoken.
    StringArray written (spoken);
    written.remove (2);
    written.insert (4, "This sentence was never read aloud by anyone.");

    const auto recording = workFolder().getChildFile ("disagree.wav");
    ASSERT_TRUE (fixture.write (recording));
    std::vector<TranscriptText::Sentence> transcript;

    for (auto& w : written)
        transcript.push_back ({ w, {} });

    std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (recording));
    ASSERT_NE (reader, nullptr);
    SpeechSamples speech (*reader, reader->lengthInSamples);
    TranscriptAligner aligner;
    const auto alignment = aligner.align (written, [&] (int64 start, int n, int16* d) { speech.read (start, n, d); },
                                          speech.getNumSamples());
    ASSERT_TRUE (alignment.error.isEmpty());

    XmlElement course ("COURSE");
    const auto report = TranscriptSentences::addToCourse (transcript, alignment, SpeechFixture::sampleRate,
                                                          reader->lengthInSamples, course);
    EXPECT_GE (report.uncertain, 1);

    // The written sentences that were spoken keep their place.
    for (int i = 0; i < written.size(); ++i)
    {
        const int truthIndex = spoken.indexOf (written[i]);
        const XmlElement* made = nullptr;

        for (auto* e : course.getChildIterator())
            if (e->getStringAttribute ("EnglishText") == written[i])
                made = e;

        ASSERT_NE (made, nullptr) << written[i];
        SCOPED_TRACE (written[i]);

        if (truthIndex < 0)
        {
            EXPECT_TRUE (made->getBoolAttribute ("TimingUncertain"));
            continue;
        }

        // Those the alignment is sure of are cut in their pauses; the one
        // after the speech without text may take some of it, but says so.
        const auto& truth = fixture.sentences[(size_t) truthIndex];
        const double start = made->getStringAttribute ("StartSamples").getDoubleValue() / SpeechFixture::sampleRate;
        const double end = made->getStringAttribute ("EndSamples").getDoubleValue() / SpeechFixture::sampleRate;
        EXPECT_LT (start, truth.speech.start);
        EXPECT_GT (end, truth.speech.end);

        // The two beside the speech without text may be uncertain.
        if (made->getBoolAttribute ("TimingUncertain"))
        {
            EXPECT_TRUE (truthIndex == 1 || truthIndex == 3) << truthIndex;
            continue;
        }

        EXPECT_GT (start, truth.speech.start - 1.0);
        EXPECT_LT (end, truth.speech.end + 1.0);
    }

    // Most of the spoken sentence without text is a sentence of its own,
    // without text and uncertain.
    const auto& unwritten = fixture.sentences[2];
    double covered = 0.0;

    for (auto* e : course.getChildIterator())
    {
        const double start = e->getStringAttribute ("StartSamples").getDoubleValue() / SpeechFixture::sampleRate;
        const double end = e->getStringAttribute ("EndSamples").getDoubleValue() / SpeechFixture::sampleRate;

        if (e->getStringAttribute ("EnglishText").isEmpty())
        {
            EXPECT_TRUE (e->getBoolAttribute ("TimingUncertain"));
            covered += jmax (0.0, jmin (end, unwritten.speech.end) - jmax (start, unwritten.speech.start));
        }
    }

    EXPECT_GT (covered, 0.5 * (unwritten.speech.end - unwritten.speech.start));
}

// A bilingual transcript beside the recording: each sentence with its
// translation; the words' times kept through saving and loading the course.
TEST (TranscriptAlignment, BilingualTranscriptBesideTheRecording)
{
    ScopedServices services;
    SpeechFixture fixture;
    const StringArray english { spoken[0], spoken[2], spoken[3] };
    ASSERT_TRUE (fixture.speak (english, { 0.4, 0.3, 0.5 }, 0.3, SpeechFixture::Bed::silence));
    const auto recording = workFolder().getChildFile ("bilingual.wav");
    ASSERT_TRUE (fixture.write (recording));

    const auto text = english[0] + "\n" + String::fromUTF8 ("早上好，我叫张小明。") + "\n" + english[1] + "\n"
                      + String::fromUTF8 ("敏捷的棕色狐狸跳过了懒狗。") + "\n" + english[2] + "\n"
                      + String::fromUTF8 ("五月二十一日你去哪儿了？") + "\n";
    const auto made = importWithTranscript (recording, text);

    ASSERT_EQ (made.size(), 3u);
    EXPECT_EQ (made[0].chinese, String::fromUTF8 ("早上好，我叫张小明。"));
    EXPECT_EQ (made[2].chinese, String::fromUTF8 ("五月二十一日你去哪儿了？"));

    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ (made[i].english, english[(int) i]);
        EXPECT_EQ (made[i].words.size(), (size_t) StringArray::fromTokens (english[(int) i], " ", "").size());
    }
}

// A recording aligned in windows of a few seconds (as a long one is in
// windows of 40 s): every sentence found where it is spoken, none uncertain.
TEST (TranscriptAlignment, AlignsInWindowsAnchoredAtThePauses)
{
    ScopedServices services;
    SpeechFixture fixture;
    ASSERT_TRUE (fixture.speak (spoken, { 0.3, 0.6, 0.2, 0.5, 0.8, 0.4, 0.5 }, 0.3, SpeechFixture::Bed::roomTone));
    const auto recording = workFolder().getChildFile ("windows.wav");
    ASSERT_TRUE (fixture.write (recording));

    std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (recording));
    ASSERT_NE (reader, nullptr);
    SpeechSamples speech (*reader, reader->lengthInSamples);
    TranscriptAligner aligner;
    aligner.setWindowSeconds (6.0);
    int reports = 0;
    const auto alignment = aligner.align (spoken, [&] (int64 start, int n, int16* d) { speech.read (start, n, d); },
                                          speech.getNumSamples(), [&] (double) { ++reports; });
    EXPECT_GE (reports, 4) << "one report a window";
    ASSERT_EQ (alignment.sentences.size(), fixture.sentences.size());
    std::vector<double> errors;

    for (size_t i = 0; i < fixture.sentences.size(); ++i)
    {
        const auto& made = alignment.sentences[i];
        const auto& truth = fixture.sentences[i];
        SCOPED_TRACE (truth.text);
        EXPECT_FALSE (made.uncertain);
        ASSERT_EQ (made.words.size(), truth.words.size());

        for (size_t w = 0; w < truth.words.size(); ++w)
        {
            if (truth.words[w].exact && made.words[w].found())
            {
                errors.push_back (std::abs (made.words[w].start - truth.words[w].start));
                errors.push_back (std::abs (made.words[w].end - truth.words[w].end));
            }
        }

        if (i + 1 < fixture.sentences.size())
        {
            EXPECT_GT (made.pauseAfter, truth.speech.end);
            EXPECT_LT (made.pauseAfter, fixture.sentences[i + 1].speech.start);
        }
    }

    EXPECT_LE (mean (errors), 0.05);
}

TEST (TranscriptAlignment, CancelStopsTheAlignment)
{
    SpeechFixture fixture;
    ASSERT_TRUE (fixture.speak (spoken, { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 }, 0.3, SpeechFixture::Bed::silence));
    std::vector<int16> pcm;
    TranscriptAligner aligner;
    aligner.setWindowSeconds (5.0);
    int windows = 0;
    const auto result = aligner.align (
        spoken, [] (int64, int n, int16* d) { std::fill (d, d + n, (int16) 0); }, 16000 * 30,
        [&] (double) { ++windows; }, [&] { return windows >= 2; });
    EXPECT_TRUE (result.cancelled);
}

// Real read speech (Debian's pocketsphinx-testdata: five utterances of an
// audiobook, each with its own room tone and breaths) with its transcript:
// every cut falls between the end of one utterance's speech and the start
// of the next one's.
TEST (TranscriptAlignment, CutsRealReadSpeechBetweenItsUtterances)
{
    ScopedServices services;
    const auto folder = File ("/usr/share/pocketsphinx/test/data/librivox");
    const StringArray texts {
        "And Mister John Dashwood had then leisure to consider how much there might be prudently in his power to do for them.",
        "He was not an ill disposed young man,",
        "unless to be rather cold hearted and rather selfish is to be ill disposed.",
        "Had he married a more a amiable woman, he might have been made still more respectable than he was.",
        "He might even have been made amiable himself.",
    };
    const char* const names[] = { "0870", "0880", "0890", "0920", "0930" };

    // Joined as they are; the speech is where 10 ms frames first and last
    // come within 35 dB of full scale.
    std::vector<float> joined;
    std::vector<std::pair<double, double>> speech;

    for (auto* name : names)
    {
        std::unique_ptr<AudioFormatReader> reader (
            formatManager->createReaderFor (folder.getChildFile (String ("sense_and_sensibility_01_austen_64kb-") + name + ".wav")));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->sampleRate, 16000.0);
        AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        const auto offset = joined.size();
        double first = -1.0, last = -1.0;

        for (int f = 0; f + 160 <= buffer.getNumSamples(); f += 160)
        {
            if (buffer.getRMSLevel (0, f, 160) > Decibels::decibelsToGain (-35.0f))
            {
                if (first < 0.0)
                    first = (double) (offset + (size_t) f) / 16000.0;

                last = (double) (offset + (size_t) f + 160) / 16000.0;
            }
        }

        speech.push_back ({ first, last });
        joined.insert (joined.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    }

    const auto recording = workFolder().getChildFile ("read.wav");
    {
        recording.deleteFile();
        std::unique_ptr<OutputStream> out (recording.createOutputStream());
        ASSERT_NE (out, nullptr);
        std::unique_ptr<AudioFormatWriter> writer (WavAudioFormat().createWriterFor (out.get(), 16000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        out.release();
        const float* channels[] = { joined.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, (int) joined.size()));
    }

    // The second and third lines are one sentence that runs on.
    const auto made = importWithTranscript (recording, texts.joinIntoString ("\n"));
    ASSERT_EQ (made.size(), 4u);
    EXPECT_EQ (made[1].english, texts[1] + " " + texts[2]);

    const size_t firstUtterance[] = { 0, 1, 3, 4 };

    for (size_t i = 1; i < made.size(); ++i)
    {
        const double cut = (double) made[i].start / 16000.0;
        EXPECT_GT (cut, speech[firstUtterance[i] - 1].second) << made[i].english;
        EXPECT_LT (cut, speech[firstUtterance[i]].first) << made[i].english;
        EXPECT_FALSE (made[i].uncertain) << made[i].english;
    }
}

// A transcript that can't be used (a FIFO, nothing but blank lines, no word
// to say) leaves the recording one sentence, with a notice why; the import
// never waits on the FIFO.
TEST (TranscriptAlignment, AnUnusableTranscriptLeavesOneSentence)
{
    ScopedServices services;
    SpeechFixture fixture;
    ASSERT_TRUE (fixture.speak ({ spoken[2] }, { 0.5 }, 0.3, SpeechFixture::Bed::silence));

    struct Case
    {
        const char* name;
        std::function<void (const File&)> make;
    };

    const Case cases[] = {
        { "fifo", [] (const File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "blank", [] (const File& f) { f.replaceWithText ("\n \n\t\n"); } },
        { "nothing to say", [] (const File& f) { f.replaceWithText ("... --- !!!\n* * *\n"); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = workFolder().getChildFile (String ("unusable-") + c.name).getNonexistentSibling();
        ASSERT_TRUE (folder.createDirectory());
        const auto recording = folder.getChildFile ("talk.wav");
        ASSERT_TRUE (fixture.write (recording));
        c.make (folder.getChildFile ("talk.txt"));

        CourseImporter importer (recording, "course", folder);
        ASSERT_EQ (importer.run (true), CourseImporter::Result::ok);
        EXPECT_EQ (importer.getNotices().size(), 1) << importer.getNotices().joinIntoString ("|");

        const auto course = CourseFiles::readCourseXml (importer.getXmlFile());
        ASSERT_NE (course, nullptr);
        ASSERT_EQ (course->getNumChildElements(), 1);
        EXPECT_EQ (course->getChildElement (0)->getStringAttribute ("EndSamples").getLargeIntValue(),
                   importer.getSourceLength());
    }
}

// The window's import aligns the transcript beside the recording behind its
// progress window, and says nothing when every sentence is certain.
TEST (TranscriptAlignment, TheWindowsImportAlignsTheTranscriptBeside)
{
    ScopedServices services;
    ScriptedResponder responder;
    SpeechFixture fixture;
    const StringArray english { spoken[1], spoken[5], spoken[6] };
    ASSERT_TRUE (fixture.speak (english, { 0.3, 0.5, 0.4 }, 0.3, SpeechFixture::Bed::roomTone));
    const auto folder = workFolder().getChildFile ("window");
    ASSERT_TRUE (folder.createDirectory());
    const auto recording = folder.getChildFile ("lesson.wav");
    ASSERT_TRUE (fixture.write (recording));
    folder.getChildFile ("lesson.txt").replaceWithText (english.joinIntoString (" "));

    ASSERT_TRUE (ExAudioFileReader::importAudioFile (recording));
    EXPECT_TRUE (responder.requests.empty()) << responder.last().text;

    const auto course = CourseFiles::readCourseXml (CourseFiles::getTempCourseFile (TempCourseFileKind::xml));
    ASSERT_NE (course, nullptr);
    ASSERT_EQ (course->getNumChildElements(), 3);

    for (int i = 0; i < 3; ++i)
    {
        const auto* s = course->getChildElement (i);
        EXPECT_EQ (s->getStringAttribute ("EnglishText"), english[i]);
        EXPECT_EQ ((int) TranscriptSentences::parseWordTimes (s->getStringAttribute ("WordTimes")).size(),
                   StringArray::fromTokens (english[i], " ", "").size());
    }
}

// A transcript with a sentence the recording lacks: the import tells the
// learner how many sentences are uncertain, in each interface language
// (photographed).
TEST (TranscriptAlignment, TellsTheLearnerOfUncertainSentences)
{
    SpeechFixture fixture;
    const StringArray english { spoken[0], spoken[2] };
    ASSERT_TRUE (fixture.speak (english, { 0.4, 0.4 }, 0.3, SpeechFixture::Bed::silence));

    for (int language = 1; language <= 3; ++language)
    {
        SCOPED_TRACE (language);
        ScopedServices services (false, language);
        BoxPhotographer boxes ("transcript-uncertain-" + languageSuffix (language));
        const auto folder = workFolder().getChildFile ("told" + String (language));
        ASSERT_TRUE (folder.createDirectory());
        const auto recording = folder.getChildFile ("lesson.wav");
        ASSERT_TRUE (fixture.write (recording));
        folder.getChildFile ("lesson.txt")
            .replaceWithText (english[0] + "\n" + "Nobody ever read this sentence aloud in the lesson.\n" + english[1] + "\n");

        ASSERT_TRUE (ExAudioFileReader::importAudioFile (recording));
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_TRUE (boxes.last().text.startsWith (
            TRANS ("Sentences whose times are uncertain (the text and the recording may differ):")))
            << boxes.last().text;
        // Their numbers, not just how many.
        EXPECT_TRUE (boxes.last().text.fromLastOccurrenceOf (":", false, false).contains ("2")) << boxes.last().text;
        EXPECT_EQ (boxes.pictures.size(), 1);
        SystemData::getTempFolder().deleteRecursively();
    }
}
