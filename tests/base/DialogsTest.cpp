#include <gtest/gtest.h>
#include "support/TestSupport.h"

TEST (Dialogs, ScriptedAnswersAreRecordedInOrder)
{
    ScriptedResponder responder;
    responder.script ({ 0, 2 });
    responder.scriptFile (File ("/tmp/lesson.mp3"));

    EXPECT_FALSE (Dialogs::askOkCancel (MessageBoxIconType::QuestionIcon, "Confirm", "Archive?"));
    EXPECT_EQ (Dialogs::askYesNoCancel (MessageBoxIconType::QuestionIcon, "Confirm", "Save?", "A", "B", "C"), 2);
    Dialogs::showMessage (MessageBoxIconType::WarningIcon, "Ah oh", "File load failed!");
    EXPECT_EQ (Dialogs::chooseFileToOpen ("Open", File(), "*.mp3"), File ("/tmp/lesson.mp3"));
    EXPECT_EQ (Dialogs::chooseFolder ("Folder", File()), File()); // script ran out: cancelled

    ASSERT_EQ (responder.requests.size(), 5u);
    EXPECT_EQ (responder.requests[0].kind, Dialogs::Kind::okCancel);
    EXPECT_EQ (responder.requests[1].buttons, StringArray ("A", "B", "C"));
    EXPECT_EQ (responder.requests[2].icon, MessageBoxIconType::WarningIcon);
    EXPECT_EQ (responder.requests[2].text, "File load failed!");
    EXPECT_EQ (responder.requests[3].filePatterns, "*.mp3");
    EXPECT_EQ (responder.requests[4].kind, Dialogs::Kind::chooseFolder);
}

TEST (Dialogs, ModalDialogContentIsOfferedThenDeleted)
{
    ScriptedResponder responder;
    Component::SafePointer<Component> content (new Component ("content"));
    responder.onRequest = [&] (const Dialogs::Request& r) { EXPECT_EQ (r.content, content.getComponent()); };
    responder.script ({ 3 });

    DialogWindow::LaunchOptions options;
    Dialogs::prepareDialogOptions (options, "Preferences", content.getComponent());
    EXPECT_EQ (Dialogs::runModalDialog (options), 3);
    EXPECT_EQ (content.getComponent(), nullptr);
    EXPECT_EQ (responder.last().title, "Preferences");
}
