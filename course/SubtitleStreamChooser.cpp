#include "course/SubtitleStreamChooser.h"
#include "base/Dialogs.h"
#include "course/FFmpegSubtitleStreams.h"

SubtitleStreamChooser::SubtitleStreamChooser (const StringArray& descriptions)
    : choices (descriptions),
      okButton (TRANS ("OK")),
      noneButton (TRANS ("No subtitles"))
{
    prompt.setText (TRANS ("This video holds several subtitles. Which shall give the texts of the sentences?"),
                    dontSendNotification);
    addAndMakeVisible (prompt);

    list.addItemList (choices, 1);
    list.setSelectedItemIndex (0, dontSendNotification);
    addAndMakeVisible (list);

    auto finish = [this] (int result)
    {
        if (auto* dialog = findParentComponentOfClass<DialogWindow>())
            dialog->exitModalState (result);
    };

    okButton.onClick = [this, finish] { finish (list.getSelectedItemIndex() + 1); };
    noneButton.onClick = [this, finish] { finish (choices.size() + 1); };
    okButton.addShortcut (KeyPress (KeyPress::returnKey));
    addAndMakeVisible (okButton);
    addAndMakeVisible (noneButton);

    setSize (520, 116);
}

void SubtitleStreamChooser::resized()
{
    auto area = getLocalBounds().reduced (12);
    prompt.setBounds (area.removeFromTop (30));
    area.removeFromTop (6);
    list.setBounds (area.removeFromTop (26));
    auto buttons = area.removeFromBottom (28);
    noneButton.setBounds (buttons.removeFromRight (120));
    buttons.removeFromRight (8);
    okButton.setBounds (buttons.removeFromRight (90));
}

int SubtitleStreamChooser::ask (const std::vector<SubtitleStream>& streams)
{
    StringArray descriptions;

    for (auto& stream : streams)
        descriptions.add (FFmpegSubtitleStreams::describe (stream));

    DialogWindow::LaunchOptions options;
    Dialogs::prepareDialogOptions (options, TRANS ("Choose the subtitles to import"),
                                   new SubtitleStreamChooser (descriptions));
    const int chosen = Dialogs::runModalDialog (options);
    return chosen >= 1 && chosen <= (int) streams.size() ? chosen - 1 : -1;
}
