#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "app/window/FirstStartHint.h"

TEST (FirstStartHint, SaysHowToStartAndWhatIsDue)
{
    ScopedServices services;

    const auto plain = StringArray::fromLines (FirstStartHint::make (0, "Ctrl+N", "Ctrl+R"));
    ASSERT_EQ (plain.size(), 2);
    EXPECT_EQ (plain[0], "Drop a recording here, or press Ctrl+N to open one.");
    EXPECT_EQ (plain[1], "vX opens MP3, WAV, FLAC, Ogg, AIFF, WMA, M4A/AAC, Opus recordings and the sound of video files.");

    const auto due = StringArray::fromLines (FirstStartHint::make (2, "Ctrl+N", "Ctrl+R"));
    ASSERT_EQ (due.size(), 3);
    EXPECT_EQ (due[2], "Courses due for review today: 2 - press Ctrl+R to start.");

    // Keys taken off in the key editor are not mentioned.
    const auto noKeys = StringArray::fromLines (FirstStartHint::make (1, {}, {}));
    EXPECT_EQ (noKeys[0], "Drop a recording here to open it.");
    EXPECT_EQ (noKeys[2], "Courses due for review today: 1");
}

TEST (FirstStartHint, IsTranslated)
{
    for (int language : { 2, 3 })
    {
        ScopedServices services (false, language);
        const auto hint = FirstStartHint::make (2, "Ctrl+N", "Ctrl+R");
        EXPECT_FALSE (hint.contains ("Drop a recording")) << language;
        EXPECT_FALSE (hint.contains ("due for review")) << language;
        EXPECT_TRUE (hint.contains ("Ctrl+N")) << language;
        EXPECT_TRUE (hint.contains ("Ctrl+R")) << language;
        EXPECT_TRUE (hint.contains ("MP3")) << language;
    }
}
