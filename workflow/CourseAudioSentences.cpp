#include "workflow/CourseAudioSentences.h"
#include "app/Globals.h"

bool CourseAudioSentences::load (const File& courseXml, String& error)
{
    audioReader.reset();
    sentences.clear();
    courseName = courseXml.getFileNameWithoutExtension();

    auto xml = parseXML (courseXml);

    if (xml == nullptr || ! xml->hasTagName ("COURSE") || ! xml->hasAttribute ("AudioFile"))
    {
        error = courseXml.getFullPathName() + ": not a course file";
        return false;
    }

    const bool learning = xml->getIntAttribute ("NowStatus", 0) == 0;
    audioFile = learning ? File (xml->getStringAttribute ("AudioFile"))
                         : courseXml.getSiblingFile (courseName + ".ogg");

    if (formatManager != nullptr && audioFile.existsAsFile())
        audioReader.reset (formatManager->createReaderFor (audioFile));

    if (audioReader == nullptr)
    {
        error = audioFile.getFullPathName() + ": missing, or no audio that can be read";
        return false;
    }

    for (auto* s : xml->getChildWithTagNameIterator ("SENTENCE"))
    {
        Sentence sentence;
        sentence.start = s->getStringAttribute ("StartSamples", "0").getLargeIntValue();
        sentence.end = s->getStringAttribute ("EndSamples", "0").getLargeIntValue();
        sentence.needReview = s->getBoolAttribute ("NeedReview", false);
        sentences.add (sentence);
    }

    return true;
}

AudioFormatReader* CourseAudioSentences::createSentenceReader (int index)
{
    if (! isPositiveAndBelow (index, sentences.size()) || audioReader == nullptr)
        return nullptr;

    const auto& s = sentences.getReference (index);
    const int64 start = jmax ((int64) 0, s.start);
    const int64 end = jmin (s.end, audioReader->lengthInSamples - 1);

    if (end < start)
        return nullptr;

    return new AudioSubsectionReader (audioReader.get(), start, end - start + 1, false);
}

bool CourseAudioSentences::isFamiliar (int index) const
{
    return ! sentences[index].needReview;
}
