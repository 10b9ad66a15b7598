#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"
#include "views/SentenceWords.h"
#include "course/TranscriptCourse.h"
#include "base/SystemData.h"
#include "views/ThumbSentence.h"

using namespace CourseIds;

TEST (TranscriptCourse, LearnerWorkNumbersAndReplacedSentences)
{
    struct Case
    {
        const char* attribute;
        const char* value;
        bool work;
    };

    const Case cases[] = {
        { "EnglishText", "Hello.", true }, { "ChineseText", "你好", true }, { "NeedReview", "1", true },
        { "TotalReviews", "2", true }, { "EnglishText", "   ", false }, { "NeedReview", "0", false },
    };

    for (auto& c : cases)
    {
        XmlElement course (COURSE);
        course.createNewChildElement (SENTENCE)->setAttribute (StartSamples, 0);
        course.createNewChildElement (SENTENCE)->setAttribute (String (c.attribute), String::fromUTF8 (c.value));
        EXPECT_EQ (TranscriptCourse::carriesLearnerWork (course), c.work) << c.attribute << "=" << c.value;
    }

    EXPECT_EQ (TranscriptCourse::describeNumbers ({ 0, 6, 11 }), "1, 7, 12");
    EXPECT_EQ (TranscriptCourse::describeNumbers ({ 0, 1, 2, 3 }, 2), "1, 2, " + String::fromUTF8 ("\xe2\x80\xa6"));
    EXPECT_EQ (TranscriptCourse::describeNumbers ({}), "");

    XmlElement course (COURSE);
    course.setAttribute (AudioFile, "/a/talk.wav");
    course.setAttribute (TotalNeedReview, 1);
    course.createNewChildElement (SENTENCE)->setAttribute (NeedReview, 1);
    course.createNewChildElement ("NOTE");
    XmlElement made (COURSE);

    for (int i = 0; i < 3; ++i)
        made.createNewChildElement (SENTENCE)->setAttribute (EnglishText, "S" + String (i));

    TranscriptCourse::replaceSentences (course, made);
    ASSERT_EQ (course.getNumChildElements(), 4);
    EXPECT_EQ (course.getChildElement (0)->getTagName(), "NOTE") << "other children stay";
    EXPECT_EQ (course.getChildElement (3)->getStringAttribute (EnglishText), "S2");
    EXPECT_EQ (course.getIntAttribute (TotalSentences), 3);
    EXPECT_EQ (course.getIntAttribute (TotalNeedReview), 0);
    EXPECT_EQ (course.getStringAttribute (AudioFile), "/a/talk.wav");
    EXPECT_EQ (made.getNumChildElements(), 0);
}

// The strip blocks show the word times and the uncertain mark from the
// course, also after an edit; a word asked for plays from its start (alone:
// up to its end).
TEST (TranscriptCourse, TheModelShowsWordTimesAndPlaysFromAWord)
{
    ScopedServices services;
    ScriptedResponder responder;
    StandInController controller;
    auto model = std::make_unique<CourseModel> (&controller);

    const auto xmlFile = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                         { { "0", "44099", "One two." }, { "44100", "132299", "Three four five." } });
    auto xml = XmlDocument::parse (xmlFile);
    ASSERT_NE (xml, nullptr);
    xml->getChildElement (1)->setAttribute ("WordTimes", "4410:8820 13230:22050 30870:44100");
    xml->getChildElement (1)->setAttribute ("TimingUncertain", 1);
    ASSERT_TRUE (xml->writeTo (xmlFile));
    ASSERT_TRUE (model->loadCourse (xmlFile));

    auto* first = dynamic_cast<ThumbSentence*> (model->getThumbSentences()[0]);
    auto* second = dynamic_cast<ThumbSentence*> (model->getThumbSentences()[1]);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_TRUE (first->getWords().isEmpty());
    EXPECT_FALSE (first->isTimingUncertain());
    EXPECT_EQ (second->getWords().size(), 3);
    EXPECT_TRUE (second->isTimingUncertain());

    auto* card = model->getPageSentences()[1];
    controller.reset();
    model->sentenceWordPlayRequested (card, 1, false);
    ASSERT_EQ (controller.parts.size(), 1u);
    EXPECT_DOUBLE_EQ (controller.parts[0].first, 13230.0 / 44100.0);
    EXPECT_LT (controller.parts[0].second, 0.0);
    EXPECT_EQ (model->getCurrentIndex(), 1);

    model->sentenceWordPlayRequested (card, 2, true);
    ASSERT_EQ (controller.parts.size(), 2u);
    EXPECT_DOUBLE_EQ (controller.parts[1].second, 1.0);

    model->sentenceWordPlayRequested (card, 3, true);
    model->sentenceWordPlayRequested (model->getPageSentences()[0], 0, true);
    EXPECT_EQ (controller.parts.size(), 2u) << "no such word, no word times";

    // Moving the start keeps the words where they are spoken; the block
    // follows, and so does an undo.
    model->setSentenceStart (1, 44100 + 2205);
    EXPECT_EQ (second->getWords().getWord (0).getStart(), 4410 - 2205);
    model->setSentenceProperty (1, "TimingUncertain", var(), false);
    EXPECT_FALSE (second->isTimingUncertain());
    model->clearCourse();
}
