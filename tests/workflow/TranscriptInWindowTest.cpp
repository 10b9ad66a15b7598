// A transcript for the open course, and the word times in the window: the
// pasted text cuts the sentences anew, the card of a playing sentence lights
// its current word, and the strip marks word starts and uncertain sentences.
#include <gtest/gtest.h>
#include "support/BoxPhotographer.h"
#include "support/MainAreaWindow.h"
#include "support/SpeechFixture.h"
#include "support/SpokenFixture.h"
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/ExAudioFileReader.h"
#include "course/TranscriptSentences.h"
#include "base/SystemData.h"
#include "tools/TranscriptPasteDialog.h"
#include "views/PageSentence.h"
#include "views/ThumbSentence.h"
#include "views/ThumbsContainer.h"
#include "workflow/Courseware.h"

using namespace CourseIds;

namespace
{
    const StringArray spoken {
        "Good morning, my name is Xiaoming Zhang.",
        "The quick brown fox jumps over the lazy dog.",
        "Please put the book back on the shelf when you have finished.",
    };

    File workFolder()
    {
        auto folder = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("pasted");
        folder.createDirectory();
        return folder;
    }

    // Answers the paste dialog with the text, then the questions in order.
    void answerPasteWith (ScriptedResponder& boxes, const String& text)
    {
        boxes.onRequest = [text] (const Dialogs::Request& r)
        {
            if (auto* dialog = dynamic_cast<TranscriptPasteDialog*> (r.content))
                dialog->getTextBox().setText (text, true);
        };
    }
}

// The recording imported as one sentence gets the transcript's sentences,
// each cut in the pause around it and with its word times; sentences holding
// the learner's texts are replaced only after a yes (the default is no).
TEST (TranscriptInWindow, APastedTranscriptCutsTheSentencesAnew)
{
    ScopedServices services;
    SpeechFixture fixture;
    ASSERT_TRUE (fixture.speak (spoken, { 0.45, 0.3, 0.5 }, 0.3, SpeechFixture::Bed::roomTone));
    const auto recording = workFolder().getChildFile ("lesson.wav");
    ASSERT_TRUE (fixture.write (recording));

    MainAreaWindow w;
    ScriptedResponder boxes;
    ASSERT_TRUE (ExAudioFileReader::importAudioFile (recording));
    ASSERT_TRUE (w.controller().openCourse (CourseFiles::getTempCourseFile (TempCourseFileKind::xml)));
    ASSERT_EQ (w.model().getNumSentences(), 1);

    // The learner's own text on the one sentence: asked, and No keeps it.
    w.model().setSentenceProperty (0, EnglishText, "My own notes", true);
    answerPasteWith (boxes, spoken.joinIntoString (" "));
    boxes.script ({ 1, 0 });
    EXPECT_FALSE (w.controller().pasteTranscript());
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].kind, Dialogs::Kind::okCancel);
    EXPECT_EQ (w.model().getNumSentences(), 1);
    EXPECT_EQ (w.model().getSentenceProperty (0, EnglishText).toString(), "My own notes");

    // Cancel in the dialog asks nothing more.
    boxes.requests.clear();
    boxes.script ({ 0 });
    EXPECT_FALSE (w.controller().pasteTranscript());
    EXPECT_EQ (boxes.requests.size(), 1u);

    // Yes: running text becomes three timed sentences.
    boxes.requests.clear();
    boxes.script ({ 1, 1 });
    EXPECT_TRUE (w.controller().pasteTranscript());
    ASSERT_EQ (w.model().getNumSentences(), 3);
    EXPECT_EQ (boxes.requests.size(), 2u) << "no sentence is uncertain: no box";

    const double rate = SpeechFixture::sampleRate;

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (w.model().getSentenceProperty (i, EnglishText).toString(), spoken[i]);
        const auto words = w.model().getSentenceWords (i);
        EXPECT_EQ (words.size(), StringArray::fromTokens (spoken[i], false).size());

        if (i > 0)
        {
            const double cut = w.model().getSentenceStart (i) / rate;
            EXPECT_GT (cut, fixture.sentences[(size_t) i - 1].speech.end);
            EXPECT_LT (cut, fixture.sentences[(size_t) i].speech.start);
        }

        auto* block = dynamic_cast<ThumbSentence*> (w.model().getThumbSentences()[i]);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block->getWords().size(), words.size());
    }

    EXPECT_EQ ((int) w.model().getSentenceProperty (-1, TotalSentences), 3);

    // An empty paste changes nothing.
    boxes.requests.clear();
    answerPasteWith (boxes, "   \n  ");
    boxes.script ({ 1 });
    EXPECT_FALSE (w.controller().pasteTranscript());
    EXPECT_EQ (w.model().getNumSentences(), 3);
    w.controller().closeCourse();
}

// While a sentence plays its card lights the word being spoken; the strip
// shows word ticks and marks the uncertain sentence, and the learner is told
// its number. Photographed in the three interface languages.
TEST (TranscriptInWindow, ThePlayingWordIsLitAndUncertainSentencesAreMarked)
{
    for (int language : { 1, 2, 3 })
    {
        SCOPED_TRACE (language);
        ScopedServices services (false, language);
        BoxPhotographer boxes ("transcript-uncertain-box-" + languageTag (language));

        const auto xmlFile = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                             { { "0", "132299", "Good morning, my name is Xiaoming Zhang.",
                                                 String::fromUTF8 ("早上好，我叫张小明。") },
                                               { "132300", "264599", "The quick brown fox jumps over the lazy dog.",
                                                 String::fromUTF8 ("敏捷的棕色狐狸跳过了懒狗。") },
                                               { "264600", "440999", "Nobody read this sentence aloud.",
                                                 String::fromUTF8 ("没有人朗读这句话。") } });
        auto xml = XmlDocument::parse (xmlFile);
        ASSERT_NE (xml, nullptr);
        // Words of 0.25 s with 0.05 s between them, from 0.2 s into each sentence.
        for (int s = 0; s < 3; ++s)
        {
            auto* sentence = xml->getChildElement (s);
            StringArray times;
            const int count = StringArray::fromTokens (sentence->getStringAttribute (EnglishText), false).size();

            for (int i = 0; i < count; ++i)
                times.add (String (8820 + i * 13230) + ":" + String (8820 + i * 13230 + 11025));

            sentence->setAttribute (TranscriptSentences::WordTimes, times.joinIntoString (" "));
        }

        xml->getChildElement (2)->setAttribute (TranscriptSentences::TimingUncertain, 1);
        ASSERT_TRUE (xml->writeTo (xmlFile));

        MainAreaWindow w (true);
        ASSERT_TRUE (w.controller().openCourse (xmlFile));
        w.model().highlightSentence (1, true);

        auto* card = dynamic_cast<PageSentence*> (w.model().getPageSentences()[1]);
        ASSERT_NE (card, nullptr);

        // Which word is lit at which moment of the sentence.
        const std::pair<double, int> moments[] = { { 0.1, -1 }, { 0.21, 0 }, { 0.46, 0 }, { 0.51, 1 },
                                                   { 2.61, 8 }, { 2.86, -1 } };

        for (auto& [seconds, word] : moments)
        {
            w.controller().lightSpokenWord (seconds);
            EXPECT_EQ (card->getLitWord(), word) << seconds;
        }

        // The fourth word ("fox") lit, as the picture shows it.
        w.controller().lightSpokenWord (0.2 + 0.3 * 3 + 0.1);
        EXPECT_EQ (card->getLitWord(), 3);
        w.controller().tellUncertainSentences ({ 2 });
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_TRUE (boxes.last().text.endsWith (" 3")) << boxes.last().text;
        runMessageLoopUntil ([] { return false; }, 100);
        savePicture (w.main, "transcript/playing-word-" + languageTag (language) + ".png");

        // Another sentence takes the light with it; stopping puts it out.
        w.model().highlightSentence (0, true);
        w.controller().lightSpokenWord (0.25);
        EXPECT_EQ (card->getLitWord(), -1);
        EXPECT_EQ (w.controller().getLitWord(), 0);
        w.controller().lightSpokenWord (-1.0);
        EXPECT_EQ (w.controller().getLitWord(), -1);
        w.controller().closeCourse();
    }
}

// The word times go wherever the sentences go: into a library package as
// they are, and into courseware (rendered at another rate) scaled with the
// sentences.
TEST (TranscriptInWindow, WordTimesTravelWithPackagesAndCourseware)
{
    ScopedServices services;
    const auto folder = SystemData::getTempFolder().getChildFile ("2026-0101-1200-00");
    const auto xmlFile = makeTestCourse (folder, "2026-0101-1200-00",
                                         { { "0", "22049", "One two." }, { "22050", "44099", "Three four." } }, 0, 44100);
    auto xml = XmlDocument::parse (xmlFile);
    ASSERT_NE (xml, nullptr);
    xml->getChildElement (1)->setAttribute (TranscriptSentences::WordTimes, "100:5000 6000:22049");
    xml->getChildElement (1)->setAttribute (TranscriptSentences::TimingUncertain, 1);
    ASSERT_TRUE (xml->writeTo (xmlFile));

    ASSERT_TRUE (CourseFiles::packCourse (folder, SystemData::getCourseFolder()));
    const auto packed = CourseFiles::readPackageXml (CourseFiles::getPackageFile (SystemData::getCourseFolder(),
                                                                                  "2026-0101-1200-00"));
    ASSERT_NE (packed, nullptr);
    EXPECT_EQ (packed->getChildElement (1)->getStringAttribute (TranscriptSentences::WordTimes), "100:5000 6000:22049");
    EXPECT_EQ (packed->getChildElement (1)->getIntAttribute (TranscriptSentences::TimingUncertain), 1);

    const auto courseware = Courseware::makePackageCourse (ValueTree::fromXml (*xml), 44100.0, 22050.0);
    ASSERT_NE (courseware, nullptr);
    EXPECT_EQ (courseware->getChildElement (1)->getStringAttribute (TranscriptSentences::WordTimes), "50:2500 3000:11025");
    EXPECT_FALSE (courseware->getChildElement (0)->hasAttribute (TranscriptSentences::WordTimes));
    EXPECT_EQ (Courseware::makePackageCourse (ValueTree::fromXml (*xml), 44100.0, 44100.0)
                   ->getChildElement (1)->getStringAttribute (TranscriptSentences::WordTimes),
               "100:5000 6000:22049");
}

// A word played alone (the replay of a wrong word) starts at the word and
// stops once its end has played: the sentence doesn't play on to its end,
// and the current sentence stays.
TEST (TranscriptInWindow, AWordPlayedAloneStopsAtItsEnd)
{
    ScopedServices services (true);
    const auto xmlFile = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                         { { "0", "132299", "One two three four." }, { "132300", "264599", "Five six." } },
                                         0, 264600);
    auto xml = XmlDocument::parse (xmlFile);
    ASSERT_NE (xml, nullptr);
    xml->getChildElement (0)->setAttribute (TranscriptSentences::WordTimes, "4410:22050 26460:44100 52920:88200 92610:130000");
    ASSERT_TRUE (xml->writeTo (xmlFile));

    MainComponent main;
    main.setSize (1000, 700);
    auto& controller = main.getController();
    ASSERT_TRUE (controller.openCourse (xmlFile));

    controller.getModel().sentenceWordPlayRequested (controller.getModel().getPageSentences()[0], 1, true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return controller.getPlayer().isPlaying(); }, 10000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! controller.isPlaybackActive(); }, 20000));

    // Stopped past the word's end (1.0 s into the sentence), well before the
    // sentence's (3.0 s).
    const double stoppedAt = controller.getPlayer().getTransport().getCurrentPosition();
    EXPECT_GE (stoppedAt, 1.0);
    EXPECT_LT (stoppedAt, 2.9);
    EXPECT_EQ (controller.getModel().getCurrentIndex(), 0);
    EXPECT_EQ (controller.getLitWord(), -1) << "the light goes out with the sound";
    controller.closeCourse();
}
