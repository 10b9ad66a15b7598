#pragma once

#include "base/JuceHeader.h"

#include <vector>

// Numbers read from course files, lyrics and packages, which may come from
// anywhere: read like String::getIntValue (leading white space, an optional
// sign, the leading digits, 0 when there are none) but saturating at the
// limits instead of wrapping round.
struct CourseValues
{
    static int64 parseInteger (const String& text);
    static int parseInt (const String& text);

    // A stored number as an int64 / a sample position as an int, whatever
    // the var holds.
    static int64 readInteger (const var& value);
    static int readPosition (const var& value);

    // Sentences laid end to end in audio rendered at `ratio` times the
    // course's rate: each starts one sample past the end of the one before
    // (the first at 0) and ends its length (end - start, at least 0) times
    // the ratio later, rounded to the nearest sample (ties to even). The new
    // first and last sample of each sentence, in order.
    struct Span { int64 start, end; };
    static std::vector<Span> layEndToEnd (const std::vector<int64>& lengths, double ratio);
};
