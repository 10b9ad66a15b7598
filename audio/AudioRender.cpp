#include "audio/AudioRender.h"
#include "audio/EffectAudioSource.h"
#include "audio/SilenceAudioSource.h"
#include "base/Dialogs.h"
#include "base/SafeFileWriter.h"

namespace
{
    constexpr int blockSize = 2048;

    // The writer's stream: the Ogg Vorbis writer deletes its stream, and the
    // file's own stream belongs to the SafeFileWriter, which also remembers
    // any failed write (the Ogg Vorbis writer doesn't check them).
    class ForwardingStream : public OutputStream
    {
    public:
        explicit ForwardingStream (OutputStream& s) : stream (s) {}

        void flush() override                          { stream.flush(); }
        bool setPosition (int64 pos) override          { return stream.setPosition (pos); }
        int64 getPosition() override                   { return stream.getPosition(); }
        bool write (const void* data, size_t n) override { return stream.write (data, n); }

    private:
        OutputStream& stream;
    };
}

//==============================================================================
class AudioRender::ProgressWindow : public ThreadWithProgressWindow
{
public:
    explicit ProgressWindow (AudioRender& r)
        : ThreadWithProgressWindow (TRANS ("Audio Rendering..."), true, false, 3000, TRANS ("Cancel")),
          owner (r) {}

    void run() override
    {
        setProgress (-1.0);
        setStatusMessage (TRANS ("Please wait..."));
        result = owner.writeOutput ([this] (double p) { setProgress (p); },
                                    [this] { return threadShouldExit(); });
    }

    bool result = false;

private:
    AudioRender& owner;
};

//==============================================================================
AudioRender::AudioRender() = default;

AudioRender::~AudioRender()
{
    sources.clear();
    readers.clear();
}

void AudioRender::addSentence (AudioFormatReader* reader, int times, const double& gapFactor)
{
    if (reader == nullptr)
        return;

    readers.add (reader);

    for (int i = 0; i < times; ++i)
    {
        Item play;
        auto effect = std::make_unique<EffectAudioSource> (reader, false);
        play.effect = effect.get();
        play.sampleRate = reader->sampleRate;
        play.source = std::move (effect);
        const int64 length = play.source->getTotalLength();
        sources.push_back (std::move (play));

        if (gapFactor > 0)
        {
            Item pause;
            pause.source = std::make_unique<SilenceAudioSource> ((int64) ((double) length * gapFactor));
            pause.sampleRate = reader->sampleRate;
            sources.push_back (std::move (pause));
        }
    }
}

void AudioRender::setGain (float newGain)
{
    gain = newGain;

    for (auto& item : sources)
        if (item.effect != nullptr)
            item.effect->setInitialGain (newGain);
}

int64 AudioRender::outputLengthOf (const Item& item, double targetRate)
{
    if (item.sampleRate <= 0 || targetRate <= 0)
        return 0;

    const double ratio = item.sampleRate / targetRate;
    return (int64) ((double) item.source->getTotalLength() / ratio);
}

int64 AudioRender::getOutputLength (double targetRate) const
{
    int64 total = 0;

    for (auto& item : sources)
        total += outputLengthOf (item, targetRate);

    return total;
}

bool AudioRender::render (const File& file, const double& sampleRate, int channels, int quality,
                          bool showProgressWindow)
{
    outputFile = file;
    targetSampleRate = sampleRate;
    numChannels = jlimit (1, 2, channels);
    qualityIndex = quality;

    // The old file stays until the new one is whole; only a target that
    // can't be replaced at all is refused here.
    if (outputFile.isDirectory())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                              TRANS ("Can't render! This file may be using now."));
        return false;
    }

    // The mono mix adds both channels into one; halving keeps the level.
    if (numChannels == 1)
        for (auto& item : sources)
            if (item.effect != nullptr)
                item.effect->setInitialGain (item.effect->gain.load() * 0.5f);

    if (! showProgressWindow)
        return writeOutput ([] (double) {}, [] { return false; });

    ProgressWindow window (*this);

    if (! window.runThread (Thread::Priority::normal))
        return false;

    return window.result;
}

bool AudioRender::writeOutput (const std::function<void (double)>& progress,
                               const std::function<bool()>& shouldStop)
{
    if (targetSampleRate <= 0 || outputFile == File())
        return false;

    SafeFileWriter file (outputFile);
    std::unique_ptr<AudioFormatWriter> writer;

    if (! file.openedOk())
        return false;

    {
        auto stream = std::make_unique<ForwardingStream> (file.getStream());
        OggVorbisAudioFormat ogg;
        writer.reset (ogg.createWriterFor (stream.get(), targetSampleRate, (unsigned int) numChannels,
                                           16, {}, qualityIndex));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now
    }

    bool failed = false;
    const int64 totalOut = jmax ((int64) 1, getOutputLength (targetSampleRate));
    int64 written = 0;
    AudioBuffer<float> buffer (numChannels, blockSize);
    bool stopped = false;

    for (auto& item : sources)
    {
        if (shouldStop())
        {
            stopped = true;
            break;
        }

        progress ((double) written / (double) totalOut);

        // A source at the target rate is read as it is.
        const double ratio = item.sampleRate / targetSampleRate;
        std::unique_ptr<AudioSource> resampler;

        if (ratio != 1.0)
        {
            auto r = std::make_unique<ResamplingAudioSource> (item.source.get(), false, 2);
            r->setResamplingRatio (ratio);
            resampler = std::move (r);
        }

        ChannelRemappingAudioSource remapper (resampler != nullptr ? resampler.get() : item.source.get(), false);
        remapper.setNumberOfChannelsToProduce (2);
        remapper.setOutputChannelMapping (0, 0);
        remapper.setOutputChannelMapping (1, numChannels == 2 ? 1 : 0);
        remapper.prepareToPlay (blockSize, item.sampleRate);
        item.source->setNextReadPosition (0);

        for (int64 remaining = outputLengthOf (item, targetSampleRate); remaining > 0;)
        {
            const int k = (int) jmin (remaining, (int64) blockSize);
            buffer.clear (0, k);
            remapper.getNextAudioBlock (AudioSourceChannelInfo (&buffer, 0, k));

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, k) || file.hasFailed())
            {
                failed = true;
                break;
            }

            if (blockObserver)
                blockObserver (buffer, k);

            remaining -= k;
            written += k;

            if ((written & 0xffff) < k)
                progress ((double) written / (double) totalOut);
        }

        remapper.releaseResources();

        if (failed)
            break;
    }

    writer.reset(); // finishes the stream

    // A failure or a stop deletes the partial file; the old one stays.
    if (failed || stopped || ! file.commit())
        return false;

    progress (1.0);
    return true;
}
