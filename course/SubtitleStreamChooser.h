#pragma once

#include "base/JuceHeader.h"

#include <vector>

struct SubtitleStream;

// The modal question which of a video's subtitle streams to import: the
// streams in a list box (best first, the first one chosen), "OK" and "No
// subtitles". The dialog's result is the chosen stream's index + 1, the
// number of streams + 1 for "No subtitles", 0 when it was closed.
class SubtitleStreamChooser : public Component
{
public:
    explicit SubtitleStreamChooser (const StringArray& descriptions);

    // Asks through the dialog seam: the chosen index, or -1 for none.
    static int ask (const std::vector<SubtitleStream>& streams);

    const StringArray& getChoices() const noexcept { return choices; }

    void resized() override;

private:
    StringArray choices;
    Label prompt;
    ComboBox list;
    TextButton okButton, noneButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubtitleStreamChooser)
};
