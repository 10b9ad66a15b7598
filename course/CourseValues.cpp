#include "course/CourseValues.h"

namespace
{
    int clampToInt (int64 v)
    {
        return (int) jlimit ((int64) std::numeric_limits<int>::min(), (int64) std::numeric_limits<int>::max(), v);
    }
}

int64 CourseValues::parseInteger (const String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = (*p == '-');

    if (negative || *p == '+')
        ++p;

    constexpr int64 limit = std::numeric_limits<int64>::max() / 10 - 10;
    int64 magnitude = 0;

    while (p.isDigit())
    {
        const auto digit = (int64) (p.getAndAdvance() - '0');

        if (magnitude >= limit)
        {
            magnitude = std::numeric_limits<int64>::max();
            break;
        }

        magnitude = magnitude * 10 + digit;
    }

    return negative ? -magnitude : magnitude;
}

int CourseValues::parseInt (const String& text)
{
    return clampToInt (parseInteger (text));
}

int64 CourseValues::readInteger (const var& value)
{
    if (value.isInt() || value.isBool() || value.isInt64())
        return (int64) value;

    if (value.isDouble())
    {
        const double d = value;

        if (std::isnan (d))
            return 0;

        return (int64) jlimit (-9.0e18, 9.0e18, d);
    }

    return parseInteger (value.toString());
}

int CourseValues::readPosition (const var& value)
{
    return clampToInt (readInteger (value));
}

std::vector<CourseValues::Span> CourseValues::layEndToEnd (const std::vector<int64>& lengths, double ratio)
{
    std::vector<Span> spans;
    spans.reserve (lengths.size());
    int64 previousEnd = -1;

    for (auto length : lengths)
    {
        const int64 start = previousEnd + 1;
        const int64 end = start + (int64) std::nearbyint ((double) jmax ((int64) 0, length) * ratio);
        spans.push_back ({ start, end });
        previousEnd = end;
    }

    return spans;
}
