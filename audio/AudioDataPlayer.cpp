#include "audio/AudioDataPlayer.h"
#include "app/Globals.h"

AudioDataPlayer::AudioDataPlayer()
{
    readAheadThread.startThread (Thread::Priority::low);
    transportSource.addChangeListener (this);
    sourcePlayer.setSource (&transportSource);

    if (deviceManager != nullptr)
    {
        deviceManager->addAudioCallback (&sourcePlayer);
        addedToDevice = true;
    }
}

AudioDataPlayer::~AudioDataPlayer()
{
    if (addedToDevice && deviceManager != nullptr)
        deviceManager->removeAudioCallback (&sourcePlayer);

    transportSource.stop();
    transportSource.setSource (nullptr);
    transportSource.removeChangeListener (this);
    sourcePlayer.setSource (nullptr);
    readerSource.reset();
    readAheadThread.stopThread (1000);
}

void AudioDataPlayer::loadReader (AudioFormatReader* reader)
{
    // Still listening: the stop's message arrives later, when a play() that
    // followed at once has the transport running again, and is ignored then.
    transportSource.stop();
    transportSource.setSource (nullptr);

    if (reader == nullptr)
    {
        readerSource.reset();
        return;
    }

    const double sourceRate = reader->sampleRate;
    readerSource = std::make_unique<AudioFormatReaderSource> (reader, true);
    transportSource.setSource (readerSource.get(), 32768, &readAheadThread, sourceRate);
}

bool AudioDataPlayer::loadFile (const File& file)
{
    AudioFormatReader* reader = formatManager != nullptr ? formatManager->createReaderFor (file) : nullptr;
    loadReader (reader);
    return reader != nullptr;
}

void AudioDataPlayer::play()
{
    transportSource.removeChangeListener (this);
    transportSource.start();
    callListeners ([this] (Listener& l) { l.playbackStarted (this); });
    transportSource.addChangeListener (this);

    // The end reached on the audio thread while nobody was listening.
    if (hasStoppedAtEnd())
        transportSource.sendChangeMessage();
}

void AudioDataPlayer::stop()
{
    transportSource.removeChangeListener (this);
    transportSource.stop();
    callListeners ([this] (Listener& l) { l.playbackStopped (this); });
    transportSource.addChangeListener (this);
}

bool AudioDataPlayer::isPlaying() const
{
    return transportSource.isPlaying();
}

void AudioDataPlayer::addListener (Listener* listener)    { listeners.addIfNotAlreadyThere (listener); }
void AudioDataPlayer::removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

template <typename Callback>
void AudioDataPlayer::callListeners (Callback&& callback)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i < listeners.size())
            callback (*listeners.getUnchecked (i));
    }
}

bool AudioDataPlayer::hasStoppedAtEnd() const
{
    return readerSource != nullptr && ! transportSource.isPlaying() && transportSource.hasStreamFinished();
}

void AudioDataPlayer::changeListenerCallback (ChangeBroadcaster* source)
{
    // A reload stops the transport while still listening: its message finds
    // either the new file playing or a file that hasn't reached its end.
    if (source == &transportSource && hasStoppedAtEnd())
        callListeners ([this] (Listener& l) { l.playbackFinished (this); });
}
