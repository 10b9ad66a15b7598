#pragma once

#include "base/JuceHeader.h"

#include <vector>

// Where the words of a one- or two-line text lie once it is drawn as a Label
// draws it (fitted into its area, squeezed when too long): one box per word
// (a part of the text between white space, counted as SentenceWords counts
// them). A card lights the word being spoken with it and finds the word
// under a click.
class TextWordBoxes
{
public:
    TextWordBoxes() = default;
    TextWordBoxes (const String& text, const Font& font, Rectangle<int> area, Justification justification,
                   int maximumLines, float minimumHorizontalScale);

    // The boxes of the glyphs' words: a word ends at a white-space glyph
    // and where a line ends.
    explicit TextWordBoxes (GlyphArrangement& glyphs);

    int size() const noexcept { return (int) boxes.size(); }
    Rectangle<float> getBox (int word) const;

    // The word whose box holds the point, else the nearest word on the line
    // the point is on, when it is less than `slack` pixels away; -1 when
    // none.
    int wordAt (Point<float> point, float slack = 4.0f) const;

private:
    std::vector<Rectangle<float>> boxes;
};
