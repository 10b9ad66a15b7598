#pragma once

#include "base/JuceHeader.h"
#include "base/PrivateFolder.h"

#include <atomic>

// Records input channel 0 of the process-wide audio device into a temporary
// Ogg Vorbis file (mono, 16 bits, 192 kbps, at the device's rate).
//
// The recorder is an audio callback of the device manager for its whole life.
// The audio thread only copies each input block into the threaded writer's
// FIFO, which holds seconds of sound so that a busy machine loses nothing;
// encoding, disk writes and feeding the waveform thumbnail happen on
// "Audio Recorder Thread". The audio thread takes no lock: the writer is
// handed over through an atomic pointer, and an in-use flag tells stop()
// to wait until a callback that still holds it is done. The take lives in a folder of its own (mode 0700)
// that the recorder makes in the system's temporary folder and removes when
// it is destroyed.
class AudioRecorder : public AudioIODeviceCallback
{
public:
    // The thumbnail is fed with the take as it is written; it must outlive
    // the recorder.
    explicit AudioRecorder (AudioThumbnail& thumbnailToFeed);
    ~AudioRecorder() override;

    // Begins a fresh take in the temporary file (deleting the previous one).
    // When it can't (no device, no input channel, a stopped device, a file
    // that can't be replaced or written), the learner is told why in a
    // "Can't start recording" box and false is returned; the recorder stays
    // idle.
    bool startRecording();

    // Ends the take: the remaining samples are written and the file closed.
    // If the writer could not keep up and part of the take was lost, the
    // learner is told. Does nothing when not recording.
    void stop();

    bool isRecording() const;
    const File& getTempFile() const noexcept { return tempFile; }
    const File& getPrivateFolder() const noexcept { return privateFolder.getFolder(); }

    // Samples the device delivered to the current take so far.
    int64 getNumSamplesRecorded() const noexcept { return nextSampleNum.load(); }
    // Blocks the writer's FIFO had no room for in the current take, and
    // stalls of the device during it.
    int getNumBlocksDropped() const noexcept { return droppedBlocks.load(); }

    // Why recording can't start now (empty when it can).
    String getReasonNotToRecord() const;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const String&) override {}

    // Seconds of sound the writer's FIFO holds.
    static constexpr double fifoSeconds = 10.0;

private:
    void showFailure (const String& reason) const;

    AudioDeviceManager* deviceManager = nullptr;
    TimeSliceThread backgroundThread { "Audio Recorder Thread" };
    AudioThumbnail& thumbnail;
    PrivateFolder privateFolder { "vX-recording-" };
    File tempFile;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int64> nextSampleNum { 0 };
    std::atomic<int> droppedBlocks { 0 };

    std::unique_ptr<AudioFormatWriter::ThreadedWriter> threadedWriter;
    std::atomic<AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr }; // read on the audio thread
    std::atomic<bool> writerInUse { false };

    // Written in place of an input channel the device doesn't deliver.
    HeapBlock<float> silence;
    static constexpr int silenceSize = 4096;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};
