#include "views/TextWordBoxes.h"

TextWordBoxes::TextWordBoxes (const String& text, const Font& font, Rectangle<int> area, Justification justification,
                              int maximumLines, float minimumHorizontalScale)
{
    GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), justification, maximumLines, minimumHorizontalScale);
    *this = TextWordBoxes (glyphs);
}

TextWordBoxes::TextWordBoxes (GlyphArrangement& glyphs)
{
    bool inWord = false;
    float lastBaseline = 0.0f;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        const bool newLine = inWord && glyph.getBaselineY() != lastBaseline;

        if (glyph.isWhitespace())
        {
            inWord = false;
            continue;
        }

        const auto box = glyph.getBounds();

        if (inWord && ! newLine)
            boxes.back() = boxes.back().getUnion (box);
        else
            boxes.push_back (box);

        inWord = true;
        lastBaseline = glyph.getBaselineY();
    }
}

Rectangle<float> TextWordBoxes::getBox (int word) const
{
    return isPositiveAndBelow (word, size()) ? boxes[(size_t) word] : Rectangle<float>();
}

int TextWordBoxes::wordAt (Point<float> point, float slack) const
{
    int nearest = -1;
    float nearestDistance = slack;

    for (int i = 0; i < size(); ++i)
    {
        const auto& box = boxes[(size_t) i];

        if (box.contains (point))
            return i;

        if (point.y < box.getY() || point.y >= box.getBottom())
            continue;

        const float distance = point.x < box.getX() ? box.getX() - point.x : point.x - box.getRight();

        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = i;
        }
    }

    return nearest;
}
