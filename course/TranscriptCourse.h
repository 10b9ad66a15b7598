#pragma once

#include "course/TranscriptSentences.h"

// A transcript made into the sentences of a course: aligned to the course's
// recording, and put in place of the sentences an open course has. Without
// any window: the import and the "Paste transcript" command run it behind a
// progress window.
class TranscriptCourse
{
public:
    struct Outcome
    {
        TranscriptSentences::Report report;
        bool cancelled = false;
        String error; // the decoder could not be started
    };

    // Aligns the transcript to `length` samples of the recording `audio`
    // reads (a reader for this thread alone) and appends the sentences to
    // course (none when cancelled or when nothing was found).
    static Outcome align (const std::vector<TranscriptText::Sentence>& transcript, AudioFormatReader& audio,
                          int64 length, XmlElement& course, const std::function<void (double)>& progress = {},
                          const std::function<bool()>& shouldStop = {});

    // Some sentence holds what the learner did: a text, a mark as
    // unfamiliar, a review.
    static bool carriesLearnerWork (const XmlElement& course);

    // Puts the SENTENCE children of `sentences` in place of those of
    // course; the course's counts follow.
    static void replaceSentences (XmlElement& course, XmlElement& sentences);

    // The numbers (from 1) of the uncertain sentences for the learner:
    // "3, 7, 12", the first `most` of them and "…" when there are more.
    static String describeNumbers (const std::vector<int>& indices, int most = 30);
};
