// The recorder on the real device: its audio-callback time as a share of the
// device's buffer period beside that of the mixer window driving the
// sentence player, over a recording of SECONDS (default 60) while the player
// plays a course sentence, with the device's xruns and the recorder's lost
// blocks over that time, and the length of the take written.
// Usage: bench_recorder [SECONDS]   (needs sox and a sound server: run it
// through bench/recorder.sh)
#include "base/JuceHeader.h"
#include "base/Globals.h"
#include "audio/AudioDeviceChoice.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/LoopController.h"
#include "audio/MixerAndLoopPanel.h"
#include "audio/RecordingThumbnail.h"
#include "audio/VxAudioFormats.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <iostream>

namespace
{
    // Stands between the device and the two callbacks and times each of
    // them per block, into room reserved beforehand.
    struct TimingCallback : public AudioIODeviceCallback
    {
        TimingCallback (AudioIODeviceCallback& m, AudioIODeviceCallback& r, size_t maxBlocks)
            : mixer (m), recorder (r), mixerTimes (maxBlocks), recorderTimes (maxBlocks)
        {
        }

        void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut,
                                               int numSamples, const AudioIODeviceCallbackContext& context) override
        {
            const auto t0 = Time::getHighResolutionTicks();
            recorder.audioDeviceIOCallbackWithContext (in, numIn, out, numOut, numSamples, context);
            const auto t1 = Time::getHighResolutionTicks();
            mixer.audioDeviceIOCallbackWithContext (in, numIn, out, numOut, numSamples, context);
            const auto t2 = Time::getHighResolutionTicks();

            if (const auto i = (size_t) count.load(); i < mixerTimes.size())
            {
                recorderTimes[i] = Time::highResolutionTicksToSeconds (t1 - t0);
                mixerTimes[i] = Time::highResolutionTicksToSeconds (t2 - t1);
                count = (int) i + 1;
            }

            blockSize = numSamples;
        }

        void audioDeviceAboutToStart (AudioIODevice* d) override
        {
            recorder.audioDeviceAboutToStart (d);
            mixer.audioDeviceAboutToStart (d);
        }

        void audioDeviceStopped() override
        {
            recorder.audioDeviceStopped();
            mixer.audioDeviceStopped();
        }

        AudioIODeviceCallback& mixer;
        AudioIODeviceCallback& recorder;
        std::vector<double> mixerTimes, recorderTimes;
        std::atomic<int> count { 0 };
        std::atomic<int> blockSize { 0 };
    };

    void report (const char* name, std::vector<double> times, double period)
    {
        std::sort (times.begin(), times.end());
        double sum = 0;
        for (auto t : times)
            sum += t;

        auto percent = [period] (double t) { return String (100.0 * t / period, 3) + " %"; };
        std::cout << name << ": mean " << percent (sum / (double) times.size()) << ", 99th percentile "
                  << percent (times[(size_t) (0.99 * (double) (times.size() - 1))]) << ", 99.9th "
                  << percent (times[(size_t) (0.999 * (double) (times.size() - 1))]) << ", max "
                  << percent (times.back()) << std::endl;
    }
}

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;
    const double seconds = argc > 1 ? String (argv[1]).getDoubleValue() : 60.0;

    ScratchFolder folder;
    const auto wav = folder.getChildFile ("course.wav");

    if (runShell ("sox -n -r 44100 -c 2 -b 16 " + wav.getFullPathName().quoted() + " synth "
                  + String (seconds + 30.0) + " pinknoise gain -12") != 0)
    {
        std::cerr << "bench_recorder: sox is needed" << std::endl;
        return 1;
    }

    formatManager = new AudioFormatManager();
    registerVxAudioFormats (*formatManager);
    deviceManager = new AudioDeviceManager();
    const auto error = AudioDeviceChoice::openDevice (*deviceManager, nullptr);
    auto* device = deviceManager->getCurrentAudioDevice();
    int exitCode = 0;

    if (device == nullptr || device->getActiveInputChannels().isZero())
    {
        std::cerr << "bench_recorder: no device with an input (" << error << ")" << std::endl;
        exitCode = 1;
    }
    else
    {
        const double rate = device->getCurrentSampleRate();
        std::unique_ptr<AudioFormatReader> course (formatManager->createReaderFor (wav));

        AudioSentencesPlayer player;
        BenchLoopController controller;
        MixerAndLoopPanel panel (controller, player);
        RecordingThumbnail thumbnail;
        AudioRecorder recorder (thumbnail.getAudioThumbnail());

        // The two callbacks through the timing one.
        deviceManager->removeAudioCallback (&panel);
        deviceManager->removeAudioCallback (&recorder);
        TimingCallback timing (panel, recorder, (size_t) ((seconds + 30.0) * rate / 64.0));
        deviceManager->addAudioCallback (&timing);

        player.loadSentence (new AudioSubsectionReader (course.get(), 0, course->lengthInSamples, false));
        player.play (0.0);

        const int xrunsBefore = device->getXRunCount();
        const auto started = Time::getMillisecondCounterHiRes();

        if (! recorder.startRecording())
        {
            std::cerr << "bench_recorder: recording did not start" << std::endl;
            exitCode = 1;
        }
        else
        {
            const int firstBlock = timing.count.load();
            const auto samples = (int64) (seconds * rate);

            while (recorder.getNumSamplesRecorded() < samples)
                MessageManager::getInstance()->runDispatchLoopUntil (50);

            const int lastBlock = timing.count.load();
            recorder.stop();
            const auto elapsed = (Time::getMillisecondCounterHiRes() - started) / 1000.0;
            const int xruns = device->getXRunCount() - xrunsBefore;
            player.stop();
            deviceManager->removeAudioCallback (&timing);

            std::unique_ptr<AudioFormatReader> take (formatManager->createReaderFor (recorder.getTempFile()));
            const int blockSize = timing.blockSize.load();
            const double period = blockSize / rate;

            std::cout << "Recording " << seconds << " s at " << rate << " Hz while the sentence player plays ("
                      << (lastBlock - firstBlock) << " callbacks of " << blockSize << " samples, period "
                      << String (period * 1000.0, 2) << " ms, " << String (elapsed, 1) << " s wall time)" << std::endl;

            std::vector<double> r (timing.recorderTimes.begin() + firstBlock, timing.recorderTimes.begin() + lastBlock);
            std::vector<double> m (timing.mixerTimes.begin() + firstBlock, timing.mixerTimes.begin() + lastBlock);
            report ("recorder callback share of the period", r, period);
            report ("mixer callback share of the period   ", m, period);

            double rs = 0, ms = 0;
            for (auto t : r) rs += t;
            for (auto t : m) ms += t;
            std::cout << "recorder / mixer callback time: " << String (rs / ms, 3) << std::endl;
            std::cout << "xruns: " << xruns << "; blocks the recorder lost: " << recorder.getNumBlocksDropped()
                      << "; take: " << (take != nullptr ? String ((double) take->lengthInSamples / rate, 2) + " s, "
                                                            + String ((int) take->numChannels) + " channel(s)"
                                                        : String ("unreadable"))
                      << " for " << String ((double) recorder.getNumSamplesRecorded() / rate, 2) << " s delivered"
                      << std::endl;

            if (xruns > 0 || recorder.getNumBlocksDropped() > 0 || take == nullptr)
                exitCode = 3;
        }
    }

    delete deviceManager;
    deviceManager = nullptr;
    delete formatManager;
    formatManager = nullptr;
    return exitCode;
}
