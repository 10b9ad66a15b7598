#include "views/SentenceWords.h"

std::vector<std::pair<int64, int64>> SentenceWords::parse (const String& text)
{
    std::vector<std::pair<int64, int64>> times;

    for (auto& pair : StringArray::fromTokens (text, " ", ""))
    {
        const auto start = pair.upToFirstOccurrenceOf (":", false, false);
        const auto end = pair.fromFirstOccurrenceOf (":", false, false);

        if (! pair.containsChar (':') || ! start.containsOnly ("0123456789") || ! end.containsOnly ("0123456789")
            || start.isEmpty() || end.isEmpty())
            return {};

        times.push_back ({ start.getLargeIntValue(), end.getLargeIntValue() });
    }

    return times;
}

SentenceWords::SentenceWords (const String& wordTimes)
{
    for (auto& [start, end] : parse (wordTimes))
        words.push_back ({ start, jmax (start, end) });
}

Range<int64> SentenceWords::getWord (int i) const
{
    return isPositiveAndBelow (i, size()) ? words[(size_t) i] : Range<int64>();
}

int SentenceWords::wordAt (int64 offset) const
{
    if (words.empty() || offset < words.front().getStart())
        return -1;

    // Word starts may repeat (words shared out over a stretch the alignment
    // missed) but never run backwards: the last start not after offset.
    const auto after = std::upper_bound (words.begin(), words.end(), offset,
                                         [] (int64 o, const Range<int64>& w) { return o < w.getStart(); });
    const int word = (int) (after - words.begin()) - 1;

    if (word == size() - 1 && offset >= words.back().getEnd())
        return -1;

    return word;
}

int SentenceWords::wordOfCharacter (const String& text, int position)
{
    int word = -1;
    bool inWord = false;
    int index = 0;

    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c, ++index)
    {
        const bool space = CharacterFunctions::isWhitespace (*c);

        if (! space && ! inWord)
            ++word;

        inWord = ! space;

        if (index >= position && inWord)
            return word;
    }

    return -1;
}

Range<int> SentenceWords::charactersOfWord (const String& text, int word)
{
    int count = -1, start = -1, index = 0;

    for (auto c = text.getCharPointer();; ++c, ++index)
    {
        const bool space = c.isEmpty() || CharacterFunctions::isWhitespace (*c);

        if (! space && start < 0)
        {
            start = index;
            ++count;
        }
        else if (space && start >= 0)
        {
            if (count == word)
                return { start, index };

            start = -1;
        }

        if (c.isEmpty())
            return {};
    }
}
