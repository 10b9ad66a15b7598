#pragma once

#include "audio/TransportPlayer.h"
#include "audio/EffectAudioSource.h"
#include "audio/TimeStretchAudioSource.h"

// Plays one sentence of the open course at a time, at the learner's volume.
// Its AudioSourcePlayer is not an audio callback of the device manager: the
// mixer window forwards the device callbacks to it, so the player is heard
// only while that window exists.
//
// The course audio is decoded ahead on a thread of the player's own, so the
// audio thread only copies samples that are already in memory: it never
// reads the file or decodes. Loading a sentence and starting at a new place
// wait (on the message thread) until the first samples there are ready.
//
// Between the decoded samples and the volume a time-stretcher plays the
// sentence at the learner's speed with the pitch kept (left out at 1.0).
// The transport's position and length stay in the recording's time.
class AudioSentencesPlayer : public TransportPlayer<AudioSentencesPlayer>
{
public:
    AudioSentencesPlayer();
    ~AudioSentencesPlayer() override;

    // Stops, removes the sentence and sets the volume back to 100 %.
    // Listeners are not told.
    void reset();

    // Takes ownership of the reader and makes it the current sentence,
    // playing on when the player was playing. A null reader removes the
    // sentence and stops (telling playbackStopped).
    void loadSentence (AudioFormatReader* reader);

    // Starts at startSeconds, or at the current position when negative.
    void play (double startSeconds);

    bool hasSentence() const noexcept { return effectSource != nullptr; }
    // How many sentences it has loaded (for tests and benchmarks).
    int getNumLoads() const noexcept { return numLoads; }
    // How many starts of the current sentence its stretcher took over made
    // ready off the audio thread (for tests and benchmarks).
    int getNumPrimedStarts() const noexcept { return stretchSource != nullptr ? stretchSource->getNumPrimedStarts() : 0; }

    // The callback that the mixer window forwards the device to.
    AudioSourcePlayer& getSourcePlayer() noexcept { return sourcePlayer; }

    // The volume factor, 1.0 = 100 %; a change is heard from the next block on.
    void setVolume (float newGain);
    float getVolume() const noexcept { return gain.load(); }

    // The listening speed (0.5 - 1.5, 1.0 = as recorded); a change is heard
    // from the next block on, also in the middle of a sentence.
    void setSpeed (double newSpeed);
    double getSpeed() const noexcept { return speed.load(); }

private:
    bool hasSource() const override { return effectSource != nullptr; }
    void waitUntilBuffered (int64 position);

    TimeSliceThread readAheadThread { "Sentence read-ahead" };
    AudioFormatReader* bufferedReader = nullptr; // owned by effectSource
    TimeStretchAudioSource* stretchSource = nullptr; // owned by effectSource
    std::unique_ptr<EffectAudioSource> effectSource;
    std::atomic<float> gain { 1.0f };
    std::atomic<double> speed { 1.0 };
    int numLoads = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSentencesPlayer)
};
