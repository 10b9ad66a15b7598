// Audio-callback time of the mixer window driving the sentence player and
// feeding its meters, as a share of the device's buffer period (512 samples
// at 44.1 kHz), for a WAV, an Ogg Vorbis and an MP3 course audio, at 150 % volume.
// The callbacks come at the device's pace (one per period), as a sound card
// asks for them, so that the read-ahead thread works as it does in use; a
// block of silence after the first means the read-ahead fell behind, and
// makes the run fail.
// Usage: bench_mixer_callback [BLOCKS]   (needs sox, oggenc and ffmpeg)
#include "base/JuceHeader.h"
#include "base/Globals.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/LoopController.h"
#include "audio/MixerAndLoopPanel.h"
#include "audio/VxAudioFormats.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
    // The number of silent blocks after the first (-1: the file can't be read).
    int measure (const String& name, const File& file, int blocks)
    {
        constexpr int blockSize = 512;
        constexpr double rate = 44100.0;

        AudioFormatManager formats;
        registerVxAudioFormats (formats);
        std::unique_ptr<AudioFormatReader> course (formats.createReaderFor (file));

        if (course == nullptr)
        {
            std::cerr << "can't read " << file.getFullPathName() << std::endl;
            return -1;
        }

        AudioSentencesPlayer player;
        BenchLoopController controller;
        MixerAndLoopPanel panel (controller, player);
        panel.getVolumeSlider().setValue (150.0, sendNotificationSync);
        player.getSourcePlayer().prepareToPlay (rate, blockSize);

        // A long sentence from the middle of the course, as the model gives it.
        player.loadSentence (new AudioSubsectionReader (course.get(), (int64) (10 * course->sampleRate),
                                                        (int64) (240 * course->sampleRate), false));
        player.play (0.0);

        AudioBuffer<float> out (2, blockSize);
        AudioIODeviceCallbackContext context;
        std::vector<double> times;
        times.reserve ((size_t) blocks);
        int silentBlocks = 0;

        using Clock = std::chrono::steady_clock;
        const auto periodDuration = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / rate));
        auto due = Clock::now();

        for (int i = 0; i < blocks; ++i)
        {
            std::this_thread::sleep_until (due);
            due += periodDuration;

            const auto start = Time::getHighResolutionTicks();
            panel.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, blockSize, context);
            times.push_back (Time::highResolutionTicksToSeconds (Time::getHighResolutionTicks() - start));

            if (i > 0 && out.getMagnitude (0, blockSize) == 0.0f)
                ++silentBlocks;
        }

        player.stop();

        // The first block seeks the course reader to the sentence's start.
        const double first = times.front();
        std::vector<int> slowBlocks;
        for (size_t i = 1; i < times.size(); ++i)
            if (times[i] > 0.1 * blockSize / rate)
                slowBlocks.push_back ((int) i);

        std::sort (times.begin(), times.end());
        double sum = 0;
        for (auto t : times)
            sum += t;

        const double period = blockSize / rate;
        auto percent = [period] (double t) { return String (100.0 * t / period, 2) + " %"; };
        std::cout << name << ": " << blocks << " callbacks of " << blockSize << " samples; share of the "
                  << String (period * 1000.0, 2) << " ms period: mean " << percent (sum / (double) times.size())
                  << ", 99th percentile " << percent (times[(size_t) (0.99 * (double) (times.size() - 1))])
                  << ", 99.9th " << percent (times[(size_t) (0.999 * (double) (times.size() - 1))])
                  << ", max " << percent (times.back()) << "; first block (seek) " << percent (first)
                  << "; later blocks over 10 %: " << (int) slowBlocks.size()
                  << "; silent blocks after the first: " << silentBlocks << std::endl;
        return silentBlocks;
    }
}

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;
    // 3,000 periods: 35 s of playing for each file.
    const int blocks = argc > 1 ? String (argv[1]).getIntValue() : 3000;

    ScratchFolder folder;
    auto wav = folder.getChildFile ("course.wav"), ogg = folder.getChildFile ("course.ogg");
    auto mp3 = folder.getChildFile ("course.mp3");

    const auto command = "sox -n -r 44100 -c 2 -b 16 " + wav.getFullPathName().quoted()
                         + " synth 300 pinknoise gain -12 && oggenc -Q -q 6 -o " + ogg.getFullPathName().quoted()
                         + " " + wav.getFullPathName().quoted() + " && ffmpeg -v error -i "
                         + wav.getFullPathName().quoted() + " -c:a libmp3lame -b:a 128k " + mp3.getFullPathName().quoted();

    if (runShell (command) != 0)
    {
        std::cerr << "bench_mixer_callback: sox, oggenc and ffmpeg are needed" << std::endl;
        return 1;
    }

    int failures = 0;

    for (auto& [name, file] : { std::pair<String, File> { "WAV course audio", wav },
                                std::pair<String, File> { "Ogg Vorbis course audio", ogg },
                                std::pair<String, File> { "MP3 course audio", mp3 } })
        if (measure (name, file, blocks) != 0)
            ++failures;

    if (failures > 0)
        std::cerr << "bench_mixer_callback: the read-ahead fell behind (silent blocks) or a file was unreadable" << std::endl;

    return failures == 0 ? 0 : 1;
}
