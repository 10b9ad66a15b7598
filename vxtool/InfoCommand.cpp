#include "vxtool/Commands.h"
#include "audio/FFmpegAudioFormat.h"
#include "audio/VxAudioFormats.h"
#include "course/AudioDataLength.h"
#include "course/CourseDates.h"
#include "base/PlainFile.h"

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

    // A FIFO would block the reader, a link to a device would never end.
    if (String why; PlainFile::check (file, &why) != PlainFile::Status::ok)
    {
        printErr ("vxtool: " + why);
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

    // A header can claim more than the file holds (a file cut short, or a
    // lying header): the length is that of the data, which decides what a
    // course of it would be; the header's claim comes after it.
    const auto declared = reader->lengthInSamples;
    const auto length = AudioDataLength::measure (file, *reader);
    auto secondsOf = [&] (int64 samples) { return reader->sampleRate > 0 ? (double) samples / reader->sampleRate : 0.0; };
    const auto seconds = secondsOf (length);

    printOut ("file: " + file.getFullPathName());
    printOut ("format: " + reader->getFormatName());
    printOut ("container: " + container);
    printOut ("codec: " + codec);
    printOut ("sample rate: " + String (reader->sampleRate, 0));
    printOut ("channels: " + String (reader->numChannels));
    printOut ("length: " + String (length) + " samples (" + CourseDates::formatTimeText (seconds) + ", " + String (seconds, 3) + " s)");

    if (declared != length)
        printOut ("header: " + String (declared) + " samples (" + CourseDates::formatTimeText (secondsOf (declared))
                  + "): the header declares more than the file holds");

    return 0;
}
