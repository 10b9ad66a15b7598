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
