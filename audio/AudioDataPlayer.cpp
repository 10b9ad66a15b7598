#include "audio/AudioDataPlayer.h"
#include "base/Globals.h"

AudioDataPlayer::AudioDataPlayer()
{
    readAheadThread.startThread (Thread::Priority::low);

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
    readerSource.reset();
    readAheadThread.stopThread (untilStopped);
}

void AudioDataPlayer::loadReader (AudioFormatReader* reader)
{
    // Still listening: the stop's message arrives later and finds either the
    // next file playing or a file that hasn't reached its end.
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
    startAndTell ([] {});
}
