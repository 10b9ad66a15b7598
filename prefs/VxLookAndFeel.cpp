#include "prefs/VxLookAndFeel.h"
#include "prefs/FileRowPainting.h"
#include "base/Globals.h"
#include "audio/AlertSound.h"

void VxLookAndFeel::applyDefaultTypeface()
{
    auto name = InterfaceTypeface::getDefaultFont().getTypefaceName();

    if (name != defaultSansTypefaceName)
    {
        Typeface::clearTypefaceCache();
        setDefaultSansSerifTypefaceName (name);
        defaultSansTypefaceName = name;
    }
}

namespace
{
    // The same font, looking its typeface up again.
    Font withFreshTypeface (const Font& f)
    {
        Font fresh (f.getTypefaceName(), f.getTypefaceStyle(), f.getHeight());
        fresh.setHorizontalScale (f.getHorizontalScale());
        fresh.setExtraKerningFactor (f.getExtraKerningFactor());
        fresh.setUnderline (f.isUnderlined());
        return fresh;
    }
}

Font VxLookAndFeel::getLabelFont (Label& label)
{
    return InterfaceTypeface::asDrawn (label.getFont());
}

Font VxLookAndFeel::getComboBoxFont (ComboBox& box)
{
    const auto font = InterfaceTypeface::getFont (jmin (15.0f, (float) box.getHeight() * 0.85f));

    if (! box.getProperties()[itemsInOwnScripts])
        return font;

    String items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items << box.getItemText (i);

    return InterfaceTypeface::fontForText (font, items);
}

void VxLookAndFeel::refreshDefaultTypefaceFonts (Component& root)
{
    const auto sans = Font::getDefaultSansSerifFontName();

    if (auto* label = dynamic_cast<Label*> (&root))
    {
        if (label->getFont().getTypefaceName() == sans)
            label->setFont (withFreshTypeface (label->getFont()));
    }
    else if (auto* editor = dynamic_cast<TextEditor*> (&root))
    {
        if (editor->getFont().getTypefaceName() == sans)
            editor->applyFontToAllText (withFreshTypeface (editor->getFont()));
    }

    for (auto* child : root.getChildren())
        refreshDefaultTypefaceFonts (*child);

    root.repaint();
}

//==============================================================================
VxLookAndFeel::VxLookAndFeel()
{
    // Message boxes and progress windows in the light grey of the program's
    // dialogs, their buttons and bars in the look's own blue-grey.
    setColour (AlertWindow::backgroundColourId, Colour (0xfff0f0f0));
    setColour (AlertWindow::textColourId, Colour (0xff202020));
    setColour (AlertWindow::outlineColourId, Colour (0xff8c8c8c));
    setColour (ProgressBar::backgroundColourId, Colour (0xffffffff));
    setColour (ProgressBar::foregroundColourId, Colour (0xff6f93c8));
}

//==============================================================================
Font VxLookAndFeel::getTextButtonFont (TextButton&, int) { return InterfaceTypeface::getDefaultFont(); }
Font VxLookAndFeel::getAlertWindowMessageFont()          { return InterfaceTypeface::getDefaultFont(); }
Font VxLookAndFeel::getAlertWindowFont()                 { return InterfaceTypeface::getDefaultFont(); }
Font VxLookAndFeel::getPopupMenuFont()                   { return InterfaceTypeface::getDefaultFont(); }

void VxLookAndFeel::playAlertSound()
{
    // The sentence player plays at the mixer's volume, which the waveforms
    // follow too.
    if (alertSound != nullptr)
        alertSound->play (waveformGain);
}

Font VxLookAndFeel::getAlertWindowTitleFont()
{
    return InterfaceTypeface::getFont (16.5f).boldened();
}

//==============================================================================
Rectangle<float> VxLookAndFeel::getAlertIconArea (const Rectangle<int>& textArea)
{
    // The window leaves 80 pixels left of the text for an icon.
    return Rectangle<float> ((float) textArea.getX() + 12.0f, (float) textArea.getY() + 4.0f, 44.0f, 44.0f);
}

Colour VxLookAndFeel::getAlertIconColour (MessageBoxIconType type)
{
    switch (type)
    {
        case MessageBoxIconType::WarningIcon:  return Colour (0xffe8a317);
        case MessageBoxIconType::InfoIcon:     return Colour (0xff3b78d0);
        case MessageBoxIconType::QuestionIcon: return Colour (0xff3a9a5b);
        case MessageBoxIconType::NoIcon:       break;
    }

    return Colours::transparentBlack;
}

void VxLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                  TextLayout& textLayout)
{
    g.fillAll (alert.findColour (AlertWindow::backgroundColourId));

    const auto type = alert.getAlertType();
    int iconSpace = 0;

    if (type != MessageBoxIconType::NoIcon)
    {
        const auto area = getAlertIconArea (textArea);
        Path shape;

        if (type == MessageBoxIconType::WarningIcon)
        {
            shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(),
                               area.getX(), area.getBottom());
            shape = shape.createPathWithRoundedCorners (4.0f);
        }
        else
        {
            shape.addEllipse (area);
        }

        g.setColour (getAlertIconColour (type));
        g.fillPath (shape);

        const auto mark = type == MessageBoxIconType::WarningIcon ? "!"
                        : type == MessageBoxIconType::InfoIcon    ? "i" : "?";
        auto markArea = area;

        if (type == MessageBoxIconType::WarningIcon)
            markArea = markArea.withTrimmedTop (area.getHeight() * 0.3f);

        g.setColour (Colours::white);
        g.setFont (InterfaceTypeface::getFont (area.getHeight() * 0.62f).boldened());
        g.drawText (mark, markArea, Justification::centred, false);

        iconSpace = 80;
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));
    textLayout.draw (g, textArea.withTrimmedLeft (iconSpace).toFloat());

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    g.drawRect (alert.getLocalBounds());
}

void VxLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const String& text, const String& shortcutKeyText,
                                       const Drawable* icon, const Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);

        g.setColour (Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto textColour = textColourToUse != nullptr ? *textColourToUse
                                                 : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    if (! isActive)
        g.setOpacity (0.3f);

    auto font = InterfaceTypeface::fontForText (InterfaceTypeface::getDefaultFont(), text);
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        Path p;
        p.addTriangle (x, halfH - arrowH * 0.5f,
                       x, halfH + arrowH * 0.5f,
                       x + arrowH * 0.6f, halfH);
        g.fillPath (p);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto f2 = font;
        f2.setHeight (f2.getHeight() * 0.9f);
        g.setFont (f2);
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

//==============================================================================
TextLayout VxLookAndFeel::layoutTooltipText (const String& text, Colour colour, float maxWidth)
{
    AttributedString s;
    s.setJustification (Justification::centred);
    s.append (text, InterfaceTypeface::getDefaultFont(), colour);

    TextLayout tl;
    tl.createLayoutWithBalancedLineLengths (s, maxWidth);
    return tl;
}

Rectangle<float> VxLookAndFeel::getTickBoxArea (float x, float y, float w, float h)
{
    const auto side = jmax (1.0f, jmin (w, h) * 0.8f);
    return Rectangle<float> (side, side).withCentre ({ x + w * 0.5f, y + h * 0.5f });
}

Path VxLookAndFeel::createTickPath (Rectangle<float> box)
{
    const auto inner = box.reduced (box.getWidth() * 0.22f);
    Path tick;
    tick.startNewSubPath (inner.getRelativePoint (0.0f, 0.55f));
    tick.lineTo (inner.getRelativePoint (0.38f, 0.92f));
    tick.lineTo (inner.getRelativePoint (1.0f, 0.08f));
    return tick;
}

void VxLookAndFeel::drawTickBox (Graphics& g, Component& component, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool isHighlighted, bool isDown)
{
    const auto box = getTickBoxArea (x, y, w, h);
    const auto alpha = isEnabled ? 1.0f : 0.5f;
    auto fill = component.findColour (TextEditor::backgroundColourId);

    if (isHighlighted || isDown)
        fill = fill.overlaidWith (component.findColour (TextButton::buttonColourId).withAlpha (isDown ? 0.5f : 0.25f));

    g.setColour (fill.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (component.findColour (ComboBox::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (isEnabled ? ToggleButton::tickColourId : ToggleButton::tickDisabledColourId));
        g.strokePath (createTickPath (box), PathStrokeType (jmax (1.5f, box.getWidth() * 0.14f),
                                                            PathStrokeType::curved, PathStrokeType::rounded));
    }
}

Rectangle<int> VxLookAndFeel::getTooltipBounds (const String& tipText, Point<int> screenPos,
                                                Rectangle<int> parentArea)
{
    const auto tl = layoutTooltipText (tipText, Colours::black, 420.0f);

    const auto w = (int) (tl.getWidth() + 20.0f);
    const auto h = (int) (tl.getHeight() + 10.0f);

    return Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                           screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                           w, h)
        .constrainedWithin (parentArea);
}

void VxLookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    g.fillAll (findColour (TooltipWindow::backgroundColourId));
    g.setColour (findColour (TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    layoutTooltipText (text, findColour (TooltipWindow::textColourId), 400.0f)
        .draw (g, Rectangle<float> ((float) width, (float) height));
}

//==============================================================================
void VxLookAndFeel::drawFileBrowserRow (Graphics& g, int width, int height, const File&,
                                        const String& filename, Image* icon,
                                        const String& fileSizeDescription,
                                        const String& fileTimeDescription, bool isDirectory,
                                        bool isItemSelected, int, DirectoryContentsDisplayComponent& dcc)
{
    drawFileRow (g, *this, width, height, filename, icon, fileSizeDescription, fileTimeDescription,
                 isDirectory, isItemSelected, dynamic_cast<Component*> (&dcc));
}
