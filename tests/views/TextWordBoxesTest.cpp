#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "views/TextWordBoxes.h"

// The boxes of a label's words, as it draws them: one per part between white
// space, also when the text wraps or is squeezed; a point finds the word it
// is on, or the nearest one on its line within a few pixels.
TEST (TextWordBoxes, OneBoxPerWordAndTheWordUnderAPoint)
{
    ScopedServices services;
    const Font font (20.0f);

    struct Case
    {
        const char* text;
        Rectangle<int> area;
        int lines;
        float squeeze;
        int words;
    };

    const Case cases[] = {
        { "Once upon a time.", { 0, 0, 400, 35 }, 1, 0.7f, 4 },
        { "  Spaces   between    words  ", { 0, 0, 400, 35 }, 1, 0.7f, 3 },
        { "A longer line of words squeezed a little to fit", { 0, 0, 330, 35 }, 1, 0.7f, 10 },
        { "A line of words that wraps onto a second line", { 0, 0, 330, 60 }, 2, 1.0f, 10 },
        { "", { 0, 0, 400, 35 }, 1, 0.7f, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const TextWordBoxes boxes (c.text, font, c.area, Justification::centredLeft, c.lines, c.squeeze);
        ASSERT_EQ (boxes.size(), c.words);

        for (int i = 0; i < boxes.size(); ++i)
        {
            EXPECT_EQ (boxes.wordAt (boxes.getBox (i).getCentre()), i);

            if (i > 0 && boxes.getBox (i).getY() == boxes.getBox (i - 1).getY())
            {
                EXPECT_GT (boxes.getBox (i).getX(), boxes.getBox (i - 1).getRight()) << "words don't overlap";
            }
        }
    }

    const TextWordBoxes boxes ("Once upon", font, { 0, 0, 400, 35 }, Justification::centredLeft, 1, 0.7f);
    const auto last = boxes.getBox (1);
    EXPECT_EQ (boxes.wordAt ({ last.getRight() + 2.0f, last.getCentreY() }), 1) << "just beside the word";
    EXPECT_EQ (boxes.wordAt ({ last.getRight() + 40.0f, last.getCentreY() }), -1);
    EXPECT_EQ (boxes.wordAt ({ last.getCentreX(), last.getBottom() + 10.0f }), -1) << "below the line";
    EXPECT_TRUE (boxes.getBox (2).isEmpty());
}
