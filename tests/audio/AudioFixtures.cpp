#include "audio/AudioFixtures.h"

namespace fixtures
{
    bool writeWav (const File& file, int numChannels, double sampleRate, int64 numSamples,
                   const std::function<float (int, int64)>& sample)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        WavAudioFormat wav;
        std::unique_ptr<AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                        (unsigned int) numChannels, 16, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();
        AudioBuffer<float> block (numChannels, 4096);

        for (int64 pos = 0; pos < numSamples; pos += block.getNumSamples())
        {
            const int n = (int) jmin ((int64) block.getNumSamples(), numSamples - pos);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, sample (c, pos + i));

            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                return false;
        }

        return true;
    }

    bool TwoSentences::write (const File& file, int numChannels)
    {
        return writeWav (file, numChannels, rate, s2Start + s2Length, [] (int, int64 i)
        {
            if (i < s1Length)
                return 0.5f * (float) std::sin (MathConstants<double>::twoPi * 440.0 * (double) i / rate);
            if (i < s2Start)
                return 0.0f;
            return 0.2f * (float) std::sin (MathConstants<double>::twoPi * 1000.0 * (double) i / rate);
        });
    }

    int TwoSentences::classify (float windowRms)
    {
        if (windowRms < 0.03f)
            return 0;
        return windowRms > 0.25f ? 1 : 2; // RMS 0.35 or 0.14
    }

    std::unique_ptr<AudioFormatReader> openWav (const File& file)
    {
        WavAudioFormat wav;
        return std::unique_ptr<AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    AudioBuffer<float> decode (const File& file, double* sampleRate)
    {
        AudioFormatManager manager;
        manager.registerBasicFormats();
        std::unique_ptr<AudioFormatReader> reader (manager.createReaderFor (file));

        if (reader == nullptr)
            return {};

        AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, (int) reader->lengthInSamples, 0, true, true);

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        return b;
    }

    float rms (const AudioBuffer<float>& b, int channel, int start, int length)
    {
        start = jlimit (0, b.getNumSamples(), start);
        length = jlimit (0, b.getNumSamples() - start, length);
        return length > 0 ? b.getRMSLevel (channel, start, length) : 0.0f;
    }

    std::vector<std::pair<int, int>> segmentByLevel (const AudioBuffer<float>& b, double sampleRate,
                                                     const std::function<int (float)>& classify)
    {
        std::vector<std::pair<int, int>> runs;
        const int window = (int) (sampleRate / 100.0);

        for (int start = 0; start < b.getNumSamples(); start += window)
        {
            const int n = jmin (window, b.getNumSamples() - start);
            const int label = classify (rms (b, 0, start, n));

            if (! runs.empty() && runs.back().first == label)
                runs.back().second += n;
            else
                runs.push_back ({ label, n });
        }

        return runs;
    }
}

#include <csignal>

namespace fixtures
{
    SinkRecorder::SinkRecorder() = default;

    SinkRecorder::~SinkRecorder()
    {
        if (pid > 0)
            stop();
    }

    bool SinkRecorder::start()
    {
        const String command = "parec -d vxsink.monitor --raw --format=float32le --rate=44100 --channels=2"
                               " --latency-msec=20 > '" + raw.getFile().getFullPathName() + "' & echo $! > '"
                               + pidFile.getFile().getFullPathName() + "'; wait";

        if (! process.start (StringArray { "sh", "-c", command }, 0))
            return false;

        for (int i = 0; i < 100 && pid <= 0; ++i)
        {
            Thread::sleep (20);
            pid = pidFile.getFile().loadFileAsString().trim().getIntValue();
        }

        if (pid <= 0)
            return false;

        // Until the stream runs.
        for (int i = 0; i < 100 && raw.getFile().getSize() == 0; ++i)
            Thread::sleep (20);

        return raw.getFile().getSize() > 0;
    }

    AudioBuffer<float> SinkRecorder::stop()
    {
        if (pid > 0)
            ::kill (pid, SIGINT);

        pid = 0;
        process.waitForProcessToFinish (5000);
        return read();
    }

    AudioBuffer<float> SinkRecorder::stopWhenQuiet (int timeoutMs)
    {
        auto energy = [this]
        {
            const auto b = read();
            double sum = 0.0;
            for (int i = 0; i < b.getNumSamples(); ++i)
                sum += (double) b.getSample (0, i) * b.getSample (0, i);
            return sum;
        };

        const auto end = Time::getMillisecondCounter() + (uint32) timeoutMs;
        double last = -1.0;
        int quietChecks = 0;

        while (quietChecks < 4 && Time::getMillisecondCounter() < end)
        {
            MessageManager::getInstance()->runDispatchLoopUntil (250);
            const auto now = energy();
            quietChecks = now <= last * 1.0001 + 1.0e-9 ? quietChecks + 1 : 0;
            last = now;
        }

        return stop();
    }

    AudioBuffer<float> SinkRecorder::read() const
    {
        MemoryBlock data;
        raw.getFile().loadFileAsData (data);
        const int frames = (int) (data.getSize() / (2 * sizeof (float)));
        AudioBuffer<float> b (2, frames);
        auto* samples = static_cast<const float*> (data.getData());

        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, samples[2 * i + c]);

        return b;
    }

    std::pair<int, int> activeSpan (const AudioBuffer<float>& b, float threshold)
    {
        int first = -1, last = -1;

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            if (std::abs (b.getSample (0, i)) > threshold)
            {
                if (first < 0)
                    first = i;
                last = i;
            }
        }

        return first < 0 ? std::pair<int, int> (0, 0) : std::pair<int, int> (first, last + 1);
    }
}

double fixtures::peakFrequency (const AudioBuffer<float>& b, int start, int length, double sampleRate,
                                double low, double high, double step)
{
    const float* x = b.getReadPointer (0, start);
    double best = low, bestPower = -1.0;

    // Goertzel over each candidate frequency.
    for (double f = low; f <= high; f += step)
    {
        const double coefficient = 2.0 * std::cos (MathConstants<double>::twoPi * f / sampleRate);
        double s1 = 0.0, s2 = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const double s0 = x[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }

        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;

        if (power > bestPower)
        {
            bestPower = power;
            best = f;
        }
    }

    return best;
}

int fixtures::samplesLessGaps (const AudioBuffer<float>& b, int start, int end)
{
    int gaps = 0, run = 0;

    for (int i = start; i < end; ++i)
    {
        if (b.getSample (0, i) == 0.0f)
        {
            ++run;
            continue;
        }

        if (run >= 441)
            gaps += run;

        run = 0;
    }

    if (run >= 441)
        gaps += run;

    return end - start - gaps;
}

String fixtures::setInputChannels (AudioDeviceManager& manager, int count)
{
    AudioDeviceManager::AudioDeviceSetup setup;
    manager.getAudioDeviceSetup (setup);
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, count, true);

    // JUCE gives a device 2.5 s to make its first callback; a sound server
    // on a busy machine can take longer to open it again.
    String error;

    for (int attempt = 0; attempt < 3; ++attempt)
        if ((error = manager.setAudioDeviceSetup (setup, true)) != "device didn't start")
            break;

    return error;
}

namespace fixtures
{
    OutputCapture::OutputCapture (MixerAndLoopPanel& p, double maxSeconds, std::function<bool()> blockFlag)
        : panel (p), buffer (2, (int) (maxSeconds * 44100.0)), flag (std::move (blockFlag))
    {
        buffer.clear();
        flags.resize ((size_t) (maxSeconds * 44100.0 / 32.0) + 1);
        panel.setOutputTap (this);
    }

    OutputCapture::~OutputCapture()
    {
        if (attached)
            panel.setOutputTap (nullptr);
    }

    void OutputCapture::outputBlock (const float* const* channels, int numChannels, int numSamples)
    {
        const int start = captured.load();
        const int n = jmin (numSamples, buffer.getNumSamples() - start);

        if (n > 0 && numChannels > 0 && channels[0] != nullptr)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float* source = channels[jmin (c, numChannels - 1)];
                buffer.copyFrom (c, start, source != nullptr ? source : channels[0], n);
            }

            captured = start + n;

            if (flag != nullptr && numFlags.load() < (int) flags.size())
            {
                flags[(size_t) numFlags.load()] = { start, flag() };
                ++numFlags;
            }
        }

        ++blocksSeen;
    }

    AudioBuffer<float> OutputCapture::stop()
    {
        if (attached)
            panel.setOutputTap (nullptr);

        attached = false;
        AudioBuffer<float> result (2, captured.load());

        for (int c = 0; c < 2; ++c)
            result.copyFrom (c, 0, buffer, c, 0, result.getNumSamples());

        return result;
    }

    std::vector<std::pair<int, int>> OutputCapture::getFlaggedRuns() const
    {
        std::vector<std::pair<int, int>> runs;
        const int n = numFlags.load();

        for (int i = 0; i < n; ++i)
        {
            const int start = flags[(size_t) i].first;
            const int end = i + 1 < n ? flags[(size_t) i + 1].first : captured.load();

            if (! flags[(size_t) i].second)
                continue;

            if (! runs.empty() && runs.back().second == start)
                runs.back().second = end;
            else
                runs.push_back ({ start, end });
        }

        return runs;
    }

    AudioBuffer<float> OutputCapture::stopAfter (int blocks)
    {
        const int until = blocksSeen.load() + blocks;
        const auto giveUp = Time::getMillisecondCounter() + 30000;

        while (blocksSeen.load() < until && Time::getMillisecondCounter() < giveUp)
            MessageManager::getInstance()->runDispatchLoopUntil (10);

        return stop();
    }
}
