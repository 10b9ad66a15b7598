#pragma once

#include "base/JuceHeader.h"

class CourseModel;

// The content of the "Origin text" dialog: the foreign text of one sentence
// in large letters, a "Close" button (Return, Escape) and a "Modify" button
// ('m') that opens the text for editing. An edited text is one undo step
// "Modify foreign text".
class ShowOriginTextComponent : public Component,
                                public Button::Listener,
                                public Label::Listener
{
public:
    ShowOriginTextComponent (CourseModel& model, int sentenceIndex);
    ~ShowOriginTextComponent() override;

    Label& getTextLabel() noexcept { return textLabel; }
    Button& getCloseButton() noexcept { return closeButton; }
    Button& getModifyButton() noexcept { return modifyButton; }

    void paint (Graphics& g) override;
    void resized() override;
    void buttonClicked (Button* button) override;
    void labelTextChanged (Label* label) override;

private:
    void parentHierarchyChanged() override;

    CourseModel& model;
    const int index;
    Label textLabel;
    TextButton closeButton, modifyButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowOriginTextComponent)
};
