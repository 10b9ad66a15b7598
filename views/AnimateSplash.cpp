/*
 * Shows an animated window that owns itself. open creates it, fades it in and starts the timer;
 * each tick calls step, which advances the elapsed time and the three offsets and asks for a
 * repaint, while paint only reads that state. Time is counted in ticks, not read from a clock.
 * close, reached by mouse, key or timeout, stops the ticks and has the object deleted through the
 * message queue. The index of the turning line is shared by all windows and outlives them.
 */
#include "views/AnimateSplash.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "prefs/VxLookAndFeel.h"

namespace
{
    // The info line shown last; the next opening goes on from there.
    int sharedLineIndex = 0;

    constexpr int riseUntilMs = 2000;
    // turnEveryMs has to be a multiple of stepMs, or the remainder test in step would miss turns:
    // 3900 / 30 = 130 ticks.
    constexpr int lineInFromMs = 900, turnFromMs = 6000, turnEveryMs = 3900;
    constexpr int versionInFromMs = 2400;

    // The maker's web page when the settings name one (nothing made up).
    String makerWebAddress()
    {
        return systemData != nullptr && Dialogs::isWebAddress (systemData->officialWebsiteUrl)
                   ? systemData->officialWebsiteUrl.trim() : String();
    }
}

AnimateSplash::AnimateSplash()
    : background (Colour (0xff00ffff), 20.0f, 20.0f, Colours::black, 400.0f, 380.0f, true)
{
    background.addColour (0.6, Colour (0xff008000));
    background.addColour (0.9, Colour (0xff0000ff));
    background.addColour (0.95, Colour (0xff555555).withAlpha (0.2f));

    setSize (width, height);
    setWantsKeyboardFocus (true);
    textArea = getLocalBounds();

    title = TRANS ("Vexlore");
    version = TRANS ("Version: ") + String (vxApplicationVersion);
    infoLines = { TRANS ("Made by the vX developers"),
                  makerWebAddress(),
                  TRANS ("Copyright (C) 2026 the vX developers. Licence: GNU GPL 3."),
                  TRANS ("Licensed technology: ") + "Rubber Band Library",
                  TRANS ("Frame library: ") + "https://juce.com",
                  TRANS ("OGG Vorbis:  ") + "https://xiph.org/vorbis",
                  TRANS ("Thanks for using vX") + "!" };

    // Without a web address one entry is empty and goes, leaving 6 lines. The shared index may
    // come from a longer list, so it is limited afterwards.
    infoLines.removeEmptyStrings();
    sharedLineIndex = jlimit (0, infoLines.size() - 1, sharedLineIndex);
}

AnimateSplash::~AnimateSplash()
{
    stopTimer();
}

AnimateSplash* AnimateSplash::open()
{
    auto* splash = new AnimateSplash();
    splash->centreWithSize (width, height);
    splash->addToDesktop (ComponentPeer::windowIsTemporary | ComponentPeer::windowHasDropShadow);
    // Transparent before it is visible, so that the fade starts from nothing. The focus is taken
    // only once the window is shown, so that Escape arrives.
    splash->setAlpha (0.0f);
    splash->setVisible (true);
    splash->setAlwaysOnTop (true);
    Desktop::getInstance().getAnimator().fadeIn (splash, 3200);
    splash->grabKeyboardFocus();
    splash->startTimer (stepMs);
    return splash;
}

void AnimateSplash::step()
{
    elapsedMs += stepMs;

    if (durationSeconds <= elapsedMs / 1000.0)
    {
        close();
        return;
    }

    // The offset runs on below 0 and paint limits it: 310 - 39 * 8 = -2, so the title is in place
    // after 39 ticks, at 1170 ms.
    if (elapsedMs <= riseUntilMs)
        titleOffset -= 8;

    if (elapsedMs >= lineInFromMs && elapsedMs < turnFromMs)
        linesOffset = jmin (linesOffset + 6, 0);

    // 6000 is no multiple of 3900, so the first turn comes at 7800 ms and the next at 11700.
    if (elapsedMs >= turnFromMs && elapsedMs % turnEveryMs == 0)
        sharedLineIndex = (sharedLineIndex + 1) % infoLines.size();

    if (elapsedMs >= versionInFromMs)
        versionOffset = jmin (versionOffset + 8, 0);

    // Later only the info line changes, so a strip of 520 by 30 is enough; it has to match the
    // rectangle paint uses for that line.
    if (elapsedMs <= turnFromMs)
        repaint();
    else
        repaint (textArea.reduced (5, 175));
}

void AnimateSplash::close()
{
    stopTimer();
    setVisible (false);

    // The SafePointer turns null if the window is gone before the message arrives, as after a
    // second close; deleting null does nothing.
    MessageManager::callAsync ([window = SafePointer<AnimateSplash> (this)]
    {
        delete window.getComponent();
    });
}

String AnimateSplash::getShownLine() const
{
    return elapsedMs < turnFromMs ? infoLines[0] : infoLines[sharedLineIndex];
}

int AnimateSplash::getSharedLineIndex()
{
    return sharedLineIndex;
}

void AnimateSplash::setSharedLineIndex (int index)
{
    // Stored unchecked; the next constructor brings it into range.
    sharedLineIndex = index;
}

void AnimateSplash::timerCallback()
{
    step();
}

void AnimateSplash::paint (Graphics& g)
{
    g.setGradientFill (background);
    g.fillAll();

    g.setColour (Colour (0xfff5f5f5));
    g.setFont (InterfaceTypeface::getFont (80.0f).boldened());
    g.drawFittedText (title, textArea.reduced (20, 80).translated (0, jmax (titleOffset, 0)),
                      Justification::centredTop, 1);

    g.setFont (InterfaceTypeface::getFont (25.0f));

    if (elapsedMs < turnFromMs)
        g.drawFittedText (infoLines[0], textArea.reduced (50, 175).translated (0, jmin (linesOffset, 0)),
                          Justification::centredBottom, 1);
    else
        g.drawFittedText (getShownLine(), textArea.reduced (5, 175), Justification::centredBottom, 1);

    if (elapsedMs >= versionInFromMs)
    {
        g.setColour (Colour (0xffd3d3d3));
        g.setFont (InterfaceTypeface::getFont (22.0f).boldened());
        g.drawFittedText (version, textArea.reduced (15, 10).translated (jmin (versionOffset, 0), 0),
                          Justification::bottomRight, 1);
    }
}

void AnimateSplash::mouseUp (const MouseEvent&)
{
    close();
}

bool AnimateSplash::keyPressed (const KeyPress& key)
{
    if (key != KeyPress::escapeKey)
        return false;

    close();
    return true;
}
