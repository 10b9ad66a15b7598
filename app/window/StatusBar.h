#pragma once

#include "app/JuceHeader.h"

// The row at the bottom of the main area: on the left the current sentence's
// number and length and the unfamiliar and total sentence counts, on the
// right the play position and the course length. Narrow widths drop labels.
class StatusBar : public Component
{
public:
    enum Field
    {
        unfamiliarCount = 0,
        sentenceCount = 1,
        sentenceNumber = 2,
        sentenceLength = 3,
        playPosition = 4,
        courseLength = 5
    };

    StatusBar();
    ~StatusBar() override;

    // Field 0 to 5 shows the text in labels 0 to 5 (field 2 adds " -").
    void setField (int field, const String& text);
    // Counts back to "0", times to "00:00.00".
    void clearFields();
    // The text colour of every label from the "StatusbarTextColour" setting.
    void updateTextColour();

    // Labels 0 to 5 are the fields; 6 and 7 the "/" between 0 and 1 and
    // between 4 and 5.
    Label& getLabel (int index) const { return *labels.getUnchecked (index); }
    static constexpr int numLabels = 8;

    void paint (Graphics&) override;
    void resized() override;

private:
    OwnedArray<Label> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};
