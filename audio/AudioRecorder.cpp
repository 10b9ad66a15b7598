#include "audio/AudioRecorder.h"
#include "base/Dialogs.h"
#include "base/Globals.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <stdlib.h>
#endif

namespace
{
    // A new folder only this user can enter, in the system's temporary folder.
    File makePrivateFolder()
    {
        const auto base = File::getSpecialLocation (File::tempDirectory);

       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        auto pattern = base.getChildFile ("vX-recording-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) != nullptr) // created with mode 0700
            return File (String (pattern));

        return {};
       #else
        auto folder = base.getNonexistentChildFile ("vX-recording", {}, false);
        return folder.createDirectory() ? folder : File();
       #endif
    }

    constexpr int oggQualityIndex = 6; // "192 kbps"
}

AudioRecorder::AudioRecorder (AudioThumbnail& thumbnailToFeed)
    : deviceManager (::deviceManager), thumbnail (thumbnailToFeed)
{
    silence.calloc ((size_t) silenceSize);
    backgroundThread.startThread();

    privateFolder = makePrivateFolder();

    if (privateFolder != File())
        tempFile = privateFolder.getChildFile ("temp_" + String::toHexString (Random::getSystemRandom().nextInt64())
                                               + ".ogg");

    if (deviceManager != nullptr)
        deviceManager->addAudioCallback (this);
}

AudioRecorder::~AudioRecorder()
{
    if (deviceManager != nullptr)
        deviceManager->removeAudioCallback (this);

    stop();
    backgroundThread.stopThread (untilStopped);

    if (privateFolder != File())
        privateFolder.deleteRecursively();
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

    auto newWriter = std::make_unique<AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread, fifoSize);
    // The thumbnail grows on the writer's thread as the samples are written.
    newWriter->setDataReceiver (&thumbnail);
    nextSampleNum = 0;
    droppedBlocks = 0;
    threadedWriter = std::move (newWriter);

    const ScopedLock sl (writerLock);
    activeWriter = threadedWriter.get();
    return true;
}

void AudioRecorder::stop()
{
    {
        const ScopedLock sl (writerLock);
        activeWriter = nullptr;
    }

    // Writes what is still in the FIFO and closes the file.
    threadedWriter.reset();
}

bool AudioRecorder::isRecording() const
{
    const ScopedLock sl (writerLock);
    return activeWriter != nullptr;
}

//==============================================================================
void AudioRecorder::audioDeviceAboutToStart (AudioIODevice* device)
{
    sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void AudioRecorder::audioDeviceStopped()
{
    sampleRate = 0.0;
}

void AudioRecorder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                      float* const* outputChannelData, int numOutputChannels,
                                                      int numSamples, const AudioIODeviceCallbackContext&)
{
    // The message thread holds the lock only to swap the writer; the audio
    // thread never waits for it (a block that meets it is not recorded).
    const ScopedTryLock sl (writerLock);

    if (sl.isLocked() && activeWriter != nullptr && numSamples > 0)
    {
        const bool hasInput = numInputChannels > 0 && inputChannelData != nullptr && inputChannelData[0] != nullptr;
        bool written = true;

        if (hasInput)
        {
            written = activeWriter->write (inputChannelData, numSamples);
        }
        else
        {
            // No input channel: the take goes on in silence.
            const float* channels[] = { silence.get() };

            for (int done = 0; done < numSamples && written;)
            {
                const int n = jmin (silenceSize, numSamples - done);
                written = activeWriter->write (channels, n);
                done += n;
            }
        }

        if (! written)
            ++droppedBlocks;

        nextSampleNum += numSamples;
    }

    for (int i = 0; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            FloatVectorOperations::clear (outputChannelData[i], numSamples);
}
