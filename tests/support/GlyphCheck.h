#pragma once

#include "base/JuceHeader.h"

// Whether every character of the text gets an outline of its own in the
// font. A typeface without the character draws its "missing" glyph
// instead: nothing, or the same box it draws for a private-use character.
inline bool drawsEveryCharacter (const Font& font, const String& text)
{
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    GlyphArrangement missing;
    missing.addLineOfText (font, String::charToString ((juce_wchar) 0xe000), 0.0f, 0.0f);
    Path missingOutline;

    if (missing.getNumGlyphs() > 0)
        missing.getGlyph (0).createPath (missingOutline);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        if (glyphs.getGlyph (i).isWhitespace())
            continue;

        Path outline;
        glyphs.getGlyph (i).createPath (outline);
        outline.applyTransform (AffineTransform::translation (-glyphs.getGlyph (i).getLeft(), 0.0f));

        if (outline.isEmpty() || (! missingOutline.isEmpty() && outline.toString() == missingOutline.toString()))
            return false;
    }

    return true;
}
