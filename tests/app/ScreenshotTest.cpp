// vX with a short spoken course, photographed under the test display in both
// interface languages. The pictures are kept as test artefacts.
#include <gtest/gtest.h>
#include <array>
#include "support/TestSupport.h"
#include "support/AppProcess.h"
#include "support/SpokenFixture.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseImporter.h"
#include "course/CourseDates.h"
#include "course/CourseTestSupport.h"

namespace
{
    // A course of the spoken lines in the temp folder, as the program leaves
    // it between two starts.
    bool makeSpokenCourse()
    {
        Array<int64> starts;
        int64 total = 0;
        const auto talk = makeSpokenRecording (testDocuments().getChildFile ("speech"), starts, total);

        if (! talk.existsAsFile())
            return false;

        CourseImporter importer (talk, CourseFiles::makeDateStamp (true), SystemData::getTempFolder());

        if (importer.run (true) != CourseImporter::Result::ok)
            return false;

        using namespace CourseIds;
        auto xml = CourseFiles::readCourseXml (importer.getXmlFile());

        if (xml == nullptr)
            return false;

        xml->deleteAllChildElements();
        xml->setAttribute (CourseName, "Listening carefully");
        xml->setAttribute (TotalSentences, (int) std::size (spokenLines));
        xml->setAttribute (TotalNeedReview, 1);

        for (int i = 0; i < (int) std::size (spokenLines); ++i)
        {
            auto* s = xml->createNewChildElement (SENTENCE.toString());
            s->setAttribute (StartSamples, String (starts[i]));
            s->setAttribute (EndSamples, String (i + 1 < starts.size() ? starts[i + 1] - 1 : total));
            s->setAttribute (EnglishText, spokenLines[i].english);
            s->setAttribute (ChineseText, String::fromUTF8 (spokenLines[i].chinese));
            s->setAttribute (NeedReview, spokenLines[i].unfamiliar ? 1 : 0);
        }

        return CourseFiles::writeCourseXml (*xml, importer.getXmlFile());
    }

}

TEST (Screenshot, ACourseOfSpokenSentencesInBothLanguages)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    {
        ScopedServices services;
        ASSERT_TRUE (makeSpokenCourse());
    }

    for (int language : { 1, 2, 3 })
    {
        {
            ScopedServices services;
            auto& settings = systemData->getProperties();
            settings.setValue ("Language", language);
            // The whole screen: there is no window manager to make it full screen.
            settings.setValue ("MainWindowState", "0 0 1280 800");
            ASSERT_TRUE (systemData->writeSettingsFile());
        }

        RunningApp app;
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (waitForWindow (app.pid, "^vX - Listening carefully", 20000)) << "the course was not resumed";

        // The waveform strip across the top, the sentence cards on a page
        // below it, the status bar at the bottom. The picture is taken again
        // until all of it is painted: a loaded machine may take a while.
        const auto shot = artefactsFolder().getChildFile ("screenshot-" + languageTag (language) + ".png");
        std::array<int, 4> counts {};
        auto complete = [&]
        {
            return counts[0] > 2000 && counts[1] > 500 && counts[2] > 100000 && counts[3] > 200;
        };

        const auto image = photographScreenUntil (shot, [&] (const Image& picture)
        {
            counts = { countPixels (picture, { 0, 20, 1000, 70 }, Colour (0xff00ffff)),
                       countPixels (picture, { 0, 20, 1000, 70 }, Colour (0xff7be6a1)),
                       countPixels (picture, { 0, 110, 1000, 600 }, Colour (0xffeaeaea)),
                       countPixels (picture, { 0, 770, 1000, 30 }, Colour (0xffcccccc)) };
            return complete();
        });

        EXPECT_EQ (app.quit(), 0);
        ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
        EXPECT_EQ (image.getWidth(), 1280);
        EXPECT_EQ (image.getHeight(), 800);
        EXPECT_TRUE (complete()) << "strip " << counts[0] << ", unfamiliar " << counts[1] << ", page " << counts[2]
                                 << ", status bar " << counts[3];
    }
}

// The first start: no course is open, so the empty pages area shows how to
// start one; with a library course due (but fewer than "AtLeastUnreview",
// so it is not opened at once) the hint also says how many are due.
TEST (Screenshot, TheFirstStartHintInEachLanguage)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    for (bool withDueCourse : { false, true })
    {
        if (withDueCourse)
        {
            ScopedServices services;
            const auto yesterday = CourseDates::formatDate (Time::getCurrentTime() - RelativeTime::days (1));
            const auto folder = testDocuments().getChildFile ("made");
            const auto xml = makeTestCourse (folder, "2026-0101-0000-00",
                                             { { "0", "44099", "One", {}, true, yesterday } }, 1, 44100);
            auto course = CourseFiles::readCourseXml (xml);
            ASSERT_NE (course, nullptr);
            course->setAttribute (CourseIds::NextReviewDate, yesterday);
            ASSERT_TRUE (CourseFiles::writeCourseXml (*course, xml));
            SystemData::getCourseFolder().createDirectory();
            ASSERT_TRUE (CourseFiles::packCourse (folder, SystemData::getCourseFolder()));
        }

        for (int language : { 1, 2, 3 })
        {
            {
                ScopedServices services;
                auto& settings = systemData->getProperties();
                settings.setValue ("Language", language);
                settings.setValue ("MainWindowState", "0 0 1280 800");
                settings.setValue ("AtLeastUnreview", 3);
                ASSERT_TRUE (systemData->writeSettingsFile());
            }

            RunningApp app;
            ASSERT_TRUE (app.start());
            ASSERT_TRUE (waitForWindow (app.pid, "^vX$", 20000));

            const auto shot = artefactsFolder().getChildFile ("first-start-" + languageTag (language)
                                                              + (withDueCourse ? "-due" : "") + ".png");
            int inked = 0;

            // The hint's lines, light on the dark empty area around its middle.
            const auto image = photographScreenUntil (shot, [&inked] (const Image& picture)
            {
                inked = 0;

                for (int y = 300; y < 560; ++y)
                    for (int x = 100; x < 1000; ++x)
                        inked += picture.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

                return inked >= 800;
            });

            EXPECT_EQ (app.quit(), 0);
            ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
            EXPECT_GE (inked, 800) << shot.getFileName();
        }
    }
}
