#pragma once

#include "base/JuceHeader.h"

class AudioDataPlayer;

// A small player shown in a call-out box: the position and the length as
// time texts, a slider to move through the audio. It starts playing at once
// and closes its call-out box when the audio has played to its end.
class SimpleListenComponent : public Component,
                              private Timer,
                              private Slider::Listener
{
public:
    // Takes the reader and plays it.
    explicit SimpleListenComponent (std::unique_ptr<AudioFormatReader> reader);
    ~SimpleListenComponent() override;

    void paint (Graphics&) override;
    void resized() override;

    AudioDataPlayer& getPlayer() noexcept { return *player; }
    // Stops the sound where it is, or plays on from there (from the start
    // when it had played to the end).
    void togglePlaying();
    bool isPlaying() const;
    TextButton& getPlayButton() noexcept { return *playButton; }

    enum class EntryStatus
    {
        ok,
        missing,  // the package has no such entry (or can't be read at all)
        damaged   // the entry is there but holds no audio the program reads
    };

    // A reader of a package's audio entry. The entry is read into memory
    // (checked against its CRC), so the reader depends on no open archive.
    static std::unique_ptr<AudioFormatReader> openPackageEntry (const File& package, const String& entryName,
                                                                AudioFormatManager& formats, EntryStatus& status);

    // A reader of the last entry of a package (courseware) that holds audio
    // the program reads, read into memory as above; null when none does.
    static std::unique_ptr<AudioFormatReader> openLastAudioEntry (const File& package, AudioFormatManager& formats);

    // The largest entry read into memory to be listened to.
    static constexpr int64 maxEntryBytes = (int64) 1 << 30;

private:
    void timerCallback() override;
    void sliderValueChanged (Slider*) override;

    std::unique_ptr<Label> positionLabel, lengthLabel;
    std::unique_ptr<Slider> positionSlider;
    std::unique_ptr<TextButton> playButton;
    std::unique_ptr<AudioDataPlayer> player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleListenComponent)
};
