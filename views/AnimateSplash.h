#pragma once

#include "base/JuceHeader.h"

// The about window: a borderless 530 x 380 window that fades in, lets the
// program's name rise into place, slides the version in from the left and
// then turns through the info lines one by one. A click, Escape or 900
// seconds close it. The animation moves on in the 30 ms timer only, so a
// window that is repainted more or less often runs at the same speed.
class AnimateSplash : public Component,
                      public DeletedAtShutdown,
                      private Timer
{
public:
    AnimateSplash();
    ~AnimateSplash() override;

    // Opens a new about window centred on the screen (it deletes itself).
    static AnimateSplash* open();

    // One timer step: 30 ms further; at the end of the duration the window
    // closes.
    void step();

    // Stops the animation and deletes the window (soon, not at once, so
    // that the event that closed it can finish).
    void close();

    int getElapsedMs() const noexcept { return elapsedMs; }
    int getTitleOffset() const noexcept { return titleOffset; }
    int getLinesOffset() const noexcept { return linesOffset; }
    int getVersionOffset() const noexcept { return versionOffset; }
    const StringArray& getInfoLines() const noexcept { return infoLines; }
    // The info line on show (the first one until the lines start turning).
    String getShownLine() const;

    // The line the turning shows, shared by every opening.
    static int getSharedLineIndex();
    static void setSharedLineIndex (int index);

    void paint (Graphics&) override;
    void mouseUp (const MouseEvent&) override;
    bool keyPressed (const KeyPress&) override;

    static constexpr int stepMs = 30;
    static constexpr int width = 530, height = 380;

private:
    void timerCallback() override;

    ColourGradient background;
    int elapsedMs = 0;
    double durationSeconds = 900.0;
    int titleOffset = 310, linesOffset = -300, versionOffset = -400;
    Rectangle<int> textArea;
    String title, version;
    StringArray infoLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimateSplash)
};
