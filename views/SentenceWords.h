#pragma once

#include "base/JuceHeader.h"

#include <vector>

// The words of one sentence in time, read from its WordTimes: where each
// written word (a part of the foreign text between white space) is spoken,
// in samples from the sentence's start. Which word is being spoken at a
// moment of the sentence, and which word a character of the text belongs to.
class SentenceWords
{
public:
    SentenceWords() = default;
    // Empty for a missing or malformed WordTimes text.
    explicit SentenceWords (const String& wordTimes);

    // A WordTimes text ("start:end" per word, separated by spaces) as
    // (start, end) pairs; empty when it is malformed.
    static std::vector<std::pair<int64, int64>> parse (const String& wordTimes);

    bool isEmpty() const noexcept { return words.empty(); }
    int size() const noexcept { return (int) words.size(); }
    // Word i's start and end offsets (empty outside the words).
    Range<int64> getWord (int i) const;

    // The word being spoken at `offset` samples into the sentence: the last
    // word that started at or before it (it stays lit through the pause
    // after it) until the last word ends; -1 before the first word, after
    // the last and without words.
    int wordAt (int64 offset) const;

    // The word of `text` (counting the parts between white space from 0)
    // that holds the character at `position`; in white space, the word after
    // it; -1 past the last word.
    static int wordOfCharacter (const String& text, int position);

    // The characters of word `word` of `text`; empty when there is none.
    static Range<int> charactersOfWord (const String& text, int word);

private:
    std::vector<Range<int64>> words;
};
