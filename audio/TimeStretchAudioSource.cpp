#include "audio/TimeStretchAudioSource.h"

#include <rubberband/RubberBandStretcher.h>

using RubberBand::RubberBandStretcher;

TimeStretchAudioSource::TimeStretchAudioSource (std::unique_ptr<PositionableAudioSource> in, int channels,
                                                double sampleRate, Engine engine)
    : input (std::move (in)),
      numChannels (jmax (1, channels))
{
    jassert (input != nullptr);

    const int options = RubberBandStretcher::OptionProcessRealTime
                      | RubberBandStretcher::OptionThreadingNever
                      | RubberBandStretcher::OptionChannelsTogether
                      | (engine == Engine::finer ? RubberBandStretcher::OptionEngineFiner
                                                 : RubberBandStretcher::OptionEngineFaster);

    stretcher = std::make_unique<RubberBandStretcher> ((size_t) jmax (8000.0, sampleRate), (size_t) numChannels,
                                                       options, 1.0, 1.0);
    stretcher->setMaxProcessSize ((size_t) chunkSize);

    inBuffer.setSize (numChannels, chunkSize);
    outBuffer.setSize (numChannels, chunkSize);
    channelPointers.calloc ((size_t) numChannels);
}

TimeStretchAudioSource::~TimeStretchAudioSource() = default;

void TimeStretchAudioSource::setSpeed (double newSpeed) noexcept
{
    speed = jlimit (minimumSpeed, maximumSpeed, newSpeed);
}

void TimeStretchAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    input->prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void TimeStretchAudioSource::releaseResources()
{
    input->releaseResources();
}

void TimeStretchAudioSource::setNextReadPosition (int64 newPosition)
{
    newPosition = jmax ((int64) 0, newPosition);
    reportedPosition = newPosition;
    pendingPosition = newPosition;
}

int64 TimeStretchAudioSource::getNextReadPosition() const
{
    return reportedPosition.load();
}

int64 TimeStretchAudioSource::getTotalLength() const
{
    return input->getTotalLength();
}

void TimeStretchAudioSource::getNextAudioBlock (const AudioSourceChannelInfo& info)
{
    const double currentSpeed = speed.load();
    const bool wantStretch = currentSpeed != 1.0;
    const int64 requested = pendingPosition.exchange (-1);

    if (requested >= 0)
        startAt (requested, currentSpeed);
    else if (wantStretch != stretching)
        // Into or out of the stretcher where the output stands now.
        startAt (stretching ? (finished ? reportedPosition.load() : (int64) outputPosition)
                            : input->getNextReadPosition(),
                 currentSpeed);

    if (! stretching)
    {
        input->getNextAudioBlock (info);
        reportedPosition = input->getNextReadPosition();
        return;
    }

    if (currentSpeed != ratioSpeed)
    {
        stretcher->setTimeRatio (1.0 / currentSpeed);
        ratioSpeed = currentSpeed;
    }

    stretchBlock (info, currentSpeed);
}

void TimeStretchAudioSource::startAt (int64 position, double currentSpeed)
{
    finished = finalGiven = flushedAgain = false;
    inputPosition = position;
    outputPosition = (double) position;
    input->setNextReadPosition (position);
    reportedPosition = position;

    // Past the end there is nothing to stretch: the input says it has ended.
    stretching = currentSpeed != 1.0 && position < input->getTotalLength();

    if (! stretching)
        return;

    stretcher->reset();
    stretcher->setTimeRatio (1.0 / currentSpeed);
    ratioSpeed = currentSpeed;

    // Silence ahead of the input, and as much output trimmed, so that the
    // first samples come out whole and in place.
    inBuffer.clear();

    for (int i = 0; i < numChannels; ++i)
        channelPointers[i] = inBuffer.getWritePointer (i);

    for (auto pad = (int) stretcher->getPreferredStartPad(); pad > 0; pad -= chunkSize)
        stretcher->process (channelPointers.get(), (size_t) jmin (pad, chunkSize), false);

    samplesToDrop = (int64) stretcher->getStartDelay();
}

void TimeStretchAudioSource::readInput (int count)
{
    inBuffer.clear (0, count);
    AudioSourceChannelInfo in (&inBuffer, 0, count);
    input->getNextAudioBlock (in);
}

void TimeStretchAudioSource::stretchBlock (const AudioSourceChannelInfo& info, double currentSpeed)
{
    const int64 length = input->getTotalLength();
    auto& out = *info.buffer;
    int done = 0;

    // Each turn either takes output or gives input; the bound only guards
    // against a stretcher that does neither.
    for (int turn = 0; done < info.numSamples && ! finished && turn < 4096; ++turn)
    {
        const int available = stretcher->available();

        if (available > 0)
        {
            for (int i = 0; i < numChannels; ++i)
                channelPointers[i] = outBuffer.getWritePointer (i);

            if (samplesToDrop > 0)
            {
                const auto n = (int) jmin ((int64) jmin (available, chunkSize), samplesToDrop);
                stretcher->retrieve (channelPointers.get(), (size_t) n);
                samplesToDrop -= n;
                continue;
            }

            const int n = jmin (available, info.numSamples - done, chunkSize);
            stretcher->retrieve (channelPointers.get(), (size_t) n);

            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, info.startSample + done, outBuffer, jmin (c, numChannels - 1), 0, n);

            done += n;
            outputPosition += n * currentSpeed;
            continue;
        }

        if (available < 0 || flushedAgain)
        {
            finished = true;
            break;
        }

        if (finalGiven)
        {
            // Once more with nothing: whatever the stretcher still holds.
            stretcher->process (channelPointers.get(), 0, true);
            flushedAgain = true;
            continue;
        }

        // Given a large piece at once, the stretcher does the work of many
        // callbacks in one; small pieces keep each callback's share even.
        const auto required = (int) stretcher->getSamplesRequired();
        const auto count = (int) jmin ((int64) (required > 0 ? jmin (required, feedSize) : feedSize),
                                       jmax ((int64) 0, length - inputPosition));
        readInput (count);
        inputPosition += count;
        finalGiven = inputPosition >= length;

        for (int i = 0; i < numChannels; ++i)
            channelPointers[i] = inBuffer.getWritePointer (i);

        stretcher->process (channelPointers.get(), (size_t) count, finalGiven);
    }

    if (done < info.numSamples)
        for (int c = 0; c < out.getNumChannels(); ++c)
            out.clear (c, info.startSample + done, info.numSamples - done);

    // Past the end (as the transport expects of a finished input) only once
    // everything stretched has been played.
    reportedPosition = finished ? jmax (inputPosition, length) + 2
                                : jmin ((int64) outputPosition, length);
}
