#include "audio/AudioSentencesPlayer.h"

AudioSentencesPlayer::AudioSentencesPlayer()
{
    reset();
    transportSource.addChangeListener (this);
    sourcePlayer.setSource (&transportSource);
}

AudioSentencesPlayer::~AudioSentencesPlayer()
{
    transportSource.removeChangeListener (this);
    sourcePlayer.setSource (nullptr);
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
    transportSource.removeChangeListener (this);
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

    transportSource.addChangeListener (this);

    if (wasPlaying)
        catchUpOnMissedEnd();
}

void AudioSentencesPlayer::play (double startSeconds)
{
    transportSource.removeChangeListener (this);

    // The transport ignores a position while it doesn't know its sample rate.
    if (startSeconds >= 0)
        transportSource.setPosition (startSeconds);

    transportSource.start();
    callListeners ([this] (Listener& l) { l.playbackStarted (this); });
    transportSource.addChangeListener (this);
    catchUpOnMissedEnd();
}

void AudioSentencesPlayer::stop()
{
    transportSource.removeChangeListener (this);
    transportSource.stop();
    callListeners ([this] (Listener& l) { l.playbackStopped (this); });
    transportSource.addChangeListener (this);
}

bool AudioSentencesPlayer::isPlaying() const
{
    return transportSource.isPlaying();
}

void AudioSentencesPlayer::setVolume (float newGain)
{
    gain = newGain;

    if (effectSource != nullptr)
        effectSource->gain = newGain;
}

void AudioSentencesPlayer::addListener (Listener* listener)    { listeners.addIfNotAlreadyThere (listener); }
void AudioSentencesPlayer::removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

template <typename Callback>
void AudioSentencesPlayer::callListeners (Callback&& callback)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i < listeners.size())
            callback (*listeners.getUnchecked (i));
    }
}

bool AudioSentencesPlayer::hasStoppedAtEnd() const
{
    return effectSource != nullptr && ! transportSource.isPlaying() && transportSource.hasStreamFinished();
}

void AudioSentencesPlayer::catchUpOnMissedEnd()
{
    // A start at (or very near) the end can reach it on the audio thread
    // while this player wasn't listening; its message would be lost.
    if (hasStoppedAtEnd())
        transportSource.sendChangeMessage();
}

void AudioSentencesPlayer::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source != &transportSource)
        return;

    // Only a transport that stopped at the end of its sentence counts. A
    // change message still queued from before a load or a seek is ignored.
    if (hasStoppedAtEnd())
        callListeners ([this] (Listener& l) { l.playbackFinished (this); });
}
