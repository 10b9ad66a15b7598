#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "course/CourseTestSupport.h"
#include "views/AnimateSplash.h"

namespace
{
    void stepTo (AnimateSplash& splash, int ms)
    {
        while (splash.getElapsedMs() < ms)
            splash.step();
    }

    // Until the window asked to go away has gone.
    bool closes (Component::SafePointer<AnimateSplash>& window)
    {
        return runMessageLoopUntil ([&] { return window == nullptr; }, 5000);
    }
}

// The title rises, the first line drops in, the version slides in from the
// left, each by its timer steps; painting moves nothing.
TEST (AnimateSplash, MovesOnInItsTimerStepsOnly)
{
    ScopedServices services;
    AnimateSplash splash;

    struct Moment
    {
        int ms, title, lines, version;
    };

    const Moment moments[] = {
        { 0, 310, -300, -400 },
        { 30, 302, -300, -400 },
        { 900, 70, -294, -400 },
        { 1230, -18, -228, -400 },
        { 2010, -218, -72, -400 },
        { 2400, -218, 0, -392 },
        { 3990, -218, 0, 0 },
    };

    for (auto& m : moments)
    {
        stepTo (splash, m.ms);
        SCOPED_TRACE (m.ms);

        for (int i = 0; i < 20; ++i)
            splash.createComponentSnapshot (splash.getLocalBounds());

        EXPECT_EQ (splash.getElapsedMs(), m.ms);
        EXPECT_EQ (splash.getTitleOffset(), m.title);
        EXPECT_EQ (jmin (0, splash.getLinesOffset()), m.lines);
        EXPECT_EQ (jmin (0, splash.getVersionOffset()), m.version);
    }
}

// From the sixth second the lines turn every 3.9 s; the next opening goes
// on from the line shown last.
TEST (AnimateSplash, LinesTurnAndGoOnAtTheNextOpening)
{
    ScopedServices services;
    AnimateSplash::setSharedLineIndex (0);

    auto first = std::make_unique<AnimateSplash>();
    const auto lines = first->getInfoLines();
    // Without a web page in the settings, no address is made up.
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[5], "Thanks for using vX!");
    EXPECT_FALSE (lines.joinIntoString (" ").contains ("example"));

    const std::pair<int, int> shown[] = { { 5970, 0 }, { 6000, 0 }, { 7770, 0 }, { 7800, 1 }, { 11670, 1 },
                                          { 11700, 2 }, { 27300, 0 }, { 31200, 1 } };

    for (auto& [ms, line] : shown)
    {
        stepTo (*first, ms);
        EXPECT_EQ (first->getShownLine(), lines[line]) << ms;
    }

    first.reset();
    AnimateSplash second;
    EXPECT_EQ (second.getShownLine(), lines[0]); // the first line drops in first
    stepTo (second, 6000);
    EXPECT_EQ (second.getShownLine(), lines[1]);
    stepTo (second, 7800);
    EXPECT_EQ (second.getShownLine(), lines[2]);
}

// A click, Escape or the end of 900 seconds close the window; other keys
// don't.
TEST (AnimateSplash, ClosesOnAClickEscapeOrTime)
{
    ScopedServices services;

    {
        Component::SafePointer<AnimateSplash> window (AnimateSplash::open());
        ASSERT_TRUE (window->isOnDesktop());
        EXPECT_FALSE (window->keyPressed (KeyPress ('a')));
        EXPECT_TRUE (window->keyPressed (KeyPress (KeyPress::escapeKey)));
        EXPECT_TRUE (closes (window));
    }
    {
        Component::SafePointer<AnimateSplash> window (AnimateSplash::open());
        const MouseEvent click (Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                MouseInputSource::defaultPressure, 0, 0, 0, 0, window, window,
                                Time::getCurrentTime(), { 10.0f, 10.0f }, Time::getCurrentTime(), 1, false);
        window->mouseUp (click);
        EXPECT_TRUE (closes (window));
    }
    {
        Component::SafePointer<AnimateSplash> window (AnimateSplash::open());
        stepTo (*window, 899 * 1000);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isVisible());
        stepTo (*window, 900 * 1000 - 30);
        window->step();
        EXPECT_TRUE (closes (window));
    }
}

// Pictures at a few moments in each language: the title rising, the first
// line dropping in, everything in place, and a turned line.
TEST (AnimateSplash, Photographs)
{
    for (int language : { 1, 2, 3 })
    {
        ScopedServices services (false, language);
        AnimateSplash::setSharedLineIndex (0);
        AnimateSplash splash;

        for (int ms : { 300, 1500, 3000, 5400, 8000, 12000, 16000 })
        {
            stepTo (splash, ms);
            savePicture (splash, "about/about-" + languageTag (language) + "-" + String (ms) + "ms.png");
        }

        // Where it stands at last: the title and the version on the picture.
        const auto image = splash.createComponentSnapshot (splash.getLocalBounds());
        EXPECT_GT (countPixels (image, { 20, 80, 490, 80 }, Colour (0xfff5f5f5)), 300);
        EXPECT_GT (countPixels (image, { 265, 330, 250, 40 }, Colour (0xffd3d3d3)), 100);
    }
}
