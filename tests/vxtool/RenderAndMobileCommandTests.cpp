#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "base/SystemData.h"

namespace
{
    using fixtures::TwoSentences;

    // A course being learned, made as the importer makes it, whose
    // recording holds the two sentences (the second one unfamiliar).
    struct CourseOnDisk
    {
        CourseOnDisk()
        {
            ScopedServices services;
            xml = makeTestCourse (folder, "2026-1214-1358-12",
                                  { { "0", String (TwoSentences::s1Length - 1) },
                                    { String (TwoSentences::s2Start), String (TwoSentences::s2Start + TwoSentences::s2Length - 1),
                                      "Hello", {}, true } },
                                  0, TwoSentences::s2Start + TwoSentences::s2Length);
            TwoSentences::write (folder.getChildFile ("2026-1214-1358-12.wav"), 1);
        }

        File folder = testDocuments().getChildFile ("courses");
        File xml;
    };

    int vxtool (const StringArray& args, String* output = nullptr)
    {
        StringArray command { VX_TOOL_PATH };
        command.addArray (args);
        return runProcess (command, output);
    }
}

// The command renders the sentences in order, repeated, with their pauses.
TEST (VxToolRender, RendersTheCourseSentences)
{
    CourseOnDisk course;
    ASSERT_TRUE (course.xml.existsAsFile());
    auto out = course.folder.getChildFile ("out.ogg");
    const auto xmlBefore = course.xml.loadFileAsString();
    String output;

    ASSERT_EQ (vxtool ({ "render", course.xml.getFullPathName(), "--out", out.getFullPathName(),
                         "--times", "3", "--gap", "0.9" }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("rendered 2 sentences")) << output;

    double rate = 0;
    auto decoded = fixtures::decode (out, &rate);
    EXPECT_EQ (decoded.getNumChannels(), 1);
    EXPECT_EQ (rate, 44100.0);

    const auto g1 = (int64) (TwoSentences::s1Length * 0.9), g2 = (int64) (TwoSentences::s2Length * 0.9);
    const std::vector<std::pair<int, int64>> expected {
        { 1, TwoSentences::s1Length }, { 0, g1 }, { 1, TwoSentences::s1Length }, { 0, g1 }, { 1, TwoSentences::s1Length }, { 0, g1 },
        { 2, TwoSentences::s2Length }, { 0, g2 }, { 2, TwoSentences::s2Length }, { 0, g2 }, { 2, TwoSentences::s2Length }, { 0, g2 },
    };

    int64 total = 0;
    for (auto& e : expected)
        total += e.second;
    EXPECT_EQ (decoded.getNumSamples(), total);

    // Reading the course left its XML as it was.
    EXPECT_EQ (course.xml.loadFileAsString(), xmlBefore);

    auto runs = fixtures::segmentByLevel (decoded, rate, TwoSentences::classify);
    ASSERT_EQ (runs.size(), expected.size());

    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_EQ (runs[i].first, expected[i].first) << "run " << i;
        EXPECT_NEAR ((double) runs[i].second, (double) expected[i].second, 882.0) << "run " << i;
    }
}

// The mobile file of the course lands in the library's mobile folder: the
// familiar sentence once, the unfamiliar one after the tip sound, three
// times with its pauses (the default "Mob..." settings).
TEST (VxToolMobile, WritesTheMobileFileOfTheCourse)
{
    CourseOnDisk course;
    String output;

    ASSERT_EQ (vxtool ({ "mobile", course.xml.getFullPathName() }, &output), 0) << output;

    auto file = SystemData::getMobileFolder().getChildFile ("M-2026-1214-1358-12.ogg");
    EXPECT_TRUE (output.contains (file.getFullPathName())) << output;

    auto decoded = fixtures::decode (file);
    const int64 tip = 36482, s2 = TwoSentences::s2Length;
    EXPECT_EQ (decoded.getNumSamples(), TwoSentences::s1Length + tip + 3 * (s2 + (int64) (s2 * 0.9)));
}

TEST (VxToolRender, BadInputEndsWithAMessage)
{
    CourseOnDisk course;
    auto broken = course.folder.getChildFile ("broken.xml");
    broken.replaceWithText ("<COURSE NowStatus=\"0\">");
    auto noAudio = course.folder.getChildFile ("noaudio.xml");
    noAudio.replaceWithText ("<COURSE AudioFile=\"" + course.folder.getChildFile ("gone.wav").getFullPathName() + "\"/>");

    // The program's messages, in English.
    ASSERT_EQ (vxtool ({ "settings", "set", "Language", "1" }), 0);

    struct Case { StringArray args; int code; const char* message; };
    const std::vector<Case> cases {
        { { "render", course.xml.getFullPathName() }, 2, "usage" },
        { { "render", course.xml.getFullPathName(), "--out", "x.ogg", "--times", "-1" }, 2, "usage" },
        { { "render", broken.getFullPathName(), "--out", "x.ogg" }, 1, "Invalid course text file!" },
        { { "render", noAudio.getFullPathName(), "--out", "x.ogg" }, 1, "gone.wav" },
        { { "mobile" }, 2, "usage" },
        { { "mobile", broken.getFullPathName() }, 1, "Invalid course text file!" },
    };

    for (auto& c : cases)
    {
        String output;
        EXPECT_EQ (vxtool (c.args, &output), c.code) << c.args.joinIntoString (" ");
        EXPECT_TRUE (output.contains (c.message)) << output;
    }

}
