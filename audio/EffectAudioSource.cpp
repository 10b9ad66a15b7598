#include "audio/EffectAudioSource.h"

EffectAudioSource::EffectAudioSource (AudioFormatReader* reader, bool deleteReaderWhenDeleted)
{
    auto readerSource = std::make_unique<AudioFormatReaderSource> (reader, deleteReaderWhenDeleted);
    readerSource->setLooping (false);
    source = std::move (readerSource);
}

EffectAudioSource::EffectAudioSource (std::unique_ptr<PositionableAudioSource> input)
    : source (std::move (input))
{
}

EffectAudioSource::~EffectAudioSource() = default;

void EffectAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    source->prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void EffectAudioSource::releaseResources()
{
    source->releaseResources();
}

void EffectAudioSource::getNextAudioBlock (const AudioSourceChannelInfo& info)
{
    const ScopedLock sl (lock);

    if (source == nullptr)
        return;

    source->getNextAudioBlock (info);

    const float target = gain.load (std::memory_order_relaxed);

    if (! info.buffer->hasBeenCleared())
        for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
            info.buffer->applyGainRamp (channel, info.startSample, info.numSamples, lastGain, target);

    lastGain = target;
}

void EffectAudioSource::setInitialGain (float newGain) noexcept
{
    const ScopedLock sl (lock);
    gain = newGain;
    lastGain = newGain;
}

void EffectAudioSource::setNextReadPosition (int64 newPosition) { source->setNextReadPosition (newPosition); }
int64 EffectAudioSource::getNextReadPosition() const              { return source->getNextReadPosition(); }
int64 EffectAudioSource::getTotalLength() const                   { return source->getTotalLength(); }
bool EffectAudioSource::isLooping() const                         { return source->isLooping(); }
