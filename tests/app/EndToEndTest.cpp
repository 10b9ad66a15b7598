// The built program driven by key presses under the test display, as a
// learner uses it: a recording is opened from the command line, split at
// its pauses, played with the sentence loop, a sentence is marked unfamiliar
// and given its text, the course is archived; on later days it is due and
// reviewed by typing the sentence from memory (a wrong word marked, the
// tries counted). Each step is photographed in the English and in the
// Chinese interface; the pictures are kept as test artefacts.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/AppProcess.h"
#include "support/SpokenFixture.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"

namespace
{
    using namespace CourseIds;

    bool waitUntil (std::function<bool()> condition, int timeoutMs)
    {
        const auto start = Time::getMillisecondCounter();

        while (! condition())
        {
            if (Time::getMillisecondCounter() - start > (uint32) timeoutMs)
                return false;

            Thread::sleep (100);
        }

        return true;
    }

    std::unique_ptr<XmlElement> tempCourse()
    {
        const auto file = CourseFiles::findCourseFile (SystemData::getTempFolder(), TempCourseFileKind::xml);
        return file.existsAsFile() ? CourseFiles::readCourseXml (file) : nullptr;
    }

    int countSentences (const XmlElement* course, std::function<bool (const XmlElement&)> which)
    {
        int n = 0;

        if (course != nullptr)
            for (auto* s : course->getChildWithTagNameIterator (SENTENCE.toString()))
                n += which (*s) ? 1 : 0;

        return n;
    }

    // Language 1, 2, 3 of the settings: English, Simplified and Traditional Chinese.
    std::string languageName (int language)
    {
        return language == 1 ? "English" : language == 2 ? "SimplifiedChinese" : "TraditionalChinese";
    }

    Array<File> libraryPackages()
    {
        return SystemData::getCourseFolder().findChildFiles (File::findFiles, false);
    }

    struct Driver
    {
        RunningApp& app;
        File shots;
        int& step;

        String mainWindow() const
        {
            auto ids = findWindows (app.pid, "^vX");
            return ids.isEmpty() ? String() : ids[0];
        }

        void key (const String& keys)
        {
            if (const auto id = mainWindow(); id.isNotEmpty())
                runProcess ({ "xdotool", "windowfocus", id });

            Thread::sleep (200);
            runProcess ({ "xdotool", "key", "--delay", "80", keys });
        }

        // Waits for the message box with this title (a window of the
        // program's other than the main window), photographs it when asked,
        // and presses keys in it.
        bool answerBox (const String& title, const String& keys, const String& photo = {})
        {
            String id, name;
            const bool found = waitUntil ([&]
            {
                String out;
                runProcess ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", String (app.pid), "--name", "." }, &out, 10000);

                for (auto& candidate : StringArray::fromLines (out))
                {
                    if (candidate.trim().isEmpty())
                        continue;

                    runProcess ({ "xdotool", "getwindowname", candidate.trim() }, &name, 10000);
                    name = name.trim();

                    if (name.isNotEmpty() && ! name.startsWith ("vX"))
                    {
                        id = candidate.trim();
                        return true;
                    }
                }

                return false;
            }, 60000);

            EXPECT_TRUE (found) << "no box \"" << title << "\"";
            EXPECT_EQ (name, title);

            if (! found)
                return false;

            if (photo.isNotEmpty())
                photograph (photo);

            runProcess ({ "xdotool", "windowfocus", id });
            Thread::sleep (200);
            runProcess ({ "xdotool", "key", "--delay", "80", keys });

            // Until the box has gone, so that the next one is not taken for it.
            EXPECT_TRUE (waitUntil ([&]
            {
                String out;
                runProcess ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", String (app.pid), "--name", "." }, &out, 10000);
                return ! StringArray::fromLines (out).contains (id);
            }, 60000)) << "the box \"" << title << "\" stayed";
            return true;
        }

        void type (const String& text)
        {
            runProcess ({ "xdotool", "type", "--delay", "40", text });
        }

        void photograph (const String& what)
        {
            Thread::sleep (700);
            const auto file = shots.getChildFile (String (++step).paddedLeft ('0', 2) + "-" + what + ".png");
            file.deleteFile();
            runProcess ({ "import", "-window", "root", file.getFullPathName() });
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        }
    };

    // The course's one unfamiliar sentence.
    const XmlElement* unfamiliarSentence (const XmlElement& course)
    {
        for (auto* s : course.getChildWithTagNameIterator (SENTENCE.toString()))
            if (s->getBoolAttribute (NeedReview))
                return s;

        return nullptr;
    }

    // Moves every date of the archived course's schedule back by two days,
    // as if the learner came back when the course is due.
    bool makeLibraryCourseDue()
    {
        const auto packages = libraryPackages();

        if (packages.size() != 1)
            return false;

        const auto scratch = testDocuments().getChildFile ("due");
        scratch.deleteRecursively();

        if (! CourseFiles::unpackPackage (packages[0], scratch))
            return false;

        const auto xmlFile = CourseFiles::findCourseFile (scratch, TempCourseFileKind::xml);
        auto course = CourseFiles::readCourseXml (xmlFile);

        if (course == nullptr)
            return false;

        const auto earlier = CourseDates::formatDate (Time::getCurrentTime() - RelativeTime::days (2));
        course->setAttribute (NextReviewDate, earlier);

        for (auto* s : course->getChildWithTagNameIterator (SENTENCE.toString()))
            if (s->getBoolAttribute (NeedReview))
                s->setAttribute (NextReviewDate, earlier);

        return CourseFiles::writeCourseXml (*course, xmlFile)
               && CourseFiles::writePackage (scratch.findChildFiles (File::findFiles, false), packages[0]);
    }
}

class EndToEnd : public ::testing::TestWithParam<int>
{
};

TEST_P (EndToEnd, LearnArchiveAndReviewACourseWithTheKeyboard)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";
    const int language = GetParam();
    File talk;

    {
        ScopedServices services;
        auto& settings = systemData->getProperties();
        settings.setValue ("Language", language);
        settings.setValue ("MainWindowState", "0 0 1280 800");
        ASSERT_TRUE (systemData->writeSettingsFile());

        Array<int64> starts;
        int64 total = 0;
        talk = makeSpokenRecording (testDocuments().getChildFile ("speech"), starts, total);
        ASSERT_TRUE (talk.existsAsFile());
    }

    // The test's own texts in the interface's language (the box titles).
    ScopedServices services (false, language);
    int step = 0;
    const auto shots = artefactsFolder().getChildFile (String ("learn-and-review-") + languageTag (language));
    shots.deleteRecursively();
    shots.createDirectory();

    {
        // Learning.
        RunningApp app;
        Driver vx { app, shots, step };
        ASSERT_TRUE (app.start ({ talk.getFullPathName() }));
        ASSERT_TRUE (waitForWindow (app.pid, "^vX - ", 120000)) << "the recording did not open as a course";
        ASSERT_TRUE (waitUntil ([] { return tempCourse() != nullptr; }, 60000));
        vx.photograph ("opened");

        vx.key ("ctrl+slash");
        ASSERT_TRUE (waitUntil ([] { return countSentences (tempCourse().get(), [] (auto&) { return true; }) == 4; }, 120000))
            << "the automatic split did not give the four spoken sentences";
        vx.photograph ("split");

        vx.key ("ctrl+l");
        vx.key ("space");
        Thread::sleep (2500);
        vx.photograph ("playing-with-sentence-loop");
        vx.key ("space");

        vx.key ("ctrl+j");
        ASSERT_TRUE (waitUntil ([] { return countSentences (tempCourse().get(), [] (auto& s) { return s.getBoolAttribute (NeedReview); }) == 1; }, 60000))
            << "the sentence was not marked unfamiliar";
        vx.photograph ("marked-unfamiliar");

        vx.key ("Return");
        vx.type ("Good morning, everyone.");
        vx.photograph ("typing-its-text");
        vx.key ("Return");
        ASSERT_TRUE (waitUntil ([] { return countSentences (tempCourse().get(), [] (auto& s) {
                                    return s.getBoolAttribute (NeedReview) && s.getStringAttribute (EnglishText) == "Good morning, everyone."; }) == 1; }, 60000))
            << "the typed text did not reach the course";

        vx.key ("F2");
        ASSERT_TRUE (vx.answerBox (TRANS ("Confirm"), "Return", "archive-confirmation"));
        ASSERT_TRUE (waitUntil ([] { return libraryPackages().size() == 1 && tempCourse() == nullptr; }, 180000))
            << "the course did not reach the library";
        ASSERT_TRUE (waitForWindow (app.pid, "^vX$", 60000));
        // The status bar's note on the archive, over the start hint of the
        // empty pages area.
        vx.photograph ("archived");
        EXPECT_EQ (app.quit(), 0);
    }

    // What archiving left: the package with the rendered audio and the
    // schedule, and today's mobile listening file.
    {
        auto course = CourseFiles::readPackageXml (libraryPackages()[0]);
        ASSERT_NE (course, nullptr);
        EXPECT_EQ (course->getIntAttribute (NowStatus), 1);
        EXPECT_TRUE (CourseDates::parseDate (course->getStringAttribute (NextReviewDate)) > Time::getCurrentTime());
        EXPECT_EQ (countSentences (course.get(), [] (auto& s) { return s.getBoolAttribute (NeedReview); }), 1);

        const auto mobileFiles = SystemData::getMobileFolder().findChildFiles (File::findFiles, true, "*.ogg");
        EXPECT_EQ (mobileFiles.size(), 1);
    }

    // Reviewing on later days: the due course opens at start-up with its
    // due card asking for the sentence, which the learner types from memory.
    struct Review
    {
        int allowedTries;
        const char* firstTry;     // wrong
        const char* correction;   // typed over what the wrong try selected
        bool incorrectBox;        // the last try failed: "Incorrect!", "Try again"
        int totalReviews, correctTimes;
    };

    const Review reviews[] = {
        { 2, "Good mourning, everyone.", "rning", false, 1, 1 },
        { 1, "Good evening, everyone.", "morning", true, 2, 0 },
    };

    for (auto& review : reviews)
    {
        ASSERT_TRUE (makeLibraryCourseDue());

        {
            auto& settings = systemData->getProperties();
            systemData->reloadSettingsFile();
            settings.setValue ("TransWhenReview", "1");
            settings.setValue ("AtMostWhenReviewWrong", review.allowedTries);
            ASSERT_TRUE (systemData->writeSettingsFile());
        }

        const auto packedBefore = libraryPackages()[0].getLastModificationTime();
        const auto reviewDateBefore = [] {
            auto course = CourseFiles::readPackageXml (libraryPackages()[0]);
            auto* sentence = course != nullptr ? unfamiliarSentence (*course) : nullptr;
            return sentence != nullptr ? sentence->getStringAttribute (NextReviewDate) : String();
        }();

        RunningApp app;
        Driver vx { app, shots, step };
        const String round (review.incorrectBox ? "-last-try" : "");
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (waitForWindow (app.pid, "^vX - ", 120000)) << "the due course was not opened";
        EXPECT_TRUE (waitUntil ([] { return tempCourse() != nullptr; }, 60000));
        vx.photograph ("review-opened" + round);

        // A wrong try selects its first wrong word: typing replaces it.
        vx.type (review.firstTry);
        vx.key ("Return");

        if (review.incorrectBox)
            ASSERT_TRUE (vx.answerBox (TRANS ("Incorrect!"), "Return", "review-incorrect"));
        else
            vx.photograph ("review-wrong-word-selected");

        vx.type (review.correction);
        vx.key ("Return");

        // The last due card answered: the day's review of the course is done.
        ASSERT_TRUE (vx.answerBox (TRANS ("Congratulations!"), "Return", "review-completed" + round));
        ASSERT_TRUE (vx.answerBox (TRANS ("Congratulations!"), "Return"));
        ASSERT_TRUE (waitUntil ([] { return tempCourse() == nullptr; }, 60000)) << "the review did not finish";
        vx.photograph ("review-noted" + round);
        EXPECT_EQ (app.quit(), 0);

        // The answers went into the library's package.
        auto course = CourseFiles::readPackageXml (libraryPackages()[0]);
        ASSERT_NE (course, nullptr);
        EXPECT_NE (libraryPackages()[0].getLastModificationTime(), packedBefore);
        auto* sentence = unfamiliarSentence (*course);
        ASSERT_NE (sentence, nullptr);
        EXPECT_TRUE (sentence->getBoolAttribute (NeedReview));
        EXPECT_EQ (sentence->getIntAttribute (TotalReviews), review.totalReviews);
        EXPECT_EQ (sentence->getIntAttribute (CorrectTimes), review.correctTimes);
        EXPECT_NE (sentence->getStringAttribute (NextReviewDate), reviewDateBefore);
        EXPECT_TRUE (CourseDates::parseDate (sentence->getStringAttribute (NextReviewDate)) > Time::getCurrentTime());
    }
}

INSTANTIATE_TEST_SUITE_P (Languages, EndToEnd, ::testing::Values (1, 2, 3),
                          [] (const auto& info) { return languageName (info.param); });
