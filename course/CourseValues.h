#pragma once

#include "app/JuceHeader.h"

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
};
