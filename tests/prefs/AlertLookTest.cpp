// Message boxes and progress windows as the look draws them, in the three
// interface languages: opened the program's way on the test display,
// photographed into the test artefacts and checked for a clean layout.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "prefs/VxLookAndFeel.h"
#include "course/CourseTestSupport.h"

namespace
{
    AlertWindow* findAlertWindow()
    {
        auto& desktop = Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<AlertWindow*> (desktop.getComponent (i)))
                if (alert->isVisible())
                    return alert;

        return nullptr;
    }

    const char* languageName (int language)
    {
        return language == 1 ? "en" : language == 2 ? "zh-hans" : "zh-hant";
    }

    bool near (Colour a, Colour b, int tolerance = 24)
    {
        return std::abs (a.getRed() - b.getRed()) < tolerance && std::abs (a.getGreen() - b.getGreen()) < tolerance
               && std::abs (a.getBlue() - b.getBlue()) < tolerance;
    }

    // The box of pixels of about this colour; empty when there are none.
    Rectangle<int> boundsOf (const Image& image, Colour colour)
    {
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (near (image.getPixelAt (x, y), colour))
                {
                    left = jmin (left, x); right = jmax (right, x);
                    top = jmin (top, y);   bottom = jmax (bottom, y);
                }

        return right < 0 ? Rectangle<int>() : Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }

    // Saves the window as it is drawn, returns the picture.
    Image photograph (AlertWindow& alert, const String& name)
    {
        auto image = alert.createComponentSnapshot (alert.getLocalBounds(), true, 1.0f);
        const auto file = artefactsFolder().getChildFile (name + ".png");
        file.deleteFile();
        FileOutputStream out (file);
        PNGImageFormat().writeImageToStream (image, out);
        EXPECT_TRUE (out.openedOk()) << file.getFullPathName();
        return image;
    }

    // A long job that waits until the test lets it finish.
    struct WaitingJob : public ThreadWithProgressWindow
    {
        WaitingJob()
            : ThreadWithProgressWindow (TRANS ("Audio Rendering..."), true, true, 10000, TRANS ("Cancel"))
        {
        }

        void run() override
        {
            setProgress (0.4);
            setStatusMessage (TRANS ("Please wait..."));

            while (! threadShouldExit() && ! done)
                wait (20);
        }

        std::atomic<bool> done { false };
    };
}

class AlertLook : public ::testing::TestWithParam<int>
{
};

// A question box: the small icon lies whole inside the box and left of the
// text; the title and the message are drawn beside it, the two buttons
// below.
TEST_P (AlertLook, MessageBoxShowsItsIconInsideBesideTheText)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";
    const int language = GetParam();
    ScopedServices services (false, language);

    struct Case { const char* name; MessageBoxIconType icon; String title, text; int buttons; };
    const Case cases[] = {
        { "question", MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
          TRANS ("Are you sure you want to give up this course?") + "\r\n\r\n" + TRANS ("This action can't be undo."), 2 },
        { "warning", MessageBoxIconType::WarningIcon, TRANS ("Message"), TRANS ("File load failed!"), 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto options = MessageBoxOptions().withIconType (c.icon).withTitle (c.title).withMessage (c.text)
                                          .withButton (TRANS ("OK"));
        if (c.buttons == 2)
            options = options.withButton (TRANS ("Cancel"));

        AlertWindow::showAsync (options, [] (int) {});

        ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr; }, 10000));
        auto* alert = findAlertWindow();
        runMessageLoopUntil ([] { return false; }, 100);

        const auto image = photograph (*alert, String ("message-box-") + c.name + "-" + languageName (language));
        const auto iconColour = VxLookAndFeel::getAlertIconColour (c.icon);
        const auto icon = boundsOf (image, iconColour);
        const auto text = boundsOf (image, alert->findColour (AlertWindow::textColourId));

        // The icon: whole, small, inside the frame.
        EXPECT_FALSE (icon.isEmpty());
        EXPECT_TRUE (image.getBounds().reduced (4).contains (icon)) << icon.toString() << " in " << image.getBounds().toString();
        EXPECT_LE (icon.getWidth(), 60);

        // The text: beside the icon, not under it.
        EXPECT_FALSE (text.isEmpty());
        EXPECT_GT (text.getX(), icon.getRight()) << "text " << text.toString() << ", icon " << icon.toString();

        // The buttons below the text.
        ASSERT_EQ (alert->getNumButtons(), c.buttons);

        for (auto* child : alert->getChildren())
        {
            if (dynamic_cast<Button*> (child) != nullptr)
            {
                EXPECT_GT (child->getY(), icon.getBottom());
            }
        }

        alert->exitModalState (0);
        EXPECT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() == nullptr; }, 5000));
    }
}

// The progress window of a long job: its title, status and bar inside the
// box, no icon.
TEST_P (AlertLook, ProgressWindowIsDrawnInsideItsBox)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";
    const int language = GetParam();
    ScopedServices services (false, language);

    WaitingJob job;
    job.launchThread();
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr; }, 10000));
    runMessageLoopUntil ([] { return false; }, 300);

    auto* alert = findAlertWindow();
    const auto image = photograph (*alert, String ("progress-window-") + languageName (language));
    const auto text = boundsOf (image, alert->findColour (AlertWindow::textColourId));
    EXPECT_FALSE (text.isEmpty());
    EXPECT_TRUE (image.getBounds().reduced (4).contains (text));

    for (auto type : { MessageBoxIconType::WarningIcon, MessageBoxIconType::InfoIcon, MessageBoxIconType::QuestionIcon })
        EXPECT_TRUE (boundsOf (image, VxLookAndFeel::getAlertIconColour (type)).isEmpty());

    job.done = true;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! job.isThreadRunning() && findAlertWindow() == nullptr; }, 10000));
}

INSTANTIATE_TEST_SUITE_P (Languages, AlertLook, ::testing::Values (1, 2, 3),
                          [] (const auto& info) { return String (languageName (info.param)).replace ("-", "_").toStdString(); });
