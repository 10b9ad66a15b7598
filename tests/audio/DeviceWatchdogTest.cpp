// The sound device that stops calling back while it says it plays (as ALSA's
// does when it can't recover from an overrun) is reopened, and a take that
// spans the stop says that part of it is missing.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "audio/AudioRecorder.h"
#include "audio/DeviceWatchdog.h"
#include "base/Globals.h"

#include <atomic>

namespace
{
    // A device whose thread calls back every two milliseconds until it is
    // told to stall: then the thread ends and the device stays open and
    // playing, calling nobody, until it is closed.
    class StallingDevice : public AudioIODevice,
                           private Thread
    {
    public:
        StallingDevice() : AudioIODevice ("Stalling device", "Stalling"), Thread ("StallingDevice") {}
        ~StallingDevice() override { close(); }

        static inline std::atomic<bool> stallNext { false };
        static inline std::atomic<int> threadsEnded { 0 };

        StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
        StringArray getInputChannelNames() override { return { "In" }; }
        Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
        Array<int> getAvailableBufferSizes() override { return { 88 }; }
        int getDefaultBufferSize() override { return 88; }

        String open (const BigInteger& ins, const BigInteger& outs, double, int) override
        {
            inputs = ins;
            outputs = outs;
            opened = true;
            return {};
        }

        void close() override
        {
            stop();
            opened = false;
        }

        bool isOpen() override { return opened; }

        void start (AudioIODeviceCallback* c) override
        {
            stop();
            callback = c;
            callback->audioDeviceAboutToStart (this);
            playing = true;
            startThread();
        }

        void stop() override
        {
            if (! playing)
                return;

            stopThread (2000);
            playing = false;
            callback->audioDeviceStopped();
        }

        bool isPlaying() override { return playing; }
        String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 88; }
        double getCurrentSampleRate() override { return 44100.0; }
        int getCurrentBitDepth() override { return 32; }
        BigInteger getActiveOutputChannels() const override { return outputs; }
        BigInteger getActiveInputChannels() const override { return inputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        void run() override
        {
            AudioBuffer<float> in (1, 88), out (2, 88);
            in.clear();

            while (! threadShouldExit())
            {
                if (stallNext.exchange (false))
                    break;

                callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), inputs.countNumberOfSetBits(),
                                                            out.getArrayOfWritePointers(), outputs.countNumberOfSetBits(),
                                                            88, {});
                Thread::sleep (2);
            }

            ++threadsEnded;
        }

        BigInteger inputs, outputs;
        bool opened = false, playing = false;
        AudioIODeviceCallback* callback = nullptr;
    };

    struct StallingType : public AudioIODeviceType
    {
        StallingType() : AudioIODeviceType ("Stalling") {}
        void scanForDevices() override {}
        StringArray getDeviceNames (bool) const override { return { "Stalling device" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        AudioIODevice* createDevice (const String&, const String&) override { return new StallingDevice(); }
    };

    struct StallingManager : public AudioDeviceManager
    {
        void createAudioDeviceTypes (OwnedArray<AudioIODeviceType>& types) override { types.add (new StallingType()); }
    };
}

// Looks at a device: a running device whose count stands still for
// looksToStall looks in a row is reopened, once; one that is closed or
// stopped, or whose count moves, never is.
TEST (DeviceWatchdog, ReopensOnlyADeviceThatRunsWithoutCallingBack)
{
    constexpr int n = DeviceWatchdog::looksToStall;
    struct Case { const char* what; std::vector<std::pair<bool, int64>> looks; int reopenedAt; };
    std::vector<std::pair<bool, int64>> still (n + 1, { true, 5 });
    std::vector<std::pair<bool, int64>> closed (3 * n, { false, 5 });
    std::vector<std::pair<bool, int64>> moving;
    for (int i = 0; i < 3 * n; ++i)
        moving.push_back ({ true, i });
    auto shortOfStill = still;
    shortOfStill.pop_back();
    auto stillThenMoves = shortOfStill;
    stillThenMoves.push_back ({ true, 6 });
    stillThenMoves.insert (stillThenMoves.end(), shortOfStill.begin(), shortOfStill.end() - 1);
    auto stillThenStops = shortOfStill;
    stillThenStops.push_back ({ false, 5 });
    stillThenStops.insert (stillThenStops.end(), shortOfStill.begin(), shortOfStill.end() - 1);

    const Case cases[] = {
        { "stands still", still, n },
        { "one look short", shortOfStill, -1 },
        { "closed or stopped", closed, -1 },
        { "calls back", moving, -1 },
        { "moves once in between", stillThenMoves, -1 },
        { "stops in between", stillThenStops, -1 },
    };

    for (auto& c : cases)
    {
        DeviceWatchdog::Decision decision;
        int reopenedAt = -1;

        for (int i = 0; i < (int) c.looks.size(); ++i)
            if (decision.look (c.looks[(size_t) i].first, c.looks[(size_t) i].second))
            {
                EXPECT_EQ (reopenedAt, -1) << c.what << ": reopened twice";
                reopenedAt = i;
            }

        EXPECT_EQ (reopenedAt, c.reopenedAt) << c.what;
    }
}

// A device that stalls in the middle of a take is reopened by the watchdog;
// the take goes on, and when it ends the learner is told a part is missing.
TEST (DeviceWatchdog, AStalledDeviceIsReopenedAndTheTakeSaysAPartIsMissing)
{
    ScopedServices services;
    ScriptedResponder boxes;
    StallingManager manager;
    ASSERT_EQ (manager.initialise (1, 2, nullptr, false), String());
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    // The recorder and the watchdog work on the process's device manager.
    deviceManager = &manager;
    struct Restore { ~Restore() { deviceManager = nullptr; } } restore;

    DeviceWatchdog watchdog (manager);
    AudioFormatManager formats;
    AudioThumbnailCache cache (1);
    AudioThumbnail thumbnail (512, formats, cache);
    auto recorder = std::make_unique<AudioRecorder> (thumbnail);
    ASSERT_TRUE (recorder->startRecording());

    // While it calls back, looks between callbacks find nothing to do.
    for (int i = 0; i < 3 * DeviceWatchdog::looksToStall; ++i)
    {
        const auto before = recorder->getNumSamplesRecorded();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder->getNumSamplesRecorded() > before; }));
        watchdog.lookNow();
    }
    EXPECT_EQ (watchdog.getNumRestarts(), 0);

    const int ended = StallingDevice::threadsEnded;
    StallingDevice::stallNext = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return StallingDevice::threadsEnded > ended; }));
    EXPECT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
    const auto stalledAt = recorder->getNumSamplesRecorded();

    for (int i = 0; i <= DeviceWatchdog::looksToStall && watchdog.getNumRestarts() == 0; ++i)
        watchdog.lookNow();

    EXPECT_EQ (watchdog.getNumRestarts(), 1);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (recorder->isRecording());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return recorder->getNumSamplesRecorded() > stalledAt + 4410; }));

    recorder->stop();
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, TRANS ("Part of the recording was lost"));

    // A take on the reopened device loses nothing.
    boxes.requests.clear();
    ASSERT_TRUE (recorder->startRecording());
    const auto started = recorder->getNumSamplesRecorded();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return recorder->getNumSamplesRecorded() > started + 4410; }));
    recorder->stop();
    EXPECT_TRUE (boxes.requests.empty());

    recorder.reset();
    manager.closeAudioDevice();
}
