#include "audio/AudioSentencesPlayer.h"

AudioSentencesPlayer::AudioSentencesPlayer()
{
    reset();
}

AudioSentencesPlayer::~AudioSentencesPlayer()
{
    transportSource.setSource (nullptr);
    effectSource.reset();
}

void AudioSentencesPlayer::reset()
{
    transportSource.stop();
    transportSource.setSource (nullptr);
    effectSource.reset();
    gain = 1.0f;
}

void AudioSentencesPlayer::loadSentence (AudioFormatReader* reader)
{
    stopListening();
    const bool wasPlaying = transportSource.isPlaying();
    transportSource.stop();
    transportSource.setSource (nullptr);

    if (reader == nullptr)
    {
        effectSource.reset();
        stop(); // tells playbackStopped and listens again
        return;
    }

    const double sourceRate = reader->sampleRate;
    effectSource = std::make_unique<EffectAudioSource> (reader, true);
    effectSource->setInitialGain (gain.load());
    transportSource.setSource (effectSource.get(), 0, nullptr, sourceRate);

    if (wasPlaying)
        transportSource.start();

    listenAgain();
}

void AudioSentencesPlayer::play (double startSeconds)
{
    startAndTell ([this, startSeconds]
    {
        // The transport ignores a position while it doesn't know its sample rate.
        if (startSeconds >= 0)
            transportSource.setPosition (startSeconds);
    });
}

void AudioSentencesPlayer::setVolume (float newGain)
{
    gain = newGain;

    if (effectSource != nullptr)
        effectSource->gain = newGain;
}
