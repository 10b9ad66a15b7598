#include "audio/VxAudioFormats.h"
#include "audio/FFmpegAudioFormat.h"
#include "audio/FFmpegAudioReader.h"

void registerVxAudioFormats (AudioFormatManager& manager)
{
    manager.registerFormat (new WavAudioFormat(), true);
    manager.registerFormat (new AiffAudioFormat(), false);
    manager.registerFormat (new FlacAudioFormat(), false);
    manager.registerFormat (new OggVorbisAudioFormat(), false);
    manager.registerFormat (new FFmpegAudioFormat(), false);
}

AudioFormatReader* createOnePassReader (AudioFormatManager& manager, const File& file, int64 samplesToRead)
{
    std::unique_ptr<AudioFormatReader> reader (manager.createReaderFor (file));

    if (reader == nullptr)
        return nullptr;

    // FFmpeg's Vorbis decoder takes about three quarters of libvorbis's time.
    const bool longPass = samplesToRead < 0 || samplesToRead >= reader->lengthInSamples / 2;

    if (longPass && reader->getFormatName() == "Ogg-Vorbis file")
    {
        FFmpegAudioFormat media;
        std::unique_ptr<AudioFormatReader> fast (media.createReaderFor (file.createInputStream().release(), true));

        if (fast != nullptr && fast->lengthInSamples == reader->lengthInSamples
             && fast->numChannels == reader->numChannels && fast->sampleRate == reader->sampleRate)
            reader = std::move (fast);
    }

    FFmpegAudioReader::readInOnePass (*reader);
    return reader.release();
}

String getCourseFileWildcard()
{
    StringArray patterns { "*.vxc", "*.mp3", "*.wav", "*.aiff", "*.aif", "*.wma", "*.ogg", "*.fla", "*.cda", "*.flac" };

    for (auto& extension : FFmpegAudioFormat::getExtensions())
        patterns.addIfNotAlreadyThere ("*" + extension);

    return patterns.joinIntoString ("; ");
}

StringArray getFormatExtensions (const AudioFormatManager& manager)
{
    StringArray extensions;

    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        for (auto& extension : manager.getKnownFormat (i)->getFileExtensions())
            if (extension.length() > 1)
                extensions.addIfNotAlreadyThere ((extension.startsWithChar ('.') ? extension : "." + extension).toLowerCase());

    return extensions;
}

bool isBrowsableFile (const File& file, const StringArray& formatExtensions)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".vxc" || formatExtensions.contains (extension))
        return true;

    if (extension == ".cda" && file.isOnCDRomDrive())
        return true;

    // Folders are listed whatever their name.
    return file.isDirectory();
}

bool isBrowsableFile (const File& file, const AudioFormatManager& manager)
{
    return isBrowsableFile (file, getFormatExtensions (manager));
}
