#include "app/window/ShowOriginTextComponent.h"
#include "base/Globals.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"

ShowOriginTextComponent::ShowOriginTextComponent (CourseModel& m, int sentenceIndex)
    : model (m), index (sentenceIndex)
{
    textLabel.setFont (Font (25.0f, Font::plain));
    textLabel.setJustificationType (Justification::centred);
    textLabel.setText (model.getSentenceProperty (index, CourseIds::EnglishText).toString(), dontSendNotification);
    textLabel.addListener (this);
    addAndMakeVisible (textLabel);

    closeButton.setButtonText (TRANS ("Close"));
    closeButton.setTooltip (TRANS ("Shortcut: ") + "[return], [ESC]");
    closeButton.addShortcut (KeyPress (KeyPress::returnKey));
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    modifyButton.setButtonText (TRANS ("Modify"));
    modifyButton.setTooltip (TRANS ("Shortcut: ") + "[M]");
    modifyButton.addShortcut (KeyPress ('m'));
    modifyButton.addListener (this);
    addAndMakeVisible (modifyButton);

    setSize (560, 100);
}

ShowOriginTextComponent::~ShowOriginTextComponent() = default;

void ShowOriginTextComponent::paint (Graphics& g)
{
    g.fillAll (Colours::lightgrey);
}

void ShowOriginTextComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    textLabel.setBounds (3, 3, w - 6, h - 40);
    closeButton.setBounds (w / 2 - 65, h - 30, 60, 25);
    modifyButton.setBounds (w / 2 + 5, h - 30, 60, 25);
}

void ShowOriginTextComponent::parentHierarchyChanged()
{
    // The dialog opens with the keyboard focus on "Close" (once its window
    // is on the screen).
    MessageManager::callAsync ([safe = SafePointer<ShowOriginTextComponent> (this)]
    {
        if (safe != nullptr && safe->isShowing())
            safe->closeButton.grabKeyboardFocus();
    });
}

void ShowOriginTextComponent::buttonClicked (Button* button)
{
    if (button == &modifyButton)
    {
        textLabel.showEditor();
    }
    else if (button == &closeButton)
    {
        if (auto* dialog = findParentComponentOfClass<DialogWindow>())
            dialog->exitModalState (0);
    }
}

void ShowOriginTextComponent::labelTextChanged (Label*)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction (TRANS ("Modify foreign text"));

    model.setSentenceProperty (index, CourseIds::EnglishText, textLabel.getText(), true);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}
