#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/window/FunctionZone.h"
#include "app/window/MainComponent.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/MixerAndLoopPanel.h"
#include "views/PagesContainer.h"
#include "workflow/CourseController.h"

namespace
{
    Colour playButtonColour (MainComponent& main)
    {
        auto* image = dynamic_cast<DrawablePath*> (main.getFunctionZone().getButton (FunctionZone::playButton).getNormalImage());
        return image != nullptr ? image->getFill().colour : Colour();
    }
}

TEST (CourseController, ThePlayerFollowsTheCurrentSentence)
{
    ScopedServices services;
    ScriptedResponder boxes;
    MainComponent main;
    main.setSize (1000, 700);
    auto& controller = main.getController();
    auto& model = controller.getModel();
    auto& player = controller.getPlayer();

    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-1214-1358-12",
                                     { { "0", "88199" }, { "88200", "441000" } });
    ASSERT_TRUE (controller.openCourse (xml));
    EXPECT_NE (controller.getMixerPanel(), nullptr);

    // The first sentence is loaded, the second once it is clicked.
    ASSERT_TRUE (player.hasSentence());
    EXPECT_EQ (player.getTransport().getTotalLength(), 88200);
    model.sentenceClicked (model.getThumbSentences()[1], 10);
    EXPECT_EQ (model.getCurrentIndex(), 1);
    EXPECT_EQ (player.getTransport().getTotalLength(), 441000 - 88200);

    // "Play/Stop" and the play button's picture.
    const auto idle = playButtonColour (main);
    controller.togglePlayback();
    EXPECT_TRUE (player.isPlaying());
    EXPECT_NE (playButtonColour (main), idle);
    controller.togglePlayback();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (playButtonColour (main), idle);

    // The mixer's loop toggles show on the floating menu button.
    controller.getMixerPanel()->toggleSentenceLoop();
    EXPECT_TRUE (main.getPagesContainer().getPopupButton().isSentenceLoopShown());
    EXPECT_FALSE (main.getPagesContainer().getPopupButton().isCourseLoopShown());

    controller.closeCourse();
    EXPECT_EQ (controller.getMixerPanel(), nullptr);
    EXPECT_FALSE (player.hasSentence());
    EXPECT_FALSE (main.getPagesContainer().getPopupButton().isSentenceLoopShown());
    EXPECT_TRUE (boxes.requests.empty());
}

TEST (CourseController, WindowTitleCarriesTheCourseDate)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("titles");
    folder.createDirectory();
    const auto waveform = folder.getChildFile ("2026-1214-1358-12.smg");
    waveform.create();

    EXPECT_EQ (CourseController::makeWindowTitle ("Lesson 1", waveform, true), "vX - Lesson 1 (2026-12-14) - Learning...");
    EXPECT_EQ (CourseController::makeWindowTitle ("Lesson 1", waveform, false), "vX - Lesson 1 (2026-12-14) - Reviewing...");
    EXPECT_EQ (CourseController::makeWindowTitle ("", waveform, true), "vX");
    EXPECT_EQ (CourseController::makeWindowTitle ("Lesson 1", folder.getChildFile ("missing.smg"), true), "vX");
}
