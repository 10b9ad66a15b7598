/*
 * Lets the user edit a text in a modal box, and runs a long job on a background thread behind a
 * progress window. The box and the caller share one String by reference: ask hands it to the
 * dialog, changes are copied into it, and the buttons end the modal state with 1 or 0, which ask
 * turns into its answer. runBehindProgress does not depend on the dialog and returns once the
 * thread has ended.
 */
#include "tools/TranscriptPasteDialog.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    using Progress = std::function<void (double)>;
    using Stop = std::function<bool()>;

    // Runs work on its own thread, so work must not touch components directly. After Cancel the
    // thread gets 10000 ms to end, so work has to call the stop function often enough.
    class AlignJob : public ThreadWithProgressWindow
    {
    public:
        explicit AlignJob (const std::function<void (const Progress&, const Stop&)>& w)
            : ThreadWithProgressWindow (TRANS ("Aligning the transcript with the recording..."), true, true, 10000,
                                        TRANS ("Cancel")),
              work (w)
        {
        }

        void run() override
        {
            // A value outside 0 to 1 shows a bar without a known amount until work first reports;
            // the limit below keeps reports from bringing that state back.
            setProgress (-1.0);
            work ([this] (double p) { setProgress (jlimit (0.0, 1.0, p)); }, [this] { return threadShouldExit(); });
        }

    private:
        // Only a reference: the function has to outlive the job, which holds in runBehindProgress
        // as runThread returns before either goes.
        const std::function<void (const Progress&, const Stop&)>& work;
    };
}

TranscriptPasteDialog::TranscriptPasteDialog (String& textToFill)
    : text (textToFill), alignButton (TRANS ("Align")), cancelButton (TRANS ("Cancel"))
{
    prompt.setText (TRANS ("Paste the text of the recording: one sentence a line, or running text. "
                           "A Chinese line after an English line becomes its translation."),
                    dontSendNotification);
    prompt.setJustificationType (Justification::topLeft);
    prompt.setMinimumHorizontalScale (1.0f);

    textBox.setMultiLine (true, true);
    textBox.setReturnKeyStartsNewLine (true);
    textBox.setScrollbarsShown (true);
    textBox.setColour (TextEditor::backgroundColourId, Colours::white);
    textBox.setColour (TextEditor::textColourId, Colours::black);
    textBox.setColour (TextEditor::outlineColourId, Colours::grey);
    textBox.setIndents (6, 5);
    // The font of the cards' native texts: it has the Chinese lines' glyphs
    // in every interface language.
    textBox.setFont (systemData != nullptr ? systemData->nativeFont.withHeight (17.0f).withStyle (Font::plain)
                                           : Font (17.0f));
    textBox.setText (text, false);
    textBox.onTextChange = [this]
    {
        text = textBox.getText();
        alignButton.setEnabled (text.trim().isNotEmpty());
    };
    textBox.setWantsKeyboardFocus (true);

    // The window is looked up at the click, because the component has no parent yet while it is
    // being constructed.
    auto finish = [this] (int result)
    {
        if (auto* dialog = findParentComponentOfClass<DialogWindow>())
            dialog->exitModalState (result);
    };

    alignButton.onClick = [finish] { finish (1); };
    cancelButton.onClick = [finish] { finish (0); };
    alignButton.setEnabled (text.trim().isNotEmpty());

    for (auto* c : std::initializer_list<Component*> { &prompt, &textBox, &alignButton, &cancelButton })
        addAndMakeVisible (c);

    setWantsKeyboardFocus (false);
    setSize (560, 380);
}

TranscriptPasteDialog::~TranscriptPasteDialog()
{
    // Takes in a last change the editor has not reported yet; the caller's String must therefore
    // outlive this component.
    text = textBox.getText();
}

void TranscriptPasteDialog::resized()
{
    auto area = getLocalBounds().reduced (14, 12);
    prompt.setBounds (area.removeFromTop (44));
    area.removeFromTop (4);
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (10);
    textBox.setBounds (area);
    cancelButton.setBounds (buttons.removeFromRight (100));
    buttons.removeFromRight (8);
    alignButton.setBounds (buttons.removeFromRight (100));
}

bool TranscriptPasteDialog::ask (String& text)
{
    DialogWindow::LaunchOptions launch;
    Dialogs::prepareDialogOptions (launch, TRANS ("Paste transcript"), new TranscriptPasteDialog (text));
    launch.resizable = true;
    // After Cancel the caller's String holds the edited text too, so go by the result.
    return Dialogs::runModalDialog (launch) == 1 && text.trim().isNotEmpty();
}

bool TranscriptPasteDialog::runBehindProgress (const std::function<void (const Progress&, const Stop&)>& work)
{
    AlignJob job (work);
    return job.runThread();
}
