// The file browser in the running program under the test display: a file
// clicked in it plays, the panel is photographed in each interface language,
// and a file dragged from it onto the main area becomes a course.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/AppProcess.h"
#include "support/SpokenFixture.h"
#include "tools/BrowserTestSupport.h"
#include "tools/FilesBrowsePanel.h"
#include "tools/BrowserListenComponent.h"
#include "course/CourseTestSupport.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    // The browser's place on the 1280 x 800 screen: the right fifth.
    constexpr int panelX = 1030, rowHeight = 22, firstRowY = 21;
    int rowCentreY (int row) { return firstRowY + row * rowHeight + rowHeight / 2; }

    bool writeSettings (int language, const File& browseRoot)
    {
        ScopedServices services;
        auto& settings = systemData->getProperties();
        settings.setValue ("Language", language);
        settings.setValue ("MainWindowState", "0 0 1280 800");
        settings.setValue ("FileBrowseRoot", browseRoot.getFullPathName());
        return systemData->writeSettingsFile();
    }

    void xdotool (const StringArray& arguments)
    {
        StringArray command { "xdotool" };
        command.addArray (arguments);
        runProcess (command, nullptr, 10000);
    }
}

TEST (FileBrowserEndToEnd, ClickedFilePlaysAndThePanelIsPhotographed)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";
    const auto folder = makeBrowseFixture (testDocuments().getChildFile ("recordings"), 60.0, true);
    ASSERT_TRUE (folder.isDirectory()) << "ffmpeg failed";

    for (int language : { 1, 2, 3 })
    {
        ASSERT_TRUE (writeSettings (language, folder));
        RunningApp app;
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (waitForWindow (app.pid, "^vX$", 20000));
        Thread::sleep (1500);

        // Rows: "a.wav", "b.mp3", "sub"; a click on "b.mp3" plays it.
        xdotool ({ "mousemove", String (panelX + 100), String (rowCentreY (1)), "click", "1" });

        // The clicked row in the (cyan) highlight over the list.
        auto countCyan = [] (const Image& picture, Rectangle<int> area)
        {
            int n = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto p = picture.getPixelAt (x, y);
                    n += (p.getGreen() > p.getRed() + 60 && p.getBlue() > p.getRed() + 60) ? 1 : 0;
                }

            return n;
        };
        const auto shot = artefactsFolder().getChildFile ("file-browser-" + languageTag (language) + ".png");
        Image image;
        int list = 0, selected = 0;

        for (int attempt = 0; attempt < 20 && ! (list > 50000 && selected > 1000); ++attempt)
        {
            Thread::sleep (1000);
            shot.deleteFile();
            EXPECT_EQ (runProcess ({ "import", "-window", "root", shot.getFullPathName() }), 0);
            image = ImageFileFormat::loadFrom (shot);

            if (image.isValid())
            {
                list = countPixels (image, { panelX, 120, 1280 - panelX, 600 }, Colour (0xff333333));
                selected = countCyan (image, { panelX, firstRowY + rowHeight, 1280 - panelX, rowHeight });
            }
        }

        EXPECT_EQ (app.quit(), 0);
        ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
        EXPECT_GT (list, 50000) << "the file list is not there";
        EXPECT_GT (selected, 1000) << "the clicked row is not selected";
    }
}

TEST (FileBrowserEndToEnd, ADraggedFileBecomesACourse)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";
    const auto folder = makeBrowseFixture (testDocuments().getChildFile ("recordings"), 3.0);
    ASSERT_TRUE (folder.isDirectory()) << "ffmpeg failed";
    ASSERT_TRUE (writeSettings (1, folder));

    RunningApp app;
    ASSERT_TRUE (app.start());
    ASSERT_TRUE (waitForWindow (app.pid, "^vX$", 20000));
    Thread::sleep (1500);

    // "b.mp3" on the second row, dragged to the middle of the main area.
    const int y = rowCentreY (1);
    xdotool ({ "mousemove", String (panelX + 60), String (y), "mousedown", "1" });

    for (auto [x, toY] : { std::pair { panelX + 50, y + 3 }, { panelX + 20, y + 10 }, { 900, 200 }, { 600, 350 }, { 500, 400 } })
    {
        Thread::sleep (150);
        xdotool ({ "mousemove", String (x), String (toY) });
    }

    Thread::sleep (300);
    xdotool ({ "mouseup", "1" });

    EXPECT_TRUE (waitForWindow (app.pid, "^vX - b \\(", 30000)) << "no course was opened";
    EXPECT_EQ (app.quit(), 0);
}

// The panel 100 pixels wide: the places, the list and only the position
// and the button of the bar, in each language.
TEST (FilesBrowsePanel, PhotographedNarrow)
{
    for (int language : { 1, 2, 3 })
    {
        ScopedServices services (false, language);
        const auto folder = makeBrowseFixture (testDocuments().getChildFile ("recordings"), 2.0, true);
        ASSERT_TRUE (folder.isDirectory()) << "ffmpeg failed";
        systemData->fbAutoPlay = false;
        systemData->fileBrowseRoot = folder.getFullPathName();

        FilesBrowsePanel panel;
        panel.setSize (100, 400);
        ASSERT_EQ (waitForRows (panel, 3).size(), 3);
        panel.getFileTree().getItemOnRow (1)->setSelected (true, true);
        savePicture (panel, "file-browser-narrow-" + languageTag (language) + ".png");

        auto& bar = panel.getPlayerBar();
        EXPECT_TRUE (bar.getPositionLabel().isVisible());
        EXPECT_TRUE (bar.getPlayButton().isVisible());
        EXPECT_FALSE (bar.getLengthLabel().isVisible());
        EXPECT_FALSE (bar.getPositionSlider().isVisible());
        EXPECT_EQ (panel.getRootSelector().getText(), "recordings");
    }
}
