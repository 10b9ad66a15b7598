#include "course/CourseModel.h"
#include "course/CourseIds.h"
#include "course/TranscriptSentences.h"
#include "base/Globals.h"
#include "views/ThumbSentence.h"

using namespace CourseIds;

// The word times of the sentences: shown on the strip, and played from by
// a click on a word or the replay of a wrong word in dictation.
SentenceWords CourseModel::getSentenceWords (int index) const
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return {};

    return SentenceWords (courseTree.getChild (index)[TranscriptSentences::WordTimes].toString());
}

void CourseModel::showWordTiming (int index)
{
    // A block not made yet takes its words when it is.
    if (auto* thumb = dynamic_cast<ThumbSentence*> (thumbSentences.getIfMade (index)))
        thumb->setWordTiming (getSentenceWords (index),
                              (bool) courseTree.getChild (index)[TranscriptSentences::TimingUncertain]);
}

void CourseModel::sentenceWordPlayRequested (SentenceComponent* card, int word, bool alone)
{
    const int index = indexOfSentence (card);
    const auto words = getSentenceWords (index);

    if (index < 0 || ! isPositiveAndBelow (word, words.size()) || courseSampleRate <= 0 || controller == nullptr)
        return;

    if (index != currentIndex)
    {
        highlightSentence (index, true);
        controller->cueCurrentSentence (true, 0.0);
    }

    const auto range = words.getWord (word);
    controller->playCurrentSentencePart ((double) range.getStart() / courseSampleRate,
                                         alone ? (double) range.getEnd() / courseSampleRate : -1.0);
}
