#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/window/MainWindow.h"
#include "app/window/MainComponent.h"
#include "app/Globals.h"
#include "app/SystemData.h"
#include "course/CourseFiles.h"
#include "workflow/CourseController.h"

TEST (MainWindow, ResumesTheCourseLeftInTheTempFolder)
{
    ScopedServices services;
    ScriptedResponder boxes;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-1214-1358-12",
                                     { { "0", "220500", "Hello" }, { "220500", "441000", "World" } });
    ASSERT_TRUE (xml.existsAsFile());

    MainWindow window;
    auto& model = window.getMainComponent().getController().getModel();
    ASSERT_TRUE (model.isCourseOpen());
    EXPECT_EQ (model.getNumSentences(), 2);
    EXPECT_EQ (window.getName(), "vX - Test course (2026-12-14) - Learning...");
    EXPECT_TRUE (boxes.requests.empty());

    window.getMainComponent().getController().closeCourse();
    EXPECT_EQ (window.getName(), "vX");
}

TEST (MainWindow, LeftoversWithoutACourseAreCleared)
{
    ScopedServices services;
    const auto temp = SystemData::getTempFolder();
    temp.getChildFile ("half-done.smg").create();
    temp.getChildFile ("sub/also.ogg").create();

    MainWindow window;
    EXPECT_FALSE (temp.exists());
    EXPECT_FALSE (window.getMainComponent().getController().getModel().isCourseOpen());
    EXPECT_EQ (window.getName(), "vX");
}

TEST (MainWindow, ACourseThatCannotBeOpenedMayBeGivenUp)
{
    // The learner's answer to the offer, and whether the course's files stay.
    struct Case { const char* what; int answer; bool kept; };
    const Case cases[] = { { "Confirm", 1, false }, { "Cancel", 0, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedServices services;
        ScriptedResponder boxes;
        const auto temp = SystemData::getTempFolder();
        const auto xml = makeTestCourse (temp, "2026-1214-1358-12", { { "0", "220500", "Hello" } });
        ASSERT_TRUE (xml.existsAsFile());

        // Its recording was moved away.
        ASSERT_TRUE (temp.getChildFile ("2026-1214-1358-12.wav").deleteFile());
        boxes.script ({ 1, c.answer });

        MainWindow window;
        ASSERT_EQ (boxes.requests.size(), 2u);
        EXPECT_EQ (boxes.requests[0].kind, Dialogs::Kind::message); // why it failed
        EXPECT_EQ (boxes.requests[1].kind, Dialogs::Kind::okCancel);
        EXPECT_EQ (boxes.requests[1].icon, MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (boxes.requests[1].title, "Confirm");
        EXPECT_EQ (boxes.requests[1].text, "This course can't be opened. Do you want to give it up?\r\n\r\n"
                                           "All files of this course in the temp folder will be deleted.");

        EXPECT_EQ (xml.existsAsFile(), c.kept);
        EXPECT_EQ (temp.exists(), c.kept);
        EXPECT_FALSE (window.getMainComponent().getController().getModel().isCourseOpen());
        EXPECT_EQ (window.getName(), "vX");
        EXPECT_TRUE (window.isVisible());

        temp.deleteRecursively();
    }
}
