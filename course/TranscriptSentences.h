#pragma once

#include "course/TranscriptAligner.h"
#include "course/TranscriptText.h"

// Between an aligned transcript and the sentences of a course.
//
// Each sentence of the transcript becomes one SENTENCE with its texts; its
// StartSamples and EndSamples lie in the middle of the pauses before and
// after its speech (of their quietest stretch, where the alignment found
// one; at most half a second from its first and last word at
// the ends of the recording), so no cut falls inside a word. A sentence keeps
// the times of its written words (the parts of EnglishText between white
// space) in WordTimes: "start:end" per word, in samples from StartSamples,
// separated by spaces; words the alignment didn't find get times shared out
// between their neighbours. Sentences the alignment found no speech for,
// found in part or matched poorly are marked TimingUncertain; they sit in
// the pause between their neighbours. Speech the transcript lacks becomes a
// sentence without text of its own, marked uncertain too.
class TranscriptSentences
{
public:
    static inline const Identifier WordTimes { "WordTimes" };
    static inline const Identifier TimingUncertain { "TimingUncertain" };

    struct Report
    {
        int sentences = 0;
        int uncertain = 0;     // of them, marked uncertain
        int untranscribed = 0; // of them, speech without text
        std::vector<int> uncertainIndices; // the uncertain ones' places among them, from 0
    };

    // Appends the SENTENCE children; none when the alignment found nothing.
    static Report addToCourse (const std::vector<TranscriptText::Sentence>& transcript,
                               const TranscriptAligner::Result& alignment, double sampleRate, int64 length,
                               XmlElement& course);

    // A WordTimes text for the sentence's audio at another sample rate
    // (newRate / oldRate = ratio), kept within its new length; empty for a
    // malformed one.
    static String scaleWordTimes (const String& text, double ratio, int64 newLength);

    // A WordTimes text as (start, end) pairs; empty when it is malformed.
    static std::vector<std::pair<int64, int64>> parseWordTimes (const String& text);
};
