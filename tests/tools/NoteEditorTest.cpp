#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "support/TestSupport.h"
#include "support/MainAreaWindow.h"
#include "support/SpokenFixture.h"
#include "support/GlyphCheck.h"
#include "course/CourseTestSupport.h"
#include "course/FullDisk.h"
#include "base/CommandIds.h"
#include "app/window/FunctionZone.h"
#include "app/window/MainComponent.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/AudioDataPlayer.h"
#include "audio/AudioRecorder.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "base/SafeFileWriter.h"
#include "tools/NoteEditor.h"
#include "prefs/VxLookAndFeel.h"
#include "workflow/CourseController.h"

using namespace CourseIds;

namespace
{
    const String courseName ("2026-1214-1358-12");

    std::unique_ptr<XmlElement> savedCourse()
    {
        return CourseFiles::readCourseXml (CourseFiles::getTempCourseFile (TempCourseFileKind::xml));
    }

    // Records a take of about `seconds` from the test source.
    bool recordTake (NoteEditor& book, double seconds)
    {
        book.press (NoteEditor::recordButtonId);

        if (! book.isRecording())
            return false;

        const auto samples = (int64) (seconds * deviceManager->getCurrentAudioDevice()->getCurrentSampleRate());
        const bool ok = runMessageLoopUntil ([&] { return book.getRecorder().getNumSamplesRecorded() >= samples; }, 30000);
        book.press (NoteEditor::recordButtonId);
        return ok && ! book.isRecording();
    }

    Colour notesButtonColour (MainComponent& main)
    {
        return main.getFunctionZone().getButton (FunctionZone::notesButton).findColour (TextButton::buttonColourId);
    }
}

// "Input selected text" highlights the next chunk of the notes: up to the
// first terminator of ? ; : ! . , that the next 120 characters hold (the
// order decides), with a closing quotation mark or an ellipsis.
TEST (NoteEditor, TheNextChunkOfTheNotes)
{
    struct Case { const char* what; String notes; int caret; String text, chunk; };
    const String longText = String::repeatedString ("a", 200);
    const Case cases[] = {
        { "a later ? wins over a .", "Hello there. How are you? Fine", 0, {}, "Hello there. How are you?" },
        { "white space at the caret goes", "  \r\n\tGood morning, everyone. Rest", 0,
          "Good morning, everyone. Rest", "Good morning, everyone." },
        { "the closing quotation mark", "He said \"stop.\" Then left", 0, {}, "He said \"stop.\"" },
        { "an ellipsis", "Wait... what now", 0, {}, "Wait..." },
        { "no terminator: 121 characters", longText, 0, {}, longText.substring (0, 121) },
        { "from the caret", "One. Two, three", 4, "One.Two, three", "Two," },
        { "at the end", "Done.\n", 5, "Done.", {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto chunk = NoteEditor::findNextChunk (c.notes, c.caret);
        EXPECT_EQ (chunk.text, c.text.isEmpty() ? c.notes : c.text);
        EXPECT_EQ (chunk.text.substring (chunk.range.getStart(), chunk.range.getEnd()), c.chunk);
        EXPECT_EQ (chunk.range.getStart(), jmin (c.caret, chunk.text.length()));
    }

    EXPECT_EQ (NoteEditor::cleanInputText (" a&#160;b&#10;c \r\n"), "a bc");
}

// "Replace" makes the take the retell only when the new retell is whole: a
// full disk or a folder that can't be written keep the old retell and the
// take, and say why.
TEST (NoteEditor, ReplacingTheRetellKeepsTheOldOneOnFailure)
{
    ScopedServices services;
    enum Failure { none, fullDisk, readOnlyFolder, noTake };
    struct Case { const char* what; Failure failure; };
    const Case cases[] = { { "replaced", none }, { "a full disk", fullDisk },
                           { "a folder that can't be written", readOnlyFolder }, { "no take", noTake } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = testDocuments().getChildFile ("retell");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto retell = folder.getChildFile (courseName + "-retell.ogg");
        const auto take = testDocuments().getChildFile ("take.ogg");
        ASSERT_TRUE (retell.replaceWithText ("the old retell"));
        ASSERT_TRUE (c.failure == noTake ? (take.deleteFile() || true) : take.replaceWithText (String::repeatedString ("take ", 200)));

        std::unique_ptr<SafeFileWriter::ScopedDiskLimit> limit;
        std::unique_ptr<ScopedReadOnlyFolder> locked;

        if (c.failure == fullDisk)
            limit = std::make_unique<SafeFileWriter::ScopedDiskLimit> (100);

        if (c.failure == readOnlyFolder)
        {
            locked = std::make_unique<ScopedReadOnlyFolder> (folder);

            if (! locked->isLocked())
            {
                std::cout << "skipped: " << ScopedReadOnlyFolder::skipNote() << std::endl;
                continue;
            }
        }

        String error;
        const bool replaced = NoteEditor::replaceRetell (take, retell, &error);
        locked.reset();

        EXPECT_EQ (replaced, c.failure == none);
        EXPECT_EQ (retell.loadFileAsString(), c.failure == none ? String::repeatedString ("take ", 200) : "the old retell");
        EXPECT_EQ (take.existsAsFile(), c.failure == fullDisk || c.failure == readOnlyFolder);
        EXPECT_EQ (error.isEmpty(), c.failure == none) << error;
        EXPECT_EQ (folder.getNumberOfChildFiles (File::findFiles | File::ignoreHiddenFiles, "*") , 1);
        EXPECT_EQ (folder.getNumberOfChildFiles (File::findFiles, "*"), 1) << "a hidden copy was left";
    }
}

// The learner's whole use of the note book in the main window: F4 opens it
// with an empty retell file; a take recorded from the test source replaces
// the retell and the notes button turns red; the title and notes go into
// the course as one undo step; the notes are handed to the sentences chunk
// by chunk, stopping at the last sentence; a failed Replace keeps the
// retell; archiving asks about unsaved notes and packs the retell.
TEST (NoteEditor, TheNoteBookOfACourseInTheWindow)
{
    ScopedServices services (true);
    ScriptedResponder boxes;
    ASSERT_EQ (fixtures::setInputChannels (*deviceManager, 1), String());
    MainAreaWindow w (true);

    const auto temp = SystemData::getTempFolder();
    const auto xml = makeTestCourse (temp, courseName, { { "0", "44099" }, { "88200", "132299", {}, {}, true },
                                                         { "176400", "220499" } });
    ASSERT_TRUE (w.controller().openCourse (xml));
    const auto retell = temp.getChildFile (courseName + "-retell.ogg");
    EXPECT_FALSE (retell.exists());

    // F4: the window with an empty retell file, nothing to play.
    w.key (KeyPress (KeyPress::F4Key));
    auto* book = w.controller().getNoteEditor();
    ASSERT_NE (book, nullptr);
    EXPECT_TRUE (book->isVisible());
    EXPECT_TRUE (book->isAlwaysOnTop());
    EXPECT_EQ (book->getBounds().getWidth(), NoteEditor::windowWidth);
    EXPECT_TRUE (retell.existsAsFile());
    EXPECT_EQ (retell.getSize(), 0);
    EXPECT_FALSE (book->getButton (NoteEditor::playRetellButtonId).isEnabled());
    EXPECT_FALSE (book->getButton (NoteEditor::replaceButtonId).isEnabled());
    EXPECT_TRUE (book->getButton (NoteEditor::inputSelectedButtonId).isEnabled());
    EXPECT_NE (notesButtonColour (w.main), Colours::red);

    // A take, while it is recorded and after.
    book->press (NoteEditor::recordButtonId);
    ASSERT_TRUE (book->isRecording());
    EXPECT_EQ (book->getButton (NoteEditor::recordButtonId).findColour (TextButton::buttonColourId), NoteEditor::recordingColour);

    for (auto id : { NoteEditor::playRetellButtonId, NoteEditor::playRecordingButtonId, NoteEditor::saveAsButtonId,
                     NoteEditor::replaceButtonId, NoteEditor::deleteButtonId })
        EXPECT_FALSE (book->getButton (id).isEnabled()) << book->getButton (id).getButtonText();

    book->press (NoteEditor::recordButtonId);
    ASSERT_TRUE (recordTake (*book, 1.0));
    EXPECT_EQ (book->getButton (NoteEditor::recordButtonId).findColour (TextButton::buttonColourId), NoteEditor::idleColour);
    EXPECT_TRUE (book->getButton (NoteEditor::replaceButtonId).isEnabled());
    EXPECT_TRUE (book->getButton (NoteEditor::playRecordingButtonId).isEnabled());
    EXPECT_NE (book->getRecordingLengthLabel().getText(), "0:00.00");

    // Replace: the take is the retell now.
    const auto takeSize = book->getRecorder().getTempFile().getSize();
    book->press (NoteEditor::replaceButtonId);
    EXPECT_EQ (retell.getSize(), takeSize);
    EXPECT_GT (retell.getSize(), 4);
    EXPECT_FALSE (book->getRecorder().getTempFile().exists());
    EXPECT_FALSE (book->getButton (NoteEditor::replaceButtonId).isEnabled());
    EXPECT_TRUE (book->getButton (NoteEditor::playRetellButtonId).isEnabled());
    EXPECT_NE (book->getRetellLengthLabel().getText(), "0:00.00");
    EXPECT_EQ (notesButtonColour (w.main), Colours::red);
    EXPECT_TRUE (boxes.askedNothingButALostTake());

    // The retell plays to its end and the player comes back to the start.
    book->press (NoteEditor::playRetellButtonId);
    EXPECT_TRUE (book->getPlayer().isPlaying());
    EXPECT_EQ (book->getButton (NoteEditor::playRetellButtonId).getButtonText(), "Stop");
    EXPECT_FALSE (book->getButton (NoteEditor::recordButtonId).isEnabled());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return book->getButton (NoteEditor::playRetellButtonId).getButtonText() == "Play"; }, 30000));
    EXPECT_FALSE (book->getPlayer().isPlaying());
    EXPECT_TRUE (book->getButton (NoteEditor::recordButtonId).isEnabled());

    // A second take can't replace the retell in a folder that can't be
    // written (or on a full disk): a box, and the retell as it was.
    ASSERT_TRUE (recordTake (*book, 0.5));
    {
        MemoryBlock before, after;
        retell.loadFileAsData (before);
        std::unique_ptr<SafeFileWriter::ScopedDiskLimit> limit;
        ScopedReadOnlyFolder locked (temp);

        if (! locked.isLocked())
            limit = std::make_unique<SafeFileWriter::ScopedDiskLimit> (100);

        book->press (NoteEditor::replaceButtonId);
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.last().title, "Oops");
        EXPECT_TRUE (boxes.last().text.startsWith ("The recording could not replace the retell")) << boxes.last().text;
        retell.loadFileAsData (after);
        EXPECT_EQ (after, before);
        EXPECT_TRUE (book->getRecorder().getTempFile().existsAsFile());
        EXPECT_TRUE (book->getButton (NoteEditor::replaceButtonId).isEnabled());
    }
    boxes.requests.clear();

    // Title and notes, OK: one undo step, written into the course XML.
    const auto notes = String ("  Hello there. How are you? Fine, thanks; Good bye.\n  ");
    book->getTitleEditor().setText ("Lesson one");
    book->getNotesEditor().setText (notes);
    book->press (NoteEditor::okButtonId);
    EXPECT_FALSE (book->isVisible());
    ASSERT_TRUE (waitUntilSaved (w.model()));

    auto saved = savedCourse();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute (CourseName), "Lesson one");
    EXPECT_EQ (saved->getStringAttribute (Notes), notes.trim());
    EXPECT_EQ (undoManager->getUndoDescription(), "Edit course title and notes");
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_EQ (w.main.getFunctionZone().getButton (FunctionZone::undoButton).getTooltip(),
               "Undo: Edit course title and notes [Ctrl+Z]");
    // Every button names its keys by their caps.
    EXPECT_TRUE (w.main.getFunctionZone().getButton (FunctionZone::playButton).getTooltip().endsWith (" [Space]"))
        << w.main.getFunctionZone().getButton (FunctionZone::playButton).getTooltip();
    EXPECT_TRUE (w.window.getName().contains ("Lesson one")) << w.window.getName();

    // OK with nothing changed only hides the window.
    w.key (KeyPress (KeyPress::F4Key));
    EXPECT_TRUE (book->isVisible());
    EXPECT_EQ (book->getNotesEditor().getText(), notes.trim());
    book->press (NoteEditor::okButtonId);
    EXPECT_FALSE (book->isVisible());
    EXPECT_EQ (undoManager->getUndoDescription(), "Edit course title and notes");

    // Input selected text: the chunk goes into the current sentence, the
    // next sentence becomes current with the next chunk highlighted; the
    // last sentence is filled and nothing goes round to the first one.
    w.key (KeyPress (KeyPress::F4Key));
    auto& editor = book->getNotesEditor();
    w.controller().goToFirstSentence();
    editor.setHighlightedRegion ({ 0, 12 });
    EXPECT_EQ (editor.getHighlightedText(), "Hello there.");
    const StringArray expected { "Hello there.", "How are you?", "Fine, thanks;" };

    for (int i = 0; i < 3; ++i)
    {
        book->press (NoteEditor::inputSelectedButtonId);
        EXPECT_EQ (w.model().getSentenceProperty (i, EnglishText).toString(), expected[i]);
        EXPECT_EQ (w.model().getCurrentIndex(), jmin (i + 1, 2));
    }

    EXPECT_EQ (editor.getHighlightedText(), String());
    EXPECT_EQ (editor.getText(), " Good bye.");
    book->press (NoteEditor::inputSelectedButtonId);
    EXPECT_EQ (w.model().getSentenceProperty (0, EnglishText).toString(), "Hello there.");
    EXPECT_EQ (w.model().getSentenceProperty (2, EnglishText).toString(), "Fine, thanks;");
    EXPECT_EQ (w.model().getCurrentIndex(), 2);
    EXPECT_TRUE (boxes.requests.empty());

    // Archiving with changed notes asks to save them first; the package
    // holds the retell.
    editor.setText ("Changed notes");
    boxes.script ({ 1, 1 }); // archive, save the notes
    w.controller().archiveCourse();
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_TRUE (boxes.requests[0].text.startsWith ("Are you sure you want to archive this course")) << boxes.requests[0].text;
    EXPECT_EQ (boxes.requests[1].title, "Confirm");
    EXPECT_EQ (boxes.requests[1].text, "The notes or the title have changed. Do you want to save them?");
    EXPECT_EQ (boxes.requests[1].buttons, StringArray ({ "Save", "Discard" }));
    EXPECT_FALSE (w.model().isCourseOpen());
    EXPECT_EQ (w.controller().getNoteEditor(), nullptr);

    const auto package = SystemData::getCourseFolder().getChildFile (courseName + ".mvx");
    ASSERT_TRUE (package.existsAsFile());
    ZipFile zip (package);
    ASSERT_NE (zip.getEntry (courseName + "-retell.ogg"), nullptr);
    EXPECT_GT (zip.getEntry (courseName + "-retell.ogg")->uncompressedSize, 4);
    auto packed = CourseFiles::readPackageXml (package);
    ASSERT_NE (packed, nullptr);
    EXPECT_EQ (packed->getStringAttribute (Notes), "Changed notes");
}

// Closing the window with changed texts asks; "Discard" leaves the course
// as it was. A course closed without a recording loses its empty retell
// file.
TEST (NoteEditor, ClosingAsksAboutChangedTexts)
{
    ScopedServices services (true);
    ScriptedResponder boxes;
    auto window = std::make_unique<MainAreaWindow> (true);
    auto& w = *window;

    const auto temp = SystemData::getTempFolder();
    const auto xml = makeTestCourse (temp, courseName, { { "0", "44099" }, { "88200", "132299" } });
    ASSERT_TRUE (w.controller().openCourse (xml));

    struct Case { const char* what; std::function<void (NoteEditor&)> close; bool changed; int answer; bool saved; };
    const Case cases[] = {
        { "F4, unchanged", [&] (NoteEditor&) { w.key (KeyPress (KeyPress::F4Key)); }, false, 1, false },
        { "Cancel, discard", [] (NoteEditor& b) { b.press (NoteEditor::cancelButtonId); }, true, 0, false },
        { "close button, discard", [] (NoteEditor& b) { b.userTriedToCloseWindow(); }, true, 0, false },
        { "quitting, discard", [&] (NoteEditor&) { w.controller().closeToolWindows(); }, true, 0, false },
        { "F4, save", [&] (NoteEditor&) { w.key (KeyPress (KeyPress::F4Key)); }, true, 1, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        boxes.requests.clear();
        w.key (KeyPress (KeyPress::F4Key));
        auto* book = w.controller().getNoteEditor();
        ASSERT_NE (book, nullptr);
        ASSERT_TRUE (book->isVisible());
        EXPECT_EQ (book->getNotesEditor().getText(), String());

        if (c.changed)
        {
            book->getNotesEditor().setText ("Some notes");
            boxes.script ({ c.answer });
        }
        c.close (*book);

        EXPECT_FALSE (book->isVisible());
        EXPECT_EQ (boxes.requests.size(), c.changed ? 1u : 0u);
        EXPECT_EQ (book->getNotesEditor().getText(), String());
        EXPECT_EQ (w.model().getSentenceProperty (-1, Notes).toString(), c.saved ? "Some notes" : "");

        if (c.saved)
        {
            EXPECT_EQ (notesButtonColour (w.main), Colours::red);
        }
    }

    // Quitting keeps the course for the next start, without the empty
    // retell file.
    const auto retell = temp.getChildFile (courseName + "-retell.ogg");
    EXPECT_TRUE (retell.existsAsFile());
    window.reset();
    EXPECT_FALSE (retell.exists());
    EXPECT_TRUE (xml.existsAsFile());
}

// Handing the selected notes over to a sentence that has a text asks first
// (Return keeps the text); discarding the notes' changes puts back every
// text they replaced.
TEST (NoteEditor, HandingOverAsksBeforeReplacingAndDiscardingPutsTextsBack)
{
    ScopedServices services (true);
    ScriptedResponder boxes;
    MainAreaWindow w (true);

    const auto temp = SystemData::getTempFolder();
    const auto xml = makeTestCourse (temp, courseName, { { "0", "44099", "From the subtitles." }, { "88200", "132299" } });
    ASSERT_TRUE (w.controller().openCourse (xml));
    w.controller().goToFirstSentence();
    w.key (KeyPress (KeyPress::F4Key));
    auto* book = w.controller().getNoteEditor();
    ASSERT_NE (book, nullptr);
    auto& editor = book->getNotesEditor();
    editor.setText ("First line. Second line.");

    auto handOver = [&] (int answer)
    {
        boxes.requests.clear();
        boxes.script ({ answer });
        book->press (NoteEditor::inputSelectedButtonId);
    };

    // Keep: nothing moves.
    editor.setHighlightedRegion ({ 0, 11 });
    handOver (0);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Replace sentence text");
    EXPECT_TRUE (boxes.requests[0].text.contains ("From the subtitles.")) << boxes.requests[0].text;
    EXPECT_EQ (boxes.requests[0].buttons, StringArray ({ "Replace", "Keep" }));
    EXPECT_EQ (boxes.requests[0].returnButton, 1);
    EXPECT_EQ (w.model().getSentenceProperty (0, EnglishText).toString(), "From the subtitles.");
    EXPECT_EQ (editor.getText(), "First line. Second line.");
    EXPECT_EQ (w.model().getCurrentIndex(), 0);

    // Replace, then an empty sentence takes the next chunk without a question.
    handOver (1);
    EXPECT_EQ (w.model().getSentenceProperty (0, EnglishText).toString(), "First line.");
    EXPECT_EQ (w.model().getCurrentIndex(), 1);
    handOver (1);
    EXPECT_EQ (boxes.requests.size(), 0u);
    EXPECT_EQ (w.model().getSentenceProperty (1, EnglishText).toString(), "Second line.");

    // Cancel, discard: both sentences have their texts of before.
    boxes.script ({ 0 });
    book->press (NoteEditor::cancelButtonId);
    EXPECT_FALSE (book->isVisible());
    EXPECT_EQ (w.model().getSentenceProperty (0, EnglishText).toString(), "From the subtitles.");
    EXPECT_EQ (w.model().getSentenceProperty (1, EnglishText).toString(), "");
    EXPECT_EQ (w.model().getSentenceProperty (-1, Notes).toString(), "");
}

// The note book in each interface language, with a retell and a take.
TEST (NoteEditor, Photographed)
{
    for (int language : { 1, 2, 3 })
    {
        ScopedServices services (true, language);
        dynamic_cast<VxLookAndFeel&> (LookAndFeel::getDefaultLookAndFeel()).applyDefaultTypeface();
        ASSERT_EQ (fixtures::setInputChannels (*deviceManager, 1), String());
        ScriptedResponder boxes;
        MainAreaWindow w (true);
        const auto xml = makeTestCourse (SystemData::getTempFolder(), courseName, { { "0", "44099" }, { "88200", "132299" } });
        ASSERT_TRUE (w.controller().openCourse (xml));

        w.key (KeyPress (KeyPress::F4Key));
        auto* book = w.controller().getNoteEditor();
        ASSERT_NE (book, nullptr);
        ASSERT_TRUE (recordTake (*book, 1.0));
        book->press (NoteEditor::replaceButtonId);
        ASSERT_TRUE (recordTake (*book, 2.0));
        book->getTitleEditor().setText ("Lesson one");
        book->getNotesEditor().setText (String::fromUTF8 ("Hello there. How are you? Fine, thanks.\n你好。"));
        runMessageLoopUntil ([] { return false; }, 300);
        savePicture (*book, "note-book/note-book-" + languageTag (language) + ".png");
        // Notes in either language are drawn, whatever the interface's.
        for (auto* editor : { &book->getTitleEditor(), &book->getNotesEditor() })
            EXPECT_TRUE (drawsEveryCharacter (editor->getFont(), String::fromUTF8 ("Fine, 你好。謝謝"))) << language;
        EXPECT_EQ (book->getButton (NoteEditor::inputSelectedButtonId).getButtonText(), TRANS ("Input selected text"));
        EXPECT_TRUE (boxes.askedNothingButALostTake());

        w.controller().closeCourse();
    }
}
