#pragma once

#include "course/SubtitleReader.h"

// Between subtitle cues and the sentences of a course.
//
// Importing: one sentence per cue, in time order, contiguous: the boundary
// between two cues lies in the middle of the silence between them (for
// overlapping cues, at the later start), the first sentence starts at 0 and
// the last ends at the end of the recording. A line written mostly in CJK
// characters goes to ChineseText, the others to EnglishText. Cues that start
// at the same moment are one sentence.
//
// Each sentence keeps where its cue lay within it (CueLead, CueTail), so
// that exporting an unedited course gives the cues back as they were.
class SubtitleSentences
{
public:
    // Samples from the sentence's start to the cue's start.
    static inline const Identifier CueLead { "CueLead" };
    // Samples from the cue's end to the sentence's last sample (negative
    // when the cue ran on over the next sentence's start).
    static inline const Identifier CueTail { "CueTail" };

    struct Report
    {
        int sentences = 0;
        int pastEnd = 0;   // cues starting at or after the end of the recording: dropped
        int negative = 0;  // cues with negative times: moved to 0
        int empty = 0;     // cues without text: skipped
    };

    // Appends the SENTENCE children to the course.
    static Report addToCourse (const std::vector<SubtitleCue>& cues, double sampleRate, int64 length,
                               XmlElement& course);

    // What a reader should be told about cues that were left out or moved
    // (empty when there is nothing to say).
    static String describeProblems (const Report& report, int brokenCues);

    struct Cue
    {
        int64 startMs = 0, endMs = 0;
        String english, chinese; // each may hold several lines
    };

    // The cues of a course's sentences in milliseconds, leaving out
    // sentences without text. Where a sentence kept its cue's place, the cue
    // is that place (within what is left of the sentence after edits);
    // otherwise the whole sentence.
    static std::vector<Cue> fromCourse (const ValueTree& course, double sampleRate);
};
