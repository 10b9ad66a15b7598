#pragma once

#include "base/JuceHeader.h"

// The waveform of a take while it is recorded and after. Transparent: only
// the waveform is drawn. While `showWholeRecording` is off the time axis
// spans at least 30 s, so a short take grows from the left; when on, the
// axis spans exactly the take.
class RecordingThumbnail : public Component,
                           private ChangeListener
{
public:
    RecordingThumbnail();
    ~RecordingThumbnail() override;

    // To be handed to an AudioRecorder.
    AudioThumbnail& getAudioThumbnail() noexcept { return thumbnail; }

    // The caller repaints when it needs to.
    void setShowWholeRecording (bool shouldShowWhole) noexcept { showWholeRecording = shouldShowWhole; }
    bool isShowingWholeRecording() const noexcept { return showWholeRecording; }

    void setWaveformColour (Colour colour) noexcept { waveformColour = colour; }
    Colour getWaveformColour() const noexcept { return waveformColour; }

    // Forgets the take: nothing is drawn until the next one grows.
    void clear();

    // The seconds the width of the component stands for now (0: nothing drawn).
    double getShownSeconds() const;

    void paint (Graphics& g) override;

    static constexpr double minimumShownSeconds = 30.0;

private:
    void changeListenerCallback (ChangeBroadcaster* source) override;

    // The thumbnail is only fed blocks, never asked to open a file; it
    // needs a format manager to be built with all the same.
    AudioFormatManager noFormats;
    AudioThumbnailCache thumbnailCache { 3 };
    AudioThumbnail thumbnail { 512, noFormats, thumbnailCache };
    Colour waveformColour { Colours::green };
    bool showWholeRecording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingThumbnail)
};
