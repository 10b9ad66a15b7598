#pragma once

#include "base/JuceHeader.h"

// The typeface of the user interface, chosen by the interface language from
// the installed typefaces. Plain functions over the process's language: the
// settings store tells the language, the look and feel and the windows ask
// for the font.
class InterfaceTypeface
{
public:
    // The font of the user interface. Chinese (by the "Language" setting or by
    // the system's language) takes an installed CJK typeface; otherwise
    // "Verdana" when installed, else a common sans face, at height 15. Both
    // draw letters of one size: see getFont().
    static Font getDefaultFont();

    // The interface font for text that the English interface draws at
    // `englishHeight`: in Chinese the CJK typeface at the height that gives
    // it the same em size (CJK faces keep more room above and below their
    // glyphs, so at one height their glyphs come out about a fifth smaller).
    static Font getFont (float englishHeight);

    // `font` as the interface draws it: one in the default sans-serif face
    // becomes the interface font of its height and style (getFont); any
    // other (a learner's chosen typeface) stays as it is.
    static Font asDrawn (const Font& font);

    // The height at which a typeface whose letters are `letterHeight` high
    // per unit of font height draws them as high as one with
    // `englishLetterHeight` does at `englishHeight`.
    static float heightForSameLetters (float englishHeight, float englishLetterHeight, float letterHeight);

    // The height of a capital "H" of `typefaceName` per unit of font height
    // (about 0.73 em in Latin and CJK typefaces alike; 0 when the typeface
    // has no such glyph).
    static float getCapitalHeight (const String& typefaceName);

    // Whether `text` holds Chinese characters or full-width punctuation.
    static bool hasCjkCharacters (const String& text);

    // `font` (the interface's, or one made from it) for drawing `text`: the
    // same, or at the same height in a Chinese typeface when the text holds
    // Chinese characters that the interface's Latin typeface cannot draw
    // (a language's name in its own script in the English interface).
    static Font fontForText (const Font& font, const String& text);

    // The typeface chosen for a language: `interfaceLanguage` as the
    // "Language" setting (1 English, 2 and 3 Chinese), `systemLanguage` as
    // an ISO 639 name; `installed` lists the installed typeface names.
    static String chooseTypefaceName (int interfaceLanguage, const String& systemLanguage,
                                      const StringArray& installed);
    static bool isChineseLanguage (int interfaceLanguage, const String& systemLanguage);

    // The installed typeface names (found once; here also the faces of
    // TrueType collections).
    static const StringArray& getInstalledTypefaceNames();

    // Told by the settings store whenever the "Language" setting is read.
    static void setInterfaceLanguage (int language);
    static int getInterfaceLanguage();
};
