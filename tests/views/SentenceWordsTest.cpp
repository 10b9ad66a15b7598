#include <gtest/gtest.h>
#include "views/SentenceWords.h"

// The word spoken at a moment of the sentence: the last one started, lit on
// through the pause after it, none before the first or after the last.
TEST (SentenceWords, TheWordSpokenAtAnOffset)
{
    const SentenceWords words ("100:200 250:400 400:400 400:600");
    ASSERT_EQ (words.size(), 4);

    const std::pair<int64, int> cases[] = {
        { 0, -1 }, { 99, -1 }, { 100, 0 }, { 199, 0 }, { 220, 0 }, // the pause after a word keeps it lit
        { 250, 1 }, { 399, 1 },
        { 400, 3 }, // two words share a start: the later one
        { 599, 3 }, { 600, -1 }, { 100000, -1 },
    };

    for (auto& [offset, word] : cases)
        EXPECT_EQ (words.wordAt (offset), word) << offset;

    EXPECT_EQ (SentenceWords().wordAt (0), -1);
    EXPECT_EQ (words.getWord (1), Range<int64> (250, 400));
    EXPECT_TRUE (words.getWord (4).isEmpty());

    for (auto* malformed : { "", "1:2 x", "1-2", "1:", ":2", "1:2:3" })
        EXPECT_TRUE (SentenceWords (malformed).isEmpty()) << malformed;
}

// Words are the parts between white space, counted as the word times count
// them: the word under a character, and the characters of a word.
TEST (SentenceWords, WordsOfATextAreThePartsBetweenWhiteSpace)
{
    const String text ("  \"Well,\"  she said -- twice.");
    const std::pair<int, int> cases[] = {
        { 0, 0 }, { 2, 0 }, { 8, 0 }, { 9, 1 }, { 10, 1 }, { 13, 1 }, { 14, 2 }, { 18, 2 }, { 19, 3 }, { 21, 3 },
        { 22, 4 }, { 28, 4 }, { 29, -1 }, { 100, -1 },
    };

    for (auto& [position, word] : cases)
        EXPECT_EQ (SentenceWords::wordOfCharacter (text, position), word) << position;

    EXPECT_EQ (SentenceWords::charactersOfWord (text, 0), Range<int> (2, 9));
    EXPECT_EQ (SentenceWords::charactersOfWord (text, 3), Range<int> (20, 22));
    EXPECT_EQ (text.substring (23, 29), "twice.");
    EXPECT_EQ (SentenceWords::charactersOfWord (text, 4), Range<int> (23, 29));
    EXPECT_TRUE (SentenceWords::charactersOfWord (text, 5).isEmpty());
    EXPECT_EQ (SentenceWords::wordOfCharacter ({}, 0), -1);
}
