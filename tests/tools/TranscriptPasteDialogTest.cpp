/*
 * Drives one dialog per language through empty, filled and blank text, running the message loop
 * after each change until the Align button follows.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "tools/TranscriptPasteDialog.h"
#include "course/CourseTestSupport.h"

// The dialog as the learner sees it, in the three interface languages, with
// a bilingual transcript pasted; Align waits for some text.
TEST (TranscriptPasteDialog, IsPhotographedInThreeLanguagesAndWaitsForText)
{
    for (int language : { 1, 2, 3 })
    {
        ScopedServices services (false, language);
        // The dialog writes the pasted text back into this string while it is open, so the string
        // is declared first and outlives it.
        String text;
        TranscriptPasteDialog dialog (text);
        EXPECT_FALSE (dialog.getAlignButton().isEnabled());

        dialog.getTextBox().setText (String::fromUTF8 ("Good morning, my name is Xiaoming Zhang.\n早上好，我叫张小明。\n"
                                                       "The quick brown fox jumps over the lazy dog.\n敏捷的棕色狐狸跳过了懒狗。\n"),
                                     true);
        // The text box posts its change notice as a message, so a check straight after setText
        // would still find the button disabled.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog.getAlignButton().isEnabled(); }, 2000));
        EXPECT_TRUE (text.startsWith ("Good morning"));
        dialog.setVisible (true);
        savePicture (dialog, "transcript/paste-dialog-" + languageTag (language) + ".png");

        // Three characters, but all white space: this counts as no text and must disable the
        // button again.
        dialog.getTextBox().setText (" \n ", true);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! dialog.getAlignButton().isEnabled(); }, 2000));
    }
}
