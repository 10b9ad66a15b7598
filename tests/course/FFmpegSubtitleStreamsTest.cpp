#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/FFmpegSubtitleStreams.h"
#include "course/CourseFiles.h"
#include "course/CourseImporter.h"
#include "course/ExAudioFileReader.h"
#include "course/SubtitleStreamChooser.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    File workFolder() { return File::getSpecialLocation (File::userHomeDirectory).getChildFile ("work"); }

    const char* const chineseSrt = "1\n00:00:01,000 --> 00:00:02,000\n\xe4\xbd\xa0\xe5\xa5\xbd\n\n"
                                   "2\n00:00:03,500 --> 00:00:04,250\n\xe5\x86\x8d\xe8\xa7\x81\n\n";
    const char* const bilingualSrt = "1\n00:00:01,000 --> 00:00:02,000\nHello\n\xe4\xbd\xa0\xe5\xa5\xbd\n\n"
                                     "2\n00:00:03,500 --> 00:00:04,250\nGoodbye\n\xe5\x86\x8d\xe8\xa7\x81\n\n";
    const char* const englishSrt = "1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i>\n\n"
                                   "2\n00:00:03,500 --> 00:00:04,250\nGoodbye\n\n";

    // A 6-second video with the subtitle files as streams (in this order,
    // tagged with these languages), encoded as `codec`.
    File makeVideo (const String& name, const String& codec, const String& audioCodec,
                    const std::vector<std::pair<const char*, const char*>>& streams)
    {
        const auto dir = workFolder().getChildFile ("videos");
        dir.createDirectory();
        StringArray command { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x48:r=5:d=6",
                              "-f", "lavfi", "-i", "sine=frequency=440:duration=6" };

        for (size_t i = 0; i < streams.size(); ++i)
        {
            const auto srt = dir.getChildFile ("in" + String ((int) i) + ".srt");
            srt.replaceWithText (String::fromUTF8 (streams[i].first), false, false, "\n");
            command.addArray ({ "-i", srt.getFullPathName() });
        }

        command.addArray ({ "-map", "0:v", "-map", "1:a" });

        for (size_t i = 0; i < streams.size(); ++i)
            command.addArray ({ "-map", String ((int) i + 2) });

        for (size_t i = 0; i < streams.size(); ++i)
            if (streams[i].second != nullptr)
                command.addArray ({ "-metadata:s:s:" + String ((int) i), "language=" + String (streams[i].second) });

        const auto video = dir.getChildFile (name);
        command.addArray ({ "-c:v", "mpeg4", "-c:a", audioCodec, "-c:s", codec, video.getFullPathName() });
        String output;

        if (runProcess (command, &output) != 0)
        {
            ADD_FAILURE() << output;
            return {};
        }

        return video;
    }

    String textOf (const SubtitleStream& stream)
    {
        StringArray cues;

        for (auto& c : stream.cues)
            cues.add (String (c.start, 3) + "-" + String (c.end, 3) + " " + c.lines.joinIntoString ("|"));

        return cues.joinIntoString ("; ");
    }
}

// The text subtitle streams of videos in each container and text format,
// best first: English, then bilingual, then Chinese.
TEST (FFmpegSubtitleStreams, ReadsTheTextStreamsOfVideosBestFirst)
{
    struct Case
    {
        const char* file;
        const char* codec;
        const char* audioCodec;
    };

    const Case cases[] = {
        { "subrip.mkv", "srt", "flac" },
        { "ass.mkv", "ass", "flac" },
        { "webvtt.mkv", "webvtt", "flac" },
        { "mov_text.mp4", "mov_text", "aac" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto video = makeVideo (c.file, c.codec, c.audioCodec,
                                      { { chineseSrt, "chi" }, { bilingualSrt, nullptr }, { englishSrt, "eng" } });
        ASSERT_NE (video, File());

        const auto streams = FFmpegSubtitleStreams::read (video);
        ASSERT_EQ (streams.size(), 3u);

        const auto usable = FFmpegSubtitleStreams::usable (streams);
        ASSERT_EQ (usable.size(), 3u);
        EXPECT_EQ (usable[0].kind, SubtitleStream::Kind::english);
        EXPECT_EQ (usable[0].language, "eng");
        EXPECT_EQ (usable[1].kind, SubtitleStream::Kind::bilingual);
        EXPECT_EQ (usable[2].kind, SubtitleStream::Kind::chinese);

        EXPECT_EQ (textOf (usable[0]), "1.000-2.000 Hello; 3.500-4.250 Goodbye");
        EXPECT_EQ (textOf (usable[1]), String::fromUTF8 ("1.000-2.000 Hello|\xe4\xbd\xa0\xe5\xa5\xbd; "
                                                         "3.500-4.250 Goodbye|\xe5\x86\x8d\xe8\xa7\x81"));
        EXPECT_TRUE (FFmpegSubtitleStreams::describe (usable[0]).startsWith ("English (eng, ")) << FFmpegSubtitleStreams::describe (usable[0]);
    }

    // A plain recording has none; neither has a file that is no media.
    const auto noSubtitles = makeVideo ("plain.mkv", "srt", "flac", {});
    EXPECT_TRUE (FFmpegSubtitleStreams::read (noSubtitles).empty());
    const auto notMedia = workFolder().getChildFile ("notes.mkv");
    notMedia.replaceWithText ("not a video");
    EXPECT_TRUE (FFmpegSubtitleStreams::read (notMedia).empty());
}

// Importing a video: with several streams the learner chooses in a dialog
// (best first; "No subtitles" or closing it imports none); with one, or in
// vxtool, the best is taken without asking.
TEST (CourseImporter, ImportsTheSubtitlesInsideAVideo)
{
    ScopedServices services;
    const auto several = makeVideo ("film.mkv", "srt", "flac", { { chineseSrt, "chi" }, { bilingualSrt, nullptr }, { englishSrt, "eng" } });
    const auto single = makeVideo ("single.mkv", "srt", "flac", { { bilingualSrt, "chi" } });
    ASSERT_NE (several, File());
    ASSERT_NE (single, File());

    struct Case
    {
        const char* what;
        File video;
        std::vector<int> answers; // to the dialog; none: no dialog expected
        const char* english;      // of the first sentence
        const char* chinese;
        int sentences;
    };

    const Case cases[] = {
        { "the bilingual stream chosen", several, { 2 }, "Hello", "\xe4\xbd\xa0\xe5\xa5\xbd", 2 },
        { "the Chinese stream chosen", several, { 3 }, "", "\xe4\xbd\xa0\xe5\xa5\xbd", 2 },
        { "no subtitles chosen", several, { 4 }, "", "", 1 },
        { "the dialog closed", several, { 0 }, "", "", 1 },
        { "one stream: no question", single, {}, "Hello", "\xe4\xbd\xa0\xe5\xa5\xbd", 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SystemData::getTempFolder().deleteRecursively();
        ScriptedResponder responder;
        StringArray items;
        responder.onRequest = [&items] (const Dialogs::Request& r)
        {
            if (auto* chooser = dynamic_cast<SubtitleStreamChooser*> (r.content))
                items = chooser->getChoices();
        };

        for (auto answer : c.answers)
            responder.script ({ answer });

        ASSERT_TRUE (ExAudioFileReader::importAudioFile (c.video));
        ASSERT_EQ (responder.requests.size(), c.answers.size());

        if (! c.answers.empty())
        {
            EXPECT_EQ (responder.last().kind, Dialogs::Kind::modalDialog);
            EXPECT_EQ (responder.last().title, "Choose the subtitles to import");
            ASSERT_EQ (items.size(), 3) << items.joinIntoString ("\n");
            EXPECT_TRUE (items[0].startsWith ("English (eng")) << items[0];
            EXPECT_TRUE (items[1].startsWith ("English and Chinese")) << items[1];
            EXPECT_TRUE (items[2].startsWith ("Chinese (chi")) << items[2];
        }

        auto course = CourseFiles::readCourseXml (CourseFiles::getTempCourseFile (TempCourseFileKind::xml));
        ASSERT_NE (course, nullptr);
        ASSERT_EQ (course->getNumChildElements(), c.sentences);
        EXPECT_EQ (course->getChildElement (0)->getStringAttribute ("EnglishText"), String::fromUTF8 (c.english));
        EXPECT_EQ (course->getChildElement (0)->getStringAttribute ("ChineseText"), String::fromUTF8 (c.chinese));
    }

    // vxtool takes the best: English.
    const auto folder = workFolder().getChildFile ("tool");
    String output;
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "import", several.getFullPathName(), "--folder", folder.getFullPathName() }, &output), 0)
        << output;
    EXPECT_TRUE (output.contains ("sentences: 2")) << output;
    const auto xml = folder.findChildFiles (File::findFiles, false, "*.xml");
    ASSERT_EQ (xml.size(), 1);
    auto course = CourseFiles::readCourseXml (xml[0]);
    ASSERT_NE (course, nullptr);
    EXPECT_EQ (course->getChildElement (1)->getStringAttribute ("EnglishText"), "Goodbye");
    EXPECT_EQ (course->getChildElement (1)->getStringAttribute ("ChineseText"), "");
}
