#include "course/TranscriptCourse.h"
#include "course/CourseIds.h"
#include "course/SpeechSamples.h"
#include "base/SafeXml.h"

using namespace CourseIds;

TranscriptCourse::Outcome TranscriptCourse::align (const std::vector<TranscriptText::Sentence>& transcript,
                                                   AudioFormatReader& audio, int64 length, XmlElement& course,
                                                   const std::function<void (double)>& progress,
                                                   const std::function<bool()>& shouldStop)
{
    Outcome outcome;
    SpeechSamples speech (audio, length);
    StringArray english;

    for (auto& s : transcript)
        english.add (s.english);

    TranscriptAligner aligner;
    const auto alignment = aligner.align (
        english, [&] (int64 start, int count, int16* dest) { speech.read (start, count, dest); },
        speech.getNumSamples(), progress, shouldStop);

    outcome.cancelled = alignment.cancelled;
    outcome.error = alignment.error;

    if (! outcome.cancelled && outcome.error.isEmpty())
        outcome.report = TranscriptSentences::addToCourse (transcript, alignment, audio.sampleRate, length, course);

    return outcome;
}

bool TranscriptCourse::carriesLearnerWork (const XmlElement& course)
{
    for (auto* s : course.getChildWithTagNameIterator (SENTENCE.toString()))
        if (s->getStringAttribute (EnglishText).trim().isNotEmpty() || s->getStringAttribute (ChineseText).trim().isNotEmpty()
            || s->getIntAttribute (NeedReview) != 0 || s->getIntAttribute (TotalReviews) != 0)
            return true;

    return false;
}

void TranscriptCourse::replaceSentences (XmlElement& course, XmlElement& sentences)
{
    course.deleteAllChildElementsWithTagName (SENTENCE.toString());
    std::vector<std::unique_ptr<XmlElement>> moved;

    while (auto* s = sentences.getChildByName (SENTENCE.toString()))
    {
        sentences.removeChildElement (s, false);
        moved.push_back (std::unique_ptr<XmlElement> (s));
    }

    const int count = (int) moved.size();
    SafeXml::appendChildren (course, std::move (moved));
    course.setAttribute (TotalSentences, count);
    course.setAttribute (TotalNeedReview, 0);
}

String TranscriptCourse::describeNumbers (const std::vector<int>& indices, int most)
{
    StringArray numbers;

    for (size_t i = 0; i < indices.size() && (int) i < most; ++i)
        numbers.add (String (indices[i] + 1));

    return numbers.joinIntoString (", ") + ((int) indices.size() > most ? String (", ") + String::fromUTF8 ("\xe2\x80\xa6") : String());
}
