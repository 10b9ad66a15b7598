// "vX film.mkv": a film whose only subtitle stream is bilingual opens as a
// course with both texts of every sentence filled, photographed in each
// interface language.
#include <gtest/gtest.h>
#include <iterator>
#include "support/TestSupport.h"
#include "support/AppProcess.h"
#include "support/SpokenFixture.h"
#include "app/Globals.h"
#include "app/SystemData.h"
#include "course/CourseFiles.h"
#include "course/SubtitleWriter.h"

namespace
{
    // The spoken lines as a film: a black picture, the speech, and one
    // SubRip stream with an English and a Chinese line per cue.
    File makeFilm (const File& folder)
    {
        Array<int64> starts;
        int64 total = 0;
        const auto talk = makeSpokenRecording (folder, starts, total);

        if (! talk.existsAsFile())
            return {};

        // Each line is spoken from 0.4 s after its sentence's start (the
        // middle of the pause before it) to 0.4 s before the next one's.
        std::vector<SubtitleSentences::Cue> cues;
        auto ms = [] (int64 samples) { return samples * 1000 / 44100; };

        for (int i = 0; i < starts.size(); ++i)
        {
            const int64 spokenFrom = i == 0 ? 0 : starts[i] + 17640;
            const int64 spokenTo = i + 1 < starts.size() ? starts[i + 1] - 17640 : total;
            cues.push_back ({ ms (spokenFrom), ms (spokenTo), spokenLines[i].english,
                              String::fromUTF8 (spokenLines[i].chinese) });
        }

        const auto srt = folder.getChildFile ("film-subtitles.srt");
        srt.replaceWithText (SubtitleWriter::toText (cues, SubtitleWriter::Format::srt), false, false, "\n");

        const auto film = folder.getChildFile ("film.mkv");
        const auto seconds = String ((double) total / 44100.0, 3);
        String output;

        if (runProcess ({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=160x120:r=5:d=" + seconds,
                          "-i", talk.getFullPathName(), "-i", srt.getFullPathName(), "-map", "0:v", "-map", "1:a",
                          "-map", "2", "-metadata:s:s:0", "language=chi", "-c:v", "mpeg4", "-c:a", "flac", "-c:s", "srt",
                          film.getFullPathName() }, &output) != 0)
        {
            ADD_FAILURE() << output;
            return {};
        }

        return film;
    }

    String languageTag (int language) { return language == 1 ? "en" : language == 2 ? "zh-hans" : "zh-hant"; }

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
        film = makeFilm (testDocuments().getChildFile ("films"));
        ASSERT_TRUE (film.existsAsFile());
    }

    for (int language : { 1, 2, 3 })
    {
        SCOPED_TRACE (languageTag (language));
        SystemData::getTempFolder().deleteRecursively();
        {
            ScopedServices services;
            auto& settings = systemData->getProperties();
            settings.setValue ("Language", language);
            settings.setValue ("MainWindowState", "0 0 1280 800");
            ASSERT_TRUE (systemData->writeSettingsFile());
        }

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
        Image image;
        int pagePixels = 0;

        for (int attempt = 0; attempt < 30 && pagePixels < 100000; ++attempt)
        {
            Thread::sleep (1000);
            shot.deleteFile();
            EXPECT_EQ (runProcess ({ "import", "-window", "root", shot.getFullPathName() }), 0);
            image = ImageFileFormat::loadFrom (shot);
            pagePixels = 0;

            if (image.isValid())
                for (int y = 110; y < 710; y += 2)
                    for (int x = 0; x < 1000; x += 2)
                        pagePixels += image.getPixelAt (x, y).getBrightness() > 0.85f ? 4 : 0;
        }

        EXPECT_EQ (findWindows (app.pid, String::fromUTF8 ("^(\xe6\xb6\x88\xe6\x81\xaf|\xe8\xa8\x8a\xe6\x81\xaf|Message)$")).size(), 0);
        EXPECT_EQ (app.quit(), 0);
        ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
        EXPECT_GT (pagePixels, 100000);
    }
}
