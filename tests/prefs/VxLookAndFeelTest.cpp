#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "prefs/VxLookAndFeel.h"
#include "support/GlyphCheck.h"
#include "base/Globals.h"
#include "base/SystemData.h"

TEST (VxLookAndFeel, TypefaceFollowsTheInterfaceAndSystemLanguage)
{
    const StringArray linuxFonts { "DejaVu Sans", "WenQuanYi Micro Hei", "Noto Sans CJK TC" };
    const StringArray windowsFonts { "Verdana", "Microsoft YaHei", "Arial" };

    struct Case { int language; const char* system; const StringArray* installed; const char* expected; };
    const Case cases[] = {
        { 2, "en", &linuxFonts,   "WenQuanYi Micro Hei" }, // Chinese interface on an English system
        { 3, "en", &linuxFonts,   "Noto Sans CJK TC" },    // traditional characters preferred for language 3
        { 1, "zh", &linuxFonts,   "WenQuanYi Micro Hei" }, // English interface on a Chinese system
        { 1, "tw", &windowsFonts, "Microsoft YaHei" },
        { 1, "en", &windowsFonts, "Verdana" },
        { 1, "en", &linuxFonts,   "DejaVu Sans" },         // no Verdana: a common sans face
        { 7, "de", &linuxFonts,   "DejaVu Sans" },
    };

    for (auto& c : cases)
        EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (c.language, c.system, *c.installed), String (c.expected))
            << c.language << " " << c.system;

    EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (1, "en", {}), Font::getDefaultSansSerifFontName());
}

TEST (VxLookAndFeel, DefaultFontShowsChineseOnThisMachine)
{
    InterfaceTypeface::setInterfaceLanguage (2);
    auto font = InterfaceTypeface::getDefaultFont();
    EXPECT_TRUE (Font::findAllTypefaceNames().contains (font.getTypefaceName())) << font.getTypefaceName();

    // Every character of a Chinese text gets a real outline, not an empty box.
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, String::fromUTF8 ("啊哦中文"), 0.0f, 0.0f);
    ASSERT_EQ (glyphs.getNumGlyphs(), 4);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        Path outline;
        glyphs.getGlyph (i).createPath (outline);
        EXPECT_FALSE (outline.isEmpty()) << "glyph " << i;
    }

    InterfaceTypeface::setInterfaceLanguage (1);
    if (! SystemStats::getUserLanguage().startsWith ("zh"))
    {
        EXPECT_FLOAT_EQ (InterfaceTypeface::getDefaultFont().getHeight(), 15.0f);
    }
}

TEST (VxLookAndFeel, TooltipOpensAwayFromTheNearestCorner)
{
    VxLookAndFeel lf;
    const Rectangle<int> screen (0, 0, 1280, 800);

    auto nearBottomRight = lf.getTooltipBounds ("Play/Stop", { 1200, 760 }, screen);
    EXPECT_LT (nearBottomRight.getRight(), 1200);
    EXPECT_LT (nearBottomRight.getBottom(), 760);

    auto nearTopLeft = lf.getTooltipBounds ("Play/Stop", { 100, 100 }, screen);
    EXPECT_EQ (nearTopLeft.getX(), 124);
    EXPECT_EQ (nearTopLeft.getY(), 106);

    auto longTip = lf.getTooltipBounds (String::repeatedString ("word ", 200), { 10, 10 }, screen);
    EXPECT_LE (longTip.getWidth(), 440);
    EXPECT_TRUE (screen.contains (longTip));
}

TEST (VxLookAndFeel, TickStaysInsideItsBox)
{
    // The mixer's and the device dialog's tick boxes: the tick is drawn
    // inside the box at every size the program lays them out in.
    VxLookAndFeel lf;
    ToggleButton button;
    button.setColour (ToggleButton::tickColourId, Colours::red);
    button.setColour (TextEditor::backgroundColourId, Colours::white);
    button.setColour (ComboBox::outlineColourId, Colours::black);

    const Rectangle<float> areas[] = { { 2, 2, 16, 16 }, { 4, 1, 12, 22 }, { 1, 3, 24, 24 }, { 3, 3, 9, 9 }, { 2, 5, 30, 14 } };

    for (auto area : areas)
    {
        Image image (Image::ARGB, 40, 40, true);
        {
            Graphics g (image);
            lf.drawTickBox (g, button, area.getX(), area.getY(), area.getWidth(), area.getHeight(), true, true, false, false);
        }

        const auto box = VxLookAndFeel::getTickBoxArea (area.getX(), area.getY(), area.getWidth(), area.getHeight());
        EXPECT_TRUE (area.contains (box)) << area.toString();
        int tickPixels = 0, outside = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() > 0 && c.getRed() > 160 && c.getGreen() < 100)
                {
                    ++tickPixels;
                    if (! box.reduced (1.0f).contains (x + 0.5f, y + 0.5f))
                        ++outside;
                }
            }

        EXPECT_GT (tickPixels, 3) << area.toString();
        EXPECT_EQ (outside, 0) << area.toString();
    }
}

TEST (VxLookAndFeel, FileRowsShowSizeAndDateOnlyWhenWide)
{
    VxLookAndFeel lf;
    TimeSliceThread thread ("file list");
    DirectoryContentsList list (nullptr, thread);
    FileListComponent fileList (list);
    fileList.setColour (DirectoryContentsDisplayComponent::textColourId, Colours::black);

    // Whether anything was drawn right of the name column (size and date).
    auto drawsColumns = [&] (int width, bool isFolder)
    {
        Image image (Image::ARGB, width, 20, true);
        {
            Graphics g (image);
            lf.drawFileBrowserRow (g, width, 20, File(), "lesson.mp3", nullptr, "12.5 MB", "1 Jan 2026 10:00",
                                   isFolder, false, 0, fileList);
        }

        for (int x = roundToInt (width * 0.7f); x < width; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;

        return false;
    };

    EXPECT_TRUE (drawsColumns (451, false));
    EXPECT_FALSE (drawsColumns (450, false));
    EXPECT_FALSE (drawsColumns (600, true));
}

TEST (VxLookAndFeel, ChineseTypefacesDrawLatinTextToo)
{
    // The typefaces of TrueType collections are found, and the one chosen
    // for Chinese has outlines for English as well; so has the default font
    // of the native text in the English interface.
    ScopedServices services (false, 1);
    const auto name = InterfaceTypeface::chooseTypefaceName (2, "zh", InterfaceTypeface::getInstalledTypefaceNames());

    for (auto& font : { Font (name, 16.0f, Font::plain), systemData->nativeFont })
    {
        GlyphArrangement glyphs;
        glyphs.addLineOfText (font, String::fromUTF8 ("Hello 你好"), 0.0f, 0.0f);

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            if (glyphs.getGlyph (i).isWhitespace())
                continue;

            Path outline;
            glyphs.getGlyph (i).createPath (outline);
            EXPECT_FALSE (outline.isEmpty()) << font.getTypefaceName() << ", glyph " << i;
        }
    }
}

// The language names in their own scripts, in the English interface: the
// words in Chinese get a typeface that has their outlines; English stays in
// the interface's own.
TEST (VxLookAndFeel, ChineseWordsInTheEnglishInterfaceHaveOutlines)
{
    ScopedServices services (false, 1);
    const auto english = InterfaceTypeface::getDefaultFont();
    ASSERT_FALSE (InterfaceTypeface::isChineseLanguage (1, "en"));

    struct Case { const char* text; bool chinese; };
    const Case cases[] = { { "English", false }, { "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87", true },
                           { "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87", true },
                           { "Lesson \xef\xbc\x9a 1", true }, { "caf\xc3\xa9", false } };

    for (auto& c : cases)
    {
        const auto text = String::fromUTF8 (c.text);
        EXPECT_EQ (InterfaceTypeface::hasCjkCharacters (text), c.chinese) << c.text;

        const auto font = InterfaceTypeface::fontForText (english, text);
        EXPECT_EQ (font.getHeight(), english.getHeight());
        EXPECT_EQ (font.getTypefaceName() != english.getTypefaceName(), c.chinese) << c.text;

        EXPECT_TRUE (drawsEveryCharacter (font, text)) << c.text;
    }

    // In the Chinese interface nothing changes.
    services.useLanguage (2);
    const auto chinese = InterfaceTypeface::getDefaultFont();
    EXPECT_EQ (InterfaceTypeface::fontForText (chinese, String::fromUTF8 ("\xe7\xae\x80")).getTypefaceName(), chinese.getTypefaceName());
}

namespace
{
    // `text` drawn in black on white, 400 pixels wide, on `baseline`.
    Image drawnInBlack (const Font& font, const String& text, int height, int baseline)
    {
        Image image (Image::RGB, 400, height, true);
        Graphics g (image);
        g.fillAll (Colours::white);
        g.setColour (Colours::black);
        g.setFont (font);
        g.drawSingleLineText (text, 4, baseline);
        return image;
    }

    // Dark pixels of a text drawn in black on white.
    int ink (const Font& font, const String& text)
    {
        const auto image = drawnInBlack (font, text, 40, 28);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;

        return n;
    }
}

namespace
{
    // The rows and columns holding ink of `text` drawn in black on white.
    Rectangle<int> inkBounds (const Font& font, const String& text)
    {
        const auto image = drawnInBlack (font, text, 120, 90);
        Rectangle<int> bounds;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                    bounds = bounds.isEmpty() ? Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

        return bounds;
    }

    struct InterfaceLanguageScope
    {
        explicit InterfaceLanguageScope (int language) : before (InterfaceTypeface::getInterfaceLanguage())
        {
            InterfaceTypeface::setInterfaceLanguage (language);
        }
        ~InterfaceLanguageScope() { InterfaceTypeface::setInterfaceLanguage (before); }
        const int before;
    };
}

// Chinese faces keep more room above and below their glyphs than Latin ones
// (Noto Sans CJK: 1.448 em from ascent to descent, DejaVu Sans: 1.164 em), so
// at one font height their letters come out about a fifth smaller. The
// Chinese interface draws at the height that gives its letters the size of
// the English interface's, in both Chinese languages and at every size.
TEST (VxLookAndFeel, ChineseInterfaceTextIsAsLargeAsEnglish)
{
    const auto& installed = InterfaceTypeface::getInstalledTypefaceNames();
    const auto english = InterfaceTypeface::chooseTypefaceName (1, "en", installed);

    for (int language : { 2, 3 })
    {
        const auto chinese = InterfaceTypeface::chooseTypefaceName (language, "en", installed);

        ASSERT_NE (chinese, english) << "no Chinese typeface installed";

        for (float height : { 12.0f, 15.0f, 18.0f, 25.0f })
        {
            SCOPED_TRACE (String (language) + ", height " + String (height));
            const Font englishFont (english, height, Font::plain);
            Font chineseFont;
            {
                InterfaceLanguageScope scope (language);
                chineseFont = InterfaceTypeface::getFont (height);
                EXPECT_EQ (InterfaceTypeface::asDrawn (Font (height, Font::bold)).getTypefaceName(), chinese);
                EXPECT_FLOAT_EQ (InterfaceTypeface::asDrawn (Font (height, Font::bold)).getHeight(), chineseFont.getHeight());
                EXPECT_TRUE (InterfaceTypeface::asDrawn (Font (height, Font::bold)).isBold());
            }
            EXPECT_EQ (chineseFont.getTypefaceName(), chinese);

            // The em: a Chinese character is one em wide; DejaVu's em is the
            // font height / 1.164.
            if (english == "DejaVu Sans" && chinese.startsWith ("Noto Sans CJK"))
            {
                const auto em = englishFont.getHeight() / 1.164f;
                EXPECT_NEAR (chineseFont.getStringWidthFloat (String::fromUTF8 ("\xe4\xb8\xad")), em, em * 0.03f);
            }

            // The letters as drawn: capitals and small letters as high.
            for (auto* letters : { "HE", "xo" })
                EXPECT_NEAR (inkBounds (chineseFont, letters).getHeight(), inkBounds (englishFont, letters).getHeight(),
                             jmax (1.0f, height * 0.05f)) << letters;
        }
    }

    // A learner's chosen typeface is drawn as chosen.
    const Font chosen ("Noto Sans CJK SC", 22.0f, Font::plain);
    InterfaceLanguageScope scope (2);
    EXPECT_EQ (InterfaceTypeface::asDrawn (chosen), chosen);

    // Faces without the measured glyph keep the English height.
    EXPECT_FLOAT_EQ (InterfaceTypeface::heightForSameLetters (15.0f, 0.0f, 0.5f), 15.0f);
    EXPECT_FLOAT_EQ (InterfaceTypeface::heightForSameLetters (15.0f, 0.6f, 0.0f), 15.0f);
}

// The interface's bold texts (the "T:" and "R:" marks, the ruler, the status
// bar) are bold in every language: the typeface chosen for Chinese has a
// real bold face, Latin and Chinese characters alike.
TEST (VxLookAndFeel, BoldTextIsBoldInEveryLanguage)
{
    const auto& installed = InterfaceTypeface::getInstalledTypefaceNames();

    for (int language : { 1, 2, 3 })
    {
        SCOPED_TRACE (language);
        const auto name = InterfaceTypeface::chooseTypefaceName (language, "en", installed);

        // How the views ask for it: the default sans-serif face (the
        // default look's), made bold.
        ScopedServices services (false, language);
        dynamic_cast<VxLookAndFeel&> (LookAndFeel::getDefaultLookAndFeel()).applyDefaultTypeface();
        EXPECT_EQ (Font (16.0f, Font::bold).getTypefacePtr()->getName(), name);

        const String latin ("T: R: 0:12.34");

        for (auto text : { latin, String::fromUTF8 ("句子 生词 中文") })
        {
            if (language == 1 && text != latin)
                continue;

            const int plain = ink (Font (18.0f, Font::plain), text);
            const int bold = ink (Font (18.0f, Font::bold), text);
            EXPECT_GT (plain, 50) << name << ": " << text;
            EXPECT_GT (bold, plain * 1.12) << name << ": " << text;
        }
    }
}

// Chinese prefers the CJK typefaces with a bold face over those without.
TEST (VxLookAndFeel, ChinesePrefersATypefaceWithBold)
{
    const StringArray both { "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK TC", "DejaVu Sans" };
    const StringArray wqyOnly { "WenQuanYi Micro Hei", "DejaVu Sans" };

    EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (2, "en", both), "Noto Sans CJK SC");
    EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (3, "en", both), "Noto Sans CJK TC");
    EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (1, "zh", both), "Noto Sans CJK SC");
    EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (2, "en", wqyOnly), "WenQuanYi Micro Hei");
    EXPECT_EQ (InterfaceTypeface::chooseTypefaceName (3, "en", wqyOnly), "WenQuanYi Micro Hei");
}
