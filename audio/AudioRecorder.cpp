#include "audio/AudioRecorder.h"
#include "audio/DeviceWatchdog.h"
#include "base/Dialogs.h"
#include "base/Globals.h"

#include <thread>

namespace
{
    constexpr int oggQualityIndex = 6; // "192 kbps"
}

AudioRecorder::AudioRecorder (AudioThumbnail& thumbnailToFeed)
    : deviceManager (::deviceManager), thumbnail (thumbnailToFeed)
{
    silence.calloc ((size_t) silenceSize);
    backgroundThread.startThread();

    if (privateFolder.wasCreated())
        tempFile = privateFolder.getFolder().getChildFile ("temp_" + String::toHexString (Random::getSystemRandom().nextInt64())
                                                           + ".ogg");

    if (deviceManager != nullptr)
        deviceManager->addAudioCallback (this);
}

AudioRecorder::~AudioRecorder()
{
    if (deviceManager != nullptr)
        deviceManager->removeAudioCallback (this);

    droppedBlocks = 0; // nobody is left to tell
    stop();
    backgroundThread.stopThread (untilStopped);
}

//==============================================================================
String AudioRecorder::getReasonNotToRecord() const
{
    if (deviceManager == nullptr || deviceManager->getCurrentAudioDevice() == nullptr)
        return TRANS ("No audio device is open.");

    auto* device = deviceManager->getCurrentAudioDevice();

    if (device->getActiveInputChannels().isZero())
        return TRANS ("The audio device has no input channel.");

    if (! device->isPlaying() || sampleRate.load() <= 0.0)
        return TRANS ("The audio device is stopped.");

    if (tempFile == File())
        return TRANS ("The recording file can't be written.");

    return {};
}

void AudioRecorder::showFailure (const String& reason) const
{
    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Can't start recording"), reason);
}

bool AudioRecorder::startRecording()
{
    stop();

    if (const auto reason = getReasonNotToRecord(); reason.isNotEmpty())
    {
        showFailure (reason);
        return false;
    }

    if (tempFile.exists() && ! tempFile.deleteFile())
    {
        showFailure (TRANS ("Temp file maybe using now or missing."));
        return false;
    }

    auto stream = std::make_unique<FileOutputStream> (tempFile);
    std::unique_ptr<AudioFormatWriter> writer;

    if (stream->openedOk())
    {
        OggVorbisAudioFormat ogg;
        writer.reset (ogg.createWriterFor (stream.get(), sampleRate.load(), 1u, 16, StringPairArray(), oggQualityIndex));

        if (writer != nullptr)
            stream.release(); // the writer owns it now
    }

    if (writer == nullptr)
    {
        stream.reset();
        tempFile.deleteFile();
        showFailure (TRANS ("The recording file can't be written."));
        return false;
    }

    const auto fifoSize = jmax (32768, roundToInt (fifoSeconds * sampleRate.load()));
    auto newWriter = std::make_unique<AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread, fifoSize);
    // The thumbnail grows on the writer's thread as the samples are written.
    newWriter->setDataReceiver (&thumbnail);
    nextSampleNum = 0;
    droppedBlocks = 0;
    threadedWriter = std::move (newWriter);
    activeWriter.store (threadedWriter.get());
    return true;
}

void AudioRecorder::stop()
{
    if (threadedWriter == nullptr)
        return;

    activeWriter.store (nullptr);

    // A callback that took the writer before the store may still be in it;
    // one that starts now sees none. (Sequentially consistent atomics: the
    // flag is seen set, or the null writer is seen.)
    while (writerInUse.load())
        std::this_thread::yield();

    // Writes what is still in the FIFO and closes the file.
    threadedWriter.reset();

    if (const auto lost = droppedBlocks.load(); lost > 0)
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Part of the recording was lost"),
                              TRANS ("The computer was too busy to keep up with the recording: %d pieces of it are missing. "
                                     "Close other programs and record again.").replace ("%d", String (lost)));
}

bool AudioRecorder::isRecording() const
{
    return activeWriter.load() != nullptr;
}

//==============================================================================
void AudioRecorder::audioDeviceAboutToStart (AudioIODevice* device)
{
    sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void AudioRecorder::audioDeviceStopped()
{
    sampleRate = 0.0;

    // The device stalled in the middle of a take and is reopened: what it
    // should have heard meanwhile is missing. (A device the learner changes
    // goes on into the take as the new one hears it.)
    if (activeWriter.load() != nullptr && DeviceWatchdog::isReopeningAStalledDevice())
        ++droppedBlocks;
}

void AudioRecorder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                      float* const* outputChannelData, int numOutputChannels,
                                                      int numSamples, const AudioIODeviceCallbackContext&)
{
    // No lock: the flag tells stop() that the writer is in use.
    writerInUse.store (true);
    auto* writer = activeWriter.load();

    if (writer != nullptr && numSamples > 0)
    {
        const bool hasInput = numInputChannels > 0 && inputChannelData != nullptr && inputChannelData[0] != nullptr;
        bool written = true;

        if (hasInput)
        {
            written = writer->write (inputChannelData, numSamples);
        }
        else
        {
            // No input channel: the take goes on in silence.
            const float* channels[] = { silence.get() };

            for (int done = 0; done < numSamples && written;)
            {
                const int n = jmin (silenceSize, numSamples - done);
                written = writer->write (channels, n);
                done += n;
            }
        }

        if (! written)
            ++droppedBlocks;

        nextSampleNum += numSamples;
    }

    writerInUse.store (false);

    for (int i = 0; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            FloatVectorOperations::clear (outputChannelData[i], numSamples);
}
