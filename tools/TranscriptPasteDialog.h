#pragma once

#include "base/JuceHeader.h"

// "Paste transcript": the modal dialog with a box for the text of the open
// course's recording (one sentence a line, or running text; an English line
// followed by its Chinese line fills both texts), and the alignment behind a
// progress window with Cancel.
class TranscriptPasteDialog : public Component
{
public:
    // Keeps `text` up to date with the box while it is shown, and leaves
    // the box's text there when it goes.
    explicit TranscriptPasteDialog (String& text);
    ~TranscriptPasteDialog() override;

    // Asks through the dialog seam; false when the learner cancelled.
    static bool ask (String& text);

    // Runs work behind a progress window ("Aligning the transcript with the
    // recording..."); it gets the progress and the question whether to
    // stop. False when the learner cancelled.
    static bool runBehindProgress (const std::function<void (const std::function<void (double)>&,
                                                             const std::function<bool()>&)>& work);

    TextEditor& getTextBox() noexcept { return textBox; }
    TextButton& getAlignButton() noexcept { return alignButton; }

    void resized() override;

private:
    String& text;
    Label prompt;
    TextEditor textBox;
    TextButton alignButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranscriptPasteDialog)
};
