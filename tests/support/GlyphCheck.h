#pragma once

#include "base/JuceHeader.h"

// Whether every character of the text gets an outline of its own in the
// font (a typeface without the character leaves an empty box).
inline bool drawsEveryCharacter (const Font& font, const String& text)
{
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        if (glyphs.getGlyph (i).isWhitespace())
            continue;

        Path outline;
        glyphs.getGlyph (i).createPath (outline);

        if (outline.isEmpty())
            return false;
    }

    return true;
}
