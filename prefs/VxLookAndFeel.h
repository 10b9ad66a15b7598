#pragma once

#include "base/InterfaceTypeface.h"

// The application's look and feel: LookAndFeel_V3 with one default font that
// can show the interface's language, and a few drawing methods of its own.
class VxLookAndFeel : public LookAndFeel_V3
{
public:
    VxLookAndFeel();

    // Makes the default font's typeface the default sans-serif typeface.
    void applyDefaultTypeface();

    // Labels and text editors keep the typeface their font first found:
    // after the default typeface changed, those of `root` and its children
    // that use it find it again.
    static void refreshDefaultTypefaceFonts (Component& root);

    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    Font getAlertWindowMessageFont() override;
    Font getAlertWindowFont() override;
    Font getAlertWindowTitleFont() override;
    Font getPopupMenuFont() override;
    // Labels and choice boxes in the default sans-serif face are drawn in
    // the interface typeface by its name (text drawn under a placeholder
    // name could reuse glyphs drawn in the face of the language before), at
    // the size of the English text (InterfaceTypeface::asDrawn).
    Font getLabelFont (Label&) override;
    // A box with the property `itemsInOwnScripts` (items each in its own
    // script, as the languages are) takes a typeface that draws them all.
    Font getComboBoxFont (ComboBox&) override;
    static inline const Identifier itemsInOwnScripts { "vxItemsInOwnScripts" };

    // The program's own alert sound at the mixer's volume (JUCE's on Linux
    // writes a bell character to the terminal).
    void playAlertSound() override;

    // Message boxes and progress windows: a small icon inside the box at the
    // left of the title, the text beside it (where the window lays it out).
    void drawAlertBox (Graphics&, AlertWindow&, const Rectangle<int>& textArea, TextLayout&) override;
    static Rectangle<float> getAlertIconArea (const Rectangle<int>& textArea);
    static Colour getAlertIconColour (MessageBoxIconType);

    void drawPopupMenuItem (Graphics&, const Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                            const String& shortcutKeyText, const Drawable* icon,
                            const Colour* textColour) override;

    // A square box with the tick inside it (the framework's sphere is
    // smaller than the tick it draws, which then runs over its edges).
    void drawTickBox (Graphics&, Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;
    static Rectangle<float> getTickBoxArea (float x, float y, float w, float h);
    static Path createTickPath (Rectangle<float> box);

    Rectangle<int> getTooltipBounds (const String& tipText, Point<int> screenPos,
                                     Rectangle<int> parentArea) override;
    void drawTooltip (Graphics&, const String& text, int width, int height) override;

    void drawFileBrowserRow (Graphics&, int width, int height, const File& file,
                             const String& filename, Image* icon, const String& fileSizeDescription,
                             const String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, DirectoryContentsDisplayComponent&) override;

private:
    String defaultSansTypefaceName;

    static TextLayout layoutTooltipText (const String& text, Colour colour, float maxWidth);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VxLookAndFeel)
};
