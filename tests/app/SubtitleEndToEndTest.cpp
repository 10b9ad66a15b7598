// "vX film.mkv": a film whose only subtitle stream is bilingual opens as a
// course with both texts of every sentence filled; a film with several asks
// which one to take. Both photographed in each interface language.
#include <gtest/gtest.h>
#include <iterator>
#include "support/TestSupport.h"
#include "support/AppProcess.h"
#include "support/SpokenFixture.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseFiles.h"
#include "course/SubtitleWriter.h"

namespace
{
    enum Texts { english = 1, chinese = 2 };

    // The spoken lines as a film: a black picture, the speech, and SubRip
    // streams (language tag, which texts).
    File makeFilm (const File& folder, const String& name, const std::vector<std::pair<const char*, int>>& streams)
    {
        Array<int64> starts;
        int64 total = 0;
        const auto talk = makeSpokenRecording (folder, starts, total);

        if (! talk.existsAsFile())
            return {};

        // Each line is spoken from 0.4 s after its sentence's start (the
        // middle of the pause before it) to 0.4 s before the next one's.
        auto ms = [] (int64 samples) { return samples * 1000 / 44100; };
        const auto film = folder.getChildFile (name);
        const auto seconds = String ((double) total / 44100.0, 3);
        StringArray command { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=160x120:r=5:d=" + seconds,
                              "-i", talk.getFullPathName() };
        StringArray maps { "-map", "0:v", "-map", "1:a" };

        for (size_t s = 0; s < streams.size(); ++s)
        {
            std::vector<SubtitleSentences::Cue> cues;

            for (int i = 0; i < starts.size(); ++i)
            {
                const int64 spokenFrom = i == 0 ? 0 : starts[i] + 17640;
                const int64 spokenTo = i + 1 < starts.size() ? starts[i + 1] - 17640 : total;
                cues.push_back ({ ms (spokenFrom), ms (spokenTo),
                                  (streams[s].second & english) != 0 ? spokenLines[i].english : "",
                                  (streams[s].second & chinese) != 0 ? String::fromUTF8 (spokenLines[i].chinese) : String() });
            }

            const auto srt = folder.getChildFile (name + String ((int) s) + ".srt");
            srt.replaceWithText (SubtitleWriter::toText (cues, SubtitleWriter::Format::srt), false, false, "\n");
            command.addArray ({ "-i", srt.getFullPathName() });
            maps.addArray ({ "-map", String ((int) s + 2), "-metadata:s:s:" + String ((int) s),
                             "language=" + String (streams[s].first) });
        }

        command.addArray (maps);
        command.addArray ({ "-c:v", "mpeg4", "-c:a", "flac", "-c:s", "srt", film.getFullPathName() });
        String output;

        if (runProcess (command, &output) != 0)
        {
            ADD_FAILURE() << output;
            return {};
        }

        return film;
    }

    // No course in the temp folder, the interface in the language, the main
    // window over the whole screen.
    bool startAfresh (int language)
    {
        SystemData::getTempFolder().deleteRecursively();
        ScopedServices services;
        auto& settings = systemData->getProperties();
        settings.setValue ("Language", language);
        settings.setValue ("MainWindowState", "0 0 1280 800");
        return systemData->writeSettingsFile();
    }

    // The course in the temp folder, once it is there with all its sentences.
    std::unique_ptr<XmlElement> waitForCourse (int sentences)
    {
        for (int i = 0; i < 300; ++i, Thread::sleep (100))
        {
            const auto xml = CourseFiles::getTempCourseFile (TempCourseFileKind::xml);

            if (xml.existsAsFile())
                if (auto course = CourseFiles::readCourseXml (xml); course != nullptr && course->getNumChildElements() == sentences)
                    return course;
        }

        return {};
    }
}

TEST (SubtitleEndToEnd, AFilmWithABilingualStreamOpensAsACourseWithBothTexts)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    File film;
    {
        ScopedServices services;
        film = makeFilm (testDocuments().getChildFile ("films"), "film.mkv", { { "chi", english | chinese } });
        ASSERT_TRUE (film.existsAsFile());
    }

    for (int language : { 1, 2, 3 })
    {
        SCOPED_TRACE (languageTag (language));
        ASSERT_TRUE (startAfresh (language));

        RunningApp app;
        ASSERT_TRUE (app.start ({ film.getFullPathName() }));
        EXPECT_TRUE (waitForWindow (app.pid, "^vX - film", 30000));

        const auto course = waitForCourse ((int) std::size (spokenLines));
        ASSERT_NE (course, nullptr) << "no course of four sentences";

        for (int i = 0; i < course->getNumChildElements(); ++i)
        {
            auto* s = course->getChildElement (i);
            EXPECT_EQ (s->getStringAttribute ("EnglishText"), spokenLines[i].english) << i;
            EXPECT_EQ (s->getStringAttribute ("ChineseText"), String::fromUTF8 (spokenLines[i].chinese)) << i;
        }

        // The cards show both lines once painted; the picture is taken
        // again until the page area is drawn.
        const auto shot = artefactsFolder().getChildFile ("subtitles-film-" + languageTag (language) + ".png");
        int pagePixels = 0;
        const auto image = photographScreenUntil (shot, [&pagePixels] (const Image& picture)
        {
            pagePixels = 0;

            for (int y = 110; y < 710; y += 2)
                for (int x = 0; x < 1000; x += 2)
                    pagePixels += picture.getPixelAt (x, y).getBrightness() > 0.85f ? 4 : 0;

            return pagePixels >= 100000;
        });

        EXPECT_EQ (findWindows (app.pid, String::fromUTF8 ("^(\xe6\xb6\x88\xe6\x81\xaf|\xe8\xa8\x8a\xe6\x81\xaf|Message)$")).size(), 0);
        EXPECT_EQ (app.quit(), 0);
        ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
        EXPECT_GT (pagePixels, 100000);
    }
}

// With an English and a Chinese stream the learner is asked which to take;
// Return takes the first (English).
TEST (SubtitleEndToEnd, AFilmWithSeveralStreamsAsksWhichToTake)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    File film;
    {
        ScopedServices services;
        film = makeFilm (testDocuments().getChildFile ("films"), "two.mkv", { { "chi", chinese }, { "eng", english } });
        ASSERT_TRUE (film.existsAsFile());
    }

    const char* const titles[] = { "Choose the subtitles to import",
                                   "\xe9\x80\x89\xe6\x8b\xa9\xe8\xa6\x81\xe5\xaf\xbc\xe5\x85\xa5\xe7\x9a\x84\xe5\xad\x97\xe5\xb9\x95",
                                   "\xe9\x81\xb8\xe6\x93\x87\xe8\xa6\x81\xe5\x8c\xaf\xe5\x85\xa5\xe7\x9a\x84\xe5\xad\x97\xe5\xb9\x95" };

    for (int language : { 1, 2, 3 })
    {
        SCOPED_TRACE (languageTag (language));
        ASSERT_TRUE (startAfresh (language));

        RunningApp app;
        ASSERT_TRUE (app.start ({ film.getFullPathName() }));
        const auto title = "^" + String::fromUTF8 (titles[language - 1]) + "$";
        ASSERT_TRUE (waitForWindow (app.pid, title, 30000)) << "no question";

        Thread::sleep (1500);
        const auto shot = artefactsFolder().getChildFile ("subtitles-choice-" + languageTag (language) + ".png");
        EXPECT_EQ (runProcess ({ "import", "-window", "root", shot.getFullPathName() }), 0);
        EXPECT_TRUE (ImageFileFormat::loadFrom (shot).isValid());

        const auto window = findWindows (app.pid, title);
        ASSERT_FALSE (window.isEmpty());
        runProcess ({ "xdotool", "windowfocus", window[0] });
        EXPECT_EQ (runProcess ({ "xdotool", "key", "Return" }), 0);

        const auto course = waitForCourse ((int) std::size (spokenLines));
        ASSERT_NE (course, nullptr);
        EXPECT_EQ (course->getChildElement (0)->getStringAttribute ("EnglishText"), spokenLines[0].english);
        EXPECT_EQ (course->getChildElement (0)->getStringAttribute ("ChineseText"), "");

        EXPECT_EQ (app.quit (30000), 0);
    }
}
