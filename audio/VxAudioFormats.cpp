#include "audio/VxAudioFormats.h"
#include "audio/FFmpegAudioFormat.h"

void registerVxAudioFormats (AudioFormatManager& manager)
{
    manager.registerFormat (new WavAudioFormat(), true);
    manager.registerFormat (new AiffAudioFormat(), false);
    manager.registerFormat (new FlacAudioFormat(), false);
    manager.registerFormat (new OggVorbisAudioFormat(), false);
    manager.registerFormat (new FFmpegAudioFormat(), false);
}

String getCourseFileWildcard()
{
    StringArray patterns { "*.vxc", "*.mp3", "*.wav", "*.aiff", "*.aif", "*.wma", "*.ogg", "*.fla", "*.cda", "*.flac" };

    for (auto& extension : FFmpegAudioFormat::getExtensions())
        patterns.addIfNotAlreadyThere ("*" + extension);

    return patterns.joinIntoString ("; ");
}

bool isBrowsableFile (const File& file, const AudioFormatManager& manager)
{
    if (file.isDirectory())
        return true;

    const auto extension = file.getFileExtension();

    if (extension.isEmpty())
        return false;

    if (extension.equalsIgnoreCase (".vxc"))
        return true;

    if (extension.equalsIgnoreCase (".cda"))
        return file.isOnCDRomDrive();

    return manager.getWildcardForAllFormats().containsIgnoreCase (extension);
}
