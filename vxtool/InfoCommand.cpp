#include "vxtool/Commands.h"
#include "audio/FFmpegAudioFormat.h"
#include "audio/VxAudioFormats.h"

namespace
{
    // Minutes, seconds with two digits, hundredths: the program's time text.
    String timeText (double seconds)
    {
        const auto hundredths = (int64) std::llround (seconds * 100.0);
        return String (hundredths / 6000) + ":" + String ((hundredths / 100) % 60).paddedLeft ('0', 2)
                 + "." + String (hundredths % 100).paddedLeft ('0', 2);
    }
}

int runInfoCommand (const StringArray& args)
{
    if (args.size() != 1)
    {
        printErr ("usage: vxtool info FILE");
        return 2;
    }

    const File file (File::getCurrentWorkingDirectory().getChildFile (args[0]));

    if (! file.existsAsFile())
    {
        printErr ("vxtool: no such file: " + file.getFullPathName());
        return 1;
    }

    AudioFormatManager formats;
    registerVxAudioFormats (formats);

    std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        printErr ("vxtool: can't read this file as audio: " + file.getFullPathName());
        return 1;
    }

    String container = reader->getFormatName();
    String codec = reader->usesFloatingPointData ? String (reader->bitsPerSample) + "-bit float"
                                                 : String (reader->bitsPerSample) + "-bit integer";

    if (auto* media = dynamic_cast<FFmpegAudioReader*> (reader.get()))
    {
        container = media->getContainerName();
        codec = media->getCodecName() + " (" + media->getCodecDescription() + ")";
    }

    const auto length = reader->lengthInSamples;
    const auto seconds = reader->sampleRate > 0 ? (double) length / reader->sampleRate : 0.0;

    printOut ("file: " + file.getFullPathName());
    printOut ("format: " + reader->getFormatName());
    printOut ("container: " + container);
    printOut ("codec: " + codec);
    printOut ("sample rate: " + String (reader->sampleRate, 0));
    printOut ("channels: " + String (reader->numChannels));
    printOut ("length: " + String (length) + " samples (" + timeText (seconds) + ", " + String (seconds, 3) + " s)");
    return 0;
}
