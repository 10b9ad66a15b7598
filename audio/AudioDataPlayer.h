#pragma once

#include "app/JuceHeader.h"

// A player for whole files or single readers, with a read-ahead buffer on its
// own thread. It is an audio callback of the process-wide device manager for
// its whole life, so it is heard beside the sentence player.
class AudioDataPlayer : private ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The file played to its end (never for the player's own start, stop
        // or load).
        virtual void playbackFinished (AudioDataPlayer* player) = 0;
        virtual void playbackStarted (AudioDataPlayer* player) = 0;
        virtual void playbackStopped (AudioDataPlayer* player) = 0;
    };

    AudioDataPlayer();
    ~AudioDataPlayer() override;

    // Takes ownership of the reader (null: no source). Stops without telling
    // the listeners; a play() that follows at once starts the new reader.
    void loadReader (AudioFormatReader* reader);

    // Opens the file with the process-wide format manager and loads it;
    // false when no reader could be made for it.
    bool loadFile (const File& file);

    void play();
    void stop();
    bool isPlaying() const;

    AudioTransportSource& getTransport() noexcept { return transportSource; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    void changeListenerCallback (ChangeBroadcaster* source) override;
    template <typename Callback> void callListeners (Callback&& callback);
    bool hasStoppedAtEnd() const;

    AudioTransportSource transportSource;
    AudioSourcePlayer sourcePlayer;
    TimeSliceThread readAheadThread { "AudioDataPlayer's TimeSliceThread" };
    std::unique_ptr<AudioFormatReaderSource> readerSource;
    Array<Listener*> listeners;
    bool addedToDevice = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDataPlayer)
};
