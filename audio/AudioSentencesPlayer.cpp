#include "audio/AudioSentencesPlayer.h"
#include "base/Globals.h"

AudioSentencesPlayer::AudioSentencesPlayer()
{
    readAheadThread.startThread (Thread::Priority::high);
    reset();
}

AudioSentencesPlayer::~AudioSentencesPlayer()
{
    transportSource.setSource (nullptr);
    effectSource.reset();
    readAheadThread.stopThread (untilStopped);
}

void AudioSentencesPlayer::reset()
{
    transportSource.stop();
    transportSource.setSource (nullptr);
    effectSource.reset();
    stretchSource = nullptr;
    bufferedReader = nullptr;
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
        stretchSource = nullptr;
        bufferedReader = nullptr;
        stop(); // tells playbackStopped and listens again
        return;
    }

    ++numLoads;
    const double sourceRate = reader->sampleRate;

    // About two seconds are decoded ahead; the audio thread never waits for
    // them (a block that is not ready yet plays as silence).
    auto* buffered = new BufferingAudioReader (reader, readAheadThread, (int) jmax (8192.0, sourceRate * 2.0));
    buffered->setReadTimeout (0);
    // The stretcher is made here, on the message thread, with all its buffers.
    auto readerSource = std::make_unique<AudioFormatReaderSource> (buffered, true);
    readerSource->setLooping (false);
    auto stretched = std::make_unique<TimeStretchAudioSource> (std::move (readerSource), (int) reader->numChannels,
                                                               sourceRate);
    // Starts and changes of speed are made ready on the message thread, from
    // the samples decoded ahead (a start waits until they are).
    stretched->setPrimingReader ([buffered] (float* const* dest, int numChannels, int64 start, int numSamples)
    {
        return buffered->read (dest, numChannels, start, numSamples);
    });
    stretched->setSpeed (speed.load());
    stretchSource = stretched.get();
    effectSource = std::make_unique<EffectAudioSource> (std::move (stretched));
    bufferedReader = buffered;
    waitUntilBuffered (0);
    effectSource->setInitialGain (gain.load());
    transportSource.setSource (effectSource.get(), 0, nullptr, sourceRate);

    if (wasPlaying)
        transportSource.start();

    listenAgain();
}

void AudioSentencesPlayer::waitUntilBuffered (int64 position)
{
    if (bufferedReader == nullptr || position < 0 || position >= bufferedReader->lengthInSamples)
        return;

    // A read tells the read-ahead thread where to go and says whether the
    // samples there are ready.
    // A whole second ahead (or up to the end), so that a loaded machine's
    // read-ahead does not starve the first blocks, which a faster speed
    // takes quicker.
    const int numChannels = jmax (1, (int) bufferedReader->numChannels);
    const int numSamples = (int) jmin ((int64) jmax (256.0, bufferedReader->sampleRate),
                                       bufferedReader->lengthInSamples - position);
    HeapBlock<int> scratch ((size_t) (numChannels * numSamples));
    HeapBlock<int*> channels ((size_t) numChannels + 1, true);

    for (int i = 0; i < numChannels; ++i)
        channels[i] = scratch + i * numSamples;

    const auto giveUp = Time::getMillisecondCounter() + 1000;

    while (! bufferedReader->read (channels.get(), numChannels, position, numSamples, false)
           && Time::getMillisecondCounter() < giveUp)
        Thread::sleep (1);
}

void AudioSentencesPlayer::play (double startSeconds)
{
    if (startSeconds >= 0 && bufferedReader != nullptr)
        waitUntilBuffered ((int64) (startSeconds * bufferedReader->sampleRate));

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

void AudioSentencesPlayer::setSpeed (double newSpeed)
{
    speed = jlimit (TimeStretchAudioSource::minimumSpeed, TimeStretchAudioSource::maximumSpeed, newSpeed);

    if (stretchSource != nullptr)
        stretchSource->setSpeed (speed.load());
}
