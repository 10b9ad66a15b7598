#include "audio/TimeStretchAudioSource.h"

#include <rubberband/RubberBandStretcher.h>

using RubberBand::RubberBandStretcher;

namespace
{
    std::unique_ptr<RubberBandStretcher> makeStretcher (double sampleRate, int numChannels,
                                                       TimeStretchAudioSource::Engine engine, int maxProcessSize)
    {
        const int options = RubberBandStretcher::OptionProcessRealTime
                          | RubberBandStretcher::OptionThreadingNever
                          | RubberBandStretcher::OptionChannelsTogether
                          | (engine == TimeStretchAudioSource::Engine::finer ? RubberBandStretcher::OptionEngineFiner
                                                                             : RubberBandStretcher::OptionEngineFaster);

        auto s = std::make_unique<RubberBandStretcher> ((size_t) jmax (8000.0, sampleRate), (size_t) numChannels,
                                                        options, 1.0, 1.0);
        s->setMaxProcessSize ((size_t) maxProcessSize);
        return s;
    }
}

TimeStretchAudioSource::TimeStretchAudioSource (std::unique_ptr<PositionableAudioSource> in, int channels,
                                                double sampleRate, Engine engine)
    : input (std::move (in)),
      numChannels (jmax (1, channels))
{
    jassert (input != nullptr);

    // The first lane is the audio thread's; the others are the spares a
    // priming reader fills.
    for (auto& lane : lanes)
        lane.stretcher = makeStretcher (sampleRate, numChannels, engine, chunkSize);

    active = &lanes[0];
    active->state = Lane::inUse;

    inBuffer.setSize (numChannels, chunkSize);
    outBuffer.setSize (numChannels, chunkSize);
    channelPointers.calloc ((size_t) numChannels);
    primeBuffer.setSize (numChannels, chunkSize);
    primePointers.calloc ((size_t) numChannels);
}

TimeStretchAudioSource::~TimeStretchAudioSource() = default;

void TimeStretchAudioSource::setPrimingReader (PrimingReader reader)
{
    primingReader = std::move (reader);
}

void TimeStretchAudioSource::setSpeed (double newSpeed)
{
    newSpeed = jlimit (minimumSpeed, maximumSpeed, newSpeed);
    speed = newSpeed;

    if (! primingReader || newSpeed == 1.0 || stretching.load())
        return;

    // One waiting already takes this speed when it takes over.
    for (auto& lane : lanes)
        if (lane.state.load() == Lane::ready)
            return;

    // Where the input will be a few blocks from now (or at a new position
    // not yet taken over).
    const auto pending = pendingPosition.load();
    primeSpare (pending >= 0 ? pending : reportedPosition.load() + switchLeadBlocks * blockSize.load(), newSpeed);
}

void TimeStretchAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    blockSize = jmax (1, samplesPerBlockExpected);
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

    primeSpare (newPosition, speed.load());

    // Only now, so that the audio thread finds the lane ready with it.
    pendingPosition = newPosition;
}

void TimeStretchAudioSource::primeSpare (int64 position, double currentSpeed)
{
    if (! primingReader || currentSpeed == 1.0 || position >= input->getTotalLength() || primerBusy.exchange (true))
        return;

    Lane* claimed = nullptr;

    for (auto& lane : lanes)
    {
        int expected = Lane::free;

        if (claimed == nullptr && lane.state.compare_exchange_strong (expected, Lane::priming))
            claimed = &lane;
    }

    if (claimed != nullptr)
    {
        const bool primed = prime (*claimed, position, currentSpeed);

        // An older one, not taken, is no longer wanted.
        for (auto& lane : lanes)
        {
            int expected = Lane::ready;

            if (&lane != claimed)
                lane.state.compare_exchange_strong (expected, Lane::free);
        }

        claimed->state.store (primed ? Lane::ready : Lane::free, std::memory_order_release);
    }

    primerBusy = false;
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
    {
        startAt (requested, currentSpeed);
    }
    else if (wantStretch && ! stretching)
    {
        // Into the stretcher: where one made ready waits to take over (the
        // input plays on unstretched until there), or at once. Only in the
        // middle of playing unstretched: a start is stretched from its
        // first sample.
        const auto at = input->getNextReadPosition();
        const auto switchAt = playedUnstretched ? readySwitchPosition (at) : -1;

        if (switchAt >= at + info.numSamples)
        {
            input->getNextAudioBlock (info);
            reportedPosition = input->getNextReadPosition();
            return;
        }

        if (switchAt >= at)
        {
            const auto head = (int) (switchAt - at);

            if (head > 0)
            {
                AudioSourceChannelInfo first (info.buffer, info.startSample, head);
                input->getNextAudioBlock (first);
            }

            finished = false;
            stretching = true;

            if (takeReadyLane (switchAt, currentSpeed, true))
            {
                input->setNextReadPosition (active->inputPosition);
                ++numPrimedStarts;
            }
            else
            {
                startAt (switchAt, currentSpeed);
            }

            if (currentSpeed != active->ratioSpeed)
            {
                active->stretcher->setTimeRatio (1.0 / currentSpeed);
                active->ratioSpeed = currentSpeed;
            }

            stretchBlock (AudioSourceChannelInfo (info.buffer, info.startSample + head, info.numSamples - head),
                          currentSpeed);
            return;
        }

        startAt (at, currentSpeed);
    }
    else if (! wantStretch && stretching)
    {
        // Out of the stretcher where the output stands now.
        startAt (finished ? reportedPosition.load() : (int64) active->outputPosition, currentSpeed);
    }

    if (! stretching)
    {
        input->getNextAudioBlock (info);
        reportedPosition = input->getNextReadPosition();
        playedUnstretched = true;
        return;
    }

    if (currentSpeed != active->ratioSpeed)
    {
        active->stretcher->setTimeRatio (1.0 / currentSpeed);
        active->ratioSpeed = currentSpeed;
    }

    stretchBlock (info, currentSpeed);
}

void TimeStretchAudioSource::startAt (int64 position, double currentSpeed)
{
    finished = false;
    playedUnstretched = false;
    reportedPosition = position;

    // Past the end there is nothing to stretch: the input says it has ended.
    stretching = currentSpeed != 1.0 && position < input->getTotalLength();

    if (stretching && takeReadyLane (position, currentSpeed, false))
    {
        input->setNextReadPosition (active->inputPosition);
        ++numPrimedStarts;
        return;
    }

    input->setNextReadPosition (position);

    if (stretching)
        restart (*active, position, currentSpeed, inBuffer, channelPointers.get());
}

int64 TimeStretchAudioSource::readySwitchPosition (int64 position) const
{
    // One further ahead than it could have been meant for is stale.
    const auto latest = position + 2 * switchLeadBlocks * blockSize.load();

    for (auto& lane : lanes)
    {
        if (&lane == active || lane.state.load (std::memory_order_acquire) != Lane::ready)
            continue;

        const auto at = lane.startPosition.load();

        if (at >= position && at <= latest)
            return at;
    }

    return -1;
}

bool TimeStretchAudioSource::takeReadyLane (int64 position, double currentSpeed, bool anySpeed)
{
    for (auto& lane : lanes)
    {
        int expected = Lane::ready;

        if (&lane == active || ! lane.state.compare_exchange_strong (expected, Lane::inUse, std::memory_order_acquire))
            continue;

        if (lane.startPosition.load() != position || (! anySpeed && lane.ratioSpeed != currentSpeed))
        {
            lane.state.store (Lane::free, std::memory_order_release);
            continue;
        }

        active->state.store (Lane::free, std::memory_order_release);
        active = &lane;
        return true;
    }

    return false;
}

void TimeStretchAudioSource::restart (Lane& lane, int64 position, double currentSpeed,
                                      AudioBuffer<float>& scratch, float** pointers)
{
    auto& s = *lane.stretcher;
    s.reset();
    s.setTimeRatio (1.0 / currentSpeed);
    lane.ratioSpeed = currentSpeed;
    lane.startPosition = position;
    lane.inputPosition = position;
    lane.outputPosition = (double) position;

    // Silence ahead of the input, and as much output trimmed, so that the
    // first samples come out whole and in place.
    scratch.clear();

    for (int i = 0; i < numChannels; ++i)
        pointers[i] = scratch.getWritePointer (i);

    for (auto pad = (int) s.getPreferredStartPad(); pad > 0; pad -= chunkSize)
        s.process (pointers, (size_t) jmin (pad, chunkSize), false);

    lane.samplesToDrop = (int64) s.getStartDelay();
}

int TimeStretchAudioSource::nextFeed (const Lane& lane)
{
    const auto required = (int) lane.stretcher->getSamplesRequired();
    return required > 0 ? jmin (required, feedSize) : feedSize;
}

bool TimeStretchAudioSource::prime (Lane& lane, int64 position, double currentSpeed)
{
    restart (lane, position, currentSpeed, primeBuffer, primePointers.get());

    // As the audio thread would go on (the same calls, so the same
    // samples), until the delay has been dropped and output is waiting.
    auto& s = *lane.stretcher;
    const int64 length = input->getTotalLength();

    for (int turn = 0; turn < 4096; ++turn)
    {
        const int available = s.available();

        if (available < 0)
            return false;

        if (available > 0)
        {
            if (lane.samplesToDrop == 0)
                return true;

            const auto n = (int) jmin ((int64) jmin (available, chunkSize), lane.samplesToDrop);
            s.retrieve (primePointers.get(), (size_t) n);
            lane.samplesToDrop -= n;
            continue;
        }

        const int count = nextFeed (lane);
        const auto real = (int) jlimit ((int64) 0, (int64) count, length - lane.inputPosition);
        primeBuffer.clear (0, count);

        if (real > 0 && ! primingReader (primePointers.get(), numChannels, lane.inputPosition, real))
            return false;

        lane.inputPosition += count;
        s.process (primePointers.get(), (size_t) count, false);
    }

    return false;
}

void TimeStretchAudioSource::readInput (int count, int real)
{
    inBuffer.clear (0, count);

    if (real > 0)
    {
        AudioSourceChannelInfo in (&inBuffer, 0, real);
        input->getNextAudioBlock (in);
    }
}

void TimeStretchAudioSource::stretchBlock (const AudioSourceChannelInfo& info, double currentSpeed)
{
    const int64 length = input->getTotalLength();
    auto& lane = *active;
    auto& s = *lane.stretcher;
    auto& out = *info.buffer;
    int done = 0;

    // Each turn either takes output or gives input; the bound only guards
    // against a stretcher that does neither.
    for (int turn = 0; done < info.numSamples && ! finished && turn < 4096; ++turn)
    {
        // The last input sample has come out: what follows is the
        // stretcher's answer to the silence after the end.
        if (lane.outputPosition >= (double) length)
        {
            finished = true;
            break;
        }

        const int available = s.available();

        if (available < 0)
        {
            finished = true;
            break;
        }

        if (available > 0)
        {
            for (int i = 0; i < numChannels; ++i)
                channelPointers[i] = outBuffer.getWritePointer (i);

            if (lane.samplesToDrop > 0)
            {
                const auto n = (int) jmin ((int64) jmin (available, chunkSize), lane.samplesToDrop);
                s.retrieve (channelPointers.get(), (size_t) n);
                lane.samplesToDrop -= n;
                continue;
            }

            const auto toEnd = (int) std::ceil (((double) length - lane.outputPosition) / currentSpeed);
            const int n = jmin (available, info.numSamples - done, chunkSize, jmax (1, toEnd));
            s.retrieve (channelPointers.get(), (size_t) n);

            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, info.startSample + done, outBuffer, jmin (c, numChannels - 1), 0, n);

            done += n;
            lane.outputPosition += n * currentSpeed;
            continue;
        }

        // Given a large piece at once, the stretcher does the work of many
        // callbacks in one; small pieces keep each callback's share even.
        // Past the end it gets silence, in the same small pieces, instead
        // of a final flush that would work through its whole window at once.
        const int count = nextFeed (lane);
        const auto real = (int) jlimit ((int64) 0, (int64) count, length - lane.inputPosition);
        readInput (count, real);
        lane.inputPosition += count;

        for (int i = 0; i < numChannels; ++i)
            channelPointers[i] = inBuffer.getWritePointer (i);

        s.process (channelPointers.get(), (size_t) count, false);
    }

    if (done < info.numSamples)
        for (int c = 0; c < out.getNumChannels(); ++c)
            out.clear (c, info.startSample + done, info.numSamples - done);

    // Past the end (as the transport expects of a finished input) only once
    // everything stretched has been played.
    reportedPosition = finished ? jmax (lane.inputPosition, length) + 2
                                : jmin ((int64) lane.outputPosition, length);
}
